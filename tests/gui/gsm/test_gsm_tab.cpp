/*
 * Drives the GSM settings tab through GsmWebFixture, which supplies the tab, a link whose sent
 * list collects every byte string the tab writes, a ui whose messages list collects what is shown
 * to the operator, and helpers to report module settings and run page JavaScript. Each test builds
 * a fresh fixture and most first pass showAndLoad; they then feed reports through report or
 * exchange.onZevLine and check what the page shows, what was sent and where the browser is. Many
 * tests clear link.sent after loading, so later comparisons count only the bytes their own actions
 * cause. The navigation tests route https addresses to a catcher object, so nothing reaches a real
 * browser.
 */
#include <QDesktopServices>
#include <QToolBar>
#include <QWebEngineView>

#include "gui/gsm/gsmwebfixture.h"

// The settings tab: when the page loads, when the module is asked, and what
// the page's navigations do.
class TestGsmTab : public QObject
{
    Q_OBJECT
private slots:
    void theFirstShowingLoadsThePageAndAsksForTheSettings();
    void comingBackAsksAgainOnlyWithoutSettingsShown();
    void validSettingsPutThePageOnlineWithThem();
    void thePagesWriteButtonWritesAndTheBrowserStays();
    void thePagesReadButtonAsksAgain();
    void theToolBarButtonsWriteAndRead();
    void writingIsOfferedOnlyWhileTheModulesSettingsAreShown();
    void everyReadShowsTheServiceSectionsOnlyWithTheSwitch_data();
    void everyReadShowsTheServiceSectionsOnlyWithTheSwitch();
    void thePageCannotLeaveTheProgramsResources_data();
    void thePageCannotLeaveTheProgramsResources();
    void aReloadedPageComesBackWithTheSettings();
    void aPageLoadedElsewhereGivesWayToTheSettingsPage();
};

namespace {

// Catches the addresses that would go to the system browser.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Every address handed to open, in arrival order; the https test compares the whole list with
    // the single address it expects.
    QList<QUrl> urls;
public slots:
    // Named by a string in QDesktopServices::setUrlHandler, so the slot's name and its QUrl
    // parameter must stay as they are for the handler to be found.
    void open(const QUrl &url) { urls << url; }
};

}  // namespace

void TestGsmTab::theFirstShowingLoadsThePageAndAsksForTheSettings()
{
    GsmWebFixture f;
    QVERIFY(!f.tab.browser());   // no web engine before the tab is shown
    QVERIFY(!f.tab.pageNavigated());

    f.tab.show();
    // Polled, because the browser only appears once the event loop has run the showing's handlers.
    QTRY_VERIFY(f.tab.browser());
    QVERIFY(f.tab.pageNavigated());
    QCOMPARE(f.tab.browser()->url(), QUrl(QStringLiteral("qrc:/HTML/zevonline")));
    // Checked only while the load is still running, since a fast load may already have hidden the
    // indicator.
    if (!f.tab.pageLoaded())
        QVERIFY(f.tab.loadingIndicator()->isVisible());
    // The first load gets up to 30 seconds instead of QTRY's default of five.
    QTRY_VERIFY_WITH_TIMEOUT(f.tab.pageLoaded(), 30000);
    QVERIFY(!f.tab.loadingIndicator()->isVisible());
    // After the load, exactly one read request has gone to the module and nothing else.
    QCOMPARE(f.link.sent, QList<QByteArray>{"\r*s\r"});
}

void TestGsmTab::comingBackAsksAgainOnlyWithoutSettingsShown()
{
    GsmWebFixture f;
    QVERIFY(f.showAndLoad());
    f.link.sent.clear();

    // With a report on display, hiding and showing the tab, and even calling zevTabShown directly,
    // must send nothing.
    f.report(QStringLiteral("a:1 sms:x"));
    f.tab.hide();
    f.tab.show();
    QCoreApplication::processEvents();   // runs the handler the showing deferred
    f.tab.zevTabShown();
    QVERIFY(f.link.sent.isEmpty());

    f.tab.refreshZEVClick();   // the shown settings are dropped until the module answers
    QCOMPARE(f.link.sent, QList<QByteArray>{"\r*s\r"});
    f.tab.hide();
    f.tab.show();
    // No settings are on display now, so the new showing sends a second read; it is polled because
    // the read comes from the event loop.
    QTRY_COMPARE(f.link.sent.size(), 2);
    QCOMPARE(f.link.sent.last(), QByteArray("\r*s\r"));
}

void TestGsmTab::validSettingsPutThePageOnlineWithThem()
{
    GsmWebFixture f;
    QVERIFY(f.showAndLoad());

    // The expected split puts everything from sms: into gsmSMS and the rest of the report into
    // gsmSetup.
    f.report(QStringLiteral("aon:1 tbad:150 sms:Проверка"));
    QCOMPARE(f.tab.GetPageValue(QStringLiteral("gsmSetup")), QStringLiteral("aon:1 tbad:150"));
    QCOMPARE(f.tab.GetPageValue(QStringLiteral("gsmSMS")), QStringLiteral("sms:Проверка"));
    // offline1 being hidden is how the page shows that it is online.
    QVERIFY(f.js(QStringLiteral("document.getElementById('offline1').style.display === 'none'")).toBool());

    // A checksum that does not match leaves the page as it was.
    f.tab.refreshZEVClick();
    f.exchange.onZevLine("%ZEV: \x85#S aon:2\x85#C1");
    // The page stays in the offline state that refreshZEVClick put it in, and gsmSetup keeps the
    // earlier valid report.
    QVERIFY(f.js(QStringLiteral("document.getElementById('offline1').style.display !== 'none'")).toBool());
    QCOMPARE(f.tab.GetPageValue(QStringLiteral("gsmSetup")), QStringLiteral("aon:1 tbad:150"));
}

void TestGsmTab::thePagesWriteButtonWritesAndTheBrowserStays()
{
    GsmWebFixture f;
    QVERIFY(f.showAndLoad());
    f.report(QStringLiteral("aon:1 tbad:150 sms:x"));
    // Typed, and the field not left yet.
    f.js(QStringLiteral("(function(){ var e = document.getElementById('tbad'); e.focus(); e.value = '200';"
                        " e.dispatchEvent(new Event('input', {bubbles: true})); })()"));
    // Cleared here, so the comparison below sees only the bytes of the write.
    f.link.sent.clear();

    // The button is clicked while the edited field still has focus, so the write must pick up the
    // typed 200 without a blur event.
    f.js(QStringLiteral("document.querySelector('#online1 input').click()"));
    QTRY_COMPARE(f.ui.messages, QStringList{QStringLiteral("Настройки записаны")});
    // Two strings are expected, and the settings block carries only the changed tbad:200, not the
    // unchanged aon:1.
    QCOMPARE(f.link.sent, (QList<QByteArray>{"\r\r*C5658\r*S tbad:200 \r\r", "\r\r\r*R\r\r\r"}));
    QCOMPARE(f.tab.browser()->url(), QUrl(QStringLiteral("qrc:/HTML/zevonline")));
    // After the write, gsmSetup holds the new value together with the unchanged aon:1.
    QCOMPARE(f.tab.GetPageValue(QStringLiteral("gsmSetup")), QStringLiteral("aon:1 tbad:200"));
}

void TestGsmTab::thePagesReadButtonAsksAgain()
{
    GsmWebFixture f;
    QVERIFY(f.showAndLoad());
    f.link.sent.clear();
    // The offline part's button sends the same read request as refreshZEVClick, and the page stays
    // where it is.
    f.js(QStringLiteral("document.querySelector('#offline1 input[type=button]').click()"));
    QTRY_COMPARE(f.link.sent, QList<QByteArray>{"\r*s\r"});
    QCOMPARE(f.tab.browser()->url(), QUrl(QStringLiteral("qrc:/HTML/zevonline")));
}

void TestGsmTab::theToolBarButtonsWriteAndRead()
{
    GsmWebFixture f;
    QVERIFY(f.showAndLoad());
    f.report(QStringLiteral("a:1 sms:x"));
    f.link.sent.clear();
    // Found by object name, so the test depends on the names WriteS and refreshZEV.
    auto *write = f.tab.findChild<QAction *>(QStringLiteral("WriteS"));
    auto *read = f.tab.findChild<QAction *>(QStringLiteral("refreshZEV"));
    QVERIFY(write && read);
    QCOMPARE(write->text(), QStringLiteral("Записать настройки"));
    QCOMPARE(read->text(), QStringLiteral("Считать настройки"));

    write->trigger();
    // Compared without QTRY: both strings are already in link.sent when trigger returns.
    QCOMPARE(f.link.sent, (QList<QByteArray>{"\r\r*C39102\r*S \r\r", "\r\r\r*R\r\r\r"}));
    read->trigger();
    QCOMPARE(f.link.sent.last(), QByteArray("\r*s\r"));
}

void TestGsmTab::writingIsOfferedOnlyWhileTheModulesSettingsAreShown()
{
    GsmWebFixture f;
    auto *write = f.tab.findChild<QAction *>(QStringLiteral("WriteS"));
    QVERIFY(write);
    // Disabled before any page exists, and it stays disabled after the load because no module
    // report has arrived yet.
    QVERIFY(!write->isEnabled());
    QVERIFY(f.showAndLoad());
    QVERIFY(!write->isEnabled());

    f.report(QStringLiteral("a:1 sms:x"));
    QVERIFY(write->isEnabled());

    // "Ожидание подключения...": edits made before would meet stale settings.
    f.tab.refreshZEVClick();
    // Asking the module again disables writing until its next report arrives.
    QVERIFY(!write->isEnabled());
    f.link.sent.clear();
    // Going to write() through location.href is the page's own write request; without settings it
    // must show a single message and send no bytes.
    f.js(QStringLiteral("location.href = 'write()'"));
    QTRY_COMPARE(f.ui.messages.size(), 1);
    QVERIFY2(f.ui.messages.first().contains(QStringLiteral("еще не получены")), qPrintable(f.ui.messages.first()));
    QVERIFY(f.link.sent.isEmpty());

    f.report(QStringLiteral("a:1 sms:x"));
    QVERIFY(write->isEnabled());
}

void TestGsmTab::everyReadShowsTheServiceSectionsOnlyWithTheSwitch_data()
{
    QTest::addColumn<bool>("serviceMode");
    QTest::newRow("started with /kivo") << true;
    QTest::newRow("started without it") << false;
}

void TestGsmTab::everyReadShowsTheServiceSectionsOnlyWithTheSwitch()
{
    QFETCH(bool, serviceMode);
    // serviceMode goes into the fixture's constructor; kivo1 must take up space only when it is
    // true.
    GsmWebFixture f(serviceMode);
    QVERIFY(f.showAndLoad());
    f.report(QStringLiteral("a:1 sms:x"));
    // The height is measured rather than style.display, so a section hidden through an ancestor or
    // a stylesheet also counts as hidden.
    QCOMPARE(f.js(QStringLiteral("document.getElementById('kivo1').getBoundingClientRect().height > 0")).toBool(),
             serviceMode);
}

void TestGsmTab::thePageCannotLeaveTheProgramsResources_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("external");   // what reaches the system browser
    QTest::newRow("a clicked web link opens in the system browser")
        << "(function(){ var a = document.createElement('a'); a.href = 'https://example.org/help';"
           " document.body.appendChild(a); a.click(); })()"
        << "https://example.org/help";
    QTest::newRow("a web address the page goes to opens in the system browser too")
        << "location.href = 'https://example.org/'" << "https://example.org/";
}

void TestGsmTab::thePageCannotLeaveTheProgramsResources()
{
    QFETCH(QString, script);
    QFETCH(QString, external);
    UrlCatcher catcher;
    // Installed before the fixture exists, so any https address opened through QDesktopServices
    // reaches catcher instead of the system.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    GsmWebFixture f;
    QVERIFY(f.showAndLoad());
    // Attached after the first load, so the spy counts only the load that the script causes.
    QSignalSpy finished(f.tab.browser()->page(), &QWebEnginePage::loadFinished);

    f.js(script);
    QTRY_COMPARE(finished.size(), 1);   // the refused navigation ends as a failed load
    // The load ends with false because the navigation was refused.
    QCOMPARE(finished.first().first().toBool(), false);
    // Removed as soon as the navigation is over, so the handler does not stay in place for later
    // tests.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));

    QCOMPARE(f.tab.browser()->url(), QUrl(QStringLiteral("qrc:/HTML/zevonline")));
    QVERIFY(f.js(QStringLiteral("document.getElementById('gsmSetup') !== null")).toBool());
    // An empty external means nothing may reach the browser; both rows here expect one address.
    QCOMPARE(catcher.urls, external.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(external)});
    QCOMPARE(f.link.sent, QList<QByteArray>{"\r*s\r"});   // only the read of the first load
}

void TestGsmTab::aReloadedPageComesBackWithTheSettings()
{
    GsmWebFixture f;
    QVERIFY(f.showAndLoad());
    f.report(QStringLiteral("aon:1 sms:x"));
    f.link.sent.clear();
    QSignalSpy finished(f.tab.browser()->page(), &QWebEnginePage::loadFinished);

    // The spy, created after the report, sees only this reload.
    f.tab.browser()->reload();
    QTRY_COMPARE(finished.size(), 1);
    // The reloaded page gets the last report back from the tab without a new read going to the
    // module.
    QCOMPARE(f.tab.GetPageValue(QStringLiteral("gsmSetup")), QStringLiteral("aon:1"));
    QVERIFY(f.js(QStringLiteral("document.getElementById('offline1').style.display === 'none'")).toBool());
    QVERIFY(f.link.sent.isEmpty());
}

void TestGsmTab::aPageLoadedElsewhereGivesWayToTheSettingsPage()
{
    GsmWebFixture f;
    QVERIFY(f.showAndLoad());
    f.report(QStringLiteral("aon:1 sms:x"));
    QSignalSpy finished(f.tab.browser()->page(), &QWebEnginePage::loadFinished);

    // about:blank loads without a navigation request.
    f.js(QStringLiteral("location.href = 'about:blank'"));
    // Two loads are awaited: about:blank, then the settings page that the tab puts back; 30
    // seconds allows for both.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 30000);
    QCOMPARE(f.tab.browser()->url(), QUrl(QStringLiteral("qrc:/HTML/zevonline")));
    // The settings page that comes back is filled with the report it had before.
    QCOMPARE(f.tab.GetPageValue(QStringLiteral("gsmSetup")), QStringLiteral("aon:1"));
}

GSM_WEB_TEST_MAIN(TestGsmTab)
#include "test_gsm_tab.moc"
