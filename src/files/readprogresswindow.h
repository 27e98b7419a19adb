#pragma once
#include <QDialog>

class BatchRead;
class QLabel;
class QProgressBar;
class QPushButton;

// The progress of a batch of card files in a window of its own: which file
// of how many, bytes, rate and time left, with "Стоп", "Прервать" and a
// button that sends it to the background (the status bar goes on showing
// the batch). It closes itself when the batch ends.
class ReadProgressWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ReadProgressWindow(BatchRead &batch, QWidget *parent = nullptr);

Q_SIGNALS:
    void stopClicked();
    void abortClicked();

private:
    void showFigures();

    BatchRead &batch_;
    QLabel *file_ = nullptr;
    QLabel *bytes_ = nullptr;
    QLabel *rate_ = nullptr;
    QLabel *left_ = nullptr;
    QProgressBar *bar_ = nullptr;
};
