#pragma once
#include <QString>

// Where the program keeps its files: "cache/", "data/" and "incubator.bin"
// live in one folder, which becomes the working folder before any window
// opens. A folder that already holds cache/ and data/ is used as it stands;
// otherwise the operator is asked once, and only then are folders created.
namespace datafolder {

// True when dir holds both a "cache" and a "data" folder.
bool isReady(const QString &dir);

struct Plan
{
    bool askOperator = false;   // first run: offer `folder`, create nothing yet
    QString folder;             // the folder to work in, or the one to offer
};

// started: the folder the program was started in; saved: the one chosen on an
// earlier run (empty if none); perUser: the system's per-user data folder.
// The folder the program was started in wins, so existing installations
// keep working where they are.
Plan plan(const QString &started, const QString &saved, const QString &perUser);

// Creates dir with cache/ and data/ inside; false with the reason in *error.
bool create(const QString &dir, QString *error);

// The per-user data folder of this program (QStandardPaths).
QString perUserFolder();

// The folder the operator chose, kept in the program's settings.
QString loadChoice();
bool saveChoice(const QString &dir, QString *error);

}  // namespace datafolder
