/*
 * Runs a task file upload as one long exchange on the link's queue and shows a progress dialog
 * while it runs. The exchange builds a decorator around the caller's operator interface, then a
 * link upload channel, and hands both to uploadTaskFile. The decorator forwards every call to the
 * caller's interface and also drives the dialog, so the dialog lives only as long as that call.
 * The owner reaches the exchange through a QPointer, so an owner deleted before the exchange
 * starts arrives as null and the dialog becomes application modal.
 */
#include "uploadwindow.h"

#include "linkuploadchannel.h"
#include "link/link.h"
#include "link/operatorui.h"

#include <QPointer>
#include <QProgressDialog>

namespace {

// Passes everything on and mirrors the upload's progress in its own window.
class ProgressWindowOperator : public OperatorUi
{
public:
    ProgressWindowOperator(OperatorUi &ui, QWidget *owner) : ui_(ui), window_(new QProgressDialog(owner))
    {
        window_->setObjectName(QStringLiteral("uploadProgress"));
        window_->setWindowTitle(QStringLiteral("Запись задания"));
        // Without a cancel button the upload cannot be stopped from this dialog.
        window_->setCancelButton(nullptr);
        window_->setRange(0, 100);
        window_->setMinimumDuration(0);
        // With autoClose and autoReset off, reaching 100 neither hides nor resets the dialog; it
        // is hidden only by an empty text or a message.
        window_->setAutoClose(false);
        window_->setAutoReset(false);
        window_->setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    }
    // data() is null when the dialog was already destroyed together with its owner, and deleting
    // null does nothing.
    ~ProgressWindowOperator() override { delete window_.data(); }

    void setStatus(const QString &text) override { ui_.setStatus(text); }
    void setProgress(int percent, const QString &text) override
    {
        ui_.setProgress(percent, text);
        // The caller's interface has already received the progress, so a vanished dialog only
        // skips the mirroring.
        if (!window_)
            return;
        // An empty text ends a phase: the closing message comes without the window.
        if (text.isEmpty()) {
            window_->hide();
            return;
        }
        window_->setLabelText(text);
        window_->setValue(percent);
        // Shows the dialog again on the first non-empty text after a hide.
        if (!window_->isVisible()) {
            window_->show();
            window_->raise();
        }
    }
    void setBusy(bool busy) override { ui_.setBusy(busy); }
    bool ask(const QString &question, const QString &caption, Icon icon) override
    {
        return ui_.ask(question, caption, icon);
    }
    void message(const QString &text, const QString &caption, Icon icon) override
    {
        // Hidden first so the message does not appear under the modal progress window.
        if (window_)
            window_->hide();
        ui_.message(text, caption, icon);
    }
    void flashLog(const QString &line) override { ui_.flashLog(line); }

private:
    OperatorUi &ui_;
    QPointer<QProgressDialog> window_;
};

}  // namespace

void uploadTaskOverLink(Link &link, const QString &path, OperatorUi &ui, QWidget *owner)
{
    QPointer<QWidget> guardedOwner(owner);
    // The exchange may run later, so link and ui are captured by reference and must outlive it,
    // while path is copied.
    link.exchanges().run(
        [&link, path, &ui, guardedOwner] {
            ProgressWindowOperator progress(ui, guardedOwner);
            LinkTaskUploadChannel channel(link);
            uploadTaskFile(path, channel, progress);
        },
        QStringLiteral("task upload"), &link, ExchangeQueue::Span::Long);
}
