// The program's windows on a desktop with a window manager, talking to the
// simulated collector: whatever the desktop does in the middle of an exchange
// (activating the main window, a timer, a report from the collector), the
// exchange runs to its end undisturbed and the rest follows in turn.
#include <QAction>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QTreeWidget>
#include <QtTest>

#include "app/tform1.h"
#include "cabinets/cabinetgrid.h"
#include "files/filespage.h"
#include "firmware/firmwareservicebuttons.h"
#include "firmware/firmwareupdate.h"
#include "firmware/tflash.h"
#include "integration/firmware_sim/firmwaresim.h"
#include "link/link.h"
#include "link/operatorui.h"
#include "sim/card/simcard.h"
#include "sim/collector.h"
#include "sim/simulatedport.h"
#include "support/fakeport.h"
#include "support/randombytes.h"
#include "tasks/trule.h"
#include "tasks/uploadwindow.h"

namespace {

constexpr int cmdAuto = 1, cmdBridge = 2, cmdGetTime = 7, cmdGsmText = 9, cmdOpenFile = 13, cmdCloseFile = 14,
              cmdCreateFile = 11, cmdListDir = 19;
const QString talkError = QStringLiteral("Ошибка во время общения с устройством!");

QByteArray cp1251(const QString &text)
{
    QStringEncoder encoder("windows-1251");
    return encoder.encode(text);
}

const QByteArray broilerTask =
    cp1251(QStringLiteral("Бройлер - 02 д. 18 час., \t11.07.2008 10:00 \t14.07.2008 04:00\r\n"
                          "  02 д. 00 час., \t37.5°C 55%, \t11.07.2008 10:00 \t13.07.2008 10:00\r\n"
                          "  00 д. 18 час., \t37.0°C 70%, \t13.07.2008 10:00 \t14.07.2008 04:00\r\n"));

// Counts the activations of a window.
class ActivationCounter : public QObject
{
public:
    int count = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::WindowActivate)
            ++count;
        return false;
    }
};

// The commands the collector received, in order.
QList<int> commandsOf(const Collector &collector)
{
    QList<int> codes;
    for (const Collector::LogEntry &e : collector.log())
        if (e.kind == Collector::LogEntry::Kind::Command)
            codes << e.value;
    return codes;
}

// The main window on the in-process collector with a card.
struct MainWindowFixture
{
    QTemporaryDir dir;
    QString previousFolder = QDir::currentPath();
    ScriptedOperator ui;
    Collector collector{CollectorConfig::quiet()};
    SimCard *card = new SimCard(collector);
    std::unique_ptr<Link> link;
    std::unique_ptr<TForm1> form;

    explicit MainWindowFixture(LinkTimings t = timings())
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath("settings"));
        QDir::setCurrent(dir.path());
        QDir(dir.path()).mkdir(QStringLiteral("cache"));
        QDir(dir.path()).mkdir(QStringLiteral("data"));
        form = std::make_unique<TForm1>(false);
        link = std::make_unique<Link>(
            [this](const QString &) {
                // The line model: bytes leave at the line rate, the collector polls.
                return std::make_unique<SimulatedPort>(&collector);
            },
            ui, t);
        link->setMeasurementLogPath(QString());
        form->overridePort({QStringLiteral("sim:desktop"), QStringLiteral("sim")});
        form->attachLink(link.get());
    }
    ~MainWindowFixture()
    {
        link->setClosing();
        form.reset();
        QDir::setCurrent(previousFolder);
    }
    static LinkTimings timings()
    {
        LinkTimings t;
        t.pumpMs = 1;
        t.replyMs = 2000;
        t.directoryQuietMs = 100;
        return t;
    }
    FilesPage *files() const { return form->findChild<FilesPage *>(); }
    bool showAndOpen()
    {
        form->show();
        return QTest::qWaitForWindowActive(form.get())
               && QTest::qWaitFor([this] { return link->state() == Link::Open; }, 5000);
    }
    bool idle()
    {
        return QTest::qWaitFor([this] { return !link->exchanges().busy() && link->exchanges().waiting() == 0; },
                               30000);
    }
};

}  // namespace

class TestDesktopExchanges : public QObject
{
    Q_OBJECT
private slots:
    void theTaskWrittenFromTheEditorIsStoredEveryTime();
    void aFileReadCompletesWhileTheCollectorKeepsAskingForTheClock();
    void aChatteringCollectorHoldsARequestNoLongerThanItsLimit();
    void noAutomaticModeReachesTheCollectorDuringACabinetUpdate();
};

void TestDesktopExchanges::theTaskWrittenFromTheEditorIsStoredEveryTime()
{
    MainWindowFixture f;
    QVERIFY(f.showAndOpen());
    QFile bus(f.dir.filePath("data/bus.txt"));
    QVERIFY(bus.open(QIODevice::WriteOnly) && bus.write("1\r\n") == 3);
    bus.close();
    QFile task(f.dir.filePath("data/1.txt"));
    QVERIFY(task.open(QIODevice::WriteOnly) && task.write(broilerTask) == broilerTask.size());
    task.close();

    TRule rule(f.ui, TaskDataFolder(f.dir.filePath("data")));
    QObject::connect(&rule, &TRule::uploadRequested, f.form.get(),
                     [&](const QString &path) { uploadTaskOverLink(*f.link, path, f.ui, f.form.get()); });
    ActivationCounter activations;
    f.form->installEventFilter(&activations);
    f.ui.answer = true;
    // The upload shows its progress in a window in front of the main window.
    // Meanwhile the controls that would start another exchange are off: the
    // file buttons, the port choice, the clock, the cabinet menu.
    int progressSeen = 0;
    QStringList enabledDuringUpload;
    const QList<QObject *> conflicting = {f.files()->findChild<QPushButton *>("dir"),
                                          f.form->findChild<QAction *>("portAction"),
                                          f.form->findChild<QAction *>("Button11"),
                                          f.form->findChild<QPushButton *>("Button14")};
    for (const QObject *control : conflicting)
        QVERIFY(control && control->property("enabled").toBool());
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const auto *window = f.form->findChild<QWidget *>("uploadProgress");
        if (!window || !window->isVisible())
            return;
        progressSeen += window->isModal();
        for (const QObject *control : conflicting)
            if (control->property("enabled").toBool())
                enabledDuringUpload << control->objectName();
    });
    watch.start(1);

    for (int round = 0; round < 20; ++round) {
        f.card->removeFile("rule.bin");
        f.ui.messages.clear();
        rule.show();
        rule.raise();
        rule.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&rule));
        // The editor closes and the main window is activated while the
        // upload waits for the collector.
        rule.spSkinSpeedButton1Click();
        QVERIFY(f.idle());
        QVERIFY2(!f.ui.messages.contains(talkError), qPrintable(QString::number(round)));
        QFile built(f.dir.filePath("data/rule.bin"));
        QVERIFY(built.open(QIODevice::ReadOnly));
        QCOMPARE(f.card->file("rule.bin").value_or("<missing>"), built.readAll());
    }
    // The desktop did activate the main window in the middle of it all.
    QVERIFY(activations.count >= 20);
    QVERIFY(progressSeen > 0);
    QCOMPARE(enabledDuringUpload, QStringList());
    for (const QObject *control : conflicting)
        QVERIFY2(control->property("enabled").toBool(), qPrintable(control->objectName()));
    QCOMPARE(commandsOf(f.collector).count(cmdCreateFile), 20);
}

void TestDesktopExchanges::aFileReadCompletesWhileTheCollectorKeepsAskingForTheClock()
{
    MainWindowFixture f;
    const QByteArray first = randomBytes(96 * 1024, 14);
    const QByteArray second = randomBytes(96 * 1024, 15);
    f.card->setFile("24-05-16.INC", first);
    f.card->setFile("24-05-17.INC", second);
    f.card->setStreamRate(46080);   // the real line: each file takes about two seconds
    f.collector.clearClock();
    QVERIFY(f.showAndOpen());
    auto *folder = f.files()->findChild<QTreeWidget *>("folder");
    QTRY_COMPARE_WITH_TIMEOUT(folder->topLevelItemCount(), 2, 10000);
    QVERIFY(f.idle());

    // "%NOTIME" every second, in front of the collector's next reply: it
    // comes while the read waits for its answers, never inside a file's data.
    auto owed = std::make_shared<bool>(false);   // the filter may outlive this function
    QTimer everySecond;
    QObject::connect(&everySecond, &QTimer::timeout, [owed] { *owed = true; });
    f.collector.setOutgoingFilter([owed](const QByteArray &bytes) {
        if (!*owed || !bytes.startsWith("%A"))
            return bytes;
        *owed = false;
        return QByteArray("%NOTIME\r\n") + bytes;
    });
    QList<qsizetype> noTimeAt;   // how many commands the collector had when a report came
    QObject::connect(f.link.get(), &Link::noTimeReported, f.form.get(),
                     [&] { noTimeAt << commandsOf(f.collector).size(); });
    f.collector.clearLog();
    *owed = true;
    everySecond.start(1000);
    for (int i = 0; i < folder->topLevelItemCount(); ++i)
        folder->topLevelItem(i)->setSelected(true);
    QTest::mouseClick(f.files()->findChild<QPushButton *>("open"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(commandsOf(f.collector).count(cmdCloseFile) == 2, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(commandsOf(f.collector).contains(cmdGetTime), 10000);
    everySecond.stop();
    f.collector.setOutgoingFilter({});
    QVERIFY(f.idle());

    for (const auto &[name, data] : {std::pair{"24-05-16.INC", first}, std::pair{"24-05-17.INC", second}}) {
        QFile cached(f.dir.filePath(QStringLiteral("cache/") + QLatin1String(name)));
        QVERIFY(cached.open(QIODevice::ReadOnly));
        QVERIFY2(cached.readAll() == data, name);
    }
    // The clock waited for the reads: nothing of it from the first open to the last close.
    const QList<int> codes = commandsOf(f.collector);
    const qsizetype open = codes.indexOf(cmdOpenFile);
    const qsizetype close = codes.lastIndexOf(cmdCloseFile);
    QVERIFY(open >= 0 && open < close);
    for (qsizetype i = open; i < close; ++i)
        QVERIFY2(codes[i] != cmdGetTime && codes[i] != cmdGsmText, qPrintable(QString::number(i)));
    QCOMPARE(codes.count(cmdOpenFile), 2);   // no attempt was broken
    QVERIFY(codes.lastIndexOf(cmdGetTime) > close);
    // And the reports did come in the middle of the reads.
    QVERIFY(std::any_of(noTimeAt.begin(), noTimeAt.end(), [&](qsizetype n) { return n > open && n <= close; }));
}

void TestDesktopExchanges::aChatteringCollectorHoldsARequestNoLongerThanItsLimit()
{
    auto port = std::make_shared<FakePortState>();
    ScriptedOperator ui;
    LinkTimings t;
    t.pumpMs = 1;
    t.requestLimitMs = 1500;
    Link link(fakePortFactory(port), ui, t);
    link.setMeasurementLogPath(QString());
    link.setPort("/dev/ttyX", "COM7");
    link.startPump();
    QTRY_COMPARE(link.state(), Link::Open);
    CabinetGrid grid(link, ui);
    grid.show();
    QVERIFY(QTest::qWaitForWindowActive(&grid));

    // GSM markers every 20 ms, and never a reply.
    QTimer markers;
    QObject::connect(&markers, &QTimer::timeout, [&] { port->incoming += "\x03\x04"; });
    markers.start(20);
    QTest::mousePress(grid.panel(), Qt::LeftButton, {}, QPoint(10, 10));
    grid.N3Click();
    QVERIFY(QTest::qWaitFor([&] { return ui.messages.contains(talkError); }, 60000));
    QVERIFY(markers.isActive());
    markers.stop();
    link.setClosing();
}

void TestDesktopExchanges::noAutomaticModeReachesTheCollectorDuringACabinetUpdate()
{
    FirmwareSim sim;
    QVERIFY(sim.waitOpen());
    QVERIFY(sim.writeImages());
    FilesPage files(sim.link, sim.ui);   // asks for the card's list after every port open
    TFlash flash(sim.link, sim.ui);
    flash.procedures().setClock(&sim.clock);
    flash.procedures().setConverterSetup(sim.noConverter());
    sim.ui.answer = true;   // yes to the update's question
    FirmwareServiceButtons buttons(sim.link, sim.ui, flash);
    buttons.show();
    QVERIFY(QTest::qWaitForWindowActive(&buttons));
    sim.collector.clearLog();

    // Where the collector's log stood each time an exchange ended, and what waited then.
    QList<qsizetype> endings;
    QList<qsizetype> waitingAtEnd;
    QObject::connect(&sim.link.exchanges(), &ExchangeQueue::busyChanged, &flash, [&](bool busy) {
        if (busy)
            return;
        endings << sim.collector.log().size();
        waitingAtEnd << sim.link.exchanges().waiting();
    });
    // The port timer fires 500 ms after the reopen; whether the update is
    // still running then depends on the machine, so a refresh is also asked
    // for, as the timer does, while the first block is being written.
    bool askedDuringUpdate = false;
    sim.cabinet5->onBlock = [&](CabinetKernel::Unit, int) {
        if (!std::exchange(askedDuringUpdate, true))
            files.refreshFileLists();
    };
    bool clicked = false;
    bool updated = false;
    // "Перешить ПО" reopens the port and opens the window; the cabinet update
    // is asked for as soon as the window shows, before the port timer's refresh.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &flash, [&] {
        if (!flash.isVisible())
            return;
        if (!clicked) {
            clicked = true;
            QTest::mouseClick(flash.findChild<QPushButton *>("Enum"), Qt::LeftButton);
            return;
        }
        if (flash.procedures().running() || sim.link.exchanges().busy() || sim.link.exchanges().waiting() > 0)
            return;
        updated = true;
        watch.stop();
        flash.findChild<QPushButton *>("close")->click();
    });
    watch.start(5);
    QTest::mouseClick(buttons.findChild<QPushButton *>("Button6"), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return updated; }, 60000));
    QVERIFY(QTest::qWaitFor([&] { return !sim.link.exchanges().busy() && sim.link.exchanges().waiting() == 0; }, 10000));
    QCOMPARE(sim.cabinet5->starts(), 1);

    const QList<Collector::LogEntry> log = sim.collector.log();
    qsizetype bridge = -1;
    for (qsizetype i = 0; i < log.size() && bridge < 0; ++i)
        if (log[i].kind == Collector::LogEntry::Kind::Command && log[i].value == cmdBridge)
            bridge = i;
    QVERIFY(bridge >= 0);
    qsizetype end = -1;
    for (qsizetype i = 0; i < endings.size() && end < 0; ++i)
        if (endings[i] > bridge) {
            end = endings[i];
            // The port timer's refresh came during the update and waited for its end.
            QVERIFY(waitingAtEnd[i] >= 1);
        }
    QVERIFY(end > bridge);
    // Between the update's bridge command and its end, only its own closing automatic mode.
    QList<int> during;
    for (qsizetype i = bridge; i < end; ++i)
        if (log[i].kind == Collector::LogEntry::Kind::Command)
            during << log[i].value;
    QCOMPARE(during.count(cmdAuto), 1);
    QCOMPARE(during.last(), cmdAuto);
    QVERIFY(!during.contains(cmdListDir));
    // The refresh ran after it.
    QList<int> after;
    for (qsizetype i = end; i < log.size(); ++i)
        if (log[i].kind == Collector::LogEntry::Kind::Command)
            after << log[i].value;
    QVERIFY(after.contains(cmdListDir));
}

QTEST_MAIN(TestDesktopExchanges)
#include "test_desktop_exchanges.moc"
