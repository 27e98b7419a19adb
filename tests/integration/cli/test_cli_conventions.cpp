// incubator-cli as built: how it is asked for help, how it refuses what it
// cannot take, and what it says when the port does not open.
#include <QSerialPort>
#include <QtTest>

#include "support/clirun.h"
#include "support/simprocess.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A path where no device will ever be: a command that tried the port fails on it.
const QString noDevice = QStringLiteral("/dev/incubator-no-such-device");

// Every command the tool's help must list and that must answer its own help; the two help tests
// loop over this list, so a command missing from it goes unchecked.
const QStringList commands = {
    QStringLiteral("build-task"), QStringLiteral("clock"),     QStringLiteral("delete"),      QStringLiteral("export"),
    QStringLiteral("fetch"),      QStringLiteral("flash-cabinets"), QStringLiteral("flash-collector"),
    QStringLiteral("gsm-read"),  QStringLiteral("gsm-write"),   QStringLiteral("image-check"),
    QStringLiteral("list"),       QStringLiteral("ports"),     QStringLiteral("report"),      QStringLiteral("sensor-read"),
    QStringLiteral("upload-task")};

// The tool's own failure lines.
QStringList failures(const CliRun &run)
{
    // Keeps only the standard-error lines that carry the tool's prefix, so other text on stderr
    // does not count; the tests then demand exactly one such line, or none.
    QStringList lines;
    // A text ending in a newline splits into a last empty string, which lacks the prefix and is
    // dropped.
    for (const QString &line : run.err.split(u'\n'))
        if (line.startsWith(QLatin1String("incubator-cli: ")))
            lines << line;
    return lines;
}

}  // namespace

// Each slot starts incubator-cli as a separate process through runCli or runCliArguments and
// checks its exit code, standard output and prefixed failure lines; a slot with a _data partner
// runs once per row.
class TestCliConventions : public QObject
{
    Q_OBJECT
private slots:
    void theToolsHelpAndVersionGoToStandardOutput_data();
    void theToolsHelpAndVersionGoToStandardOutput();
    void everyCommandHasItsOwnHelpThatNeverOpensThePort_data();
    void everyCommandHasItsOwnHelpThatNeverOpensThePort();
    void badUsageIsRefusedWithExitCode2_data();
    void badUsageIsRefusedWithExitCode2();
    void optionsTakeTheirValueAfterABlankOrAnEqualsSign_data();
    void optionsTakeTheirValueAfterABlankOrAnEqualsSign();
    void gsmWriteRefusesATextItCannotReadWhole_data();
    void gsmWriteRefusesATextItCannotReadWhole();
    void aRefusedGsmWriteLeavesTheModuleAsItWas();
    void aPortHeldByAnotherProgramIsReportedBusy();
    void aPortWithoutPermissionNamesTheGroupToJoin();
    void controlCharactersFromTheCollectorArePrintedEscaped();
};

void TestCliConventions::theToolsHelpAndVersionGoToStandardOutput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("pattern");   // what stdout must match
    QTest::newRow("--help lists every command") << QStringList{"--help"} << "^Usage: incubator-cli ";
    QTest::newRow("-h is --help") << QStringList{"-h"} << "^Usage: incubator-cli ";
    // The pattern is anchored at both ends, so the whole output must be the name, three dotted
    // numbers and one newline, as in "incubator-cli 1.4.0\n".
    QTest::newRow("--version prints the name and version")
        << QStringList{"--version"} << "^incubator-cli \\d+\\.\\d+\\.\\d+\\n$";
}

void TestCliConventions::theToolsHelpAndVersionGoToStandardOutput()
{
    QFETCH(QStringList, args);
    QFETCH(QString, pattern);
    const CliRun run = runCliArguments(args);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(QRegularExpression(pattern).match(run.out).hasMatch(), qPrintable(run.out));
    QVERIFY2(failures(run).isEmpty(), qPrintable(run.err));
    // Only the help rows check the listing: each command must start an indented line and be
    // followed by a blank, as in "\n  list ", so a name found only inside a longer word does not
    // pass.
    if (args.first() != QLatin1String("--version"))
        for (const QString &command : commands)
            QVERIFY2(run.out.contains(QStringLiteral("\n  ") + command + u' '), qPrintable(command));
}

// Three rows per command plus one more: with the 15 commands listed above, that is 46 rows.
void TestCliConventions::everyCommandHasItsOwnHelpThatNeverOpensThePort_data()
{
    QTest::addColumn<QStringList>("args");
    for (const QString &command : commands) {
        QTest::addRow("%s --help", qPrintable(command)) << QStringList{command, QStringLiteral("--help")};
        QTest::addRow("%s -h", qPrintable(command)) << QStringList{command, QStringLiteral("-h")};
        // Help wins over everything else on the line, even a text to write.
        QTest::addRow("%s with arguments and --help", qPrintable(command))
            << QStringList{command, QStringLiteral("aon:1"), QStringLiteral("--help")};
    }
    // The only row where the command is not the first word; the test reads it from the second
    // place instead.
    QTest::newRow("--help before the command") << QStringList{"--help", "delete", "notes.txt"};
}

void TestCliConventions::everyCommandHasItsOwnHelpThatNeverOpensThePort()
{
    QFETCH(QStringList, args);
    // The run works in an empty temporary directory, so any file a command creates shows up in the
    // listing at the end.
    QTemporaryDir work;
    // The port is a path with no device, so a help run that touched the port would end with exit
    // code 1 and a failure line.
    const CliRun run = runCliArguments(QStringList{QStringLiteral("--port"), noDevice} + args, work.path());
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(failures(run).isEmpty(), qPrintable(run.err));
    const QString command = args.first() == QLatin1String("--help") ? args[1] : args.first();
    QVERIFY2(run.out.startsWith(QStringLiteral("Usage: incubator-cli [options] ") + command), qPrintable(run.out));
    QVERIFY(run.out.contains(QStringLiteral("--port")));
    // Nothing was made either.
    QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TestCliConventions::badUsageIsRefusedWithExitCode2_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("reason");
    // Each reason is a fragment that the single failure line must contain; a short one such as
    // "bogus" leaves the rest of the wording free.
    QTest::newRow("no command") << QStringList{} << "no command given";
    QTest::newRow("an unknown command") << QStringList{"fly"} << "unknown command fly";
    QTest::newRow("an unknown option before the command") << QStringList{"--bogus", "list"} << "bogus";
    QTest::newRow("an unknown option after the command") << QStringList{"list", "--bogus"} << "bogus";
    QTest::newRow("another command's option") << QStringList{"list", "--new"} << "new";
    // "--retries" is the last word, so no value follows it; "x.INC" before it is the command's
    // file argument.
    QTest::newRow("an option without its value") << QStringList{"fetch", "x.INC", "--retries"} << "retries";
    QTest::newRow("a repeat count that is not a number") << QStringList{"fetch", "--retries=many", "x.INC"} << "--retries";
    QTest::newRow("an argument to a command that takes none") << QStringList{"list", "now"} << "list takes no arguments";
    QTest::newRow("a flag with a value") << QStringList{"clock", "--set=yes"} << "set";
}

void TestCliConventions::badUsageIsRefusedWithExitCode2()
{
    QFETCH(QStringList, args);
    QFETCH(QString, reason);
    // With the missing device as the port, exit code 2 rather than 1 shows that the usage was
    // refused before any attempt to open the port.
    const CliRun run = runCliArguments(QStringList{QStringLiteral("--port"), noDevice} + args);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QString());
    const QStringList lines = failures(run);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(reason), qPrintable(lines.first()));
}

// Every row is valid usage that differs only in where an option sits and how its value is
// attached, so each run gets as far as the port and fails there.
void TestCliConventions::optionsTakeTheirValueAfterABlankOrAnEqualsSign_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("--port PATH before the command") << QStringList{"--port", noDevice, "list"};
    QTest::newRow("--port=PATH before the command") << QStringList{"--port=" + noDevice, "list"};
    QTest::newRow("--port=PATH after the command") << QStringList{"list", "--port=" + noDevice};
    QTest::newRow("--address=N of sensor-read") << QStringList{"--port=" + noDevice, "sensor-read", "--address=7"};
    QTest::newRow("--retries=N of fetch") << QStringList{"--port=" + noDevice, "fetch", "--retries=2", "x.INC"};
}

void TestCliConventions::optionsTakeTheirValueAfterABlankOrAnEqualsSign()
{
    QFETCH(QStringList, args);
    const CliRun run = runCliArguments(args);
    // Taken: the command went on to the port, which names the missing device.
    QCOMPARE(run.exitCode, 1);
    const QStringList lines = failures(run);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(QStringLiteral("cannot open port '%1': no such device").arg(noDevice)),
             qPrintable(lines.first()));
    // The failure line also points to the ports command, which lists the devices that do exist.
    QVERIFY2(lines.first().contains(QStringLiteral("incubator-cli ports")), qPrintable(lines.first()));
}

void TestCliConventions::gsmWriteRefusesATextItCannotReadWhole_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<int>("exitCode");   // 1: read whole, then the missing port stopped it
    QTest::addColumn<QString>("reason");

    QTest::newRow("a phone number written with blanks in one argument")
        << QStringList{"usrph_1:+7 900 111 22 33"} << 2 << "'900'";
    QTest::newRow("a phone number written with blanks in several arguments")
        << QStringList{"usrph_1:+7", "900", "111"} << 2 << "'900'";
    QTest::newRow("a word without a colon") << QStringList{"aon"} << 2 << "'aon'";
    QTest::newRow("a word without a name") << QStringList{"pass:1234", ":5"} << 2 << "':5'";
    QTest::newRow("a value with a colon") << QStringList{"cash:*100:#"} << 2 << "'cash:*100:#'";
    QTest::newRow("a name the settings page does not know") << QStringList{"pass:1234 usrph_11:+7900"} << 2
                                                             << "unknown setting name usrph_11";
    // Both unknown names appear in a single line, in the order given, under the plural wording.
    QTest::newRow("two unknown names") << QStringList{"zz:1", "in5:2"} << 2 << "unknown setting names zz, in5";
    QTest::newRow("a control character in a value") << QStringList{"pass:12\t34"} << 2 << "not of the form";
    // Names in capitals pass the check and fail only at the missing port, so names match without
    // regard to case.
    QTest::newRow("known names in capitals") << QStringList{"AON:1", "Pass:1234"} << 1 << "no such device";
    // In this row and the next, the sms value keeps its blanks and colons and runs to the end of
    // the text, even when it follows other items.
    QTest::newRow("a template with blanks after the items")
        << QStringList{"pass:1234", "sms:Тревога в шкафу 3"} << 1 << "no such device";
    QTest::newRow("a template alone") << QStringList{"sms:any words: at all"} << 1 << "no such device";
}

void TestCliConventions::gsmWriteRefusesATextItCannotReadWhole()
{
    QFETCH(QStringList, words);
    QFETCH(int, exitCode);
    QFETCH(QString, reason);
    const CliRun run = runCliArguments(QStringList{QStringLiteral("--port"), noDevice, QStringLiteral("gsm-write")} + words);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.out, QString());
    const QStringList lines = failures(run);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(reason), qPrintable(lines.first()));
    // A refusal must also say that nothing was written to the module.
    if (exitCode == 2)
        QVERIFY2(lines.first().contains(QStringLiteral("nothing written")), qPrintable(lines.first()));
}

// The simulator starts with known GSM settings; after a write refused with exit code 2, gsm-read
// must print exactly those settings as one line.
void TestCliConventions::aRefusedGsmWriteLeavesTheModuleAsItWas()
{
    SimProcess sim({QStringLiteral("--gsm-settings"), QStringLiteral("aon:0 usrph_1:+79001234567 sms:x")});
    const QString path = sim.path();
    // The simulator must serve a device under /dev, or the test stops here.
    QVERIFY2(path.startsWith(QLatin1String("/dev/")), qPrintable(path));

    const CliRun write = runCli(path, {QStringLiteral("gsm-write"), QStringLiteral("usrph_1:+7 900 111 22 33")});
    QCOMPARE(write.exitCode, 2);
    const CliRun read = runCli(path, {QStringLiteral("gsm-read")});
    QCOMPARE(read.exitCode, 0);
    QCOMPARE(read.out, QStringLiteral("aon:0 usrph_1:+79001234567 sms:x\n"));
}

void TestCliConventions::aPortHeldByAnotherProgramIsReportedBusy()
{
    SimProcess sim({});
    const QString path = sim.path();
    QVERIFY2(path.startsWith(QLatin1String("/dev/")), qPrintable(path));
    // The local port stays open until the function returns, so it holds the device for the whole
    // run of the tool.
    QSerialPort holder;
    holder.setPortName(path);
    // If the test cannot hold the port itself, it fails with Qt's own error text.
    QVERIFY2(holder.open(QIODevice::ReadWrite), qPrintable(holder.errorString()));

    const CliRun run = runCli(path, {QStringLiteral("list")});
    QCOMPARE(run.exitCode, 1);
    const QStringList lines = failures(run);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(QStringLiteral("cannot open port '%1': busy, another program is using it").arg(path)),
             qPrintable(lines.first()));
}

void TestCliConventions::aPortWithoutPermissionNamesTheGroupToJoin()
{
    SimProcess sim({});
    const QString path = sim.path();
    QVERIFY2(path.startsWith(QLatin1String("/dev/")), qPrintable(path));
    // stat and getgrgid give the group that owns the terminal, and the expected message must name
    // that group.
    struct stat info {};
    QCOMPARE(::stat(path.toLocal8Bit().constData(), &info), 0);
    const struct group *owner = ::getgrgid(info.st_gid);
    QVERIFY(owner);
    const QString group = QString::fromLocal8Bit(owner->gr_name);

    CliRun run;
    // The superuser is not stopped by mode bits, so chmod cannot make the open fail; the tool runs
    // instead as user and group 65534.
    if (::geteuid() == 0) {
        // The administrator may open anything: the tool runs as a user who
        // is neither the terminal's owner nor in its group.
        QVERIFY2((info.st_mode & 0006) == 0, "the terminal is open to everybody");
        run = runCliArguments({QStringLiteral("--port"), path, QStringLiteral("list")}, QDir::tempPath(), [] {
            // Supplementary groups are cleared first, and setgid comes before setuid because the
            // process can no longer change its group once it has given up root. Exit code 99 on
            // any failure then fails the exit-code check below.
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(99);
        });
    } else {
        // The permission bits are kept so that they can be restored once the run is over.
        const mode_t mode = info.st_mode & 07777;
        // Mode 0 takes every permission away, from the owner too.
        QCOMPARE(::chmod(path.toLocal8Bit().constData(), 0), 0);
        // The old mode comes back before any comparison, so a failed check does not leave the
        // terminal closed to later tests.
        run = runCli(path, {QStringLiteral("list")});
        ::chmod(path.toLocal8Bit().constData(), mode);
    }
    QCOMPARE(run.exitCode, 1);
    const QStringList lines = failures(run);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(QStringLiteral("cannot open port '%1': no permission; join the group '%2' "
                                                   "(sudo usermod -aG %2 $USER)")
                                        .arg(path, group)),
             qPrintable(lines.first()));
}

void TestCliConventions::controlCharactersFromTheCollectorArePrintedEscaped()
{
    QTemporaryDir card;
    // The name holds an escape sequence that clears the screen and a bell character; printed raw,
    // they would act on the user's terminal.
    const QString name = QStringLiteral("a\x1b[2Jb\x07.INC");
    QFile file(card.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // One byte, so the listing shows the size 1.
    file.write("x");
    file.close();
    SimProcess sim({QStringLiteral("--card"), card.path()});
    const QString path = sim.path();
    QVERIFY2(path.startsWith(QLatin1String("/dev/")), qPrintable(path));

    const CliRun list = runCli(path, {QStringLiteral("list")});
    QCOMPARE(list.exitCode, 0);
    // Control characters appear as \x and two hex digits, while printable ones such as "[2J" stay
    // as they are; a tab and the size in bytes follow the name.
    QCOMPARE(list.out, QStringLiteral("a\\x1b[2Jb\\x07.INC\t1\n"));
}

// A main without a GUI application; the .moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCliConventions)
#include "test_cli_conventions.moc"
