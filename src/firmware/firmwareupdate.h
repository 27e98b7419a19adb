#pragma once
#include "bootkernel.h"
#include "converter.h"
#include "updateprogress.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class ExchangeClock;
class Link;
class OperatorUi;
class UpdateRecord;
struct FirmwareImage;

// The two procedures of the firmware window and of the command-line tool: the
// cabinet update (main units and indicators through the collector's bridge)
// and the collector update (its own kernel, directly). Each prepares and
// loads the image files, drives the kernel exchange, logs every step with
// OperatorUi::flashLog, keeps a record file of the update and, whatever
// happens, ends with the port released and the collector back in automatic
// mode.
class FirmwareUpdate
{
public:
    enum class Outcome {
        Written,          // every block written and the programs started
        Unconfirmed,      // every block went out in silence and the start was sent, but no
                          // cabinet at the address had been reported present: nothing confirms it
        Interrupted,      // stopped before the last cabinet block: nothing started, the kernels wait
        Failed,           // an image file, the converter or a kernel error ended it (logged)
        NotInStep,        // the collector's kernel never answered (logged)
        AlreadyRunning,   // another procedure is running; nothing was done
    };

    // The image files and whether the developer's HEX files are converted
    // into them first. The window uses the standard names in the working
    // folder; the tool names its files and converts nothing.
    struct Files
    {
        QString main = QString::fromLatin1(mainImageFile);
        QString indicator = QString::fromLatin1(indicatorImageFile);
        QString collector = QString::fromLatin1(collectorImageFile);
        bool regenerate = true;
    };

    struct CabinetResult
    {
        int address = 0;
        Outcome outcome = Outcome::Failed;
        QString recordPath;
        QString recordFailure;   // why the record is incomplete; empty when whole
    };

    FirmwareUpdate(Link &link, OperatorUi &ui);
    ~FirmwareUpdate();

    // The window's side: block gauges, and the buttons that must not start a
    // second procedure (nor close the window) while one runs.
    std::function<void(FlashGauge, int maximum)> setGaugeMaximum;
    std::function<void(FlashGauge, int value)> setGaugeValue;
    std::function<void(bool running)> runningChanged;
    // Blocks done, retries and time to go, after every block and retry.
    std::function<void(const UpdateProgress &)> progressChanged;
    // Switches the sensor's measurement mode off before any boot entry: its
    // frames on the bus would spoil every block. Returns whether it was on.
    std::function<bool()> switchMeasurementOff;
    // Whether the collector's latest reports show a cabinet at the address (any
    // cabinet for 63). A cabinet's kernel answers a good block with silence,
    // so without a cabinet known to be there a silent bus would pass for a
    // written one. Unset: not known, and the result is taken as it comes.
    std::function<bool(int address)> reportedPresent;

    // Time and waiting; null, the default, is the event loop's own clock.
    void setClock(ExchangeClock *clock);
    // The converter and the developer's HEX files; unset, the program's
    // standard places, looked up at every start.
    void setConverterSetup(std::optional<ConverterSetup> setup) { converter_ = std::move(setup); }
    void setFiles(const Files &files) { files_ = files; }
    const Files &files() const { return files_; }
    // Where the record files go; "logs" in the working folder by default.
    void setRecordFolder(const QString &folder) { recordFolder_ = folder; }

    bool running() const { return running_; }

    // What an update would send, without sending anything: the images with
    // their sizes, block counts, page addresses and checksums, and the
    // address(es). False when an image fails its checks (its line says why).
    bool cabinetSummary(const QList<int> &addresses, QStringList *lines) const;
    bool collectorSummary(QStringList *lines) const;

    // TFlash::EnumClick: the cabinet images to the cabinet(s) at a bus address
    // (63 reaches all).
    Outcome updateCabinets(int busAddress);
    // The same, address after address, each with its own record; stops early
    // only when the program is closing.
    QList<CabinetResult> updateCabinetsInTurn(const QList<int> &addresses);
    // TFlash::sbfClick: the collector image to the collector.
    Outcome updateCollector();

    // The record of the latest update, and why it is incomplete (empty when whole).
    QString lastRecordPath() const { return lastRecordPath_; }
    QString lastRecordFailure() const { return lastRecordFailure_; }

private:
    class Running;
    class BridgeSession;
    class RecordingLog;
    class RecordScope;

    OperatorUi &log();
    BootKernelClient kernelClient();
    ConverterSetup converterSetup() const;
    void gaugeMaximum(FlashGauge gauge, int maximum);
    void gauge(FlashGauge gauge, int value);
    void record(const QString &line);
    void recordImage(const QString &role, const QString &path);
    void reportProgress();
    CabinetBlockResult writeCabinetPhase(BootKernelClient &kernel, const FirmwareImage &image,
                                         CabinetBlockKind kind, int busAddress);
    Outcome cabinetUpdate(int busAddress);
    Outcome collectorUpdate();
    void measurementOff();

    Link &link_;
    OperatorUi &ui_;
    std::unique_ptr<RecordingLog> log_;
    std::unique_ptr<ExchangeClock> ownClock_;
    ExchangeClock *clock_;
    std::optional<ConverterSetup> converter_;
    Files files_;
    QString recordFolder_ = QStringLiteral("logs");
    UpdateRecord *record_ = nullptr;
    QString lastRecordPath_;
    QString lastRecordFailure_;
    ProgressEstimate estimate_;
    bool running_ = false;
};

// How an outcome reads in the record and in the tool's summary table.
QString outcomeText(FirmwareUpdate::Outcome outcome);
