#include "filespage.h"

#include "autocollectdialog.h"
#include "batchread.h"
#include "readprogresswindow.h"
#include "cardfiles.h"
#include "fileicons.h"
#include "link/filetransfer.h"
#include "link/link.h"
#include "link/operatorui.h"
#include "sizetext.h"
#include "viewer/statname.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSettings>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int cachedRole = Qt::UserRole;   // the card entry's "*"
const QString refreshKey = QStringLiteral("refresh");

QTreeWidget *makeList(const QString &name, QAbstractItemView::SelectionMode mode)
{
    auto *list = new QTreeWidget;
    list->setObjectName(name);
    list->setHeaderLabels({QStringLiteral("Файл"), QStringLiteral("Размер"), QStringLiteral("День")});
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(mode);
    list->setAllColumnsShowFocus(true);
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    list->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    return list;
}

// A size the card listed as a number reads in KB or MB; the exact text
// stays in the tooltip, and anything else is shown as it came.
QString shownSize(const QString &sizeText)
{
    bool ok = false;
    const quint64 bytes = sizeText.trimmed().toULongLong(&ok, 10);
    return ok ? sizetext::bytes(bytes) : sizeText;
}

// The day a statistics file holds, from its name, with its weekday.
QString shownDay(const QString &name, FileKind kind)
{
    QDate date;
    if (kind != FileKind::Statistics || !statname::dateOf(name, &date, nullptr))
        return {};
    return statname::dateText(date);
}

QPushButton *makeButton(const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption);
    button->setObjectName(name);
    return button;
}

QVBoxLayout *headed(const QString &heading, QWidget *list)
{
    auto *column = new QVBoxLayout;
    auto *label = new QLabel(heading);
    label->setBuddy(list);
    column->addWidget(label);
    column->addWidget(list, 1);
    return column;
}

}  // namespace

FilesPage::FilesPage(Link &link, OperatorUi &ui, QWidget *parent)
    : QWidget(parent), link_(link), ui_(ui), lists_(link),
      transfer_(std::make_unique<FileTransfer>(link, ui)),
      batch_(std::make_unique<BatchRead>(link, *transfer_, ui)),
      auto_(std::make_unique<AutoCollector>(link, lists_, *batch_))
{
    buildPage();
    readProgressWindow_ = new ReadProgressWindow(*batch_, this);
    readProgressWindow_->setWindowFlag(Qt::Window);
    connect(readProgressWindow_, &ReadProgressWindow::stopClicked, this, &FilesPage::Button16Click);
    connect(readProgressWindow_, &ReadProgressWindow::abortClicked, this, &FilesPage::abortClick);
    connect(batch_.get(), &BatchRead::started, this, [this] {
        // A person started it: the lists wait for it, and the window shows
        // how it goes and can be sent away. An automatic run leaves the
        // lists to the operator.
        if (!batch_->unattended()) {
            setListsEnabled(false);
            if (isVisible())
                readProgressWindow_->show();
        }
        updateFileButtons();
    });
    connect(batch_.get(), &BatchRead::finished, this, &FilesPage::onBatchFinished);
    connect(auto_.get(), &AutoCollector::runFinished, this, [this] {
        if (persistAuto_)
            saveAutoCollect();
    });

    connect(&lists_, &FileLists::cardCleared, this, &FilesPage::onCardCleared);
    connect(&lists_, &FileLists::cardEntryAdded, this, &FilesPage::onCardEntryAdded);
    connect(&lists_, &FileLists::cacheRelisted, this, &FilesPage::onCacheRelisted);
    connect(&lists_, &FileLists::dirLineHandled, this, &FilesPage::updateFileButtons);
    connect(&link_, &Link::exchangeStateChanged, this, &FilesPage::updateFileButtons);
    connect(&link_.exchanges(), &ExchangeQueue::longRunningChanged, this, &FilesPage::updateFileButtons);
    connect(transfer_.get(), &FileTransfer::receivingChanged, this, &FilesPage::updateFileButtons);

    startDir = new QTimer(this);
    startDir->setObjectName(QStringLiteral("startDir"));
    startDir->setSingleShot(true);
    startDir->setInterval(link_.timings().startDirMs);
    connect(startDir, &QTimer::timeout, this, &FilesPage::startDirTimer);
    connect(&link_, &Link::portOpened, startDir, qOverload<>(&QTimer::start));

    updateFileButtons();
}

FilesPage::~FilesPage() = default;

void FilesPage::buildPage()
{
    folder = makeList(QStringLiteral("folder"), QAbstractItemView::ExtendedSelection);
    cache = makeList(QStringLiteral("cache"), QAbstractItemView::SingleSelection);
    dir = makeButton(QStringLiteral("dir"), QStringLiteral("Обновить"));
    open = makeButton(QStringLiteral("open"), QStringLiteral("Считать выделенные файл(ы) с устройства сбора статистики"));
    openAll = makeButton(QStringLiteral("openAll"), QStringLiteral("Считать все новые файлы"));
    del = makeButton(QStringLiteral("del"), QStringLiteral("Удалить файл(ы) в устройстве сбора статистики"));
    spSkinButton3 = makeButton(QStringLiteral("spSkinButton3"), QStringLiteral("Стоп"));
    stat = makeButton(QStringLiteral("stat"), QStringLiteral("Просмотреть файл статистики >>>"));
    abortRead = makeButton(QStringLiteral("abortRead"), QStringLiteral("Прервать"));
    abortRead->setToolTip(QStringLiteral("Закончить чтение всех файлов; принятая часть файла сохраняется, "
                                         "следующее чтение продолжит с неё"));
    autoCollect = makeButton(QStringLiteral("autoCollect"), QStringLiteral("Автосбор..."));

    auto *lists = new QHBoxLayout;
    lists->addLayout(headed(QStringLiteral("Файлы в устройстве сбора статистики"), folder), 1);
    lists->addLayout(headed(QStringLiteral("Файлы доступные для просмотра"), cache), 1);

    auto *buttons = new QGridLayout;
    buttons->addWidget(open, 0, 0);
    buttons->addWidget(stat, 0, 1);
    buttons->addWidget(openAll, 1, 0);
    buttons->addWidget(dir, 1, 1);
    buttons->addWidget(del, 2, 0);
    auto *stopRow = new QHBoxLayout;
    stopRow->addWidget(spSkinButton3, 1);
    stopRow->addWidget(abortRead, 1);
    stopRow->addWidget(autoCollect, 1);
    buttons->addLayout(stopRow, 2, 1);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addLayout(lists, 1);
    page->addLayout(buttons);

    connect(dir, &QPushButton::clicked, this, &FilesPage::dirClick);
    connect(open, &QPushButton::clicked, this, &FilesPage::Button13Click);
    connect(openAll, &QPushButton::clicked, this, &FilesPage::openAllClick);
    connect(del, &QPushButton::clicked, this, &FilesPage::Button17Click);
    connect(spSkinButton3, &QPushButton::clicked, this, &FilesPage::Button16Click);
    connect(abortRead, &QPushButton::clicked, this, &FilesPage::abortClick);
    connect(autoCollect, &QPushButton::clicked, this, &FilesPage::autoCollectClick);
    connect(stat, &QPushButton::clicked, this, &FilesPage::statClick);
    connect(folder, &QTreeWidget::itemSelectionChanged, this, &FilesPage::updateFileButtons);
    connect(cache, &QTreeWidget::itemSelectionChanged, this, &FilesPage::updateFileButtons);
    connect(folder, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (open->isEnabled())
            Button13Click();
    });
    connect(cache, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (stat->isEnabled())
            statClick();
    });
}

void FilesPage::setCacheFolder(const QString &folder)
{
    lists_.setCacheFolder(folder);
    transfer_->setCacheFolder(folder);
}

// ---- lists

void FilesPage::onCardCleared()
{
    folder->clear();
}

void FilesPage::onCardEntryAdded(qsizetype index)
{
    const CardEntry &entry = lists_.card().entries().at(index);
    auto *item = new QTreeWidgetItem({entry.name, shownSize(entry.sizeText), shownDay(entry.name, entry.kind)});
    item->setIcon(0, fileIcon(entry.kind));
    item->setData(0, cachedRole, entry.cached);
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    item->setToolTip(1, QStringLiteral("%1 байт").arg(entry.sizeText));
    if (entry.copyDiffers()) {
        // The copy in the cache is not this file as the card has it now.
        item->setText(1, item->text(1) + QStringLiteral(" ≠"));
        item->setForeground(1, QColor(0xB0, 0x40, 0x00));
        item->setToolTip(1, QStringLiteral("%1 байт; в кэше копия другого размера: %2 байт")
                                .arg(entry.sizeText)
                                .arg(*entry.copySize));
    }
    if (entry.isNew()) {
        QFont bold = folder->font();
        bold.setBold(true);
        item->setFont(0, bold);
        item->setFont(1, bold);
    }
    folder->insertTopLevelItem(int(index), item);
}

void FilesPage::onCacheRelisted()
{
    cache->clear();
    const auto &entries = lists_.cache().entries();
    for (const CacheEntry &entry : entries) {
        auto *item = new QTreeWidgetItem(
            {entry.caption, sizetext::bytes(quint64(entry.size)), shownDay(entry.caption, entry.kind)});
        item->setIcon(0, fileIcon(entry.kind));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setToolTip(1, QStringLiteral("%1 байт").arg(entry.size));
        cache->addTopLevelItem(item);
    }
    if (const qsizetype last = lists_.cache().lastEnumerated(); last >= 0) {
        cache->setCurrentItem(cache->topLevelItem(int(last)));
        cache->topLevelItem(int(last))->setSelected(true);
    }
}

void FilesPage::setListsEnabled(bool enabled)
{
    folder->setEnabled(enabled);
    cache->setEnabled(enabled);
}

QList<CardEntry> FilesPage::selectedCardEntries() const
{
    QList<CardEntry> entries;
    for (int i = 0; i < folder->topLevelItemCount(); ++i)
        if (folder->topLevelItem(i)->isSelected())
            entries << lists_.card().entries().at(i);
    return entries;
}

QStringList FilesPage::selectedCardNames() const
{
    QStringList names;
    for (int i = 0; i < folder->topLevelItemCount(); ++i)
        if (folder->topLevelItem(i)->isSelected())
            names << lists_.card().entries().at(i).name;
    return names;
}

QString FilesPage::selectedCacheCaption() const
{
    const QList<QTreeWidgetItem *> selected = cache->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text(0);
}

void FilesPage::updateFileButtons()
{
    // A transfer in binary mode leaves nothing to start; neither does a read
    // or delete in progress, which waits between its requests, nor any other
    // long exchange (a task upload, a firmware update, a GSM write). A
    // refresh is short and leaves them enabled: a click waits its turn.
    const bool idle = !transfer_->receiving() && !busy() && !link_.exchanges().longRunning();
    const bool cardSelected = !folder->selectedItems().isEmpty();
    dir->setEnabled(idle);
    open->setEnabled(cardSelected && idle);
    openAll->setEnabled(folder->topLevelItemCount() > 0 && idle);
    del->setEnabled(cardSelected && idle);
    stat->setEnabled(selectedCacheCaption().contains(QLatin1String(".IN")));
    abortRead->setEnabled(batch_->running());
}

bool FilesPage::busy() const
{
    return busy_ || batch_->running();
}

// ---- actions
//
// Every action that talks to the collector runs as one exchange of the link:
// one asked for while another runs (an activation during a read, the port
// timer during a firmware update) waits its turn. A refresh asked for while
// one runs or waits is dropped: it would list the same card again.

void FilesPage::refreshFileLists()
{
    link_.exchanges().run([this] { relist(); }, refreshKey, this);
}

void FilesPage::relist()
{
    setListsEnabled(true);
    lists_.refreshFileLists();
    updateFileButtons();
    // The listing belongs to this exchange until its lines stop; without a
    // port there is none to wait for.
    if (link_.isOpen())
        lists_.awaitDirectory(link_.timings().directoryQuietMs);
}

void FilesPage::dirClick()
{
    link_.exchanges().run([this] { reopenAndRelist(); }, refreshKey, this);
}

void FilesPage::reopenAndRelist()
{
    link_.reopenLink();
    relist();
}

void FilesPage::startDirTimer()
{
    Q_EMIT startDirElapsed();
    if (folder->topLevelItemCount() == 0)
        refreshFileLists();
}

void FilesPage::Button13Click()
{
    if (busy())
        return;
    startBatch(selectedCardEntries());
}

// What the operator reads holds the collector from the first file to the
// last, as one read; an automatic run leaves room between its files.
void FilesPage::startBatch(const QList<CardEntry> &entries)
{
    batch_->setUnattended(false);
    batch_->setOneExchange(true);
    batch_->start(entries);
}

// One file that cannot be read does not keep the others from being read;
// only the operator's No to a repeat, "Прервать", or closing ends the
// batch. What was not read is told once, at the end.
void FilesPage::onBatchFinished()
{
    setListsEnabled(true);
    const BatchRead::Result &r = batch_->result();
    if (!batch_->unattended() && !r.closing) {
        QStringList lines;
        if (r.failures.size() > 0 && (r.failures.size() > 1 || r.read.size() + r.failures.size() > 1))
            lines << QStringLiteral("Не считаны файлы:") << r.failures;
        if (!r.abortText.isEmpty())
            lines << r.abortText;
        else if (r.aborted)
            lines << QStringLiteral("Чтение прервано.");
        if (!lines.isEmpty())
            ui_.message(lines.join(QLatin1Char('\r')), r.aborted ? QStringLiteral("Чтение прервано") : QStringLiteral("Ошибка"),
                        r.aborted ? OperatorUi::Icon::Information : OperatorUi::Icon::Warning);
    }
    if (r.aborted)
        ui_.setStatus(QStringLiteral("Чтение прервано: считано файлов %1").arg(r.read.size()));
    else
        ui_.setStatus(QStringLiteral("Считано файлов: %1 из %2").arg(r.read.size()).arg(batch_->progress().fileCount()));
    updateFileButtons();
    // The new files appear in `cache` and their card entries get the "*".
    if (!r.closing)
        dirClick();
}

void FilesPage::openAllClick()
{
    if (busy())
        return;
    for (int i = 0; i < folder->topLevelItemCount(); ++i)
        if (lists_.card().entries().at(i).isNew())
            folder->topLevelItem(i)->setSelected(true);
    Button13Click();
}

void FilesPage::Button17Click()
{
    if (busy())
        return;
    const QString question = QStringLiteral("Удалить файл(ы) ?");
    if (!ui_.ask(question, question, OperatorUi::Icon::Question))
        return;
    link_.exchanges().run([this] { deleteSelected(); }, {}, this, ExchangeQueue::Span::Long);
}

void FilesPage::deleteSelected()
{
    {
        const QScopedValueRollback<bool> deleting(busy_, true);
        setListsEnabled(false);
        updateFileButtons();
        for (const QString &name : selectedCardNames()) {
            if (!deleteCardFile(link_, name)) {
                ui_.message(QStringLiteral("Ошибка во время общения с устройством!"), QStringLiteral("Ошибка"),
                            OperatorUi::Icon::Warning);
                break;
            }
        }
        setListsEnabled(true);
    }
    reopenAndRelist();
    updateFileButtons();
}

void FilesPage::Button16Click()
{
    transfer_->stop();
}

void FilesPage::abortClick()
{
    batch_->abort();
}

void FilesPage::autoCollectClick()
{
    AutoCollectDialog dialog(auto_->settings(), auto_->history(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    auto_->setSettings(dialog.settings());
    if (persistAuto_)
        saveAutoCollect();
}

void FilesPage::restoreAutoCollect()
{
    QSettings settings(QStringLiteral("KIVO"), QStringLiteral("Incubator"));
    auto_->setSettings(AutoCollectSettings::load(settings));
    QList<AutoCollectRun> history;
    for (const QString &line : settings.value(QStringLiteral("autoCollect/history")).toStringList())
        if (const std::optional<AutoCollectRun> run = AutoCollectRun::fromLine(line))
            history << *run;
    auto_->setHistory(history);
    persistAuto_ = true;
}

void FilesPage::saveAutoCollect()
{
    QSettings settings(QStringLiteral("KIVO"), QStringLiteral("Incubator"));
    auto_->settings().save(settings);
    QStringList lines;
    for (const AutoCollectRun &run : auto_->history())
        lines << run.toLine();
    settings.setValue(QStringLiteral("autoCollect/history"), lines);
}

void FilesPage::statClick()
{
    const QString caption = selectedCacheCaption();
    if (!caption.isEmpty())
        Q_EMIT viewRequested(caption, 0);
}

void FilesPage::loadCabinetStatistics(int cabinet)
{
    if (busy())
        return;
    link_.exchanges().run([this, cabinet] { readCabinetStatistics(cabinet); }, {}, this, ExchangeQueue::Span::Long);
}

void FilesPage::readCabinetStatistics(int cabinet)
{
    {
        const QScopedValueRollback<bool> reading(busy_, true);
        setListsEnabled(false);
        updateFileButtons();
        // Without a card file there is nothing to read; the cache still opens.
        if (!lists_.card().isEmpty())
            transfer_->readDeviceFile(lists_.card().entries().first().name, 0,
                                      lists_.card().entries().first().listedSize());
        setListsEnabled(true);
    }
    relist();
    // Only what "Просмотреть файл статистики" would open goes to the viewer.
    const QString caption = selectedCacheCaption();
    if (caption.contains(QLatin1String(".IN")))
        Q_EMIT viewRequested(caption, cabinet);
}
