/*
 * Checks the TForm1 main window. It covers which pages show with and without the service switch,
 * how Link events on a fake port reach the tool bars and status bar, the F1 and F5 keys, the help
 * menu, and the batch action. The tests that use a link build it on fakePortFactory with the
 * form's operatorUi, override the port, attach it, and wait for Link::Open before acting. They end
 * with link.setClosing. QSettings for both scopes is moved into a temporary folder once, in
 * initTestCase.
 */
#include <QtTest>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolButton>

#include "app/helpwindows.h"
#include "app/tform1.h"
#include "batch/batchwindow.h"
#include "link/link.h"
#include "support/fakeport.h"

class TestMainWindow : public QObject
{
    Q_OBJECT
private:
    // Holds this test's user settings and, under /system, its system settings.
    QTemporaryDir settingsDir;

private slots:
    void initTestCase()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, settingsDir.path() + "/system");
    }

    void theServicePageShowsOnlyWithTheServiceSwitch_data()
    {
        QTest::addColumn<bool>("serviceMode");
        QTest::newRow("with /kivo") << true;
        QTest::newRow("without") << false;
    }

    void theServicePageShowsOnlyWithTheServiceSwitch()
    {
        QFETCH(bool, serviceMode);
        // The constructor argument is the service mode that the "/kivo" row stands for.
        TForm1 form(serviceMode);
        form.show();
        QTabWidget *pages = form.pages();
        QCOMPARE(pages->count(), 3);
        QCOMPARE(pages->tabText(0), QString("Файлы"));
        QCOMPARE(pages->tabText(1), QString("Настройка системы ZEV-GSM"));
        QCOMPARE(pages->tabText(2), QString("Настройки"));
        QCOMPARE(pages->currentIndex(), 0);
        // Three tabs exist in both modes; only the visibility of the third depends on service
        // mode.
        QCOMPARE(pages->isTabVisible(2), serviceMode);
        QVERIFY(form.windowTitle().startsWith("Программа просмотра статистики инкубатора v"));
    }

    void linkEventsReachTheToolBarsAndTheStatusBar()
    {
        // Shared with the fake port: the test writes into incoming, and the port counts how many
        // times it is opened.
        auto port = std::make_shared<FakePortState>();
        TForm1 form(true);
        Link link(fakePortFactory(port), form.operatorUi());
        link.setMeasurementLogPath(QString());
        // The first string is the port path and the second the name shown to the operator, as the
        // status text "COM9" below confirms.
        form.overridePort({"/dev/ttyX", "COM9"});
        form.attachLink(&link);
        form.show();
        QTRY_COMPARE(link.state(), Link::Open);
        // The %CARD, %RULE and %TIME lines end up on their tool-bar widgets, and the unprefixed
        // line ends up in the terminal.
        port->incoming = "%CARD:1\r\n%RULE:0\r\n%TIME:11.12.26 12:00\r\nstray line\r\n\x03\r\n";
        auto *card = form.findChild<QToolButton *>("card");
        auto *rule = form.findChild<QToolButton *>("rule");
        auto *time = form.findChild<QLineEdit *>("time");
        auto *terminal = form.findChild<QPlainTextEdit *>("Terminal");
        auto *gw = form.findChild<QLabel *>("gw");
        auto *status = form.findChild<QLabel *>("Status");
        // Waits for the first result to arrive; the following checks read at once, since all the
        // lines come in the same burst.
        QTRY_COMPARE(card->text(), QString("Карта SD установлена"));
        QCOMPARE(rule->text(), QString("Нет задания!"));
        QCOMPARE(time->text(), QString("11.12.26 12:00"));
        QVERIFY(terminal->toPlainText().contains("stray line"));
        QVERIFY(gw->isVisible());
        // The status bar shows the display name followed by the bit rate.
        QCOMPARE(status->text(), QString("COM9: 460800 bps"));
        // Hides the gw label, and the link is left not talking to GSM.
        form.gwClick();
        QVERIFY(!gw->isVisible());
        QVERIFY(!link.gsmTalking());
        link.setClosing();
    }

    // F1 opens the guide from the program's resources, F5 relists (the port
    // is opened anew first), and the help button offers "О программе".
    void theGuideTheAboutBoxAndTheKeys()
    {
        auto port = std::make_shared<FakePortState>();
        TForm1 form(false);
        Link link(fakePortFactory(port), form.operatorUi());
        link.setMeasurementLogPath(QString());
        form.overridePort({"/dev/ttyX", "COM9"});
        form.attachLink(&link);
        form.show();
        // Key clicks go to the active window, so the form must have focus first.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTRY_COMPARE(link.state(), Link::Open);

        QTest::keyClick(&form, Qt::Key_F1);
        auto *guide = form.findChild<GuideWindow *>();
        QVERIFY(guide);
        QVERIFY(guide->isVisible());
        const QString text = guide->text()->toPlainText();
        QVERIFY2(text.contains(QStringLiteral("Клавиши")) && text.contains(QStringLiteral("Ctrl+P")), qPrintable(text));

        // The guide window took focus; the form gets it back so that F5 reaches it.
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // F5 reopens the port before relisting, which shows as a higher opens count.
        const int opens = port->opens;
        QTest::keyClick(&form, Qt::Key_F5);
        QTRY_VERIFY(port->opens > opens);

        auto *help = form.findChild<QToolButton *>("help");
        QVERIFY(help && help->menu());
        QStringList items;
        for (QAction *a : help->menu()->actions())
            items << a->text();
        // Both the items and their order in the help menu are fixed.
        QCOMPARE(items, (QStringList{"Руководство", "О программе"}));
        // Each of the three tool-bar widgets must carry a tooltip.
        for (const char *name : {"card", "rule", "time"})
            QVERIFY2(!form.findChild<QWidget *>(name)->toolTip().isEmpty(), name);
        link.setClosing();
    }

    void theBatchActionOpensOneBatchWindow()
    {
        TForm1 form(false);
        form.show();
        QAction *batch = nullptr;
        for (QAction *a : form.findChildren<QAction *>())
            if (a->text() == QString("Партия"))
                batch = a;
        QVERIFY(batch);
        QVERIFY(!form.findChild<BatchWindow *>());
        batch->trigger();
        // A second trigger must not create another window: exactly one BatchWindow exists
        // afterwards.
        batch->trigger();
        QCOMPARE(form.findChildren<BatchWindow *>().size(), 1);
        QVERIFY(form.findChild<BatchWindow *>()->isVisible());
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
