// The page "Файлы" against the in-process collector and its card.
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

#include "files/batchread.h"
#include "files/readprogresswindow.h"
#include "files/filespage.h"
#include "link/filetransfer.h"
#include "link/link.h"
#include "link/operatorui.h"
#include "sim/card/simcard.h"
#include "sim/collector.h"
#include "sim/simulatedport.h"

namespace {

// Each test builds its own fixture: a temporary directory with a cache folder, a collector with a
// card, a Link whose port factory talks to that collector, and a FilesPage on the link; nothing is
// shared between tests.
struct PageFixture
{
    QTemporaryDir dir;
    ScriptedOperator ui;
    Collector collector{CollectorConfig::quiet()};
    // Tests reach the card through this pointer to put files on it, set its stream rate and make
    // it refuse commands, before or after the link opens.
    SimCard *card = new SimCard(collector);
    // The link and the page are built in the constructor body, after the collector and card exist,
    // and torn down in a set order by the destructor.
    std::unique_ptr<Link> link;
    std::unique_ptr<FilesPage> page;

    PageFixture()
    {
        QDir(dir.path()).mkdir(QStringLiteral("cache"));
        LinkTimings t;
        // A 1 ms pump keeps the exchanges moving quickly under QTest's waiting loops.
        t.pumpMs = 1;
        t.replyMs = 1000;   // a block of a stream takes a third of a second on the line
        t.startDirMs = 50;
        // The factory ignores the path it is given and makes a fresh SimulatedPort on this
        // fixture's collector each time the link opens; it captures this, which is valid because
        // the link is a member of the fixture.
        link = std::make_unique<Link>(
            [this](const QString &) { return std::make_unique<SimulatedPort>(&collector); }, ui, t);
        link->setMeasurementLogPath(QString());
        // The port is only named here; open() starts the pump and waits for the Open state.
        link->setPort(QStringLiteral("sim:page"), QStringLiteral("sim"));
        page = std::make_unique<FilesPage>(*link, ui);
        // Reads land in dir/cache, the same folder cacheFile() writes to and cached() reads from.
        page->setCacheFolder(cachePath());
    }
    ~PageFixture()
    {
        // The page goes first, while the link still exists, and only then is the link told it is
        // closing.
        page.reset();
        link->setClosing();
    }

    QString cachePath() const { return dir.filePath(QStringLiteral("cache")); }
    // Writes the file straight to disk, as if an earlier read had cached it; a failed open makes
    // QVERIFY return from this helper and records the failure for the test.
    void cacheFile(const QString &name, const QByteArray &data)
    {
        QFile f(QDir(cachePath()).filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    // A missing file reads as the text "<missing>", so a QCOMPARE against expected contents fails
    // with a readable value instead of an empty array.
    QByteArray cached(const QString &name) const
    {
        QFile f(QDir(cachePath()).filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Opens the link and lets the page's own refresh after the open go by.
    bool open()
    {
        // The spy is created before the pump starts, so a startDirElapsed emitted during the open
        // is not missed.
        QSignalSpy elapsed(page.get(), &FilesPage::startDirElapsed);
        link->startPump();
        return link->waitUntil([&] { return link->state() == Link::Open && !elapsed.isEmpty(); });
    }
    QTreeWidget *list(const char *name) const { return page->findChild<QTreeWidget *>(name); }
    QPushButton *button(const char *name) const { return page->findChild<QPushButton *>(name); }
    // One string per row: name, size text and a "|bold" suffix when the name is bold, e.g.
    // "NOTES.TXT|5 Б|bold".
    QStringList rows(const char *name) const
    {
        QStringList out;
        QTreeWidget *l = list(name);
        for (int i = 0; i < l->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = l->topLevelItem(i);
            out << item->text(0) + '|' + item->text(1) + (item->font(0).bold() ? "|bold" : "");
        }
        return out;
    }
    // QTRY_COMPARE polls with its default timeout of five seconds until the folder list has the
    // given number of rows.
    void refreshAndWait(int entries)
    {
        page->refreshFileLists();
        QTRY_COMPARE(list("folder")->topLevelItemCount(), entries);
    }
    // The list's selection is cleared first, so only the given row stays selected.
    void select(const char *name, int row)
    {
        list(name)->clearSelection();
        list(name)->topLevelItem(row)->setSelected(true);
    }
    // Counts the commands with the given code in the collector's log; each matching entry adds the
    // bool as 1.
    int commands(int code) const
    {
        int n = 0;
        for (const Collector::LogEntry &e : collector.log())
            n += e.kind == Collector::LogEntry::Kind::Command && e.value == code;
        return n;
    }
};

// A card with one file already cached, one new, the task file and another file.
void fillCard(PageFixture &f)
{
    f.card->setFile("24-05-16.INC", QByteArray(1234, 'a'));
    f.card->setFile("24-05-17.INC", QByteArray(40000, 'b'));
    f.card->setFile("rule.bin", QByteArray(29, 'r'));
    f.card->setFile("NOTES.TXT", QByteArray("notes"));
    // The cached 24-05-16.INC matches the card, so that row is not bold; rule.bin is on the card
    // but the folder list shows three rows, while the cached RULE.BIN does appear in the cache
    // list.
    f.cacheFile(QStringLiteral("24-05-16.INC"), QByteArray(1234, 'a'));
    f.cacheFile(QStringLiteral("RULE.BIN"), QByteArray(29, 'r'));
}

}  // namespace

class TestFilesPage : public QObject
{
    Q_OBJECT
private slots:
    void theListsShowCardAndCacheInTheirOrder();
    void theListsSayWhatTheFilesHold();
    void abortOnThePageEndsTheBatchAndSaysWhatWasKept();
    void theBatchWindowFollowsTheBatchAndGoesToTheBackground();
    void buttonsFollowTheSelection();
    void readingAllNewFilesCopiesThemAndClearsTheBold();
    void aRefusedNameDoesNotStopReadingAllNewFiles();
    void theViewerGetsTheSelectedStatisticsFile();
    void deletingAsksFirst_data();
    void deletingAsksFirst();
    void aRefusedDeleteStopsWithTheMessage();
    void aRunningStreamDisablesTheButtons();
    void thePortOpeningFillsAnEmptyCardList();
    void loadingACabinetReadsTheTopCardFileAndOpensIt();
};

void TestFilesPage::theListsShowCardAndCacheInTheirOrder()
{
    PageFixture f;
    fillCard(f);
    QVERIFY(f.open());
    // Four files on the card, three rows in the folder list.
    f.refreshAndWait(3);
    // Sizes under 1024 bytes stay in bytes ("5 Б"); 40000 bytes is 40000/1024 ≈ 39.06, shown as
    // "39,1 КБ", and 1234 as "1,2 КБ"; bold marks the files not yet cached.
    QCOMPARE(f.rows("folder"), (QStringList{"NOTES.TXT|5 Б|bold", "24-05-17.INC|39,1 КБ|bold", "24-05-16.INC|1,2 КБ"}));
    QCOMPARE(f.rows("cache"), (QStringList{"RULE.BIN|29 Б", "24-05-16.INC|1,2 КБ"}));
    // The entry listed last by the folder is selected.
    QCOMPARE(f.list("cache")->selectedItems().size(), 1);
    QCOMPARE(f.list("cache")->selectedItems().first()->text(0), QStringLiteral("RULE.BIN"));
}

void TestFilesPage::aRefusedNameDoesNotStopReadingAllNewFiles()
{
    PageFixture f;
    f.card->setFile("24-05-18.INC", QByteArray(3000, 'c'));
    f.card->setFile("24-05-17.AUX", QByteArray(10, 'x'));
    f.card->setFile("24-05-17.", QByteArray(10, 'x'));
    f.card->setFile("24-05-17.INC", QByteArray(2000, 'b'));
    f.card->setFile("24-05-16.INC", QByteArray(1000, 'a'));
    f.card->refuseOnce(13);   // opening one file fails once: repeated silently
    QVERIFY(f.open());
    // Sizes: 3000/1024 ≈ 2.93 gives "2,9 КБ", 2000 gives "2,0 КБ", and 1000, under 1024, stays
    // "1000 Б".
    f.refreshAndWait(5);
    // The names no platform can hold lie between the day files.
    QCOMPARE(f.rows("folder"), (QStringList{"24-05-18.INC|2,9 КБ|bold", "24-05-17.INC|2,0 КБ|bold", "24-05-17.AUX|10 Б|bold",
                                            "24-05-17.|10 Б|bold", "24-05-16.INC|1000 Б|bold"}));
    // The comparisons right after the click show the whole batch has ended, refused open included,
    // by the time click() returns.
    f.button("openAll")->click();
    QCOMPARE(f.cached(QStringLiteral("24-05-18.INC")), QByteArray(3000, 'c'));
    QCOMPARE(f.cached(QStringLiteral("24-05-17.INC")), QByteArray(2000, 'b'));
    QCOMPARE(f.cached(QStringLiteral("24-05-16.INC")), QByteArray(1000, 'a'));
    QCOMPARE(f.cached(QStringLiteral("24-05-17.AUX")), QByteArray(10, 'x'));
    // The name the platform refused leaves no file in the cache, while the other three day-like
    // names were read in spite of it.
    QVERIFY(!QFileInfo::exists(QDir(f.cachePath()).filePath(QStringLiteral("24-05-17."))));
    // One message, at the end, naming the file that was not read and why.
    QCOMPARE(f.ui.messages.size(), 1);
    QVERIFY2(f.ui.messages.first().contains(QStringLiteral("24-05-17.: Недопустимое имя файла")),
             qPrintable(f.ui.messages.first()));
}

void TestFilesPage::theListsSayWhatTheFilesHold()
{
    PageFixture f;
    // 7 * 1024 * 1024 = 7340032 bytes, shown as "7,0 МБ" with the exact figure in the tooltip.
    f.card->setFile("24-05-16.INC", QByteArray(7 * 1024 * 1024, 'a'));
    f.card->setFile("24-05-17.INC", QByteArray(4000, 'b'));
    f.card->setFile("NOTES.TXT", QByteArray("notes"));
    f.cacheFile(QStringLiteral("24-05-16.INC"), QByteArray(7 * 1024 * 1024, 'a'));
    f.cacheFile(QStringLiteral("24-05-17.INC"), QByteArray(1000, 'b'));   // read while the day went on
    f.cacheFile(QStringLiteral("24-05-18.INC.part"), QByteArray(100, 'c'));   // a read given up
    QVERIFY(f.open());
    f.refreshAndWait(3);
    // Three columns: name, size text and the date text taken from a day-file name.
    auto row = [&](const char *list, int i) {
        const QTreeWidgetItem *item = f.list(list)->topLevelItem(i);
        return QStringList{item->text(0), item->text(1), item->text(2)};
    };
    // NOTES.TXT has no day in its name, so its third column is empty.
    QCOMPARE(row("folder", 0), (QStringList{"NOTES.TXT", "5 Б", ""}));
    // The copy of the 17th is shorter than the card's file: marked, and the
    // exact figures in the tooltip.
    QCOMPARE(row("folder", 1), (QStringList{"24-05-17.INC", "3,9 КБ ≠", "17.05.2024 г., пятница"}));
    QVERIFY(f.list("folder")->topLevelItem(1)->toolTip(1).contains(QStringLiteral("1000 байт")));
    QCOMPARE(row("folder", 2), (QStringList{"24-05-16.INC", "7,0 МБ", "16.05.2024 г., четверг"}));
    QCOMPARE(f.list("folder")->topLevelItem(2)->toolTip(1), QStringLiteral("7340032 байт"));
    // The part is no file to view.
    QCOMPARE(f.list("cache")->topLevelItemCount(), 2);
    QCOMPARE(row("cache", 0), (QStringList{"24-05-17.INC", "1000 Б", "17.05.2024 г., пятница"}));
}

void TestFilesPage::abortOnThePageEndsTheBatchAndSaysWhatWasKept()
{
    PageFixture f;
    const QByteArray first(60000, 'x');
    f.card->setFile("24-05-17.INC", first);
    f.card->setFile("24-05-16.INC", QByteArray(1000, 'y'));
    f.card->setStreamRate(200000);
    QVERIFY(f.open());
    f.refreshAndWait(2);
    QVERIFY(!f.button("abortRead")->isEnabled());
    bool clicked = false;
    // The guard makes the abort happen only once, at the first checkpoint at or past 32767 bytes.
    QObject::connect(&f.page->transfer(), &FileTransfer::checkpointPassed, [&](quint32 offset) {
        if (!clicked && offset >= 32767) {
            clicked = true;
            QVERIFY(f.button("abortRead")->isEnabled());
            f.button("abortRead")->click();
        }
    });
    f.button("openAll")->click();
    // The checkpoint came, and the abort was clicked, while openAll's click was still running.
    QVERIFY(clicked);
    QVERIFY(f.ui.questions.isEmpty());
    QCOMPARE(f.ui.messages.size(), 1);
    QVERIFY2(f.ui.messages.first().contains(QStringLiteral("24-05-17.INC: Чтение прервано. Принятые 32767 байт")),
             qPrintable(f.ui.messages.first()));
    QCOMPARE(f.commands(13), 1);   // the second file was not started
    // The part holds exactly the 32767 bytes received before the abort.
    QCOMPARE(f.cached(QStringLiteral("24-05-17.INC.part")), first.left(32767));
    QTRY_VERIFY(f.button("openAll")->isEnabled());
    QVERIFY(!f.button("abortRead")->isEnabled());

    // Reading again, once the lists are back, goes on from the part.
    QTRY_VERIFY(!f.link->exchanges().busy() && f.link->exchanges().waiting() == 0);
    QCOMPARE(f.list("folder")->topLevelItemCount(), 2);
    f.button("openAll")->click();
    QCOMPARE(f.cached(QStringLiteral("24-05-17.INC")), first);
    QCOMPARE(f.cached(QStringLiteral("24-05-16.INC")), QByteArray(1000, 'y'));
    // One open from the aborted batch plus two now, the resumed 24-05-17.INC and 24-05-16.INC,
    // make three.
    QCOMPARE(f.commands(13), 3);
}

void TestFilesPage::theBatchWindowFollowsTheBatchAndGoesToTheBackground()
{
    PageFixture f;
    f.card->setFile("24-05-17.INC", QByteArray(50000, 'x'));
    f.card->setFile("24-05-16.INC", QByteArray(50000, 'y'));
    f.card->setStreamRate(200000);
    f.page->show();
    QVERIFY(f.open());
    f.refreshAndWait(2);
    QStringList shown;
    bool sentAway = false;
    // Each checkpoint records the label; at the first checkpoint of file 1 the window is sent to
    // the background once and must then be hidden.
    QObject::connect(&f.page->transfer(), &FileTransfer::checkpointPassed, [&](quint32) {
        QDialog *window = f.page->readProgressWindow();
        shown << window->findChild<QLabel *>("batchFile")->text();
        if (!sentAway && f.page->batch().progress().fileNumber() == 1) {
            QVERIFY(window->isVisible());
            sentAway = true;
            window->findChild<QPushButton *>("batchBackground")->click();
            QVERIFY(!window->isVisible());
        }
    });
    f.button("openAll")->click();
    QVERIFY(sentAway);
    // The batch went on in the background and read both files.
    QCOMPARE(f.cached(QStringLiteral("24-05-17.INC")), QByteArray(50000, 'x'));
    QCOMPARE(f.cached(QStringLiteral("24-05-16.INC")), QByteArray(50000, 'y'));
    QVERIFY(shown.contains(QStringLiteral("Файл 1 из 2: 24-05-17.INC")));
    QVERIFY(shown.contains(QStringLiteral("Файл 2 из 2: 24-05-16.INC")));
    // After the batch ends, the window stays hidden.
    QVERIFY(!f.page->readProgressWindow()->isVisible());
    QCOMPARE(f.ui.status, QStringLiteral("Считано файлов: 2 из 2"));
}

void TestFilesPage::buttonsFollowTheSelection()
{
    PageFixture f;
    fillCard(f);
    QVERIFY(f.open());
    f.refreshAndWait(3);
    QVERIFY(f.button("dir")->isEnabled());
    QVERIFY(f.button("openAll")->isEnabled());
    QVERIFY(!f.button("open")->isEnabled());
    QVERIFY(!f.button("del")->isEnabled());
    QVERIFY(!f.button("stat")->isEnabled());   // RULE.BIN is selected

    // Row 1 is 24-05-17.INC; selecting it enables open and delete.
    f.select("folder", 1);
    QVERIFY(f.button("open")->isEnabled());
    QVERIFY(f.button("del")->isEnabled());
    // Row 1 of the cache is 24-05-16.INC, a statistics file, which enables stat.
    f.select("cache", 1);
    QVERIFY(f.button("stat")->isEnabled());
    f.list("folder")->clearSelection();
    QVERIFY(!f.button("open")->isEnabled());
}

void TestFilesPage::readingAllNewFilesCopiesThemAndClearsTheBold()
{
    PageFixture f;
    fillCard(f);
    QVERIFY(f.open());
    f.refreshAndWait(3);
    f.button("openAll")->click();
    QCOMPARE(f.cached(QStringLiteral("24-05-17.INC")), QByteArray(40000, 'b'));
    QCOMPARE(f.cached(QStringLiteral("NOTES.TXT")), QByteArray("notes"));
    // The cached file was not read again.
    QCOMPARE(f.commands(13), 2);
    // QTRY because the lists are refreshed after the batch; the bold marks are gone once both
    // files are cached.
    QTRY_COMPARE(f.rows("folder"), (QStringList{"NOTES.TXT|5 Б", "24-05-17.INC|39,1 КБ", "24-05-16.INC|1,2 КБ"}));
    QCOMPARE(f.rows("cache"), (QStringList{"RULE.BIN|29 Б", "NOTES.TXT|5 Б", "24-05-17.INC|39,1 КБ", "24-05-16.INC|1,2 КБ"}));
    QVERIFY(f.list("folder")->isEnabled());
}

void TestFilesPage::theViewerGetsTheSelectedStatisticsFile()
{
    PageFixture f;
    fillCard(f);
    QVERIFY(f.open());
    f.refreshAndWait(3);
    QSignalSpy view(f.page.get(), &FilesPage::viewRequested);
    // RULE.BIN is no statistics file: a double click does nothing.
    QTreeWidget *cache = f.list("cache");
    // The signal is emitted directly, as a double click on the first cache row would.
    emit cache->itemDoubleClicked(cache->topLevelItem(0), 0);
    QCOMPARE(view.size(), 0);
    f.select("cache", 1);
    emit cache->itemDoubleClicked(cache->topLevelItem(1), 0);
    QCOMPARE(view.size(), 1);
    // Arguments are the file name and 0 here; loadCabinetStatistics(5) passes 5 in the same place.
    QCOMPARE(view.first(), (QVariantList{QStringLiteral("24-05-16.INC"), 0}));
    f.button("stat")->click();
    QCOMPARE(view.size(), 2);
}

void TestFilesPage::deletingAsksFirst_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("Yes deletes the selected files") << true;
    QTest::newRow("No deletes nothing") << false;
}

void TestFilesPage::deletingAsksFirst()
{
    QFETCH(bool, answer);
    PageFixture f;
    fillCard(f);
    f.ui.answer = answer;
    QVERIFY(f.open());
    f.refreshAndWait(3);
    f.list("folder")->topLevelItem(0)->setSelected(true);
    f.list("folder")->topLevelItem(2)->setSelected(true);
    f.button("del")->click();
    QCOMPARE(f.ui.questions, QStringList{QStringLiteral("Удалить файл(ы) ?")});
    // file() returns nothing for a deleted file, so with Yes both selected files are gone and with
    // No both remain.
    QCOMPARE(!f.card->file("NOTES.TXT"), answer);
    QCOMPARE(!f.card->file("24-05-16.INC"), answer);
    QVERIFY(f.card->file("24-05-17.INC"));
    // Only 24-05-17.INC is left, still bold because it is not cached.
    if (answer)
        QTRY_COMPARE(f.rows("folder"), (QStringList{"24-05-17.INC|39,1 КБ|bold"}));
}

void TestFilesPage::aRefusedDeleteStopsWithTheMessage()
{
    PageFixture f;
    fillCard(f);
    f.ui.answer = true;
    QVERIFY(f.open());
    f.refreshAndWait(3);
    // The refusal is set after the lists are loaded, so only the commands sent from here on are
    // refused.
    f.collector.setRefused(20, true);
    f.list("folder")->topLevelItem(0)->setSelected(true);
    f.list("folder")->topLevelItem(1)->setSelected(true);
    f.button("del")->click();
    QCOMPARE(f.ui.messages, QStringList{QStringLiteral("Ошибка во время общения с устройством!")});
    // Two files were selected but only one command with code 20 was logged: after the refusal the
    // page stops instead of going on to the second file.
    QCOMPARE(f.commands(20), 1);
}

void TestFilesPage::aRunningStreamDisablesTheButtons()
{
    PageFixture f;
    fillCard(f);
    // Replaces the 40000-byte file fillCard put on the card, so the stream lasts long enough to
    // pass several checkpoints.
    f.card->setFile("24-05-17.INC", QByteArray(100000, 'c'));
    f.card->setStreamRate(300000);
    QVERIFY(f.open());
    f.refreshAndWait(3);
    f.select("folder", 1);
    int checked = 0;
    QObject::connect(&f.page->transfer(), &FileTransfer::checkpointPassed, [&] {
        ++checked;
        QVERIFY(!f.button("dir")->isEnabled());
        QVERIFY(!f.button("open")->isEnabled());
        QVERIFY(!f.button("openAll")->isEnabled());
        QVERIFY(!f.button("del")->isEnabled());
        QVERIFY(f.button("spSkinButton3")->isEnabled());
        QVERIFY(!f.list("folder")->isEnabled());
    });
    f.button("open")->click();
    // At least five checkpoints were seen, each with the controls in the state checked above.
    QVERIFY(checked >= 5);
    QCOMPARE(f.cached(QStringLiteral("24-05-17.INC")), QByteArray(100000, 'c'));
    // QTRY because the buttons come back only after the transfer ends and the lists settle.
    QTRY_VERIFY(f.button("openAll")->isEnabled());
    QVERIFY(f.button("dir")->isEnabled());
}

void TestFilesPage::thePortOpeningFillsAnEmptyCardList()
{
    PageFixture f;
    fillCard(f);
    QVERIFY(f.open());
    // No refreshAndWait here: the list is filled by the page's own refresh after the port opens.
    QTRY_COMPARE(f.list("folder")->topLevelItemCount(), 3);
    // Exactly one command with code 19 was logged, so the open led to a single listing.
    QCOMPARE(f.commands(19), 1);
}

void TestFilesPage::loadingACabinetReadsTheTopCardFileAndOpensIt()
{
    PageFixture f;
    f.card->setFile("24-05-16.INC", QByteArray(100, 'a'));
    f.card->setFile("24-05-17.INC", QByteArray(200, 'b'));
    QVERIFY(f.open());
    f.refreshAndWait(2);
    QSignalSpy view(f.page.get(), &FilesPage::viewRequested);
    // The top folder row is 24-05-17.INC, so that file is read into the cache and viewRequested
    // carries it with cabinet 5.
    f.page->loadCabinetStatistics(5);
    QCOMPARE(f.cached(QStringLiteral("24-05-17.INC")), QByteArray(200, 'b'));
    QCOMPARE(view.size(), 1);
    QCOMPARE(view.first(), (QVariantList{QStringLiteral("24-05-17.INC"), 5}));
}

QTEST_MAIN(TestFilesPage)
#include "test_filespage.moc"
