#pragma once
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <functional>

// The one way this program writes a file: into a temporary file beside the
// target that replaces it only when every write, the flush and the commit
// succeeded. On failure the previous file is untouched, nothing is left
// behind, and the message names the file and the reason.
namespace savefile {

// `write` fills the device; it returns false when it could not produce the
// content (the file is then not replaced either).
bool save(const QString &path, const std::function<bool(QIODevice &)> &write, QString *message);
bool save(const QString &path, const QByteArray &bytes, QString *message);

// Puts a finished file in place of target (replacing it, on platforms that
// allow it in one step); source is gone on success and untouched on failure.
bool replaceWith(const QString &source, const QString &target, QString *message);

// Adds bytes to the end of a file (made when missing): written, flushed and
// closed, each step checked. On failure the file is cut back to its previous
// length, so a record never ends in half a line, and the message says why.
bool append(const QString &path, const QByteArray &bytes, QString *message);

// "Не удалось записать файл PATH: REASON", the path as the platform shows it.
QString failureText(const QString &path, const QString &reason);

}  // namespace savefile
