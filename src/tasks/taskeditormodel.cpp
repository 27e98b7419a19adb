/*
 * Keeps the editor's files in step with what is shown, without ever overwriting a file it could
 * not read whole. load fills the profile library and the cabinet list, and records unreadable
 * paths in m_notReadWhole. saveLines is the single write path; it moves such a file aside before
 * new content replaces it. showCabinet saves the shown task before switching. A task whose save
 * fails is parked in m_unsaved, shown again in place of its file, retried at exit and used by
 * buildTaskFile instead of the file. The public rule, prf and CurrentCabinet hold the shown state
 * that the window edits directly.
 */
#include "taskeditormodel.h"

#include <QFile>

#include "common/savefile.h"
#include "link/cp1251.h"
#include "tasks/stagecheck.h"
#include "tasks/textfile.h"

namespace {

QString cannotWrite(const QString &path, const QString &why)
{
    return savefile::failureText(path, why);
}

QString keptAside(const QString &path)
{
    return QStringLiteral("Прежний файл не будет перезаписан: если его содержимое заменить, он будет сохранён рядом "
                          "как %1.bad.")
        .arg(path);
}

}  // namespace

TaskEditorModel::TaskEditorModel(TaskDataFolder folder)
    : m_folder(std::move(folder))
{
}

QString TaskEditorModel::load()
{
    QStringList notes;

    const QString profilesPath = m_folder.profilesPath();
    auto library = readTaskDataLines(profilesPath, MaxLibraryFileBytes, LineKind::Library);
    prf = library.lines;
    // A missing file is an empty library or cabinet list (a new data folder);
    // it is written at exit.
    if (library.status == textfile::ReadStatus::Unreadable) {
        m_notReadWhole.insert(profilesPath);
        notes << QStringLiteral("Не удалось прочитать файл %1 (%2): библиотека профилей пуста. %3")
                     .arg(profilesPath, library.error, keptAside(profilesPath));
    }

    const QString busPath = m_folder.busPath();
    auto busFile = textfile::readLines(busPath, MaxBusFileBytes);
    // Good bus lines are kept even when others are rejected, and the path is still marked, so
    // saving the tab list later moves the original aside first.
    const BusList bus = parseBusLines(busFile.lines);
    m_loadedTabs = bus.numbers;
    for (int n : bus.numbers)
        cabinets.setPresent(n, true);
    if (busFile.status == textfile::ReadStatus::Unreadable) {
        m_notReadWhole.insert(busPath);
        notes << QStringLiteral("Не удалось прочитать файл %1 (%2): список шкафов пуст. %3")
                     .arg(busPath, busFile.error, keptAside(busPath));
    } else if (!bus.rejected.isEmpty()) {
        m_notReadWhole.insert(busPath);
        QStringList shown;
        for (const auto &line : bus.rejected)
            shown << QStringLiteral("«%1»").arg(cp1251::decode(line.left(40)));
        notes << QStringLiteral("В файле %1 пропущены строки, которые не являются номером шкафа от %2 до %3: %4. %5")
                     .arg(busPath)
                     .arg(FirstCabinet)
                     .arg(LastCabinet)
                     .arg(shown.join(QStringLiteral(", ")), keptAside(busPath));
    }
    return notes.join(QStringLiteral("\n\n"));
}

bool TaskEditorModel::saveLines(const QString &path, const QList<QByteArray> &lines, QString *error)
{
    // A file that could not be read is not replaced by the nothing shown for it.
    if (lines.isEmpty() && m_notReadWhole.contains(path))
        return true;
    if (m_notReadWhole.contains(path)) {
        // If the file has vanished since it was read there is nothing to keep, and the mark is
        // simply cleared.
        if (QFile::exists(path)) {
            QString why;
            if (!textfile::moveAside(path, nullptr, &why)) {
                if (error)
                    *error = QStringLiteral("Файл %1 не был прочитан целиком и не перезаписан: его не удалось отложить (%2).")
                                 .arg(path, why);
                return false;
            }
        }
        // The mark is cleared only after the move, so a failed move leaves the file marked and
        // every later save tries again.
        m_notReadWhole.remove(path);
    }
    return textfile::writeLines(path, lines, error);
}

bool TaskEditorModel::saveShownTask(QString *error)
{
    if (CurrentCabinet == -1)
        return true;

    if (!saveLines(m_folder.cabinetTaskPath(CurrentCabinet), rule, error)) {
        // The lines are parked under the cabinet number, so showCabinet, saveAtExit and taskLines
        // use them instead of the older file.
        m_unsaved.insert(CurrentCabinet, rule);
        return false;
    }
    m_unsaved.remove(CurrentCabinet);
    return true;
}

bool TaskEditorModel::showCabinet(int number, QString *error)
{
    const bool saved = saveShownTask(error);
    // The switch happens even when the save failed, because the failed lines are already parked in
    // m_unsaved.
    CurrentCabinet = number;
    // A parked task is shown instead of its file, which holds older content, and the result is
    // still the earlier save's outcome.
    if (m_unsaved.contains(number)) {
        rule = m_unsaved.value(number);
        return saved;
    }
    const QString path = m_folder.cabinetTaskPath(number);
    auto task = readTaskDataLines(path, MaxCabinetTaskFileBytes, LineKind::Task);
    rule = task.lines;
    if (task.status == textfile::ReadStatus::Unreadable) {
        // The file stays as it is unless the operator gives the cabinet a
        // new task; then it is kept beside as ".bad".
        m_notReadWhole.insert(path);
        if (error)
            *error = (saved ? QString() : *error + QStringLiteral("\n\n"))
                + QStringLiteral("Не удалось прочитать файл %1 (%2): задание шкафа №%3 показано пустым. %4")
                      .arg(path, task.error)
                      .arg(number)
                      .arg(keptAside(path));
        return false;
    }
    return saved;
}

void TaskEditorModel::dropShownCabinet()
{
    CurrentCabinet = -1;
    rule.clear();
}

bool TaskEditorModel::deleteCabinetTask(int number, QString *error)
{
    const QString path = m_folder.cabinetTaskPath(number);
    // Forgetting the parked task and the unread mark keeps a cabinet later given the same number
    // from picking up old lines or moving aside a file that no longer exists.
    m_unsaved.remove(number);
    m_notReadWhole.remove(path);
    QFile file(path);
    if (file.exists() && !file.remove()) {
        if (error)
            *error = QStringLiteral("Не удалось удалить файл %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

QStringList TaskEditorModel::saveAtExit(const QList<int> &tabs)
{
    QStringList errors;
    QString error;
    // The loop runs over a copy because each successful save removes its entry from m_unsaved.
    const auto unsaved = m_unsaved;
    for (auto it = unsaved.cbegin(); it != unsaved.cend(); ++it) {
        // Only parked tasks are written here; this method does not save the shown task held in
        // rule.
        if (saveLines(m_folder.cabinetTaskPath(it.key()), it.value(), &error))
            m_unsaved.remove(it.key());
        else
            errors << error;
    }
    if (!saveLines(m_folder.profilesPath(), prf, &error))
        errors << error;
    // The tab list passed in is what gets written, not the order read at load.
    if (!saveLines(m_folder.busPath(), formatBusLines(tabs), &error))
        errors << error;
    return errors;
}

std::optional<QList<QByteArray>> TaskEditorModel::taskLines(int number) const
{
    // A parked task takes precedence over its file, so the build uses the lines the operator last
    // saw.
    if (m_unsaved.contains(number))
        return m_unsaved.value(number);
    auto task = readTaskDataLines(m_folder.cabinetTaskPath(number), MaxCabinetTaskFileBytes, LineKind::Task);
    // A cabinet without a file contributes an empty task, which the builder turns into no stages.
    if (task.status == textfile::ReadStatus::Missing)
        return QList<QByteArray>();   // a cabinet without a task yet
    if (task.status != textfile::ReadStatus::Ok)
        return std::nullopt;
    return task.lines;
}

bool TaskEditorModel::buildTaskFile(const QList<int> &tabs, QString *path, QString *error)
{
    // A cabinet whose task cannot be read, or that holds a set point out of
    // bounds, would be sent as something it is not: nothing is built.
    QList<CabinetTaskSource> sources;
    QStringList problems;
    // Every cabinet is checked before giving up, so a single message lists all the problems rather
    // than only the first.
    for (int n : tabs) {
        const auto lines = taskLines(n);
        if (!lines) {
            problems << QStringLiteral("Не удалось прочитать файл %1").arg(m_folder.cabinetTaskPath(n));
            continue;
        }
        if (const QString bad = setpointProblems(*lines, n); !bad.isEmpty())
            problems << bad;
        sources.append({n, lines});
    }
    if (!problems.isEmpty()) {
        if (error)
            *error = QStringLiteral("Файл задания не создан:\n") + problems.join(QLatin1Char('\n'));
        return false;
    }
    const QString target = m_folder.taskFilePath();
    // The scope prefix selects the free builder from taskfilebuilder.h rather than this member of
    // the same name.
    const auto bytes = ::buildTaskFile(sources);
    if (!bytes) {
        if (error)
            *error = cannotWrite(target, QStringLiteral("задание слишком велико"));
        return false;
    }
    if (!textfile::writeBytes(target, *bytes, error))
        return false;
    // path is set only on full success.
    if (path)
        *path = target;
    return true;
}
