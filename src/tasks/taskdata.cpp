/*
 * Locates the editor's data files, then reads and checks them so that rule.bin can be built
 * without the window. bus.txt gives the cabinet numbers in order. Each cabinet's task file is read
 * and checked for lines that cannot be taken apart and for set points out of bounds. Only when
 * every cabinet passes are the lines handed to buildTaskFile, and writeTaskFileFromFolder then
 * writes the result. CabinetSet is a presence table indexed directly by cabinet number.
 * parseCabinetNumber is the single rule for a valid number, and the bus parser uses it.
 */
#include "taskdata.h"

#include <QDir>

#include "common/savefile.h"
#include "link/cp1251.h"

#include "tasks/stagecheck.h"
#include "tasks/taskfilebuilder.h"
#include "tasks/textfile.h"

TaskDataFolder::TaskDataFolder(QString dir)
    : m_dir(std::move(dir))
{
}

QString TaskDataFolder::profilesPath() const { return QDir(m_dir).filePath(QStringLiteral("profiles.txt")); }
QString TaskDataFolder::busPath() const { return QDir(m_dir).filePath(QStringLiteral("bus.txt")); }
QString TaskDataFolder::taskFilePath() const { return QDir(m_dir).filePath(QStringLiteral("rule.bin")); }

QString TaskDataFolder::cabinetTaskPath(int number) const
{
    return QDir(m_dir).filePath(QString::number(number) + QStringLiteral(".txt"));
}

bool CabinetSet::present(int number) const
{
    // The range test comes first, so the array is never indexed outside 1..63; index 0 is never
    // set.
    return number >= FirstCabinet && number <= LastCabinet && CabinetPresent[number];
}

void CabinetSet::setPresent(int number, bool present)
{
    if (number >= FirstCabinet && number <= LastCabinet)
        CabinetPresent[number] = present;
}

QList<int> CabinetSet::ascending() const
{
    QList<int> numbers;
    for (int n = FirstCabinet; n <= LastCabinet; ++n) {
        if (CabinetPresent[n])
            numbers.append(n);
    }
    return numbers;
}

CabinetNumberCheck parseCabinetNumber(const QString &text, int *number)
{
    bool ok = false;
    // Surrounding spaces are allowed, so " 7 " gives 7. "0" and "64" are numbers but return
    // OutOfRange.
    const int n = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return CabinetNumberCheck::NotANumber;
    if (n < FirstCabinet || n > LastCabinet)
        return CabinetNumberCheck::OutOfRange;
    // number may be null when only the text is being tested, and it is left untouched on failure.
    if (number)
        *number = n;
    return CabinetNumberCheck::Ok;
}

BusList parseBusLines(const QList<QByteArray> &lines)
{
    BusList bus;
    for (const auto &line : lines) {
        int n = 0;
        // For lines "7", "7", "x" the result is numbers [7] and rejected ["x"]; numbers keep the
        // order in which they first appear.
        if (parseCabinetNumber(QString::fromLatin1(line), &n) != CabinetNumberCheck::Ok)
            bus.rejected.append(line);
        else if (!bus.numbers.contains(n))
            bus.numbers.append(n);
    }
    return bus;
}

QList<QByteArray> formatBusLines(const QList<int> &numbers)
{
    QList<QByteArray> lines;
    for (int n : numbers)
        lines.append(QByteArray::number(n));
    return lines;
}

textfile::ReadResult readTaskDataLines(const QString &path, qint64 maxBytes, LineKind kind)
{
    auto result = textfile::readLines(path, maxBytes);
    if (result.status != textfile::ReadStatus::Ok)
        return result;
    // A single line that would not come back as it stands makes the whole file unreadable and
    // drops all its lines, so no caller works on part of a file. The message shows at most 80
    // bytes of that line.
    if (const int bad = firstIncompleteLine(result.lines, kind); bad >= 0) {
        result.status = textfile::ReadStatus::Unreadable;
        result.error = QStringLiteral("строка «%1» не разобрана").arg(cp1251::decode(result.lines[bad].left(80)));
        result.lines.clear();
    }
    return result;
}

std::optional<QByteArray> buildTaskFileFromFolder(const TaskDataFolder &folder, QStringList *notes, QString *error)
{
    // Without every input the table would lack cabinets or their stages, and
    // the collector would follow it as if they had none.
    auto unusable = [error](const QString &path, const textfile::ReadResult &r) {
        if (error)
            *error = r.status == textfile::ReadStatus::Missing
                ? QStringLiteral("Нет файла %1").arg(path)
                : QStringLiteral("Не удалось прочитать файл %1: %2").arg(path, r.error);
        return std::nullopt;
    };
    const auto busFile = textfile::readLines(folder.busPath(), MaxBusFileBytes);
    if (busFile.status != textfile::ReadStatus::Ok)
        return unusable(folder.busPath(), busFile);
    const BusList bus = parseBusLines(busFile.lines);
    // Unlike the editor's load, which skips bad bus lines, a stray line here stops the build.
    if (!bus.rejected.isEmpty()) {
        if (error)
            *error = QStringLiteral("В файле %1 есть строки, не являющиеся номером шкафа от %2 до %3")
                         .arg(folder.busPath())
                         .arg(FirstCabinet)
                         .arg(LastCabinet);
        return std::nullopt;
    }

    QList<CabinetTaskSource> cabinets;
    for (int n : bus.numbers) {
        auto task = readTaskDataLines(folder.cabinetTaskPath(n), MaxCabinetTaskFileBytes, LineKind::Task);
        if (task.status != textfile::ReadStatus::Ok)
            return unusable(folder.cabinetTaskPath(n), task);
        // The first cabinet with an out-of-bounds set point stops the build, and its report for
        // every bad stage becomes the error.
        if (const QString problem = setpointProblems(task.lines, n); !problem.isEmpty()) {
            if (error)
                *error = problem;
            return std::nullopt;
        }
        cabinets.append({n, std::move(task.lines)});
    }
    Q_UNUSED(notes);
    auto file = buildTaskFile(cabinets);
    // bus.txt can only give distinct numbers from 1 to 63, so the only way buildTaskFile gives
    // nothing here is a table over its size limit.
    if (!file && error)
        *error = savefile::failureText(folder.taskFilePath(), QStringLiteral("задание слишком велико"));
    return file;
}

bool writeTaskFileFromFolder(const TaskDataFolder &folder, QStringList *notes, QString *error)
{
    const auto bytes = buildTaskFileFromFolder(folder, notes, error);
    if (!bytes)
        return false;
    // rule.bin is touched only after the whole content has been built in memory.
    return textfile::writeBytes(folder.taskFilePath(), *bytes, error);
}
