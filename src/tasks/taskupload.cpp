/*
 * Sends a task file to the collector through a TaskUploadChannel. uploadTaskFile reads the local
 * file up to MaxTaskFileBytes and refuses it when taskFileProblem finds anything, then passes the
 * bytes to uploadTaskBytes. That function creates rule.bin, writes the bytes in
 * TaskUploadBlockBytes pieces and closes the file. It stops at the first request that is not
 * acknowledged, and every link failure shows the same warning with the progress bar cleared.
 */
#include "taskupload.h"

#include "link/operatorui.h"
#include "tasks/taskfilebuilder.h"
#include "tasks/textfile.h"

namespace {

void linkFailed(OperatorUi &ui)
{
    ui.setProgress(0, QString());
    ui.message(QStringLiteral("Ошибка во время общения с устройством!"), QStringLiteral("Ошибка"),
               OperatorUi::Icon::Warning);
}

int percentOf(qsizetype done, qsizetype total)
{
    // The product is widened to 64 bits so done * 100 cannot overflow; for example, 300 of 600
    // bytes gives 50. A zero total gives 0.
    return total > 0 ? int(qint64(done) * 100 / total) : 0;
}

}  // namespace

bool uploadTaskBytes(const QByteArray &file, TaskUploadChannel &channel, OperatorUi &ui)
{
    const QString phase = QStringLiteral("Запись файла...");
    ui.setProgress(0, phase);
    if (!channel.createFile(QByteArrayLiteral("rule.bin"))) {
        linkFailed(ui);
        return false;
    }

    // An empty file sends no block and goes straight to closing.
    for (qsizetype sent = 0; sent < file.size();) {
        const QByteArray block = file.mid(sent, TaskUploadBlockBytes);
        sent += block.size();
        // Progress is set before the block is sent, so it reads 100 while the last block still
        // waits for its acknowledgement; a 600-byte file shows 42, 85 and 100.
        ui.setProgress(percentOf(sent, file.size()), phase);
        if (!channel.writeBlock(block)) {
            linkFailed(ui);
            return false;
        }
    }

    ui.setProgress(0, QString());
    if (!channel.closeFile()) {
        linkFailed(ui);
        return false;
    }
    ui.message(QStringLiteral("Файл задания успешно записан"), QStringLiteral("Задание"), OperatorUi::Icon::Warning);
    return true;
}

bool uploadTaskFile(const QString &localPath, TaskUploadChannel &channel, OperatorUi &ui)
{
    const auto local = textfile::readBytes(localPath, qint64(MaxTaskFileBytes));
    if (local.status != textfile::ReadStatus::Ok) {
        const QString why = local.status == textfile::ReadStatus::Missing ? QStringLiteral("файл не найден") : local.error;
        ui.message(QStringLiteral("Не удалось прочитать файл %1: %2").arg(localPath, why), QStringLiteral("Ошибка"),
                   OperatorUi::Icon::Warning);
        return false;
    }
    // A damaged or empty file would clear or scramble every cabinet's task:
    // it is refused before the first request.
    if (const QString problem = taskFileProblem(local.bytes); !problem.isEmpty()) {
        ui.message(QStringLiteral("Файл задания %1 не записан в устройство: %2.").arg(localPath, problem),
                   QStringLiteral("Ошибка"), OperatorUi::Icon::Warning);
        return false;
    }
    return uploadTaskBytes(local.bytes, channel, ui);
}
