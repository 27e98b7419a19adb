/*
 * Tests the GSM settings page in a GsmWebFixture with a real web engine. One fixture is loaded in
 * initTestCase and shared. Each test loads the settings it needs through SetPageValue or report()
 * first. FreshPage swaps in a newly loaded fixture for tests that need the page as it is before
 * any settings. The private helpers run JavaScript to type into fields, read values and check the
 * "bad" class. They also read "gsmSetup" and pull the items out of the settings messages the link
 * sent. init() makes any warning starting with "js:" fail the test.
 */
#include "gui/gsm/gsmwebfixture.h"
#include "gsm/settingstext.h"

// The settings page itself, in the real web engine: how it loads a settings
// text, keeps "gsmSetup" and "gsmSMS" current and refuses bad values.
class TestGsmPage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void theLoadedPageWaitsForTheSettings();
    void loadingASettingsTextFillsTheControls();
    void editingAControlUpdatesTheSettingsText_data();
    void editingAControlUpdatesTheSettingsText();
    void outOfRangeValuesAreRefused_data();
    void outOfRangeValuesAreRefused();
    void whatIsTypedKeyByKeyIsWhatIsWritten_data();
    void whatIsTypedKeyByKeyIsWhatIsWritten();
    void aCorrectedFieldIsTakenAndTheWriteGoesAhead();
    void theKnownNamesAreThePagesNames();
    void theTemplateKeepsOnlyCharactersThatCanTravel();
    void theSmsCounterFollowsTheTemplate_data();
    void theSmsCounterFollowsTheTemplate();
    void serviceSectionsAppearOnlyAfterKivo();
    void theWaitingAndOnlineStatesSwitchOnClick();

private:
    // The shared fixture is made in initTestCase and released in cleanupTestCase. While a
    // FreshPage lives, it holds another fixture.
    std::unique_ptr<GsmWebFixture> f;
    // The sample includes features later tests rely on. "zz:9" is unknown to the page and is kept
    // at the end. "t4cal:#15" writes a minus as '#'. There is no "pass2" item, so the page derives
    // one from "pass". The '|' in the template appears as a line break in the "sms" field.
    const QString sample = QStringLiteral(
        "aon:2 p12v:1 pp:1 tbad:150 pass:4321 in3:4 in2time:30 usrph_2:+79001234567 usral_7:3 t4cal:#15 zz:9 "
        "sms:Тревога|Шкаф 3");

    // Types into a field as the operator would: input while typing, change on leaving.
    void type(const QString &id, const QString &text)
    {
        // The text goes into a single-quoted JS literal with its quotes escaped. An input event,
        // then a change event, both bubbling, mimic typing and then leaving. The field is focused
        // but not blurred.
        f->js(QStringLiteral("(function(){ var e = document.getElementById('%1'); e.focus(); e.value = %2;"
                             " e.dispatchEvent(new Event('input', {bubbles: true}));"
                             " e.dispatchEvent(new Event('change', {bubbles: true})); })()")
                  .arg(id, QStringLiteral("'") + QString(text).replace(u'\'', QStringLiteral("\\'")) + u'\''));
    }
    // Types one key at a time, each key an input event, then leaves the field.
    void typeKeys(const QString &id, const QString &text)
    {
        // The field is emptied first, and then every prefix of the text fires its own input event.
        // For example, "70000" passes through "7", "70", "700" and "7000". The tests can thus see
        // that a refusal keeps the whole value and does not cut it back to a prefix that was
        // valid. The change event and blur come last.
        f->js(QStringLiteral("(function(text){ var e = document.getElementById('%1'); e.focus(); e.value = '';"
                             " for (var i = 1; i <= text.length; i++) { e.value = text.substr(0, i);"
                             " e.dispatchEvent(new Event('input', {bubbles: true})); }"
                             " e.dispatchEvent(new Event('change', {bubbles: true})); e.blur(); })(%2)")
                  .arg(id, QStringLiteral("'") + QString(text).replace(u'\'', QStringLiteral("\\'")) + u'\''));
    }
    QString setup() { return f->tab.GetPageValue(QStringLiteral("gsmSetup")); }
    QString field(const QString &id)
    {
        return f->js(QStringLiteral("document.getElementById('%1').value").arg(id)).toString();
    }
    bool marked(const QString &id)
    {
        // The 'bad' class is the mark of a refused value that these tests check.
        return f->js(QStringLiteral("document.getElementById('%1').classList.contains('bad')").arg(id)).toBool();
    }
    // The items of the settings messages sent, blanks around them trimmed.
    QStringList sentItems()
    {
        QStringList items;
        for (const QByteArray &text : f->link.settingsMessages()) {
            // Each message's items start after the three-character "\r*S" marker, and the last two
            // bytes are dropped. Example: an 11-byte message "\r*S" + "pass:1" + 2 bytes has at =
            // 0, so mid(3, 11 - 0 - 5 = 6) gives "pass:1".
            const qsizetype at = text.indexOf("\r*S");
            items << cp1251::decode(text.mid(at + 3, text.size() - at - 5)).trimmed();
        }
        return items;
    }

    // A page of its own for one test, in place of the shared one while it runs.
    struct FreshPage
    {
        std::unique_ptr<GsmWebFixture> &shared;
        std::unique_ptr<GsmWebFixture> kept;
        bool loaded;
        // Members are initialised in declaration order. kept takes the shared fixture and puts a
        // new one in its place, and only then does loaded call showAndLoad() on the new fixture
        // through f. The destructor puts the shared fixture back, and the fresh one is destroyed
        // with it.
        explicit FreshPage(std::unique_ptr<GsmWebFixture> &f)
            : shared(f), kept(std::exchange(f, std::make_unique<GsmWebFixture>(false))), loaded(f->showAndLoad())
        {
        }
        ~FreshPage() { shared = std::move(kept); }
    };
    bool displayed(const QString &id)
    {
        // The element counts as shown only if it exists, has an offsetParent (so neither it nor an
        // ancestor is display:none) and has a non-zero height.
        return f->js(QStringLiteral("(function(){ var e = document.getElementById('%1');"
                                    " return !!e && e.offsetParent !== null && e.getBoundingClientRect().height > 0; })()")
                         .arg(id))
            .toBool();
    }
};

// One page for all tests: every test loads the settings it needs first.
void TestGsmPage::initTestCase()
{
    f = std::make_unique<GsmWebFixture>(false);
    QVERIFY(f->showAndLoad());
}

void TestGsmPage::init()
{
    // This is set per test function, so a JavaScript warning from the page during any test fails
    // that test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^js:")));
}

void TestGsmPage::cleanupTestCase()
{
    f.reset();
}

// A fresh page waits for settings: the offline block shows and the online block is hidden. The
// page uses the windows-1251 charset, and all the element ids the tab uses exist.
void TestGsmPage::theLoadedPageWaitsForTheSettings()
{
    FreshPage fresh(f);
    QVERIFY(fresh.loaded);
    QVERIFY(displayed(QStringLiteral("offline1")));
    QVERIFY(!displayed(QStringLiteral("online1")));
    QCOMPARE(f->js(QStringLiteral("document.title")).toString(), QStringLiteral("onlinecfg"));
    QCOMPARE(f->js(QStringLiteral("document.characterSet")).toString().toLower(), QStringLiteral("windows-1251"));
    QCOMPARE(f->js(QStringLiteral("document.querySelector('#offline1 h1').textContent")).toString(),
             QStringLiteral("Ожидание подключения..."));
    for (const char *id : {"gsmSetup", "gsmSMS", "goonline", "gooffline", "blur", "kivo"})
        QVERIFY2(f->js(QStringLiteral("document.getElementById('%1') !== null").arg(QLatin1String(id))).toBool(), id);
}

void TestGsmPage::loadingASettingsTextFillsTheControls()
{
    f->tab.SetPageValue(QStringLiteral("gsmSetup"), sample);

    // The values are joined with '/' into one string, so that one compare checks all the controls.
    // "pass2" shows the value copied from "pass", and "in1_0" stays unticked because the sample
    // does not mention it.
    const QString checks = QStringLiteral(
        "(function(){ var $ = function(id){ return document.getElementById(id); }; return ["
        " $('aon_2').checked, $('p12v_1').checked, $('pp').checked, $('tbad').value, $('pass').value,"
        " $('in3_4').checked, $('in2time').value, $('usrph_2').value, $('usral_7').selectedIndex,"
        " $('t4cal').value, $('sms').value, $('smsl').textContent, $('pass2').value, $('in1_0').checked ].join('/'); })()");
    QCOMPARE(f->js(checks).toString(),
             QStringLiteral("true/true/true/150/4321/true/30/+79001234567/3/#15/Тревога\nШкаф 3/Шаблон занимает 1 sms/4321/false"));
    // Page order, the unknown item kept at the end, the old password for the module.
    QCOMPARE(setup(), QStringLiteral("aon:2 p12v:1 pp:1 tbad:150 pass:4321 t4cal:#15 in2time:30 in3:4 "
                                     "usrph_2:+79001234567 usral_7:3 pass2:4321 zz:9"));
    // The template goes to "gsmSMS" separately and is not part of the setup text.
    QCOMPARE(f->tab.GetPageValue(QStringLiteral("gsmSMS")), QStringLiteral("sms:Тревога|Шкаф 3"));
}

void TestGsmPage::editingAControlUpdatesTheSettingsText_data()
{
    QTest::addColumn<QString>("script");
    // The last row puts the random password in a capture group so that its range can be checked.
    QTest::addColumn<QString>("expected");   // a pattern the new gsmSetup matches

    QTest::newRow("a number typed and the field left replaces the reported value")
        << "(function(){ var e = document.getElementById('tbad'); e.value = '200';"
           " e.dispatchEvent(new Event('input', {bubbles: true}));"
           " e.dispatchEvent(new Event('change', {bubbles: true})); })()"
        << "^aon:2 p12v:1 pp:1 tbad:200 pass:4321 ";
    QTest::newRow("choosing a radio button sends its number")
        << "document.getElementById('aon_0').click()" << "^aon:0 p12v:1 ";
    QTest::newRow("ticking a box the module did not report adds its item")
        << "document.getElementById('in1f').click()" << " in1f:1 in2time:30 ";
    QTest::newRow("clearing a reported box sends 0")
        << "document.getElementById('pp').click()" << "^aon:2 p12v:1 pp:0 ";
    QTest::newRow("choosing a list line sends its number")
        << "(function(){ var e = document.getElementById('usron_4'); e.selectedIndex = 2;"
           " e.dispatchEvent(new Event('change', {bubbles: true})); })()"
        << " usrph_2:\\+79001234567 usron_4:2 usral_7:3 pass2:";
    QTest::newRow("a minus typed in a temperature is kept as #")
        << "(function(){ var e = document.getElementById('tempmin'); e.value = '-12';"
           " e.dispatchEvent(new Event('change', {bubbles: true})); })()"
        << " pass:4321 tempmin:#12 t4cal:";
    QTest::newRow("the random password button puts a number from 1 to 65530")
        << "document.querySelector('input[value=\"Выбрать случайный пароль\"]').click()"
        << " pass:([1-9]\\d{0,4}) ";
}

void TestGsmPage::editingAControlUpdatesTheSettingsText()
{
    QFETCH(QString, script);
    QFETCH(QString, expected);
    // Each row starts from the sample, so every edit is measured against the same setup text.
    f->tab.SetPageValue(QStringLiteral("gsmSetup"), sample);
    const QString before = setup();

    f->js(script);
    const QString after = setup();
    QVERIFY2(after != before, qPrintable(after));
    const QRegularExpressionMatch match = QRegularExpression(expected).match(after);
    QVERIFY2(match.hasMatch(), qPrintable(after));
    // Only the random-password row has a capture group. Its number must fall within 1 to 65530.
    if (match.lastCapturedIndex() == 1)
        QVERIFY(match.captured(1).toInt() >= 1 && match.captured(1).toInt() <= 65530);
    // The edited page does not touch what it was given for the template.
    QCOMPARE(f->tab.GetPageValue(QStringLiteral("gsmSMS")), QStringLiteral("sms:Тревога|Шкаф 3"));
}

void TestGsmPage::outOfRangeValuesAreRefused_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("typed");
    // Rows show each field's limits. tbad accepts 1 to 65535. The hour refuses 24 but accepts 99.
    // Temperatures are written with '#' for minus, and -40 is accepted while -41 is refused. Phone
    // numbers lose their blanks, brackets and hyphens but are refused at 22 characters or digits.
    QTest::addColumn<QString>("kept");   // the field's value afterwards; empty: refused

    QTest::newRow("a zone violation time of 0 is refused") << "tbad" << "0" << "";
    QTest::newRow("a zone violation time of 65536 is refused") << "tbad" << "65536" << "";
    QTest::newRow("a zone violation time of 65535 is taken") << "tbad" << "65535" << "65535";
    QTest::newRow("arming at hour 24 is refused") << "ton" << "24" << "";
    QTest::newRow("arming hour 99 switches it off") << "ton" << "99" << "99";
    QTest::newRow("a test period ending at 98 is refused") << "tstop" << "98" << "";
    QTest::newRow("a password of 0 is refused") << "pass" << "0" << "";
    QTest::newRow("a password with a letter is refused") << "pass" << "12a" << "";
    QTest::newRow("a unit temperature of -41 is refused") << "tempmin" << "#41" << "";
    QTest::newRow("a unit temperature of -40 is taken") << "tempmin" << "#40" << "#40";
    QTest::newRow("a sensor calibration of +101 tenths is refused") << "t2cal" << "101" << "";
    QTest::newRow("a phone number with a letter is refused") << "usrph_1" << "8 900 12З" << "";
    QTest::newRow("a phone number typed with blanks, brackets and hyphens is cleaned")
        << "usrph_1" << " 8 (900) 123-45-67 " << "89001234567";
    QTest::newRow("a phone number of 22 characters is refused") << "usrph_3" << "1234567890123456789012" << "";
    QTest::newRow("a phone number of 22 digits is refused, never cut, also with blanks")
        << "usrph_3" << "+7 (912) 345-67-02 1234567890" << "";
    QTest::newRow("a password of six digits is refused, never cut") << "pass" << "123456" << "";
    QTest::newRow("a balance number with a colon is refused") << "cash" << "*100:#" << "";
    QTest::newRow("a balance number like *100# is taken") << "cash" << "*100#" << "*100#";
    QTest::newRow("a negative delay is refused") << "in4time" << "#5" << "";
}

void TestGsmPage::outOfRangeValuesAreRefused()
{
    QFETCH(QString, id);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    f->tab.SetPageValue(QStringLiteral("gsmSetup"), sample);
    const QString before = setup();

    type(id, typed);

    const QString value = field(id);
    const QString message = f->js(QStringLiteral("(function(){ var e = document.getElementById('%1_err');"
                                                 " return e ? e.textContent : ''; })()").arg(id)).toString();
    const QString invalid = f->tab.GetPageValue(QStringLiteral("gsmInvalid"));
    // A refusal keeps the typed text on show, marks the field and fills its "_err" text and
    // "gsmInvalid". An acceptance may clean the value, and the cleaned value then appears as
    // "id:value" in the setup.
    if (kept.isEmpty()) {
        // What was typed stays on show, marked; the value in force does not change.
        QCOMPARE(value, typed);
        QVERIFY(marked(id));
        QCOMPARE(setup(), before);
        QVERIFY2(message.contains(QStringLiteral("не принято")), qPrintable(message));
        QVERIFY(!invalid.isEmpty());
    } else {
        QCOMPARE(value, kept);
        QVERIFY(!marked(id));
        QVERIFY2(setup().contains(id + u':' + kept), qPrintable(setup()));
        QVERIFY(message.isEmpty());
        QCOMPARE(invalid, QString());
    }
}

void TestGsmPage::whatIsTypedKeyByKeyIsWhatIsWritten_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");      // the field afterwards
    // When accepted, only the changed item is written, followed by "pass2" taken from the reported
    // password.
    QTest::addColumn<QString>("written");    // the items the write sends; empty: the write is refused
    QTest::addColumn<QString>("fieldName");  // named by a refusal

    // The module reported no "pass2": the page adds the old password to every write.
    QTest::newRow("a phone number typed with blanks and hyphens is written whole")
        << "usrph_2" << "+7 912 345-67-02" << "+79123456702" << "usrph_2:+79123456702 pass2:4321" << "";
    QTest::newRow("a phone number typed with brackets is written whole")
        << "usrph_3" << "8 (912) 345 67 02" << "89123456702" << "usrph_3:89123456702 pass2:4321" << "";
    QTest::newRow("a password of 70000 is refused, not cut to 7000")
        << "pass" << "70000" << "70000" << "" << "Пароль для настройки системы по SMS";
    QTest::newRow("arming at hour 24 is refused, not cut to 2")
        << "ton" << "24" << "24" << "" << "Час постановки на охрану";
    QTest::newRow("a zone delay typed digit by digit is taken whole")
        << "in3time" << "1200" << "1200" << "in3time:1200 pass2:4321" << "";
    QTest::newRow("a refused delay names its input")
        << "in2time" << "70000" << "70000" << "" << "Вход 2, задержка, секунды";
    QTest::newRow("a refused phone number names its user")
        << "usrph_7" << "+7 912 ext 5" << "+7 912 ext 5" << "" << "Телефонный номер пользователя 7";
}

void TestGsmPage::whatIsTypedKeyByKeyIsWhatIsWritten()
{
    QFETCH(QString, id);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, written);
    QFETCH(QString, fieldName);
    f->report(sample);
    const QString before = setup();
    // Both records are cleared so that only this write's messages and items are counted.
    f->link.sent.clear();
    f->ui.messages.clear();

    typeKeys(id, typed);
    QCOMPARE(field(id), shown);
    // The field is marked exactly when the write is to be refused.
    QCOMPARE(marked(id), written.isEmpty());
    // The preview of the changes is exactly what a write sends.
    const QString preview = f->js(QStringLiteral("document.getElementById('gsmSetupShow').value")).toString();
    if (written.isEmpty())
        QCOMPARE(setup(), before);
    else
        QCOMPARE(preview, written);

    f->tab.WriteSClick();
    // A refused write sends nothing. It shows one message naming the field in «», and "gsmInvalid"
    // holds that same name. An accepted write sends a single message whose items equal the
    // preview.
    if (written.isEmpty()) {
        QVERIFY(f->link.sent.isEmpty());
        QCOMPARE(f->ui.messages.size(), 1);
        QVERIFY2(f->ui.messages.first().contains(u'«' + fieldName + u'»'), qPrintable(f->ui.messages.first()));
        QCOMPARE(f->tab.GetPageValue(QStringLiteral("gsmInvalid")), fieldName);
    } else {
        QCOMPARE(f->ui.messages, QStringList{QStringLiteral("Настройки записаны")});
        QCOMPARE(sentItems(), QStringList{written});
        QCOMPARE(sentItems(), QStringList{preview});
    }
}

void TestGsmPage::aCorrectedFieldIsTakenAndTheWriteGoesAhead()
{
    f->report(sample);
    typeKeys(QStringLiteral("ton"), QStringLiteral("24"));
    typeKeys(QStringLiteral("pass"), QStringLiteral("70000"));
    f->link.sent.clear();
    f->ui.messages.clear();
    f->tab.WriteSClick();
    QVERIFY(f->link.sent.isEmpty());
    QCOMPARE(f->ui.messages.size(), 1);
    // Both refused fields are named, the password before the hour. This matches the order in which
    // their items are written below.
    QVERIFY2(f->ui.messages.first().contains(QStringLiteral("«Пароль для настройки системы по SMS», «Час постановки на охрану»")),
             qPrintable(f->ui.messages.first()));

    // Typing valid values clears the marks and "gsmInvalid", so the next write goes through with
    // both changes and "pass2".
    typeKeys(QStringLiteral("ton"), QStringLiteral("23"));
    typeKeys(QStringLiteral("pass"), QStringLiteral("7000"));
    QVERIFY(!marked(QStringLiteral("ton")));
    QCOMPARE(f->tab.GetPageValue(QStringLiteral("gsmInvalid")), QString());
    f->ui.messages.clear();
    f->tab.WriteSClick();
    QCOMPARE(f->ui.messages, QStringList{QStringLiteral("Настройки записаны")});
    QCOMPARE(sentItems(), QStringList{QStringLiteral("pass:7000 ton:23 pass2:4321")});
}

void TestGsmPage::theKnownNamesAreThePagesNames()
{
    // Every key the page writes is one the command line accepts, and keys
    // just past the page's ranges are not.
    const QStringList keys = f->js(QStringLiteral("order.join(' ')")).toString().split(u' ');
    QVERIFY(keys.contains(QStringLiteral("usrph_10")) && keys.contains(QStringLiteral("out4time")));
    for (const QString &key : keys)
        QVERIFY2(gsmtext::knownKey(key), qPrintable(key));
    // These are keys just past the page's ranges, plus "zz", which the page keeps but does not
    // own, and "sms", which travels in "gsmSMS". The command line must refuse all of them.
    for (const char *key : {"in5", "out0time", "usrph_11", "usrph_0", "t5cal", "zz", "sms", "pas", "passs"})
        QVERIFY2(!gsmtext::knownKey(QString::fromLatin1(key)), key);
}

void TestGsmPage::theTemplateKeepsOnlyCharactersThatCanTravel()
{
    f->tab.SetPageValue(QStringLiteral("gsmSetup"), sample);
    // Only an input event is fired. The ellipsis turns into three dots, while the tab and the CJK
    // character are dropped and reported in "smsError".
    f->js(QStringLiteral("(function(){ var e = document.getElementById('sms'); e.value = 'Ждите…|Котел\\t1 温';"
                         " e.dispatchEvent(new Event('input', {bubbles: true})); })()"));
    QCOMPARE(f->tab.GetPageValue(QStringLiteral("gsmSMS")), QStringLiteral("sms:Ждите...|Котел1 "));
    QVERIFY(!f->js(QStringLiteral("document.getElementById('smsError').textContent")).toString().isEmpty());
}

void TestGsmPage::theSmsCounterFollowsTheTemplate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("counter");
    // Latin text fits 160 characters per sms and Cyrillic text 70. Because 135 Cyrillic letters
    // take three, two parts together hold fewer than 135 letters.
    QTest::newRow("160 latin characters fit one sms") << QString(160, u'a') << "Шаблон занимает 1 sms";
    QTest::newRow("161 latin characters take two") << QString(161, u'a') << "Шаблон занимает 2 sms";
    QTest::newRow("70 cyrillic letters fit one sms") << QString(70, u'ж') << "Шаблон занимает 1 sms";
    QTest::newRow("71 cyrillic letters take two") << QString(71, u'ж') << "Шаблон занимает 2 sms";
    QTest::newRow("135 cyrillic letters take three") << QString(135, u'ж') << "Шаблон занимает 3 sms";
}

void TestGsmPage::theSmsCounterFollowsTheTemplate()
{
    QFETCH(QString, text);
    QFETCH(QString, counter);
    // The template comes in as the "sms" item of the setup text, as in the sample.
    f->tab.SetPageValue(QStringLiteral("gsmSetup"), QStringLiteral("a:1 sms:") + text);
    QCOMPARE(f->js(QStringLiteral("document.getElementById('smsl').textContent")).toString(), counter);
}

void TestGsmPage::serviceSectionsAppearOnlyAfterKivo()
{
    FreshPage fresh(f);
    QVERIFY(fresh.loaded);
    // Going online alone leaves the service ids hidden, while ordinary fields such as "usrph_3"
    // and "pass" show.
    f->tab.ClickPageElement(QStringLiteral("goonline"));
    const QStringList service = {QStringLiteral("kivo1"), QStringLiteral("kivo2"), QStringLiteral("kivo3"),
                                 QStringLiteral("kivo4"), QStringLiteral("usrph_4"), QStringLiteral("usron_1"),
                                 QStringLiteral("sms2")};
    for (const QString &id : service)
        QVERIFY2(!displayed(id), qPrintable(id));
    QVERIFY(displayed(QStringLiteral("usrph_3")));
    QVERIFY(displayed(QStringLiteral("pass")));

    f->tab.ClickPageElement(QStringLiteral("kivo"));
    for (const QString &id : service)
        QVERIFY2(displayed(id), qPrintable(id));
    // After "kivo", every service section shows and no element keeps the "notForAll" class.
    QCOMPARE(f->js(QStringLiteral("document.getElementsByClassName('notForAll').length")).toInt(), 0);
}

void TestGsmPage::theWaitingAndOnlineStatesSwitchOnClick()
{
    // This test runs on the shared page, so it starts from whatever state the earlier tests left.
    f->tab.ClickPageElement(QStringLiteral("goonline"));
    QVERIFY(displayed(QStringLiteral("online1")));
    QVERIFY(!displayed(QStringLiteral("offline1")));
    f->tab.ClickPageElement(QStringLiteral("gooffline"));
    QVERIFY(!displayed(QStringLiteral("online1")));
    QVERIFY(displayed(QStringLiteral("offline1")));
}

GSM_WEB_TEST_MAIN(TestGsmPage)
#include "test_gsm_page.moc"
