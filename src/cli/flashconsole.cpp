/*
 * Carries FlashConsole's behaviour and the two helpers shared by the flash commands. Status,
 * progress, questions and messages go straight to the ConsoleOperator. Firmware log lines are held
 * in line_ while flashLogAppend extends them. A held line reaches stdout only when the next log
 * line begins, when endLine is called, or when the FlashConsole is destroyed.
 */
#include "flashconsole.h"

#include "clicontext.h"

#include <QCommandLineParser>
#include <QTextStream>
#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
// Maps the POSIX names used by confirmFlash to the Windows C runtime's.
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace {

QString duration(qint64 ms)
{
    // Rounds up to whole seconds: 1 ms shows 0:01, 60001 ms shows 1:01, and 0 shows 0:00.
    const qint64 s = (ms + 999) / 1000;
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

void FlashConsole::setStatus(const QString &text)
{
    console_.setStatus(text);
}

void FlashConsole::setProgress(int percent, const QString &text)
{
    console_.setProgress(percent, text);
}

bool FlashConsole::ask(const QString &question, const QString &caption, Icon icon)
{
    return console_.ask(question, caption, icon);
}

void FlashConsole::message(const QString &text, const QString &caption, Icon icon)
{
    console_.message(text, caption, icon);
}

void FlashConsole::flashLog(const QString &line)
{
    // The previous line is printed before the new one replaces it.
    endLine();
    line_ = line;
    lineOpen_ = true;
}

void FlashConsole::flashLogAppend(const QString &text)
{
    line_ += text;
    lineOpen_ = true;
}

void FlashConsole::endLine()
{
    if (!lineOpen_)
        return;
    // Closes any in-place progress line first, so the log line is not written into it.
    console_.endProgressLine();
    printOut(line_);
    std::fflush(stdout);
    line_.clear();
    lineOpen_ = false;
}

void FlashConsole::showProgress(const UpdateProgress &p)
{
    // Skips reports with no block count, which also avoids dividing by zero.
    if (p.blocksTotal <= 0)
        return;
    const int percent = p.blocksDone * 100 / p.blocksTotal;
    // The percentage is capped at 99, so 250 of 250 blocks still shows 99.
    console_.setProgress(qMin(percent, 99), QStringLiteral("блоков %1 из %2, повторов %3, осталось %4")
                                                .arg(p.blocksDone)
                                                .arg(p.blocksTotal)
                                                .arg(p.retries)
                                                .arg(duration(p.remainingMs)));
}

int confirmFlash(CliContext &context, const QString &warning)
{
    if (!warning.isEmpty())
        std::fprintf(stderr, "%s\n", warning.toLocal8Bit().constData());
    if (context.options().isSet(QStringLiteral("yes")))
        return 0;
    // With --yes absent and stdin not a terminal (a pipe or file), nobody can be asked, so the
    // write is refused with exit 1.
    if (!isatty(fileno(stdin)))
        return fail(warning.isEmpty() ? QStringLiteral("nothing written: confirm with --yes")
                                      : QStringLiteral("nothing written: no cabinet confirmed listening; "
                                                       "--yes writes anyway"));
    std::fprintf(stderr, "%s", warning.isEmpty() ? "Записать? [y/N] " : "Записать несмотря на это? [y/N] ");
    std::fflush(stderr);
    QTextStream in(stdin);
    const QString answer = in.readLine().trimmed().toLower();
    // Only y, yes, д or да, after trimming and lower-casing, go on; an empty line or anything else
    // refuses.
    if (answer == QLatin1String("y") || answer == QLatin1String("yes") || answer == QStringLiteral("д")
        || answer == QStringLiteral("да"))
        return 0;
    return fail(QStringLiteral("nothing written: not confirmed"));
}

int finishCabinets(const QList<int> &addresses, const QList<FirmwareUpdate::CabinetResult> &results)
{
    printRow({QStringLiteral("Адрес"), QStringLiteral("Итог"), QStringLiteral("Журнал")});
    // Starts false when fewer results than addresses came back, so an unstarted address can never
    // give exit 0 or 3.
    bool allWritten = results.size() == addresses.size();
    bool onlyUnconfirmed = allWritten;
    QStringList recordFailures;
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        // Addresses past the end of results were never reached and get a "не начато" row.
        if (i >= results.size()) {
            printRow({QString::number(addresses[i]), QStringLiteral("не начато"), QString()});
            continue;
        }
        const FirmwareUpdate::CabinetResult &r = results[i];
        printRow({QString::number(r.address), outcomeText(r.outcome), r.recordPath});
        allWritten = allWritten && r.outcome == FirmwareUpdate::Outcome::Written;
        onlyUnconfirmed = onlyUnconfirmed
                          && (r.outcome == FirmwareUpdate::Outcome::Written
                              || r.outcome == FirmwareUpdate::Outcome::Unconfirmed);
        if (!r.recordFailure.isEmpty())
            recordFailures << r.recordFailure;
    }
    std::fflush(stdout);
    // Each record failure is printed as its own reason line; fail's return value is ignored here.
    for (const QString &failure : recordFailures)
        fail(failure);
    // Record failures outrank outcomes: even a fully written run exits 1. For example, Written
    // plus Unconfirmed with whole records gives exit 3.
    if (!recordFailures.isEmpty())
        return 1;
    if (allWritten)
        return 0;
    if (onlyUnconfirmed)
        return fail(QStringLiteral("every block went out, but no cabinet at the address was listening: "
                                   "the write is not confirmed"),
                    3);
    return fail(QStringLiteral("the firmware was not written everywhere; see the table above"));
}
