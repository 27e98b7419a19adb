/*
 * Implements the operator interface on widgets: status text and progress go straight to the status
 * bar's label and bar, and questions and messages become modal message boxes over the owner
 * window. Log lines go to whatever sinks were set. A message raised while the owner is still
 * hidden is queued and shown from the event loop.
 */
#include "widgetoperator.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QTimer>
#include <utility>

namespace {
// A value outside the four known kinds gets no icon.
QMessageBox::Icon boxIcon(OperatorUi::Icon icon)
{
    switch (icon) {
    case OperatorUi::Icon::Information: return QMessageBox::Information;
    case OperatorUi::Icon::Warning: return QMessageBox::Warning;
    case OperatorUi::Icon::Error: return QMessageBox::Critical;
    case OperatorUi::Icon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}
}  // namespace

WidgetOperator::WidgetOperator(QWidget *owner, QLabel *status, QProgressBar *progress)
    : owner_(owner), status_(status), progress_(progress)
{
}

void WidgetOperator::setStatus(const QString &text)
{
    status_->setText(text);
}

void WidgetOperator::setProgress(int percent, const QString &text)
{
    // The percentage is clamped, so 130 shows as 100; an empty text falls back to the bar's own
    // percentage format.
    progress_->setValue(qBound(0, percent, 100));
    progress_->setFormat(text.isEmpty() ? QStringLiteral("%p%") : text);
}

void WidgetOperator::setBusy(bool busy)
{
    if (busy) {
        // Busy calls nest: each true pushes one override cursor and each false pops one, so two
        // trues then one false still show the wait cursor; a false at depth zero is ignored.
        ++busyDepth_;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (busyDepth_ > 0) {
        --busyDepth_;
        QApplication::restoreOverrideCursor();
    }
}

bool WidgetOperator::ask(const QString &question, const QString &caption, Icon icon)
{
    QMessageBox box(boxIcon(icon), caption, question, QMessageBox::Yes | QMessageBox::No, owner_);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

void WidgetOperator::message(const QString &text, const QString &caption, Icon icon)
{
    // Told during start-up (a data file that could not be read): shown once
    // the main window is on the screen, never as a lone box before it.
    if (!owner_->isVisible() && !QCoreApplication::closingDown()) {
        // Only the first queued message schedules the zero-delay call; later ones join the list it
        // drains.
        if (pending_.isEmpty())
            QTimer::singleShot(0, owner_, [this] {
                // The list is taken out before any box opens, because each box runs its own event
                // loop and a message arriving meanwhile must start a new queue.
                const auto pending = std::exchange(pending_, {});
                for (const Pending &p : pending)
                    showMessage(p.text, p.caption, p.icon);
            });
        pending_.append({text, caption, icon});
        return;
    }
    showMessage(text, caption, icon);
}

void WidgetOperator::showMessage(const QString &text, const QString &caption, Icon icon)
{
    QMessageBox box(boxIcon(icon), caption, text, QMessageBox::Ok, owner_);
    box.exec();
}

void WidgetOperator::flashLog(const QString &line)
{
    if (logSink_)
        logSink_(line);
}

void WidgetOperator::flashLogAppend(const QString &text)
{
    if (appendSink_)
        appendSink_(text);
    else
        flashLog(text);
}
