/*
 * Implements the port-free rules of the boot kernel exchanges: the processor table and its lookup,
 * the cabinet command bytes, the verdicts on reads, the collector retry counts and the log lines.
 * A caller feeds each read during synchronisation to SyncProgress, each configuration read to
 * ConfigAssembly, and each acknowledgement read to ackVerdict, then acts on the verdict. Nothing
 * here waits or touches the port, so prepared reads give the same verdicts as live ones.
 */
#include "kernelprotocol.h"

namespace bootkernel {
namespace {

// lookupProcessor searches these rows from the top and needs both the device id and the type to
// match, so rows that share an id but differ in type never shadow each other.
const ProcessorRow processorRows[] = {
    {"dsPIC30F2010", 0x0040, 1},
    {"dsPIC30F2011", 0x00C0, 1},
    {"dsPIC30F2011", 0x0240, 1},
    {"dsPIC30F2012", 0x00C2, 1},
    {"dsPIC30F2012", 0x0241, 1},
    {"dsPIC30F3010", 0x01C0, 1},
    {"dsPIC30F3011", 0x01C1, 1},
    {"dsPIC30F3012", 0x00C1, 1},
    {"dsPIC30F3013", 0x00C3, 1},
    {"dsPIC30F3014", 0x0160, 1},
    {"dsPIC30F4011", 0x0101, 1},
    {"dsPIC30F4012", 0x0100, 1},
    {"dsPIC30F4013", 0x0141, 1},
    {"dsPIC30F5011", 0x0080, 1},
    {"dsPIC30F5013", 0x0081, 1},
    {"dsPIC30F5015", 0x0200, 1},
    {"dsPIC30F5016", 0x0201, 1},
    {"dsPIC30F6010", 0x0188, 1},
    {"dsPIC30F6010A", 0x0281, 1},
    {"dsPIC30F6011", 0x0192, 1},
    {"dsPIC30F6011A", 0x02C0, 1},
    {"dsPIC30F6012", 0x0193, 1},
    {"dsPIC30F6012A", 0x02C2, 1},
    {"dsPIC30F6013", 0x0197, 1},
    {"dsPIC30F6013A", 0x02C1, 1},
    {"dsPIC30F6014", 0x0198, 1},
    {"dsPIC30F6014A", 0x02C3, 1},
    {"dsPIC30F6015", 0x0280, 1},
    {"dsPIC33FJ64GP206", 0x00C1, 3},
    {"dsPIC33FJ64GP306", 0x00CD, 3},
    {"dsPIC33FJ64GP310", 0x00CF, 3},
    {"dsPIC33FJ64GP706", 0x00D5, 3},
    {"dsPIC33FJ64GP708", 0x00D6, 3},
    {"dsPIC33FJ64GP710", 0x00D7, 3},
    {"dsPIC33FJ128GP206", 0x00D9, 3},
    {"dsPIC33FJ128GP306", 0x00E5, 3},
    {"dsPIC33FJ128GP310", 0x00E7, 3},
    {"dsPIC33FJ128GP706", 0x00ED, 3},
    {"dsPIC33FJ128GP708", 0x00EE, 3},
    {"dsPIC33FJ128GP710", 0x00EF, 3},
    {"dsPIC33FJ256GP506", 0x00F5, 3},
    {"dsPIC33FJ256GP510", 0x00F7, 3},
    {"dsPIC33FJ256GP710", 0x00FF, 3},
    {"dsPIC33FJ64MC506", 0x0089, 3},
    {"dsPIC33FJ64MC508", 0x008A, 3},
    {"dsPIC33FJ64MC510", 0x008B, 3},
    {"dsPIC33FJ64MC706", 0x0091, 3},
    {"dsPIC33FJ64MC710", 0x0097, 3},
    {"dsPIC33FJ128MC506", 0x00A1, 3},
    {"dsPIC33FJ128MC510", 0x00A3, 3},
    {"dsPIC33FJ128MC706", 0x00A9, 3},
    {"dsPIC33FJ128MC708", 0x00AE, 3},
    {"dsPIC33FJ128MC710", 0x00AF, 3},
    {"dsPIC33FJ256MC510", 0x00B7, 3},
    {"dsPIC33FJ256MC710", 0x00BF, 3},
    {"PIC24HJ64GP206", 0x0041, 3},
    {"PIC24HJ64GP210", 0x0047, 3},
    {"PIC24HJ64GP506", 0x0049, 3},
    {"PIC24HJ64GP510", 0x004B, 3},
    {"PIC24HJ128GP206", 0x005D, 3},
    {"PIC24HJ128GP210", 0x005F, 3},
    {"PIC24HJ128GP306", 0x0065, 3},
    {"PIC24HJ128GP310", 0x0067, 3},
    {"PIC24HJ128GP506", 0x0061, 3},
    {"PIC24HJ128GP510", 0x0063, 3},
    {"PIC24HJ256GP206", 0x0071, 3},
    {"PIC24HJ256GP210", 0x0073, 3},
    {"PIC24HJ256GP610", 0x007B, 3},
    {"PIC24FJ64GA006", 0x0405, 3},
    {"PIC24FJ64GA008", 0x0408, 3},
    {"PIC24FJ64GA010", 0x040B, 3},
    {"PIC24FJ96GA006", 0x0406, 3},
    {"PIC24FJ96GA008", 0x0409, 3},
    {"PIC24FJ96GA010", 0x040C, 3},
    {"PIC24FJ128GA006", 0x0407, 3},
    {"PIC24FJ128GA008", 0x040A, 3},
    {"PIC24FJ128GA010", 0x040D, 3},
    {"PIC24FJ64GA004", 0x044F, 3},
};

// Each helper masks to its width before padding, so hex2(0x1A5) gives "A5" and hex4 keeps only the
// low 16 bits, always in uppercase.
QString hex2(uint v) { return QStringLiteral("%1").arg(v & 0xFF, 2, 16, QLatin1Char('0')).toUpper(); }
QString hex4(uint v) { return QStringLiteral("%1").arg(v & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper(); }

}  // namespace

// constinit forces the span to be set during static initialisation, so other static code that
// reads ProcessorTable never sees it empty.
constinit const std::span<const ProcessorRow> ProcessorTable(processorRows);

// The lengths are given explicitly, so each command is exactly the listed bytes and no more.
QByteArray indicatorBlockCommand() { return QByteArray("\x16", 1); }
QByteArray mainBlockCommand() { return QByteArray("\x15\x11", 2); }
QByteArray startProgramsCommand() { return QByteArray("\x17\x12", 2); }

SyncVerdict SyncProgress::verdict() const
{
    // In-step is tested before the pass count, so a kernel caught in step on the very last pass
    // still counts as in step; with the filler still held after 1000 passes the verdict is Failed.
    if (held_ == inStep)
        return SyncVerdict::InStep;
    return passes_ >= syncPasses ? SyncVerdict::Failed : SyncVerdict::NotYet;
}

void SyncProgress::recordRead(QByteArrayView read)
{
    // Every read ends a pass, even an empty one. Only a read that returns something replaces the
    // held byte, and only its first byte does.
    ++passes_;
    if (!read.isEmpty())
        held_ = quint8(read.front());
}

SyncVerdict syncVerdict(const QList<QByteArray> &reads)
{
    SyncProgress progress;
    // The verdict is checked before each read is recorded, so reads after in-step or failure are
    // ignored. For example, with reads "", "\x10", "\x11" the result is InStep, and the third read
    // is never recorded.
    for (const QByteArray &read : reads) {
        if (progress.verdict() != SyncVerdict::NotYet)
            break;
        progress.recordRead(read);
    }
    return progress.verdict();
}

BootConfig ConfigAssembly::config() const
{
    BootConfig c;
    // add never appends beyond configSize, so the index stays in range. Bytes not yet received
    // stay zero from the value-initialised array.
    for (qsizetype i = 0; i < received_.size(); ++i)
        c.bytes[size_t(i)] = quint8(received_[i]);
    return c;
}

AckVerdict ackVerdict(bool timerFired, QByteArrayView read)
{
    if (timerFired)
        return AckVerdict::TimedOut;
    // A quiet round with the timer not fired is Waiting. Any first byte other than blockWritten,
    // 0x10 included, is a refusal.
    if (read.isEmpty())
        return AckVerdict::Waiting;
    return quint8(read.front()) == blockWritten ? AckVerdict::Written : AckVerdict::Refused;
}

bool CollectorRetries::countFailure(AckVerdict failure)
{
    // Anything that is not TimedOut counts as a refusal. Each kind allows ten resends: with
    // collectorRepeats at 10, the tenth failure of a kind still returns true and the eleventh
    // returns false.
    int &count = failure == AckVerdict::TimedOut ? timeouts_ : refusals_;
    ++count;
    return count <= collectorRepeats;
}

std::optional<quint8> cabinetErrorByte(QByteArrayView read)
{
    // Only the first byte is kept. An empty read gives nullopt, which is the silence that means
    // written.
    if (read.isEmpty())
        return std::nullopt;
    return quint8(read.front());
}

const ProcessorRow *lookupProcessor(quint16 deviceId, quint16 type)
{
    // A linear first-match search, so the order of the rows decides which row a repeated pair
    // finds.
    for (const ProcessorRow &row : ProcessorTable) {
        if (row.deviceId == deviceId && row.type == type)
            return &row;
    }
    return nullptr;
}

QString bootloaderLine(const BootConfig &config)
{
    return QStringLiteral("..bootloader ver 0x") + hex2(config.version()) + QStringLiteral(", rev 0x")
           + hex2(config.revision());
}

QString deviceLine(const BootConfig &config)
{
    // The device id reads bytes 2 and 3, low byte first. With bytes[7] = 0x31 and bytes[6] = 0x02,
    // the line shows proc 0003 and rev 0102.
    return QStringLiteral("..device id 0x") + hex4(config.deviceId()) + QStringLiteral(", proc ")
           + hex4(config.processorType()) + QStringLiteral(", rev ") + hex4(config.siliconRevision());
}

QString foundLine(const ProcessorRow &row)
{
    return QStringLiteral("..Найден ") + QString::fromLatin1(row.name) + QStringLiteral(" (ID: 0x")
           + hex4(row.deviceId) + QStringLiteral(")");
}

QString notFoundLine() { return QStringLiteral("Устройство не найдено."); }
QString configRequestLine() { return QStringLiteral("Запрос конфигурации..."); }
QString timeoutLine() { return QStringLiteral("Тайм аут при общении!"); }

QString collectorBlockErrorLine(int block)
{
    // The block number is shown as four hex digits: block 3 gives "Ошибка записи блока 0x0003".
    return QStringLiteral("Ошибка записи блока 0x") + hex4(uint(block));
}

QString collectorRetryLine(int block, bool timedOut, int count)
{
    return QStringLiteral("Повтор блока 0x%1: %2, %3 из %4")
        .arg(hex4(uint(block)), timedOut ? QStringLiteral("нет ответа") : QStringLiteral("отказ"))
        .arg(count)
        .arg(collectorRepeats);
}

QString cabinetBlockErrorLine(int block, quint8 errorByte)
{
    // Appends the error byte to the collector's line: block 2 with byte 0x05 gives "Ошибка записи
    // блока 0x0002/05".
    return collectorBlockErrorLine(block) + QStringLiteral("/") + hex2(errorByte);
}

}  // namespace bootkernel
