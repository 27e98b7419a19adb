// The alarm journal against the simulated collector, on the database the test
// was started for (SQLite, or the PostgreSQL server that the test suite
// starts): a scripted day gives exactly the episodes it should, times to the
// report cycle; acknowledgement, silence, several sites and a later run that
// carries on the episodes left open.
#include "journal/journalstore.h"
#include "journalrig.h"
#include "support/journaldb.h"

#include <QtTest>
#include <array>
#include <thread>
#include <vector>

namespace {

constexpr quint8 connected = 0x01, alarmed = 0x02, monitored = 0x04, temporary = 0x08;

DayStep set(int at, int cabinet, quint8 state) { return {at, DayStep::Action::SetState, cabinet, state}; }

// Cycles go out every 2 s from second 0; a change shows with the first cycle at or after it.
DayScript smallDay()
{
    DayScript s;
    s.initial = {{1, connected}, {2, connected | monitored}, {3, connected}, {5, monitored | alarmed}};
    s.steps = {
        set(11, 1, alarmed),                                   // seen at 12
        set(20, 1, connected),                               // 20
        {30, DayStep::Action::Remove, 2, 0},                 // 30
        set(41, 2, connected | monitored),                   // 42
        {50, DayStep::Action::Silent, 0, 0},                 // last cycle 48: silent from 63
        set(55, 3, alarmed),                                   // unseen until the collector speaks
        {80, DayStep::Action::Speaks, 0, 0},                 // 80
        set(90, 5, monitored | connected),                   // 90
        set(95, 7, temporary | alarmed),                       // 96, still going on
    };
    s.lengthSeconds = 100;
    return s;
}

struct Expected
{
    EpisodeKind kind;
    int cabinet;
    int start;
    int end;   // -1: going on
};

}  // namespace

class TestJournal : public QObject
{
    Q_OBJECT
    TestJournalDatabase databases;

    QString freshUrl()
    {
        QString error;
        const QString url = databases.fresh(&error);
        if (url.isEmpty())
            qWarning("%s", qPrintable(error));
        return url;
    }

private Q_SLOTS:
    void initTestCase() { qInfo("journal database: %s", qPrintable(TestJournalDatabase::kindName())); }

    void scriptedDayGivesItsEpisodesToTheCycle()
    {
        const QString url = freshUrl();
        QVERIFY(!url.isEmpty());
        JournalRig rig;
        QString error;
        QVERIFY2(rig.start(url, QStringLiteral("site-a"), smallDay(), &error), qPrintable(error));
        QVERIFY(rig.playToEnd());

        JournalStore store;
        QVERIFY2(store.open(url, &error), qPrintable(error));
        const auto episodes = store.episodes({}, &error);
        QVERIFY2(episodes, qPrintable(error));
        const QList<Expected> expected{
            {EpisodeKind::Alarm, 7, 96, -1},      // newest first
            {EpisodeKind::Alarm, 3, 80, -1},      // began while the collector was silent
            {EpisodeKind::Silence, 0, 63, 80},    // 15 s after the last cycle, to the next
            {EpisodeKind::Absence, 2, 30, 42},
            {EpisodeKind::Alarm, 1, 12, 20},
            {EpisodeKind::Alarm, 5, 0, 90},       // in alarm from the first cycle on
        };
        QCOMPARE(episodes->size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const EpisodeRecord &got = episodes->at(i);
            const Expected &want = expected[i];
            const QByteArray where = QByteArray::number(i);
            QVERIFY2(got.kind == want.kind, where);
            QCOMPARE(got.cabinet, want.cabinet);
            QCOMPARE(got.startedMs, rig.at(want.start));
            QCOMPARE(got.endedMs, want.end < 0 ? std::nullopt : std::optional(rig.at(want.end)));
            QCOMPARE(got.site, QStringLiteral("site-a"));
            QVERIFY(!got.acknowledged());
        }
        QCOMPARE(episodes->at(0).state, int(temporary | alarmed));

        // Every change of a state byte, the collector's silence included.
        const auto changes = store.changes(QStringLiteral("site-a"), &error);
        QVERIFY2(changes, qPrintable(error));
        QList<std::tuple<int, int, int, int>> got;
        for (const ChangeRecord &c : *changes)
            got << std::tuple{int((c.atMs - rig.dayStartMs) / 1000), c.cabinet, c.oldState, c.newState};
        const QList<std::tuple<int, int, int, int>> want{
            {0, 1, 0, connected},  {0, 2, 0, connected | monitored}, {0, 3, 0, connected}, {0, 5, 0, monitored | alarmed},
            {12, 1, connected, alarmed}, {20, 1, alarmed, connected}, {30, 2, connected | monitored, 0},
            {42, 2, 0, connected | monitored}, {63, 0, 1, 0}, {80, 0, 0, 1}, {80, 3, connected, alarmed},
            {90, 5, monitored | alarmed, monitored | connected}, {96, 7, 0, temporary | alarmed},
        };
        QCOMPARE(got, want);
        QCOMPARE(store.unacknowledged(QString(), &error), std::optional(5));   // four alarms and the silence
    }

    void acknowledgementIsStoredAndTheFirstOneStands()
    {
        const QString url = freshUrl();
        QVERIFY(!url.isEmpty());
        JournalRig rig;
        QString error;
        QVERIFY2(rig.start(url, QStringLiteral("site-a"), smallDay(), &error), qPrintable(error));
        QVERIFY(rig.playToEnd());

        JournalStore store;
        QVERIFY2(store.open(url, &error), qPrintable(error));
        EpisodeFilter silences;
        silences.kind = EpisodeKind::Silence;
        const auto silence = store.episodes(silences, &error);
        QVERIFY2(silence && silence->size() == 1, qPrintable(error));
        const qint64 id = silence->first().id;
        const qint64 when = rig.at(200);
        QVERIFY2(store.acknowledge(id, QStringLiteral("Иванова"), when, &error), qPrintable(error));
        QVERIFY(!store.acknowledge(id, QStringLiteral("Петров"), when + 1000, &error));
        QVERIFY(!store.acknowledge(id + 1000, QStringLiteral("Петров"), when, &error));   // no such episode

        // Read back through a connection of its own, as another PC would.
        JournalStore other;
        QVERIFY2(other.open(url, &error), qPrintable(error));
        const auto after = other.episodes(silences, &error);
        QVERIFY2(after && after->size() == 1, qPrintable(error));
        QCOMPARE(after->first().ackBy, QStringLiteral("Иванова"));
        QCOMPARE(after->first().ackMs, std::optional(when));
        QCOMPARE(other.unacknowledged(QString(), &error), std::optional(4));
    }

    void filtersSelectByCabinetKindAndTime()
    {
        const QString url = freshUrl();
        QVERIFY(!url.isEmpty());
        JournalRig rig;
        QString error;
        QVERIFY2(rig.start(url, QStringLiteral("site-a"), smallDay(), &error), qPrintable(error));
        QVERIFY(rig.playToEnd());
        JournalStore store;
        QVERIFY2(store.open(url, &error), qPrintable(error));

        struct Case
        {
            const char *name;
            EpisodeFilter filter;
            QList<int> starts;   // of the episodes expected, newest first
        };
        EpisodeFilter cabinet1;
        cabinet1.cabinet = 1;
        EpisodeFilter alarms;
        alarms.kind = EpisodeKind::Alarm;
        EpisodeFilter window;   // [21 s, 40 s): the absence; alarm 5 goes on through it
        window.fromMs = rig.at(21);
        window.toMs = rig.at(40);
        EpisodeFilter newestTwo;
        newestTwo.limit = 2;
        EpisodeFilter otherSite;
        otherSite.site = QStringLiteral("site-b");
        const QList<Case> cases{
            {"one cabinet", cabinet1, {12}},
            {"alarms only", alarms, {96, 80, 12, 0}},
            {"episodes that overlap a time window", window, {30, 0}},
            {"another site has none", otherSite, {}},
            {"the newest two", newestTwo, {96, 80}},
        };
        for (const Case &c : cases) {
            const auto rows = store.episodes(c.filter, &error);
            QVERIFY2(rows, qPrintable(error));
            QList<int> starts;
            for (const EpisodeRecord &r : *rows)
                starts << int((r.startedMs - rig.dayStartMs) / 1000);
            QVERIFY2(starts == c.starts, c.name);
        }
    }

    void aLaterRunCarriesOnWhatWasLeftOpen()
    {
        const QString url = freshUrl();
        QVERIFY(!url.isEmpty());
        QString error;
        qint64 firstEnd = 0;
        {
            JournalRig first;
            QVERIFY2(first.start(url, QStringLiteral("site-a"), smallDay(), &error), qPrintable(error));
            QVERIFY(first.playToEnd());
            firstEnd = first.at(3600);
        }
        // The next run starts where the day left off: cabinet 7 still in alarmed, cabinet 3 well again.
        DayScript next;
        next.initial = {{1, connected}, {2, connected | monitored}, {3, connected}, {5, monitored | connected},
                        {7, temporary | alarmed}};
        next.lengthSeconds = 10;
        JournalRig second;
        second.dayStartMs = firstEnd;
        QVERIFY2(second.start(url, QStringLiteral("site-a"), next, &error), qPrintable(error));
        QVERIFY(second.playToEnd());

        JournalStore store;
        QVERIFY2(store.open(url, &error), qPrintable(error));
        EpisodeFilter alarms;
        alarms.kind = EpisodeKind::Alarm;
        const auto rows = store.episodes(alarms, &error);
        QVERIFY2(rows, qPrintable(error));
        QCOMPARE(rows->size(), 4);   // no second episode for cabinet 7
        QCOMPARE(rows->at(0).cabinet, 7);
        QCOMPARE(rows->at(0).endedMs, std::nullopt);
        QCOMPARE(rows->at(1).cabinet, 3);
        QCOMPARE(rows->at(1).endedMs, std::optional(second.at(0)));   // ended by the new run's first cycle
    }

    void sitesSharingOneJournalKeepTheirEpisodesApart()
    {
        const QString url = freshUrl();
        QVERIFY(!url.isEmpty());
        JournalStore store;
        QString error;
        QVERIFY2(store.open(url, &error), qPrintable(error));
        const QList<JournalEvent> start{JournalEvent::started(1000, EpisodeKind::Alarm, 4, alarmed)};
        QVERIFY2(store.write(QStringLiteral("north"), start, &error), qPrintable(error));
        QVERIFY2(store.write(QStringLiteral("south"), start, &error), qPrintable(error));
        QVERIFY2(store.write(QStringLiteral("north"), {JournalEvent::ended(5000, EpisodeKind::Alarm, 4)}, &error),
                 qPrintable(error));
        EpisodeFilter south;
        south.site = QStringLiteral("south");
        const auto rows = store.episodes(south, &error);
        QVERIFY2(rows && rows->size() == 1, qPrintable(error));
        QCOMPARE(rows->first().endedMs, std::nullopt);
        QCOMPARE(store.openEpisodes(QStringLiteral("north"), &error)->size(), 0);
    }

    void schemaIsCreatedOnceAndANewerOneIsLeftAlone()
    {
        const QString url = freshUrl();
        QVERIFY(!url.isEmpty());
        QString error;
        {
            JournalStore store;
            QVERIFY2(store.open(url, &error), qPrintable(error));
            QCOMPARE(store.database().storedVersion(), JournalDatabase::schemaVersion);
            QVERIFY(store.write(QStringLiteral("a"), {JournalEvent::started(1, EpisodeKind::Alarm, 1, alarmed)}, &error));
        }
        {
            JournalStore again;   // opening again migrates nothing and keeps the rows
            QVERIFY2(again.open(url, &error), qPrintable(error));
            QCOMPARE(again.episodes({}, &error)->size(), 1);
            QSqlQuery q(again.database().db());
            QVERIFY(q.exec(QStringLiteral("UPDATE journal_schema SET version = %1").arg(JournalDatabase::schemaVersion + 1)));
        }
        JournalStore newer;
        QVERIFY(!newer.open(url, &error));
        QVERIFY2(error.contains(QStringLiteral("более новой версией")), qPrintable(error));
    }

    void severalPcsCreatingOneJournalAtOnceAllGetIt()
    {
        const QString url = freshUrl();
        QVERIFY(!url.isEmpty());
        constexpr int pcs = 4;
        std::array<QString, pcs> errors;
        std::array<bool, pcs> opened{};
        std::vector<std::thread> threads;
        for (int i = 0; i < pcs; ++i)
            threads.emplace_back([&, i] {
                JournalStore store;   // a connection of this thread's own
                opened[size_t(i)] = store.open(url, &errors[size_t(i)]);
            });
        for (std::thread &t : threads)
            t.join();
        for (int i = 0; i < pcs; ++i)
            QVERIFY2(opened[size_t(i)], qPrintable(errors[size_t(i)]));
        JournalStore store;
        QString error;
        QVERIFY2(store.open(url, &error), qPrintable(error));
        QCOMPARE(store.database().storedVersion(), JournalDatabase::schemaVersion);
    }

    void aBatchIsWrittenWholeOrNotAtAll()
    {
        const QString url = freshUrl();
        QVERIFY(!url.isEmpty());
        JournalStore store;
        QString error;
        QVERIFY2(store.open(url, &error), qPrintable(error));
        QSqlQuery q(store.database().db());
        // A constraint the second event breaks, so the batch fails in its middle.
        QVERIFY(q.exec(QStringLiteral("CREATE UNIQUE INDEX one_start ON episodes (site, started_ms)")));
        const QList<JournalEvent> batch{JournalEvent::change(7, 1, 0, alarmed),
                                        JournalEvent::started(7, EpisodeKind::Alarm, 1, alarmed),
                                        JournalEvent::started(7, EpisodeKind::Alarm, 2, alarmed)};
        QVERIFY(!store.write(QStringLiteral("a"), batch, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(store.changes(QStringLiteral("a"), &error)->size(), 0);
        QCOMPARE(store.episodes({}, &error)->size(), 0);
    }

    void locationsAreReadOrRefused_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("shown");
        QTest::newRow("nothing: the file in the working folder") << QString() << true << "journal.sqlite";
        QTest::newRow("a plain path") << "/var/lib/j.sqlite" << true << "/var/lib/j.sqlite";
        QTest::newRow("sqlite: prefix") << "sqlite:j.db" << true << "j.db";
        QTest::newRow("postgresql URL, password not shown")
            << "postgresql://op:secret@10.0.0.5:5433/farm" << true << "postgresql://op@10.0.0.5:5433/farm";
        QTest::newRow("postgres URL, default port") << "postgres://db.local/farm" << true
                                                    << "postgresql://db.local:5432/farm";
        QTest::newRow("no database name") << "postgresql://op@10.0.0.5:5433/" << false << QString();
        QTest::newRow("other scheme") << "mysql://op@host/farm" << false << QString();
        QTest::newRow("sqlite: without a path") << "sqlite:" << false << QString();
    }
    void locationsAreReadOrRefused()
    {
        QFETCH(QString, url);
        QFETCH(bool, ok);
        QFETCH(QString, shown);
        JournalLocation l;
        QString error;
        QCOMPARE(JournalLocation::parse(url, &l, &error), ok);
        if (ok)
            QCOMPARE(l.display(), shown);
        else
            QVERIFY(!error.isEmpty());
    }

    void cyclesSeenInPartAreDropped()
    {
        CycleAssembler a;
        // Lines before the first opening line: the rest of a cycle begun before the port opened.
        QVERIFY(!a.add(" 5,2"));
        QVERIFY(!a.add(" 64,0"));
        QVERIFY(!a.add(" 0,0"));
        QVERIFY(!a.add(" 5,2"));
        QVERIFY(!a.add(" x,2"));      // unreadable: ignored
        QVERIFY(!a.add(" 99,2"));     // outside the bus: ignored
        const auto cycle = a.add(" 64,0");
        QVERIFY(cycle);
        QCOMPARE(cycle->state(5), quint8(2));
        QCOMPARE(cycle->state(6), quint8(0));
        QVERIFY(!a.add(" 0,0"));
        QVERIFY(!a.add(" 6,1"));
        a.reset();                    // the port reopened in the middle of a cycle
        QVERIFY(!a.add(" 64,0"));
    }
};

QTEST_GUILESS_MAIN(TestJournal)
#include "test_journal.moc"
