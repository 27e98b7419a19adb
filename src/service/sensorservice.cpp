/*
 * Drives a sensor over the collector's bus. readRecord and writeRecord first switch the collector
 * to bridge mode and select the sensor by its bus word. They then send a one-letter command and,
 * after a pause, take up to one record's worth of bytes as the answer. Finally they return the
 * collector to automatic mode. busy_, cleared by a scope guard, refuses a second read or write
 * started from events that their own pauses process. startMeasurement sets measuring_ and leaves
 * the collector bridged until stopMeasurement sends the collector's words and restores automatic
 * mode.
 */
#include "sensorservice.h"

#include "link/link.h"
#include "link/operatorui.h"
#include "link/wire.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QThread>

namespace {

constexpr char readCommand = 'R';
constexpr char writeCommand = 'W';
constexpr char measureCommand = 'D';
constexpr char resetCommand = 'e';

const QString noAnswerText = QStringLiteral("Устройство не отвечает!");
const QString errorCaption = QStringLiteral("Ошибка!");
const QString crcText = QStringLiteral("Ошибка CRC!");

// Accepts 1 to 63, where 63 is the broadcast address; 0 and negative values are turned away before
// anything is sent.
bool validAddress(int address)
{
    return address >= 1 && address <= SensorService::broadcastAddress;
}

}  // namespace

SensorService::SensorService(Link &link, OperatorUi &ui, SensorTimings timings)
    : link_(link), ui_(ui), timings_(timings)
{
}

void SensorService::bridgeMode()
{
    // The collector's own word (the base with no address added) goes before the Bridge command,
    // and each is flushed on its own.
    link_.sendBusWord(wire::busAddressBase);
    link_.flushPort();
    link_.sendCommand(cmd::Bridge);
    link_.flushPort();
}

void SensorService::autoMode()
{
    link_.sendAutoMode();
}

void SensorService::sleep(int ms)
{
    // Events must run: they carry the bytes to and from the port.
    QElapsedTimer clock;
    clock.start();
    // Runs events about once a millisecond until ms have passed. It returns early once the link is
    // closing, so shutdown doesn't wait out the full pause.
    for (;;) {
        QCoreApplication::processEvents();
        if (clock.elapsed() >= ms || link_.closing())
            return;
        QThread::msleep(1);
    }
}

void SensorService::discardPortBuffers()
{
    // The input side only: the selection words just written may still be on
    // their way to the collector.
    if (SerialPort *port = link_.port())
        port->discardInput();
}

void SensorService::addressSensor(int address)
{
    // A sensor's word is the base plus its address, sent twice just as selectSensor sends the
    // collector's word.
    link_.sendBusWord(quint16(wire::busAddressBase + address));
    link_.sendBusWord(quint16(wire::busAddressBase + address));
    link_.flushPort();
}

void SensorService::selectSensor(int address, int pauseMs)
{
    // The order matters: clear stale input, address the collector, let it settle, address the
    // sensor, wait, then clear input again. The second clear keeps anything that arrived during
    // selection from being read as the command's answer.
    discardPortBuffers();
    link_.sendBusWord(wire::busAddressBase);
    link_.sendBusWord(wire::busAddressBase);
    link_.flushPort();
    sleep(timings_.settleMs);
    addressSensor(address);
    sleep(pauseMs);
    discardPortBuffers();
}

QByteArray SensorService::readAnswer()
{
    SerialPort *port = link_.port();
    if (!port || !port->isOpen())
        return {};
    char buffer[SensorRecord::size];
    // One read of at most a record's size; the callers treat fewer bytes as no answer.
    const qint64 n = port->read(buffer, SensorRecord::size);
    return n > 0 ? QByteArray(buffer, qsizetype(n)) : QByteArray();
}

SensorService::ReadResult SensorService::readRecord(int address)
{
    if (busy_)
        return {ReadOutcome::Busy, {}};
    if (!validAddress(address))
        return {ReadOutcome::NoAnswer, {}};
    busy_ = true;
    // Clears busy_ when the method returns.
    const auto done = qScopeGuard([this] { busy_ = false; });

    bridgeMode();
    link_.setPortHeld(true);
    ui_.setBusy(true);

    selectSensor(address, timings_.readSelectMs);
    link_.sendBusBytes(QByteArrayView(&readCommand, 1));
    sleep(timings_.replyMs);
    const QByteArray answer = readAnswer();

    ReadResult result;
    // The result starts as NoAnswer with an empty record; only a full-length answer changes it.
    if (link_.closing()) {
        // The program is closing: no message box now.
    } else if (answer.size() < SensorRecord::size) {
        ui_.message(noAnswerText, errorCaption, OperatorUi::Icon::Error);
    } else {
        result.record = SensorRecord::fromBytes(answer);
        // A bad checksum still hands back the record, so the page can show it.
        result.outcome = result.record.checksumOk() ? ReadOutcome::Good : ReadOutcome::BadChecksum;
        if (result.outcome == ReadOutcome::BadChecksum)
            ui_.message(crcText, crcText, OperatorUi::Icon::Error);
    }

    // The port is released and automatic mode restored on every outcome, closing included.
    link_.setPortHeld(false);
    ui_.setBusy(false);
    autoMode();
    return result;
}

SensorService::WriteOutcome SensorService::writeRecord(int address, const QStringList &rows)
{
    if (busy_)
        return WriteOutcome::Busy;
    if (!validAddress(address))
        return WriteOutcome::Invalid;

    // Reports the text of the row that failed and returns Invalid; nothing has been sent at that
    // point.
    const auto refuse = [this, &rows](int row) {
        ui_.message(notANumberMessage(row, rows.value(row)), errorCaption, OperatorUi::Icon::Error);
        return WriteOutcome::Invalid;
    };
    const auto number = parseSensorNumber(rows.value(0));
    if (!number)
        return refuse(0);
    // Row 0 holds the sensor number; a mismatch with the address goes ahead only if the operator
    // agrees.
    if (*number != address
        && !ui_.ask(QStringLiteral("Номер датчика не совпадает!\nТочно записать?"), QStringLiteral("Предупреждение!"),
                    OperatorUi::Icon::Information))
        return WriteOutcome::Declined;
    // Every row is checked before the first byte goes out, so a refused
    // write leaves the collector and the sensor untouched.
    const RecordFromRows built = recordFromRows(rows);
    if (!built.record)
        return refuse(built.badRow);

    busy_ = true;
    const auto done = qScopeGuard([this] { busy_ = false; });
    bridgeMode();
    ui_.setBusy(true);
    link_.setPortHeld(true);
    QCoreApplication::processEvents();

    selectSensor(address, timings_.writeSelectMs);
    link_.sendPacedBytes(QByteArrayView(&writeCommand, 1));
    link_.sendPacedBytes(built.record->bytes());
    link_.flushPort();
    sleep(timings_.replyMs);
    const QByteArray answer = readAnswer();

    // The answer needs only full length and a good checksum; its contents are not compared with
    // what was sent.
    WriteOutcome outcome = WriteOutcome::NoAnswer;
    ui_.setBusy(false);
    if (link_.closing()) {
        // The program is closing: no message box now.
    } else if (answer.size() < SensorRecord::size) {
        ui_.message(noAnswerText, errorCaption, OperatorUi::Icon::Error);
    } else if (SensorRecord::fromBytes(answer).checksumOk()) {
        outcome = WriteOutcome::Written;
        ui_.message(QStringLiteral("Данные записаны. CRC - OK."), QStringLiteral("Данные записаны"),
                    OperatorUi::Icon::Information);
    } else {
        outcome = WriteOutcome::BadChecksum;
        ui_.message(crcText, crcText, OperatorUi::Icon::Error);
    }

    link_.setPortHeld(false);
    autoMode();
    return outcome;
}

void SensorService::startMeasurement(int address)
{
    // Frame display is unpaused before the address check, so this happens even when nothing is
    // sent.
    link_.setFrameDisplayPaused(false);
    if (!validAddress(address))
        return;
    ui_.setBusy(true);
    bridgeMode();
    // No selectSensor here: the sensor is addressed right after the Bridge command, with no settle
    // pause and no input discard.
    addressSensor(address);
    link_.sendBusBytes(QByteArrayView(&measureCommand, 1));
    measuring_ = true;
    ui_.setBusy(false);
}

bool SensorService::switchMeasurementOff()
{
    // Does nothing and returns false unless startMeasurement set measuring_.
    if (!measuring_)
        return false;
    stopMeasurement();
    return true;
}

void SensorService::stopMeasurement()
{
    measuring_ = false;
    link_.setFrameDisplayPaused(true);
    link_.setPortHeld(true);
    // The collector's own word goes out twice while the port is held, as in selectSensor, and
    // automatic mode follows.
    link_.sendBusWord(wire::busAddressBase);
    link_.sendBusWord(wire::busAddressBase);
    link_.flushPort();
    link_.setPortHeld(false);
    autoMode();
}

void SensorService::resetSensor(int address)
{
    if (!validAddress(address))
        return;
    // Unlike read and write, there is no bridge mode, pause or answer here: only the sensor's
    // address and the reset letter.
    link_.setPortHeld(true);
    addressSensor(address);
    link_.sendBusBytes(QByteArrayView(&resetCommand, 1));
    link_.setPortHeld(false);
}

void SensorService::search()
{
    link_.sendCommand(cmd::Search);
    link_.flushPort();
}

void SensorService::poll()
{
    link_.sendCommand(cmd::Poll);
    link_.flushPort();
}
