/*
 * Builds the help windows: a guide dialog that loads its page from the program's resources and
 * stays open beside the others, and a blocking message box that shows the about text.
 */
#include "helpwindows.h"

#include "about.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

GuideWindow::GuideWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Guide"));
    setWindowTitle(QStringLiteral("Краткое руководство"));
    text_ = new QTextBrowser;
    text_->setObjectName(QStringLiteral("guideText"));
    // Links in the guide are not handed to the system's browser.
    text_->setOpenExternalLinks(false);
    text_->setSource(QUrl(QStringLiteral("qrc:/guide/guide.html")));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрыть"));
    // Close only closes the window; the window itself is kept and shown again on the next F1.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text_, 1);
    layout->addWidget(buttons);
    // About ninety characters wide and as tall as a usual screen allows.
    resize(fontMetrics().averageCharWidth() * 90, fontMetrics().height() * 40);
}

void showAbout(QWidget *parent)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("О программе"), aboutText(), QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("About"));
    // Modal: exec returns only once the operator presses Ok.
    box.exec();
}
