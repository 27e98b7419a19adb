/*
 * Turns the cabinets' task lines into the binary rule table, and checks such a table. Every stage
 * start and end across all cabinets, plus the fixed first and last keys, becomes one sorted,
 * distinct hour key. The file holds a cabinet-count byte, the cabinet numbers, an index of 8-byte
 * entries (key and row offset), then one row per key. Each row holds the key, a temperature and
 * humidity code pair for each cabinet, and a CRC16. A stage fills rows from its start key up to,
 * but not including, its end key. taskFileProblem walks the same layout back and reports the first
 * inconsistency.
 */
#include "taskfilebuilder.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>

#include "link/crc16.h"
#include "tasks/linecodec.h"

namespace {

struct StageSpan
{
    quint32 start;
    quint32 end;
    quint8 temperature;
    quint8 humidity;
};

std::optional<quint32> keyOf(quint16 year, quint16 month, quint16 day, quint16 hour)
{
    // Hand-edited dates that name no real hour have no place in the table.
    if (!CalendarHour::fromFields(year, month, day, hour).isValid())
        return std::nullopt;
    return HourKey(year, month, day, hour);
}

// Each stage line parsed once, so the key pass and the fill pass agree.
QList<StageSpan> stagesOf(const QList<QByteArray> &lines)
{
    QList<StageSpan> spans;
    TLineFields f;
    for (const auto &line : lines) {
        if (!isStageLine(line))
            continue;
        ParseTaskStage(f, line);
        const auto s = keyOf(f.StartYear, f.StartMonth, f.StartDay, f.StartHour);
        const auto e = keyOf(f.EndYear, f.EndMonth, f.EndDay, f.EndHour);
        if (s && e)
            spans.append({*s, *e, temperatureCode(f.Temperature), humidityCode(f.Humidity)});
    }
    return spans;
}

void putLe32(char *at, quint32 value) { qToLittleEndian(value, at); }

}  // namespace

quint32 HourKey(int year, int month, int day, int hour)
{
    // Packs the two-digit year, month, day and hour into one byte each, from high to low, so keys
    // of valid hours sort in time order within a century. For example, hour 10 on 2024-03-05 gives
    // 0x1803050A.
    return (quint32(year % 100) & 0xFF) << 24 | (quint32(month) & 0xFF) << 16
        | (quint32(day) & 0xFF) << 8 | (quint32(hour) & 0xFF);
}

quint8 temperatureCode(float temperature)
{
    // The code counts tenths of a degree above 31.9, rounded half up: 37.5 gives 375 − 319 = 56.
    // 31.9 or below gives 0, and 57.4 or above gives 255.
    const double code = std::floor(double(temperature) * 10.0 - 319.0 + 0.5);
    if (!(code > 0.0))  // also NaN
        return 0;
    return code >= 255.0 ? 255 : quint8(code);
}

quint8 humidityCode(qint32 humidity)
{
    // Humidity is clamped into a byte: 300 gives 255 and −5 gives 0.
    return quint8(qBound(0, int(humidity), 255));
}

std::optional<QByteArray> buildTaskFile(const QList<CabinetTaskSource> &cabinets)
{
    const qsizetype n = cabinets.size();
    // The count and each cabinet number must fit in the single byte each is written as.
    if (n > 255)
        return std::nullopt;
    for (const auto &c : cabinets) {
        if (c.number < 1 || c.number > 255)
            return std::nullopt;
    }

    QList<QList<StageSpan>> stages;
    // The fixed first and last keys are in every table, whatever the stages are.
    std::vector<quint32> keys{FirstHourKey, LastHourKey};
    for (const auto &c : cabinets) {
        stages.append(c.lines ? stagesOf(*c.lines) : QList<StageSpan>());
        for (const auto &s : stages.last()) {
            keys.push_back(s.start);
            keys.push_back(s.end);
        }
    }
    std::sort(keys.begin(), keys.end());
    // Duplicates are removed so each hour boundary has exactly one row, and the sorted order lets
    // lower_bound find a stage's rows.
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());

    const quint64 m = keys.size();
    // A row is the 4-byte key, two code bytes per cabinet and the 2-byte CRC, so 3 cabinets make
    // 12-byte rows.
    const quint64 rowSize = 2 * quint64(n) + 6;
    // Rows start after the count byte, the n numbers and the m 8-byte index entries: 3 cabinets
    // and 4 keys give 1 + 3 + 32 = 36.
    const quint64 rowsAt = 1 + quint64(n) + 8 * m;
    const quint64 total = rowsAt + rowSize * m;
    if (total > MaxTaskFileBytes)
        return std::nullopt;

    // The buffer is zero-filled, so a cabinet not covered by any stage at some hour keeps codes 0,
    // 0 in that row.
    QByteArray file(qsizetype(total), '\0');
    char *out = file.data();
    out[0] = char(n);
    for (qsizetype k = 0; k < n; ++k)
        out[1 + k] = char(cabinets[k].number);

    char *index = out + 1 + n;
    char *rows = out + rowsAt;
    for (quint64 i = 0; i < m; ++i) {
        putLe32(index + 8 * i, keys[i]);
        putLe32(index + 8 * i + 4, quint32(rowsAt + rowSize * i));
        putLe32(rows + rowSize * i, keys[i]);
    }

    // A later stage overwrites an earlier one where profiles overlap.
    for (qsizetype k = 0; k < n; ++k) {
        for (const auto &s : stages[k]) {
            // Both start and end are among the keys, so lower_bound lands exactly on them, and a
            // stage whose end is not after its start fills no row.
            const auto from = std::lower_bound(keys.begin(), keys.end(), s.start) - keys.begin();
            const auto to = std::lower_bound(keys.begin(), keys.end(), s.end) - keys.begin();
            for (auto i = from; i < to; ++i) {
                rows[rowSize * i + 4 + 2 * k] = char(s.temperature);
                rows[rowSize * i + 5 + 2 * k] = char(s.humidity);
            }
        }
    }

    for (quint64 i = 0; i < m; ++i) {
        char *row = rows + rowSize * i;
        // The CRC covers the key and all the code bytes, and is stored little-endian in the row's
        // last two bytes.
        qToLittleEndian(crc16(row, qsizetype(rowSize - 2)), row + rowSize - 2);
    }
    return file;
}

QString taskFileProblem(QByteArrayView file)
{
    if (file.isEmpty())
        return QStringLiteral("файл пуст");
    const quint64 n = quint8(file[0]);
    const quint64 size = quint64(file.size());
    const quint64 rowSize = 2 * n + 6;
    // Each key costs 8 index bytes plus one row, so everything after the header must be a whole
    // multiple of 8 + rowSize.
    if (size < 1 + n || (size - 1 - n) % (8 + rowSize) != 0)
        return QStringLiteral("размер файла не соответствует числу шкафов");
    const quint64 m = (size - 1 - n) / (8 + rowSize);
    if (m < 2)
        return QStringLiteral("в файле нет строк таблицы");
    for (quint64 k = 0; k < n; ++k) {
        const int number = quint8(file[qsizetype(1 + k)]);
        if (number < 1 || number > 63)
            return QStringLiteral("неверный номер шкафа %1").arg(number);
    }
    const char *index = file.data() + 1 + n;
    const quint64 rowsAt = 1 + n + 8 * m;
    for (quint64 i = 0; i < m; ++i) {
        const quint32 key = qFromLittleEndian<quint32>(index + 8 * i);
        // Keys must strictly rise, which also rules out duplicates.
        if (i > 0 && key <= qFromLittleEndian<quint32>(index + 8 * (i - 1)))
            return QStringLiteral("ключи оглавления не по порядку (строка %1)").arg(i);
        if (qFromLittleEndian<quint32>(index + 8 * i + 4) != rowsAt + rowSize * i)
            return QStringLiteral("неверное смещение строки %1 в оглавлении").arg(i);
        const char *row = file.data() + rowsAt + rowSize * i;
        if (qFromLittleEndian<quint32>(row) != key)
            return QStringLiteral("ключ строки %1 не совпадает с оглавлением").arg(i);
        if (crc16(row, qsizetype(rowSize - 2)) != qFromLittleEndian<quint16>(row + rowSize - 2))
            return QStringLiteral("неверная контрольная сумма строки %1").arg(i);
    }
    if (qFromLittleEndian<quint32>(index) != FirstHourKey
        || qFromLittleEndian<quint32>(index + 8 * (m - 1)) != LastHourKey)
        return QStringLiteral("таблица не начинается с ключа 0 или не кончается ключом 0x64FFFFFF");
    return {};
}
