#pragma once
#include "autocollect.h"

#include <QDialog>

class QCheckBox;
class QTimeEdit;
class QTreeWidget;

// Turns automatic collection on or off, sets its daily time and shows the
// history of its runs, newest first.
class AutoCollectDialog : public QDialog
{
    Q_OBJECT
public:
    AutoCollectDialog(const AutoCollectSettings &settings, const QList<AutoCollectRun> &history,
                      QWidget *parent = nullptr);

    AutoCollectSettings settings() const;

private:
    QCheckBox *enabled_ = nullptr;
    QTimeEdit *at_ = nullptr;
    QTreeWidget *history_ = nullptr;
};
