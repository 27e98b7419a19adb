/*
 * Drives the GSM module's settings over a GsmLink. onZevLine turns reply tokens into the
 * confirmation, resend, settings and checksum state. A read sends "*s" and waits until a settings
 * text arrives whose crc16 matches the reported checksum; that marks the settings shown and fills
 * the page. A write computes the changes against the shown settings and encodes them in code page
 * 1251. It then sends each message, repeating it until the module confirms or the passes run out,
 * and finishes with the closing text. The writing_ flag is held for a whole write and makes reads
 * and second writes refuse.
 */
#include "gsmexchange.h"

#include "gsm/gsmlink.h"
#include "gsm/gsmpage.h"
#include "gsm/gsmreply.h"
#include "gsm/settingstext.h"
#include "link/cp1251.h"
#include "link/crc16.h"
#include "link/operatorui.h"

namespace {

const QString errorCaption = QStringLiteral("Ошибка");
const QString writeFailedLog = QStringLiteral("Ошибка во время записи настроек!");
const QString writeFailedText = QStringLiteral("Ошибка во время записи настроек. Проверьте подключение устройства!");
const QString badCharactersText = QStringLiteral("Настройки содержат символы, которые нельзя передать в систему ZEV-GSM.");
const QString readFailedText = QStringLiteral("Ошибка во время общения с устройством!");
const QString notShownText =
    QStringLiteral("Настройки системы ZEV-GSM еще не получены, записывать их не с чем сравнить. "
                   "Нажмите «Считать настройки» и дождитесь их.");
const QString invalidFieldsText = QStringLiteral("Настройки не записаны: не принято значение в поле %1. "
                                                 "Исправьте его или верните прежнее значение.");
const QString invalidFieldsManyText = QStringLiteral("Настройки не записаны: не приняты значения в полях %1. "
                                                     "Исправьте их или верните прежние значения.");

// A write clears the flag again on every way out, early returns included.
struct WriteGuard
{
    bool &flag;
    explicit WriteGuard(bool &f) : flag(f) { flag = true; }
    ~WriteGuard() { flag = false; }
};

// Bytes that would break the message apart on the way: line ends and other
// control bytes frame the messages, 0x85 separates the module's reply tokens.
bool sendable(const QByteArray &bytes)
{
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Bytes below 0x20 include CR, which SendGsmText and settingsMessage use as framing.
        if (b < 0x20 || b == 0x7F || b == 0x85)
            return false;
    }
    return true;
}

}  // namespace

// The busy cursor of one write: shown once, taken back exactly once, before
// any message or on the way out.
class GsmExchange::BusyCursor
{
public:
    explicit BusyCursor(OperatorUi &ui) : ui_(ui) { ui_.setBusy(true); }
    ~BusyCursor() { release(); }
    void release()
    {
        // on_ makes the destructor skip the second setBusy(false) after an explicit release.
        if (on_)
            ui_.setBusy(false);
        on_ = false;
    }

private:
    OperatorUi &ui_;
    bool on_ = true;
};

GsmExchange::GsmExchange(GsmLink &link, OperatorUi &ui, GsmTimings timings)
    : link_(link), ui_(ui), timings_(timings)
{
}

void GsmExchange::setPage(GsmPage *page)
{
    page_ = page;
}

bool GsmExchange::closing() const
{
    return link_.closing();
}

bool GsmExchange::settingsValid() const
{
    // An empty text is never valid, even while both checksums are still zero from construction.
    return !GsmSettingsRaw.isEmpty() && GsmCrcReceived == GsmCrcLocal;
}

void GsmExchange::onZevLine(const QByteArray &line)
{
    // One line can hold several tokens, applied in order, so a settings token followed by its
    // checksum in the same line completes a read.
    for (const GsmReplyToken &token : parseZevLine(line)) {
        switch (token.kind) {
        case GsmReplyToken::Kind::Confirmed:
            GsmConfirmed = true;
            break;
        case GsmReplyToken::Kind::Resend:
            GsmResendRequested = true;
            break;
        case GsmReplyToken::Kind::Settings:
            GsmSettingsRaw = token.settings;
            // The settings only count once a checksum token with this value arrives, possibly in a
            // later line.
            GsmCrcLocal = crc16(GsmSettingsRaw);
            break;
        case GsmReplyToken::Kind::Checksum:
            GsmCrcReceived = token.checksum;
            // A mismatching checksum leaves shownRaw_ and shownChecksum_ as they were, so they
            // still describe what the page holds.
            if (settingsValid()) {
                GsmSettings = cp1251::decode(GsmSettingsRaw);
                shownRaw_ = GsmSettingsRaw;
                shownChecksum_ = GsmCrcReceived;
                if (page_)
                    page_->click(QStringLiteral("goonline"));
                // GsmSettings is already updated when listeners hear of the change, so a write
                // they enable compares with the new text.
                setShown(true);
                if (page_)
                    page_->setValue(QStringLiteral("gsmSetup"), GsmSettings);
            }
            break;
        }
    }
}

bool GsmExchange::SendGsmText(const QByteArray &text)
{
    if (!page_ || !page_->loaded() || link_.closing())
        return false;
    // For example, "*s" goes out as CR "*s" CR. A settings message, which already starts and ends
    // with CR, gets a second CR at each end.
    return link_.sendGsmText('\r' + text + '\r');
}

QByteArray GsmExchange::settingsMessage(const QByteArray &items)
{
    // The checksum is the crc16 of the items alone, written as decimal digits.
    return "\r*C" + QByteArray::number(crc16(items)) + "\r*S" + items + '\r';
}

QByteArray GsmExchange::closingText()
{
    return QByteArrayLiteral("\r\r*R\r\r");
}

void GsmExchange::requestSettings(bool showService)
{
    // A read in the middle of a write would interleave its messages.
    if (writing_)
        return;
    // The shown flag drops before the request goes out, so writes stay refused until a matching
    // reply arrives.
    setShown(false);
    if (page_)
        page_->click(QStringLiteral("gooffline"));
    if (page_ && page_->loaded() && showService)
        page_->click(QStringLiteral("kivo"));
    // The result is not checked: the settings only come later, through onZevLine.
    SendGsmText(QByteArrayLiteral("*s"));
}

bool GsmExchange::writeFromPage()
{
    if (writing_)
        return false;
    // Edits made against settings that are no longer shown would be compared
    // with stale ones.
    if (!SettingsShown) {
        ui_.message(notShownText, errorCaption, OperatorUi::Icon::Warning);
        return false;
    }
    // The guard is declared before the cursor, so on return the cursor is released first and the
    // writing flag cleared last.
    WriteGuard guard(writing_);
    BusyCursor busy(ui_);
    // Without a page, the write compares a single space with the current settings.
    QString newText = QStringLiteral(" ");
    if (page_) {
        // Clicked first so the field being edited is committed before the values are read.
        page_->click(QStringLiteral("blur"));
        // A refused field still holds its previous value; writing that would
        // not be what the operator sees typed.
        const QStringList invalid =
            page_->value(QStringLiteral("gsmInvalid")).split(u'\n', Qt::SkipEmptyParts);
        if (!invalid.isEmpty()) {
            busy.release();
            // For example, fields A and B become «A», «B» and select the plural text.
            const QString names = QStringLiteral("«%1»").arg(invalid.join(QStringLiteral("», «")));
            ui_.message((invalid.size() == 1 ? invalidFieldsText : invalidFieldsManyText).arg(names), errorCaption,
                        OperatorUi::Icon::Warning);
            return false;
        }
        newText = page_->value(QStringLiteral("gsmSetup")) + u' ' + page_->value(QStringLiteral("gsmSMS"));
    }
    return write(newText, busy);
}

void GsmExchange::setShown(bool shown)
{
    const bool changed = SettingsShown != shown;
    SettingsShown = shown;
    if (changed && shownChanged_)
        shownChanged_(shown);
}

bool GsmExchange::writeText(const QString &newText)
{
    if (writing_)
        return false;
    WriteGuard guard(writing_);
    BusyCursor busy(ui_);
    return write(newText, busy);
}

bool GsmExchange::write(const QString &newText, BusyCursor &busy)
{
    // Only the differences from the last shown settings are sent; changes.sms stays empty when the
    // template is unchanged.
    const gsmtext::Changes changes = gsmtext::changes(GsmSettings, newText);
    bool itemsOk = false, smsOk = false;
    const QByteArray items = cp1251::encode(changes.items, &itemsOk);
    // The SMS part goes out with a leading space, so it is checked with that space.
    const QByteArray sms = cp1251::encode(QStringLiteral(" ") + changes.sms, &smsOk);
    if (!itemsOk || !smsOk || !sendable(items) || !sendable(sms)) {
        busy.release();
        ui_.message(badCharactersText, errorCaption, OperatorUi::Icon::Error);
        return false;
    }

    // Only the settings message is repeated on a resend request; the SMS message is repeated only
    // on the fixed schedule.
    if (!sendConfirmed(settingsMessage(items), true))
        return failWrite(busy);
    if (!changes.sms.isEmpty()) {
        link_.wait(timings_.pauseMs);
        if (!sendConfirmed(settingsMessage(sms), false))
            return failWrite(busy);
    }
    // A closing program stops here, without the closing text or a message, and the write counts as
    // failed.
    link_.wait(timings_.pauseMs);
    if (link_.closing())
        return false;
    SendGsmText(closingText());
    busy.release();
    ui_.message(QStringLiteral("Настройки записаны"), QStringLiteral("Подтверждение"), OperatorUi::Icon::Information);
    return true;
}

bool GsmExchange::sendConfirmed(const QByteArray &text, bool repeatOnResend)
{
    GsmConfirmed = false;
    GsmResendRequested = false;
    SendGsmText(text);
    // For example, with 6 passes and repeatEvery 3, the text is sent once, then again after the
    // waits of passes 6 and 3 unless it is confirmed. Resend requests can add more sends.
    for (int pass = timings_.passes; pass > 0 && !GsmConfirmed; --pass) {
        link_.wait(timings_.passMs);
        if (link_.closing())
            return false;
        // A confirmation that came in during this pass needs no repetition.
        if (GsmConfirmed)
            break;
        if ((repeatOnResend && GsmResendRequested) || pass % timings_.repeatEvery == 0) {
            // The flag is cleared before the send, so a request that arrives during the next wait
            // is honoured again.
            GsmResendRequested = false;
            SendGsmText(text);
        }
    }
    return GsmConfirmed;
}

bool GsmExchange::failWrite(BusyCursor &busy)
{
    busy.release();
    // The program is closing: nothing more is sent and nobody reads a message.
    if (link_.closing())
        return false;
    // The closing text follows a failed confirmation as well, just as it ends a successful write.
    SendGsmText(closingText());
    ui_.flashLog(writeFailedLog);
    ui_.message(writeFailedText, errorCaption, OperatorUi::Icon::Error);
    return false;
}

bool GsmExchange::readSettings()
{
    if (writing_)
        return false;
    requestSettings(false);
    // Waits at most readPasses times passMs. The loop ends as soon as onZevLine, which runs during
    // the waits, marks the settings shown.
    for (int pass = 0; pass < timings_.readPasses && !SettingsShown && !link_.closing(); ++pass)
        link_.wait(timings_.passMs);
    if (SettingsShown)
        return true;
    if (!link_.closing())
        ui_.message(readFailedText, errorCaption, OperatorUi::Icon::Warning);
    return false;
}

bool GsmExchange::writeChanges(const QString &text)
{
    // The write runs only after a successful read, so it compares with settings just received.
    return readSettings() && writeText(text);
}
