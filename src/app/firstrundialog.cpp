/*
 * Builds the first-run dialog that asks for the data folder and the collector's port, and the
 * startup step that decides whether the dialog is needed at all. enterDataFolder gets a plan from
 * datafolder::plan and shows the dialog only when the plan says to ask. After the dialog is
 * accepted, it saves the folder and port and then makes that folder the working folder. Inside the
 * dialog, accept checks the path and creates cache/ and data/ through datafolder::create, and the
 * dialog closes only when no error came back. So folder() and port() are read after the folders
 * exist.
 */
#include "firstrundialog.h"

#include "datafolder.h"
#include "portsettings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

FirstRunDialog::FirstRunDialog(const QString &offeredFolder, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FirstRunDialog"));
    setWindowTitle(QStringLiteral("Первый запуск"));

    auto *intro = new QLabel(QStringLiteral(
        "Программа хранит копии файлов статистики (папка cache) и задания (папка data) в одной папке. "
        "Выберите её и порт, к которому подключено устройство сбора статистики. "
        "Порт можно сменить позже кнопкой «Выбрать порт подключения устройства сбора»."));
    intro->setWordWrap(true);

    // The offered folder is shown with the platform's separators; folder() turns them back before
    // the path is used.
    folderEdit = new QLineEdit(QDir::toNativeSeparators(offeredFolder));
    folderEdit->setObjectName(QStringLiteral("folder"));
    auto *browse = new QPushButton(QStringLiteral("Обзор…"));
    browse->setObjectName(QStringLiteral("browse"));
    connect(browse, &QPushButton::clicked, this, &FirstRunDialog::browseClick);
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(folderEdit, 1);
    folderRow->addWidget(browse);

    portBox = new QComboBox;
    portBox->setObjectName(QStringLiteral("port"));
    auto *search = new QPushButton(QStringLiteral("Поиск портов"));
    connect(search, &QPushButton::clicked, this, &FirstRunDialog::portsClick);
    auto *portRow = new QHBoxLayout;
    portRow->addWidget(portBox, 1);
    portRow->addWidget(search);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Папка данных:"), folderRow);
    form->addRow(QStringLiteral("Порт:"), portRow);

    auto *note = new QLabel(QStringLiteral("Папки cache и data будут созданы в выбранной папке, если их там нет."));
    note->setWordWrap(true);
    problem = new QLabel;
    problem->setObjectName(QStringLiteral("problem"));
    problem->setWordWrap(true);
    problem->setStyleSheet(QStringLiteral("color: #b00000"));
    problem->hide();

    auto *buttons = new QDialogButtonBox;
    auto *start = buttons->addButton(QStringLiteral("Начать работу"), QDialogButtonBox::AcceptRole);
    start->setObjectName(QStringLiteral("start"));
    start->setDefault(true);
    buttons->addButton(QStringLiteral("Выход"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("quit"));
    connect(buttons, &QDialogButtonBox::accepted, this, &FirstRunDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(problem);
    layout->addStretch(1);
    layout->addWidget(buttons);
    // Fills the port list before the dialog first shows, so an operator who never presses the
    // search button still has a choice.
    portsClick();
    // Wide enough for a usual home folder path; the text wraps below it.
    resize(qMax(sizeHint().width(), fontMetrics().averageCharWidth() * 70), sizeHint().height());
}

QString FirstRunDialog::folder() const
{
    return QDir::cleanPath(QDir::fromNativeSeparators(folderEdit->text().trimmed()));
}

PortEntry FirstRunDialog::port() const
{
    const int i = portBox->currentIndex();
    // An empty list leaves the index at -1, and the offline entry is returned instead of reading
    // past the end of ports_.
    return i >= 0 && i < ports_.size() ? ports_[i] : PortEntry{offlinePortCaption, offlinePortPath};
}

void FirstRunDialog::browseClick()
{
    // Browsing starts from the folder typed so far; a cancelled browse returns an empty string and
    // leaves the text as it was.
    const QString dir = QFileDialog::getExistingDirectory(this, QStringLiteral("Папка данных"), folder());
    if (!dir.isEmpty())
        folderEdit->setText(QDir::toNativeSeparators(dir));
}

void FirstRunDialog::portsClick()
{
    // ports_ and the combo box are refilled together, so an index in one always names the same
    // entry in the other, which port() relies on.
    ports_ = availablePorts();
    portBox->clear();
    for (const PortEntry &e : ports_)
        portBox->addItem(e.caption);
    // A negative preselection falls back to the first entry.
    portBox->setCurrentIndex(qMax(0, preselectedPort(ports_)));
}

void FirstRunDialog::accept()
{
    QString error;
    // The checks go in order: empty text, then a relative path such as "data", then creating the
    // folders; the reason of the first failure is the one shown.
    if (folderEdit->text().trimmed().isEmpty())
        error = QStringLiteral("Укажите папку данных.");
    else if (!QDir::isAbsolutePath(folder()))
        error = QStringLiteral("Укажите полный путь к папке данных.");
    else
        datafolder::create(folder(), &error);
    // A failure from datafolder::create shows up here only as a non-empty error, the same way as
    // the two checks above.
    if (!error.isEmpty()) {
        // Said in the dialog itself: the operator corrects the path and tries again.
        problem->setText(error);
        problem->show();
        return;
    }
    QDialog::accept();
}

bool enterDataFolder()
{
    // The folder the program was started in, the folder saved on an earlier run and the per-user
    // folder are passed in that order of preference.
    const datafolder::Plan plan =
        datafolder::plan(QDir::currentPath(), datafolder::loadChoice(), datafolder::perUserFolder());
    QString folder = plan.folder;
    if (plan.askOperator) {
        FirstRunDialog dialog(plan.folder);
        // Declining ends startup with nothing created or saved.
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // Read only after accept succeeded, so the folder and its cache/ and data/ exist at this
        // point.
        folder = dialog.folder();
        // Failures to remember are harmless here: the dialog comes again next time.
        datafolder::saveChoice(folder, nullptr);
        const PortEntry port = dialog.port();
        savePortChoice({port.path, port.caption}, nullptr);
    }
    // A folder that went away since it was checked: the program still runs
    // where it was started, and the file lists say what is missing.
    if (!QDir::setCurrent(folder))
        qWarning("cannot enter the data folder %s", qPrintable(QDir::toNativeSeparators(folder)));
    return true;
}
