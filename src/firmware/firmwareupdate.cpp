/*
 * Runs the two firmware update procedures: a cabinet's update (indicator, then main unit, through
 * the collector's bridge) and the collector's own update, each ending in an Outcome. A public
 * entry refuses to start while another procedure runs, then nests scope guards. Running flags the
 * procedure, RecordScope opens the update record into which RecordingLog copies each flashLog
 * line, and BridgeSession keeps the port held in bridge mode until the procedure returns. Inside
 * them, the images may be regenerated, then are loaded and checked before the bus is touched. A
 * BootKernelClient built for the procedure carries the block exchanges, and a ProgressEstimate is
 * advanced per block and passed to progressChanged.
 */
#include "firmwareupdate.h"

#include "collectormode.h"
#include "exchangeclock.h"
#include "firmwareimage.h"
#include "imagesummary.h"
#include "link/link.h"
#include "link/operatorui.h"
#include "updaterecord.h"

namespace {

// Rounds of pumping events followed by a 5 ms sleep: 100 × 5 ms gives about 500 ms of sleep, plus
// the time spent on events.
constexpr int cardSettleRounds = 100;   // about half a second after cmdCard
constexpr int cardSettleSleepMs = 5;
constexpr int broadcastAddress = 63;

QString bootModeLine() { return QStringLiteral("Перевод устройства в boot режим..."); }
QString successLine() { return QStringLiteral("Flash память успешно записана."); }
QString restartLine() { return QStringLiteral("  Дождитесь перезапуска программы."); }

// Four uppercase hexadecimal digits with leading zeros, for example 26 gives "001A" and 4660 gives
// "1234".
QString hex4(int value) { return QString::number(value, 16).toUpper().rightJustified(4, u'0'); }

// Goes only into the update record; on screen a block shows just as a progress dot.
QString blockSentLine(CabinetBlockKind kind, int j)
{
    return QStringLiteral("Блок 0x%1 %2 передан, ошибки нет")
        .arg(hex4(j), kind == CabinetBlockKind::Indicator ? QStringLiteral("индикатора")
                                                           : QStringLiteral("основного блока"));
}

}  // namespace

// Used for the record's final line; a value outside the switch gives an empty string.
QString outcomeText(FirmwareUpdate::Outcome outcome)
{
    switch (outcome) {
    case FirmwareUpdate::Outcome::Written: return QStringLiteral("записано");
    case FirmwareUpdate::Outcome::Unconfirmed: return QStringLiteral("не подтверждено: шкаф не был на связи");
    case FirmwareUpdate::Outcome::Interrupted: return QStringLiteral("прервано, программы не запущены");
    case FirmwareUpdate::Outcome::Failed: return QStringLiteral("ошибка");
    case FirmwareUpdate::Outcome::NotInStep: return QStringLiteral("устройство не перешло в boot режим");
    case FirmwareUpdate::Outcome::AlreadyRunning: return QStringLiteral("уже идёт другое обновление");
    }
    return {};
}

// Marks a procedure as running for its whole length; the window disables its
// buttons meanwhile, so nothing starts twice and the window stays open.
class FirmwareUpdate::Running
{
public:
    // Because the flag is set here, a call that arrives while events are processed during the
    // procedure's waits finds running_ set and gets AlreadyRunning.
    explicit Running(FirmwareUpdate &u) : u_(u)
    {
        u_.running_ = true;
        if (u_.runningChanged)
            u_.runningChanged(true);
    }
    // Runs on every way out of the procedure, even an exception, so the window's buttons are
    // always given back.
    ~Running()
    {
        u_.running_ = false;
        if (u_.runningChanged)
            u_.runningChanged(false);
    }
    Running(const Running &) = delete;
    Running &operator=(const Running &) = delete;

private:
    FirmwareUpdate &u_;
};

// Start and end of both procedures: bridge mode and the port held for the
// exchange; on every way out, even an exception, the port is released and
// the collector returned to automatic mode.
class FirmwareUpdate::BridgeSession
{
public:
    // Bridge mode is sent before the port is marked held; the destructor undoes the two steps in
    // reverse order.
    explicit BridgeSession(Link &link) : link_(link)
    {
        sendBridgeMode(link_);
        link_.setPortHeld(true);
    }
    ~BridgeSession()
    {
        link_.setPortHeld(false);
        sendAutoMode(link_);
    }
    BridgeSession(const BridgeSession &) = delete;
    BridgeSession &operator=(const BridgeSession &) = delete;

private:
    Link &link_;
};

// The procedures' log: every line goes to the operator as it happens and,
// while an update runs, into its record. Progress dots are for the eye only;
// the record names every block instead.
class FirmwareUpdate::RecordingLog : public OperatorUi
{
public:
    // Every call except flashLog goes straight to the real interface. flashLogAppend carries the
    // progress dots, so they are shown but never recorded.
    explicit RecordingLog(FirmwareUpdate &u) : u_(u) {}

    void setStatus(const QString &text) override { u_.ui_.setStatus(text); }
    void setProgress(int percent, const QString &text) override { u_.ui_.setProgress(percent, text); }
    void setBusy(bool busy) override { u_.ui_.setBusy(busy); }
    bool ask(const QString &question, const QString &caption, Icon icon) override
    {
        return u_.ui_.ask(question, caption, icon);
    }
    void message(const QString &text, const QString &caption, Icon icon) override
    {
        u_.ui_.message(text, caption, icon);
    }
    void flashLog(const QString &line) override
    {
        u_.ui_.flashLog(line);
        // Does nothing to the record when no update record is open.
        u_.record(line);
    }
    void flashLogAppend(const QString &text) override { u_.ui_.flashLogAppend(text); }

private:
    FirmwareUpdate &u_;
};

// One record per update: open for the procedure's length, its path and
// completeness kept for the caller afterwards.
class FirmwareUpdate::RecordScope
{
public:
    // While this scope lives, record() and RecordingLog write into this record through u_.record_.
    RecordScope(FirmwareUpdate &u, const QString &name) : u_(u), record_(name, u.ui_, u.recordFolder_)
    {
        u_.record_ = &record_;
    }
    // The pointer is cleared before the record member is destroyed, and the path and failure are
    // copied out, so lastRecordPath_ and lastRecordFailure_ describe the update that just ended.
    ~RecordScope()
    {
        u_.record_ = nullptr;
        u_.lastRecordPath_ = record_.path();
        u_.lastRecordFailure_ = record_.failure();
    }
    RecordScope(const RecordScope &) = delete;
    RecordScope &operator=(const RecordScope &) = delete;

    // The outcome line goes into the record directly, not through the log, so the operator does
    // not see it. The outcome is returned so procedures can write `return scope.end(...)`.
    Outcome end(Outcome outcome)
    {
        record_.line(QStringLiteral("Итог: ") + outcomeText(outcome));
        return outcome;
    }

private:
    FirmwareUpdate &u_;
    UpdateRecord record_;
};

// The recording log keeps a reference to this object, so it lives exactly as long as the update.
// Starting with no clock gives the update its own clock.
FirmwareUpdate::FirmwareUpdate(Link &link, OperatorUi &ui)
    : link_(link), ui_(ui), log_(std::make_unique<RecordingLog>(*this))
{
    setClock(nullptr);
}

FirmwareUpdate::~FirmwareUpdate() = default;

// A clock passed in is used but not owned. Null falls back to the update's own event-loop clock,
// created once and reused, whose closing follows link_.closing().
void FirmwareUpdate::setClock(ExchangeClock *clock)
{
    if (clock) {
        clock_ = clock;
        return;
    }
    if (!ownClock_)
        ownClock_ = std::make_unique<EventLoopClock>([this] { return link_.closing(); });
    clock_ = ownClock_.get();
}

OperatorUi &FirmwareUpdate::log()
{
    return *log_;
}

ConverterSetup FirmwareUpdate::converterSetup() const
{
    // The set-up given to the update when there is one; otherwise the program's standard paths.
    return converter_ ? *converter_ : ConverterSetup::standard();
}

void FirmwareUpdate::gaugeMaximum(FlashGauge which, int maximum)
{
    if (setGaugeMaximum)
        setGaugeMaximum(which, maximum);
}

void FirmwareUpdate::gauge(FlashGauge which, int value)
{
    if (setGaugeValue)
        setGaugeValue(which, value);
}

void FirmwareUpdate::record(const QString &line)
{
    if (record_)
        record_->line(line);
}

void FirmwareUpdate::recordImage(const QString &role, const QString &path)
{
    for (const QString &line : describeImage(role, summarizeImage(path)))
        record(line);
}

// The estimate is read at the clock's current time, so time spent waiting shows even when no block
// is done.
void FirmwareUpdate::reportProgress()
{
    if (progressChanged)
        progressChanged(estimate_.at(clock_->nowMs()));
}

// The returned client's functions capture this, so the client must not outlive the update.
BootKernelClient FirmwareUpdate::kernelClient()
{
    // The link may close and reopen its port during an update: ask each time.
    BootKernelClient client([this] { return link_.port(); }, log(), *clock_, link_.timings());
    client.linkReady = [this] { return link_.state() == Link::Open; };
    client.setGauge = [this](FlashGauge which, int value) { gauge(which, value); };
    // A retry is counted in the estimate before progress is reported, so the remaining time grows
    // at once.
    client.retrying = [this] {
        estimate_.retry();
        reportProgress();
    };
    return client;
}

// Both images are summarised even when the first is bad. The lines replace whatever `lines` held,
// and the result is true only when both images pass.
bool FirmwareUpdate::cabinetSummary(const QList<int> &addresses, QStringList *lines) const
{
    const ImageSummary main = summarizeImage(files_.main);
    const ImageSummary indicator = summarizeImage(files_.indicator);
    *lines = describeImage(mainRole(), main) + describeImage(indicatorRole(), indicator);
    *lines << addressLine(addresses);
    return main.ok && indicator.ok;
}

bool FirmwareUpdate::collectorSummary(QStringList *lines) const
{
    const ImageSummary image = summarizeImage(files_.collector);
    *lines = describeImage(collectorRole(), image);
    return image.ok;
}

FirmwareUpdate::Outcome FirmwareUpdate::updateCabinets(int busAddress)
{
    if (running_)
        return Outcome::AlreadyRunning;
    const Running running(*this);
    return cabinetUpdate(busAddress);
}

// Stops before the next address once the program is closing. An AlreadyRunning result opened no
// record, so the last record's path and failure, which belong to an earlier update, are not
// attached to it.
QList<FirmwareUpdate::CabinetResult> FirmwareUpdate::updateCabinetsInTurn(const QList<int> &addresses)
{
    QList<CabinetResult> results;
    for (int address : addresses) {
        if (link_.closing())
            break;
        const Outcome outcome = updateCabinets(address);
        if (outcome == Outcome::AlreadyRunning)
            results.append({address, outcome, {}, {}});
        else
            results.append({address, outcome, lastRecordPath_, lastRecordFailure_});
    }
    return results;
}

FirmwareUpdate::Outcome FirmwareUpdate::updateCollector()
{
    if (running_)
        return Outcome::AlreadyRunning;
    const Running running(*this);
    return collectorUpdate();
}

// The first result other than Written is returned at once and no later block of the phase is sent.
// Each written block is recorded and counted in the estimate before the next one is sent.
CabinetBlockResult FirmwareUpdate::writeCabinetPhase(BootKernelClient &kernel, const FirmwareImage &image,
                                                     CabinetBlockKind kind, int busAddress)
{
    for (int j = 0; j < image.blockCount; ++j) {
        // One dot per block, shown before its attempts begin.
        log().flashLogAppend(QStringLiteral("."));
        const CabinetBlockResult result = kernel.writeCabinetBlock(image, j, kind, busAddress);
        if (result != CabinetBlockResult::Written)
            return result;
        record(blockSentLine(kind, j));
        estimate_.blockDone();
        reportProgress();
    }
    return CabinetBlockResult::Written;
}

// A line is logged only when the function exists and reports that it switched measuring off.
void FirmwareUpdate::measurementOff()
{
    if (switchMeasurementOff && switchMeasurementOff())
        log().flashLog(QStringLiteral("Режим измерений выключен."));
}

FirmwareUpdate::Outcome FirmwareUpdate::cabinetUpdate(int busAddress)
{
    // The record is named by the two-digit address, for example address 5 gives "cabinet-05".
    RecordScope scope(*this, QStringLiteral("cabinet-%1").arg(busAddress, 2, 10, QLatin1Char('0')));
    record(QStringLiteral("Перешивка ПО (ШКАФ+ИНДИКАТОР)"));
    record(addressLine({busAddress}));
    // Known before the bus is touched: the reports stop while the port is held.
    const bool known = bool(reportedPresent);
    const bool present = known && reportedPresent(busAddress);
    if (known)
        record(present ? QStringLiteral("В отчётах сборщика шкаф на связи")
                        : QStringLiteral("В отчётах сборщика по этому адресу ни один шкаф не на связи"));

    measurementOff();
    // From here on, every return, including the failures just below, releases the port and sends
    // automatic mode.
    const BridgeSession session(link_);
    // Only a failed conversion stops the update; NotRun goes on with the image files as they are.
    if (files_.regenerate
        && convertHexImages(ImageKind::Cabinet, log(), converterSetup(), [this] { return link_.closing(); })
               == Conversion::Failed)
        return scope.end(Outcome::Failed);

    // Both images must pass before anything reaches the bus.
    FirmwareImage mainImage;
    FirmwareImage indicatorImage;
    // Each load sets its gauge's maximum to the image's block count. The main image is loaded
    // first, but the indicator is written first.
    if (!loadImage(files_.main, mainImage, log(), [this](int blocks) { gaugeMaximum(FlashGauge::Main, blocks); }))
        return scope.end(Outcome::Failed);
    if (!loadImage(files_.indicator, indicatorImage, log(),
                   [this](int blocks) { gaugeMaximum(FlashGauge::Indicator, blocks); }))
        return scope.end(Outcome::Failed);
    recordImage(mainRole(), files_.main);
    recordImage(indicatorRole(), files_.indicator);

    // The ideal block times follow the write order, indicator blocks first. For example, 3
    // indicator blocks and 5 main blocks give 8 entries.
    QList<qint64> ideal(indicatorImage.blockCount, idealCabinetBlockMs(CabinetBlockKind::Indicator));
    ideal.append(QList<qint64>(mainImage.blockCount, idealCabinetBlockMs(CabinetBlockKind::Main)));
    estimate_ = ProgressEstimate(ideal, clock_->nowMs());
    reportProgress();

    BootKernelClient kernel = kernelClient();
    log().flashLog(bootModeLine());
    // The port buffers are emptied right after the boot bursts, so what arrived during them is not
    // read as a reply to the first block.
    kernel.enterCabinetBoot(busAddress);
    kernel.discardPortBuffers();

    // A stopped phase (link gone, program closing) skips the rest of the
    // blocks; a program not written whole is never started.
    log().flashLog(QStringLiteral("Запись программы индикатора"));
    CabinetBlockResult result = writeCabinetPhase(kernel, indicatorImage, CabinetBlockKind::Indicator, busAddress);
    // Failed ends the update at once, without the interrupted messages; Stopped falls through to
    // them.
    if (result == CabinetBlockResult::Failed)
        return scope.end(Outcome::Failed);
    // The main unit's phase runs only when every indicator block was written; a stopped indicator
    // phase skips it.
    if (result == CabinetBlockResult::Written) {
        log().flashLog(QStringLiteral("Запись программы основного блока"));
        result = writeCabinetPhase(kernel, mainImage, CabinetBlockKind::Main, busAddress);
        if (result == CabinetBlockResult::Failed)
            return scope.end(Outcome::Failed);
    }

    // Nothing is started here: neither program was written whole, so the devices stay in boot
    // mode.
    if (result != CabinetBlockResult::Written) {
        log().flashLog(QStringLiteral("Запись прервана: программа записана не полностью и не запущена."));
        log().flashLog(QStringLiteral("  Устройства остались в boot режиме и ждут новой записи."));
        log().flashLog(QStringLiteral("  Восстановите связь и перешейте ПО еще раз."));
        clock_->pumpEvents();
        return scope.end(Outcome::Interrupted);
    }
    log().flashLog(QStringLiteral("Запуск программ..."));
    kernel.startCabinetPrograms();
    // The programs have already been started by this point. Unconfirmed depends only on the
    // reports read before bridge mode; when no presence function was given, the result is Written.
    if (known && !present) {
        // Silence is all a cabinet says to a good block, and silence is also
        // all an empty bus says.
        log().flashLog(QStringLiteral("Все блоки ушли без ответа об ошибке, но по этому адресу ни один шкаф"));
        log().flashLog(QStringLiteral("  не был на связи: запись ничем не подтверждена."));
        clock_->pumpEvents();
        return scope.end(Outcome::Unconfirmed);
    }
    log().flashLog(successLine());
    log().flashLog(restartLine());
    clock_->pumpEvents();
    return scope.end(Outcome::Written);
}

FirmwareUpdate::Outcome FirmwareUpdate::collectorUpdate()
{
    RecordScope scope(*this, QStringLiteral("collector"));
    record(QStringLiteral("Перешивка ПО (СБОРЩИК)"));
    measurementOff();
    // The collector restarts into its kernel; its answer does not matter.
    link_.cardClick();
    // The settle wait ends early when the program is closing, but the procedure still goes on to
    // the bridge session.
    for (int i = 0; i < cardSettleRounds && !clock_->closing(); ++i) {
        clock_->pumpEvents();
        clock_->sleep(cardSettleSleepMs);
    }

    const BridgeSession session(link_);
    if (files_.regenerate
        && convertHexImages(ImageKind::Collector, log(), converterSetup(), [this] { return link_.closing(); })
               == Conversion::Failed)
        return scope.end(Outcome::Failed);

    FirmwareImage image;
    if (!loadImage(files_.collector, image, log()))
        return scope.end(Outcome::Failed);
    recordImage(collectorRole(), files_.collector);
    // The collector's single image is shown on both gauges with the same maximum.
    gaugeMaximum(FlashGauge::Indicator, image.blockCount);
    gaugeMaximum(FlashGauge::Main, image.blockCount);
    estimate_ = ProgressEstimate(QList<qint64>(image.blockCount, idealCollectorBlockMs()), clock_->nowMs());

    BootKernelClient kernel = kernelClient();
    log().flashLog(QStringLiteral("Если с устройством возникли проблеммы - включите его сейчас!"));
    log().flashLog(bootModeLine());
    clock_->pumpEvents();
    // Emptied before the synchronisation, so bytes left from before cannot be taken for the
    // kernel's reply.
    kernel.discardPortBuffers();
    if (!kernel.syncBootKernel()) {
        // A program that is closing ends with Failed and without the advice to cut the power.
        if (clock_->closing())
            return scope.end(Outcome::Failed);
        log().flashLog(QStringLiteral("Устройство не перешло в boot режим."));
        log().flashLog(QStringLiteral("Отключите питание устройтсва и попробуйте перешить ПО еще раз."));
        return scope.end(Outcome::NotInStep);
    }

    log().flashLog(QStringLiteral("Готово."));
    const std::optional<bootkernel::BootConfig> config = kernel.readBootConfig();
    // Both steps log their own failure, so no further line is needed here.
    if (!config || !kernel.findProcessor(*config))
        return scope.end(Outcome::Failed);

    log().flashLog(QStringLiteral("Запись"));
    // Created again so that the block estimate starts when writing begins; the time spent in
    // synchronisation and the configuration read is left out.
    estimate_ = ProgressEstimate(QList<qint64>(image.blockCount, idealCollectorBlockMs()), clock_->nowMs());
    reportProgress();
    for (int k = 0; k < image.blockCount; ++k) {
        // Set to k + 1 before the block is sent, so the gauges reach their maximum on the last
        // block.
        gauge(FlashGauge::Indicator, k + 1);
        gauge(FlashGauge::Main, k + 1);
        log().flashLogAppend(QStringLiteral("."));
        // A failed block ends the update with the collector's program never started.
        if (!kernel.writeCollectorBlock(image, k))
            return scope.end(Outcome::Failed);
        record(QStringLiteral("Блок 0x%1 записан").arg(hex4(k)));
        estimate_.blockDone();
        reportProgress();
    }

    // Reached only after every block was acknowledged.
    kernel.startCollectorProgram();
    log().flashLog(successLine());
    log().flashLog(restartLine());
    clock_->pumpEvents();
    return scope.end(Outcome::Written);
}
