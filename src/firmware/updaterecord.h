#pragma once
#include <QString>

class OperatorUi;

// The record of one firmware update: a text file of its own under "logs/" in
// the working folder, one timestamped line per event, each line appended and
// checked as it happens, so that even an update cut short by a crash leaves
// what it did. A line the disk refuses is reported once on the operator's
// log; later lines are not attempted, the record stays as it was and
// failure() says why.
class UpdateRecord
{
public:
    // `name` tells what was updated ("cabinet-05", "collector"); the file is
    // logs/<date>-<time>-<name>.log, never an existing one.
    UpdateRecord(const QString &name, OperatorUi &ui, const QString &folder = QStringLiteral("logs"));

    void line(const QString &text);

    QString path() const { return path_; }
    bool whole() const { return failure_.isEmpty(); }
    QString failure() const { return failure_; }

private:
    void fail(const QString &message);

    OperatorUi &ui_;
    QString path_;
    QString failure_;
};
