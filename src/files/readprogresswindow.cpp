#include "readprogresswindow.h"

#include "batchread.h"
#include "sizetext.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

ReadProgressWindow::ReadProgressWindow(BatchRead &batch, QWidget *parent) : QDialog(parent), batch_(batch)
{
    setObjectName(QStringLiteral("readProgressWindow"));
    setWindowTitle(QStringLiteral("Чтение файлов"));
    setModal(false);
    file_ = new QLabel;
    file_->setObjectName(QStringLiteral("batchFile"));
    bytes_ = new QLabel;
    rate_ = new QLabel;
    left_ = new QLabel;
    left_->setObjectName(QStringLiteral("batchLeft"));
    bar_ = new QProgressBar;
    bar_->setRange(0, 100);

    auto *figures = new QFormLayout;
    figures->addRow(QStringLiteral("Принято:"), bytes_);
    figures->addRow(QStringLiteral("Скорость:"), rate_);
    figures->addRow(QStringLiteral("Осталось:"), left_);

    auto *buttons = new QDialogButtonBox;
    auto *background = buttons->addButton(QStringLiteral("В фоне"), QDialogButtonBox::RejectRole);
    background->setObjectName(QStringLiteral("batchBackground"));
    auto *stop = buttons->addButton(QStringLiteral("Стоп"), QDialogButtonBox::ActionRole);
    stop->setObjectName(QStringLiteral("batchStop"));
    auto *abort = buttons->addButton(QStringLiteral("Прервать"), QDialogButtonBox::ActionRole);
    abort->setObjectName(QStringLiteral("batchAbort"));
    connect(background, &QPushButton::clicked, this, &QDialog::hide);
    connect(stop, &QPushButton::clicked, this, &ReadProgressWindow::stopClicked);
    connect(abort, &QPushButton::clicked, this, &ReadProgressWindow::abortClicked);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(file_);
    layout->addWidget(bar_);
    layout->addLayout(figures);
    layout->addWidget(buttons);
    setMinimumWidth(420);

    connect(&batch_, &BatchRead::progressChanged, this, &ReadProgressWindow::showFigures);
    connect(&batch_, &BatchRead::finished, this, &QDialog::hide);
}

void ReadProgressWindow::showFigures()
{
    const BatchProgress &p = batch_.progress();
    file_->setText(QStringLiteral("Файл %1 из %2: %3").arg(p.fileNumber()).arg(p.fileCount()).arg(p.fileName()));
    bar_->setValue(p.percent());
    bytes_->setText(QStringLiteral("%1 из %2").arg(sizetext::bytes(p.bytesDone()), sizetext::bytes(p.bytesTotal())));
    rate_->setText(sizetext::bytes(quint64(p.rate())) + QStringLiteral("/с"));
    left_->setText(sizetext::duration(p.msLeft()));
}
