/*
 * Tests GsmExchange against a scripted module: each test builds a Module, scripts the answers,
 * calls a write or read, and then checks what was sent, the waits, the page clicks and what the
 * operator saw. FakeGsmLink records each sent text. Its onSend hook queues the module's answer in
 * link.pending, and deliver hands each line to exchange.onZevLine. CursorOperator records the
 * order of cursor changes and messages. A test that replaces link.onSend must queue its own
 * answers, because the fixture's answering hook is then gone.
 */
#include <QtTest>

#include "gsm/gsmexchange.h"
#include "gsm/plaingsmpage.h"
#include "link/cp1251.h"
#include "link/operatorui.h"
#include "unit/gsm/fakegsmlink.h"

// Writing changed settings to the GSM module and reading them, against a
// scripted module. Waits are counted, not timed.
class TestGsmWrite : public QObject
{
    Q_OBJECT
private slots:
    void aWriteWithoutChangesStillSendsTheBlankMessage();
    void aWriteSendsExactlyTheChangedItems_data();
    void aWriteSendsExactlyTheChangedItems();
    void aResendRequestGetsAnImmediateRepeat();
    void silenceGetsOneScheduledRepeatAndThenTheError();
    void theSmsMessageRepeatsOnlyOnSchedule();
    void aFailedSettingsMessageSendsNoSmsMessage();
    void withoutALoadedPageNothingIsSentAndTheWriteFails();
    void withoutShownSettingsOrWithARefusedFieldNothingIsSent_data();
    void withoutShownSettingsOrWithARefusedFieldNothingIsSent();
    void closingTheProgramEndsAWriteQuietly();
    void textThatCannotTravelIsRefusedBeforeSending_data();
    void textThatCannotTravelIsRefusedBeforeSending();
    void aSecondWriteOrAReadDuringAWriteIsIgnored();
    void aReadAsksTheModuleAndShowsTheWaitingPage();
    void theCommandLineWriteReadsFirstThenWritesTheChanges();
    void theCommandLineReadFailsWhenTheModuleStaysSilent();
    void theBusyCursorIsTakenBackOnceBeforeAnyMessage_data();
    void theBusyCursorIsTakenBackOnceBeforeAnyMessage();
};

namespace {

// The default answer queued after each settings message; closing is the text each finished write
// is expected to send last, even after a failure.
const QByteArray confirm = "%ZEV: \x85#A";
const QByteArray closing = "\r\r\r*R\r\r\r";

// Expected messages are built with the same encoder the module text goes through, so byte
// comparisons hold for Cyrillic text.
QByteArray cp(const QString &text)
{
    return cp1251::encode(text);
}

// Keeps the order of cursor changes and messages.
class CursorOperator : public ScriptedOperator
{
public:
    // Each entry is "busy", "normal" or "message" in the order they happened, so tests can check
    // that the cursor is restored before any message box.
    QStringList events;
    void setBusy(bool busy) override { events << (busy ? QStringLiteral("busy") : QStringLiteral("normal")); }
    void message(const QString &text, const QString &caption, Icon icon) override
    {
        events << QStringLiteral("message");
        // Forwarding keeps ScriptedOperator::messages filled, which most tests compare.
        ScriptedOperator::message(text, caption, icon);
    }
};

// A module that confirms every settings message at the next wait.
struct Module
{
    FakeGsmLink link;
    CursorOperator ui;
    PlainGsmPage page;
    // Declared after link and ui because members are built in declaration order and exchange is
    // given those two objects.
    GsmExchange exchange{link, ui};
    QList<QByteArray> answers;   // one answer per settings message, then "#A"

    explicit Module(const QString &settings = {})
    {
        exchange.setPage(&page);
        // Lines the fake link delivers during a wait reach the exchange as if they had come from
        // the module.
        link.deliver = [this](const QByteArray &line) { exchange.onZevLine(line); };
        link.onSend = [this](const QByteArray &text) {
            // Only settings messages get an answer, so a read request or the closing text stays
            // unanswered unless a test installs its own hook.
            if (!text.startsWith("\r\r*C"))
                return;
            // An empty entry in answers means silence: nothing is queued for that message. Once
            // the list runs out, every message is confirmed.
            const QByteArray answer = answers.isEmpty() ? confirm : answers.takeFirst();
            if (!answer.isEmpty())
                link.pending << answer;
        };
        // With no settings the exchange starts with nothing shown, which the command-line and "not
        // received" tests rely on.
        if (!settings.isEmpty())
            report(settings);
    }

    void report(const QString &settings)
    {
        const QByteArray bytes = cp(settings);
        // The report carries the settings and the crc of their encoded bytes, as the module would
        // send them.
        exchange.onZevLine("%ZEV: \x85#S " + bytes + "\x85#C" + QByteArray::number(crc(bytes)));
        // Clearing sent and clicks leaves only what the test's own call causes.
        link.sent.clear();
        page.clicks.clear();
    }

    // The test's own crc16/MODBUS, to build module replies.
    static quint16 crc(const QByteArray &bytes)
    {
        // Bits are taken low bit first, so, for example, empty input returns 0xFFFF unchanged.
        quint16 c = 0xFFFF;
        for (char b : bytes) {
            c ^= quint8(b);
            for (int i = 0; i < 8; ++i)
                c = (c & 1) ? (c >> 1) ^ 0xA001 : c >> 1;
        }
        return c;
    }
};

}  // namespace

void TestGsmWrite::aWriteWithoutChangesStillSendsTheBlankMessage()
{
    Module m(QStringLiteral("aon:0 pass:1234 sms:Тревога"));
    // The page shows the items without the sms: template, which is handled apart from them.
    QCOMPARE(m.page.values.value("gsmSetup"), QStringLiteral("aon:0 pass:1234"));

    QVERIFY(m.exchange.writeFromPage());

    // The page is blurred before its text is taken, so a field still being edited is included.
    QCOMPARE(m.page.clicks.first(), QStringLiteral("blur"));
    // With nothing changed the settings message carries an empty item list, and closing still
    // follows.
    QCOMPARE(m.link.sent, (QList<QByteArray>{"\r\r*C39102\r*S \r\r", closing}));
    QCOMPARE(m.ui.messages, QStringList{QStringLiteral("Настройки записаны")});
    QVERIFY(m.ui.log.isEmpty());
}

void TestGsmWrite::aWriteSendsExactlyTheChangedItems_data()
{
    QTest::addColumn<QString>("oldText");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<QList<QByteArray>>("messages");

    // Changed items go as one message, in lower case, each followed by a space. A changed template
    // goes as a second message, as typed.
    QTest::newRow("one changed item is sent alone between blanks")
        << "aon:0 pass:1234 sms:x" << "aon:1 pass:1234 sms:x"
        << QList<QByteArray>{"\r\r*C6094\r*S aon:1 \r\r"};
    QTest::newRow("an item typed in capitals is compared and sent in lower case")
        << "aon:0 pass:1234 sms:x" << "AON:1 Pass:1234 sms:x"
        << QList<QByteArray>{"\r\r*C6094\r*S aon:1 \r\r"};
    // "key:1" is the tail of "xkey:1", so the comparison must match whole items, not substrings.
    QTest::newRow("a new item that is the tail of an old item is still sent")
        << "xkey:1 sms:t" << "xkey:1 key:1 sms:t"
        << QList<QByteArray>{"\r\r*C2131\r*S key:1 \r\r"};
    // "b:2" appears inside the old template text; the template must not count as a list of items.
    QTest::newRow("an item that only occurs inside the old template is still sent")
        << "a:1 sms:b:2 " << "a:1 b:2 sms:b:2 "
        << QList<QByteArray>{"\r\r*C51854\r*S b:2 \r\r"};
    // Only an item whose key is exactly sms is the template; "xsms" is an ordinary item.
    QTest::newRow("a key that ends in sms is an item, not the template")
        << "xsms:1 sms:a" << "xsms:2 sms:a"
        << QList<QByteArray>{"\r\r*C61234\r*S xsms:2 \r\r"};
    QTest::newRow("a changed template alone sends the blank message, then the template as typed")
        << "a:1 sms:old" << QStringLiteral("a:1 sms:Новый шаблон|строка")
        << QList<QByteArray>{"\r\r*C39102\r*S \r\r", "\r\r*C2466\r*S " + cp(QStringLiteral("sms:Новый шаблон|строка")) + "\r\r"};
    QTest::newRow("a template against settings that had none is sent")
        << "a:1" << "a:1 sms:hi"
        << QList<QByteArray>{"\r\r*C39102\r*S \r\r", "\r\r*C28489\r*S sms:hi\r\r"};
    QTest::newRow("a template that differs only in letter case is a change")
        << "a:1 sms:Hi" << "a:1 sms:hi"
        << QList<QByteArray>{"\r\r*C39102\r*S \r\r", "\r\r*C28489\r*S sms:hi\r\r"};
    QTest::newRow("two changed items keep their order")
        << "aon:0 pass:1234 sms:x" << "aon:1 pass:4321 sms:x"
        << QList<QByteArray>{"\r\r*C11043\r*S aon:1 pass:4321 \r\r"};
    // "junk" has no colon and ":5" has an empty key, so neither is an item and nothing changes.
    QTest::newRow("words without a key are no items")
        << "a:1 sms:x" << "a:1  junk :5 sms:x"
        << QList<QByteArray>{"\r\r*C39102\r*S \r\r"};
}

void TestGsmWrite::aWriteSendsExactlyTheChangedItems()
{
    QFETCH(QString, oldText);
    QFETCH(QString, newText);
    QFETCH(QList<QByteArray>, messages);

    Module m(oldText);
    QVERIFY(m.exchange.writeText(newText));
    // settingsMessages() leaves out the closing text, which is checked separately on the next
    // line.
    QCOMPARE(m.link.settingsMessages(), messages);
    QCOMPARE(m.link.sent.last(), closing);
    QCOMPARE(m.ui.messages, QStringList{QStringLiteral("Настройки записаны")});
}

void TestGsmWrite::aResendRequestGetsAnImmediateRepeat()
{
    Module m(QStringLiteral("aon:0 sms:x"));
    // Only the first message gets the scripted resend answer; the repeat takes the default confirm
    // because the list is then empty.
    m.answers = {"%ZEV: \x85#N"};

    QVERIFY(m.exchange.writeText(QStringLiteral("aon:1 sms:x")));

    const QByteArray message = "\r\r*C6094\r*S aon:1 \r\r";
    QCOMPARE(m.link.sent, (QList<QByteArray>{message, message, closing}));
    QCOMPARE(m.link.waitsBeforeSend.mid(0, 2), (QList<int>{0, 1}));   // repeated after the first pass
    QCOMPARE(m.ui.messages, QStringList{QStringLiteral("Настройки записаны")});
}

void TestGsmWrite::silenceGetsOneScheduledRepeatAndThenTheError()
{
    Module m(QStringLiteral("aon:0 sms:x"));
    // Silence for both the message and its one repeat, so the write must give up.
    m.answers = {QByteArray(), QByteArray()};

    QVERIFY(!m.exchange.writeText(QStringLiteral("aon:1 sms:x")));

    const QByteArray message = "\r\r*C6094\r*S aon:1 \r\r";
    QCOMPARE(m.link.sent, (QList<QByteArray>{message, message, closing}));
    // The repeat goes at wait 100 and the closing text after wait 199, so a silent write costs 199
    // passes before the error.
    QCOMPARE(m.link.waitsBeforeSend, (QList<int>{0, 100, 199}));
    QCOMPARE(m.ui.log, QStringList{QStringLiteral("Ошибка во время записи настроек!")});
    QCOMPARE(m.ui.messages, QStringList{QStringLiteral("Ошибка во время записи настроек. Проверьте подключение устройства!")});
}

void TestGsmWrite::theSmsMessageRepeatsOnlyOnSchedule()
{
    Module m(QStringLiteral("a:1 sms:old"));
    // Confirm the settings message, answer the template message with a resend request, then stay
    // silent. Unlike the settings message, the template is not repeated at once.
    m.answers = {confirm, "%ZEV: \x85#N", QByteArray()};

    QVERIFY(!m.exchange.writeText(QStringLiteral("a:1 sms:new")));

    const QList<QByteArray> messages = m.link.settingsMessages();
    QCOMPARE(messages.size(), 3);
    QVERIFY(messages[1].endsWith("*S sms:new\r\r"));
    QCOMPARE(messages[2], messages[1]);
    const int smsStart = m.link.waitsBeforeSend[1];
    // The template's repeat comes 100 waits after it was first sent, the same schedule a silent
    // settings message gets.
    QCOMPARE(m.link.waitsBeforeSend[2] - smsStart, 100);
    QCOMPARE(m.link.sent.last(), closing);
    QCOMPARE(m.ui.log, QStringList{QStringLiteral("Ошибка во время записи настроек!")});
}

void TestGsmWrite::aFailedSettingsMessageSendsNoSmsMessage()
{
    Module m(QStringLiteral("a:1 sms:old"));
    // Both the settings message and its repeat go unanswered, so the template message must never
    // be sent.
    m.answers = {QByteArray(), QByteArray()};

    QVERIFY(!m.exchange.writeText(QStringLiteral("a:1 sms:new")));
    for (const QByteArray &text : m.link.sent)
        QVERIFY(!text.contains("sms:"));
    QCOMPARE(m.link.sent.last(), closing);
}

void TestGsmWrite::withoutALoadedPageNothingIsSentAndTheWriteFails()
{
    Module m(QStringLiteral("a:1 sms:x"));
    m.page.isLoaded = false;

    QVERIFY(!m.exchange.writeFromPage());
    QVERIFY(m.link.sent.isEmpty());
    // Even with nothing sent, the write waits the full 199 passes before reporting the error.
    QCOMPARE(m.link.waits, 199);
    QCOMPARE(m.ui.messages, QStringList{QStringLiteral("Ошибка во время записи настроек. Проверьте подключение устройства!")});
}

void TestGsmWrite::withoutShownSettingsOrWithARefusedFieldNothingIsSent_data()
{
    QTest::addColumn<bool>("reported");
    QTest::addColumn<bool>("readAgain");
    // Field names are separated by line breaks; the message joins them with guillemets and a
    // comma.
    QTest::addColumn<QString>("invalid");   // the page's list of refused fields
    QTest::addColumn<QString>("message");

    QTest::newRow("no settings have arrived yet") << false << false << QString() << "еще не получены";
    QTest::newRow("the page waits for settings asked again") << true << true << QString() << "еще не получены";
    QTest::newRow("one field holds a refused value")
        << true << false << "Час постановки на охрану" << "не принято значение в поле «Час постановки на охрану»";
    QTest::newRow("two fields hold refused values")
        << true << false << "Пароль\nЧас постановки на охрану"
        << "не приняты значения в полях «Пароль», «Час постановки на охрану»";
}

void TestGsmWrite::withoutShownSettingsOrWithARefusedFieldNothingIsSent()
{
    QFETCH(bool, reported);
    QFETCH(bool, readAgain);
    QFETCH(QString, invalid);
    QFETCH(QString, message);
    Module m(reported ? QStringLiteral("a:1 sms:x") : QString());
    // Asking again puts the page back into waiting, so the settings no longer count as shown.
    if (readAgain)
        m.exchange.requestSettings(false);
    // Clears the read request, so only what the write sends is checked.
    m.link.sent.clear();
    m.page.values[QStringLiteral("gsmInvalid")] = invalid;
    m.page.values[QStringLiteral("gsmSetup")] = QStringLiteral("a:2");

    QVERIFY(!m.exchange.writeFromPage());
    QVERIFY(m.link.sent.isEmpty());
    QCOMPARE(m.ui.messages.size(), 1);
    QVERIFY2(m.ui.messages.first().contains(message), qPrintable(m.ui.messages.first()));
    // A refusal is not a busy write: the cursor is back before the message.
    if (m.ui.events.contains(QStringLiteral("busy")))
        QCOMPARE(m.ui.events.mid(m.ui.events.indexOf(QStringLiteral("busy"))),
                 (QStringList{QStringLiteral("busy"), QStringLiteral("normal"), QStringLiteral("message")}));
}

void TestGsmWrite::closingTheProgramEndsAWriteQuietly()
{
    Module m(QStringLiteral("a:1 sms:x"));
    m.answers = {QByteArray()};
    // The fake link reports the program closing at the fifth wait, during the silence after the
    // first message.
    m.link.closeAtWait = 5;

    QVERIFY(!m.exchange.writeText(QStringLiteral("a:2 sms:x")));
    // Closing stops the write before the closing text is sent, and no message or log entry
    // appears.
    QCOMPARE(m.link.sent.size(), 1);
    QCOMPARE(m.link.waits, 5);
    QVERIFY(m.ui.messages.isEmpty());
    QVERIFY(m.ui.log.isEmpty());
}

void TestGsmWrite::textThatCannotTravelIsRefusedBeforeSending_data()
{
    QTest::addColumn<QString>("newText");
    // Each row must be refused by a check made before anything is sent: a line end, the reply
    // separator, or a character the code page cannot encode.
    QTest::newRow("a line end inside an item") << QStringLiteral("a:1\r*R b:2");
    QTest::newRow("the reply separator in the template") << QStringLiteral("a:1 sms:Ждите…");
    QTest::newRow("a character outside the code page") << QStringLiteral("a:1 sms:温度");
}

void TestGsmWrite::textThatCannotTravelIsRefusedBeforeSending()
{
    QFETCH(QString, newText);
    Module m(QStringLiteral("a:2 sms:x"));

    QVERIFY(!m.exchange.writeText(newText));
    QVERIFY(m.link.sent.isEmpty());
    QCOMPARE(m.ui.messages, QStringList{QStringLiteral("Настройки содержат символы, которые нельзя передать в систему ZEV-GSM.")});
    // A refused write must not leave the exchange marked as writing, or later writes would be
    // ignored.
    QVERIFY(!m.exchange.writing());
}

void TestGsmWrite::aSecondWriteOrAReadDuringAWriteIsIgnored()
{
    Module m(QStringLiteral("a:1 sms:x"));
    bool nestedWrite = true, nestedPageWrite = true;
    // While the first settings message is going out, a second write, a page write and a read are
    // all tried. Since this hook replaces the fixture's, it queues the confirm itself.
    m.link.onSend = [&](const QByteArray &text) {
        if (text.startsWith("\r\r*C") && m.link.sent.size() == 1) {
            nestedWrite = m.exchange.writeText(QStringLiteral("a:3 sms:x"));
            nestedPageWrite = m.exchange.writeFromPage();
            m.exchange.requestSettings(true);
            m.link.pending << confirm;
        }
    };

    QVERIFY(m.exchange.writeText(QStringLiteral("a:2 sms:x")));
    QVERIFY(!nestedWrite);
    QVERIFY(!nestedPageWrite);
    QCOMPARE(m.link.sent, (QList<QByteArray>{"\r\r*C36494\r*S a:2 \r\r", closing}));
    // The nested read did nothing: the page was not switched to waiting and the settings stay
    // shown.
    QVERIFY(!m.page.clicks.contains(QStringLiteral("gooffline")));
    QVERIFY(m.exchange.settingsShown());
}

void TestGsmWrite::aReadAsksTheModuleAndShowsTheWaitingPage()
{
    Module m(QStringLiteral("a:1 sms:x"));
    // A read switches the page to waiting, sends the read request, and marks the settings as not
    // shown until a report arrives.
    m.exchange.requestSettings(false);
    QCOMPARE(m.page.clicks, QStringList{QStringLiteral("gooffline")});
    QCOMPARE(m.link.sent, QList<QByteArray>{"\r*s\r"});
    QVERIFY(!m.exchange.settingsShown());

    m.page.clicks.clear();
    m.exchange.requestSettings(true);
    QCOMPARE(m.page.clicks, (QStringList{QStringLiteral("gooffline"), QStringLiteral("kivo")}));

    m.page.clicks.clear();
    m.link.sent.clear();
    // With the page not loaded, the read still clicks gooffline but sends nothing.
    m.page.isLoaded = false;
    m.exchange.requestSettings(true);
    QCOMPARE(m.page.clicks, QStringList{QStringLiteral("gooffline")});
    QVERIFY(m.link.sent.isEmpty());
}

void TestGsmWrite::theCommandLineWriteReadsFirstThenWritesTheChanges()
{
    Module m;
    // The module starts empty, so writeChanges must read first; this hook answers the read with a
    // report and confirms the settings message.
    m.link.onSend = [&](const QByteArray &text) {
        if (text == "\r*s\r") {
            m.link.pending << "%ZEV: \x85#S aon:0 pass:1234 sms:x\x85#C52108";
        } else if (text.startsWith("\r\r*C")) {
            m.link.pending << confirm;
        }
    };

    QVERIFY(m.exchange.writeChanges(QStringLiteral("pass:4321")));
    // Only the item given on the command line differs from what was read, so only it is sent.
    QCOMPARE(m.link.sent, (QList<QByteArray>{"\r*s\r", "\r\r*C13825\r*S pass:4321 \r\r", closing}));
    QCOMPARE(m.ui.messages, QStringList{QStringLiteral("Настройки записаны")});
}

void TestGsmWrite::theCommandLineReadFailsWhenTheModuleStaysSilent()
{
    Module m;
    // A separate exchange is needed because the Module's exchange was built with the default
    // timings; readPasses sets how many waits the read allows.
    GsmTimings timings;
    timings.readPasses = 7;
    GsmExchange exchange(m.link, m.ui, timings);
    exchange.setPage(&m.page);

    QVERIFY(!exchange.writeChanges(QStringLiteral("pass:4321")));
    QCOMPARE(m.link.sent, QList<QByteArray>{"\r*s\r"});
    // Seven waits, one for each read pass, then the error, and no settings message is sent.
    QCOMPARE(m.link.waits, 7);
    QCOMPARE(m.ui.messages, QStringList{QStringLiteral("Ошибка во время общения с устройством!")});
}

void TestGsmWrite::theBusyCursorIsTakenBackOnceBeforeAnyMessage_data()
{
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QStringList>("events");
    // Every outcome restores the cursor exactly once, before its message; a closing program shows
    // no message at all.
    const QStringList shown{QStringLiteral("busy"), QStringLiteral("normal"), QStringLiteral("message")};
    QTest::newRow("a confirmed write") << "confirmed" << shown;
    QTest::newRow("a silent module") << "silent" << shown;
    QTest::newRow("text that cannot travel") << "refused" << shown;
    QTest::newRow("the program closing") << "closing" << QStringList{QStringLiteral("busy"), QStringLiteral("normal")};
}

void TestGsmWrite::theBusyCursorIsTakenBackOnceBeforeAnyMessage()
{
    QFETCH(QString, outcome);
    QFETCH(QStringList, events);
    Module m(QStringLiteral("a:1 sms:x"));
    if (outcome == QLatin1String("silent"))
        m.answers = {QByteArray(), QByteArray()};
    if (outcome == QLatin1String("closing")) {
        m.answers = {QByteArray()};
        // Closing at the third wait falls in the silence after the first message.
        m.link.closeAtWait = 3;
    }
    // "a:1\r" holds a line end, so it is refused before sending.
    m.exchange.writeText(outcome == QLatin1String("refused") ? QStringLiteral("a:1\r") : QStringLiteral("a:2 sms:x"));
    QCOMPARE(m.ui.events, events);
}

QTEST_GUILESS_MAIN(TestGsmWrite)
#include "test_gsm_write.moc"
