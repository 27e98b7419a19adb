#pragma once
#include <QDialog>

class QTextBrowser;

// The short guide bundled with the program (F1), in a window of its own
// that stays open beside the others.
class GuideWindow : public QDialog
{
    Q_OBJECT
public:
    explicit GuideWindow(QWidget *parent = nullptr);
    QTextBrowser *text() const { return text_; }

private:
    QTextBrowser *text_ = nullptr;
};

// "О программе" as a message box over parent.
void showAbout(QWidget *parent);
