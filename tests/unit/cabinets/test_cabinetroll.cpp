// Who is listening on the bus, from the collector's cabinet reports: what
// counts as present, which cycle counts, and when it is all forgotten.
#include <QtTest>

#include "cabinets/cabinetroll.h"
#include "link/link.h"
#include "link/operatorui.h"

// CabinetRoll is fed by a Link's boxLine and cabinetReportsLost signals. The tests emit these
// directly, using a port factory that returns null and a scripted operator, so no bus is opened.
class TestCabinetRoll : public QObject
{
    Q_OBJECT
private slots:
    void presenceFollowsTheReports_data();
    void presenceFollowsTheReports();
    void theWarningNamesWhoIsMissing_data();
    void theWarningNamesWhoIsMissing();
};

void TestCabinetRoll::presenceFollowsTheReports_data()
{
    QTest::addColumn<QList<QByteArray>>("reports");   // the text after "%BOX:"
    QTest::addColumn<bool>("lost");                   // the reports then stopped for the watchdog's time
    QTest::addColumn<QList<int>>("present");          // of 5, 7 and 63
    // A cycle opens with " 0,0" and closes with " 64,0". States 1, 2 (shown as 6 with its alarm)
    // and 3 count as connected, while 4 alone does not. Address 63 shows as present in every row
    // where some cabinet is present, and as absent where none is.
    const QList<QByteArray> cycle{" 0,0", " 5,1", " 7,4", " 64,0"};
    QTest::newRow("connected counts, monitoring alone does not") << cycle << false << QList<int>{5, 63};
    QTest::newRow("in alarm is connected too") << QList<QByteArray>{" 0,0", " 7,6", " 64,0"} << false
                                               << QList<int>{7, 63};
    QTest::newRow("link code 3 is connected") << QList<QByteArray>{" 0,0", " 5,3", " 64,0"} << false
                                              << QList<int>{5, 63};
    // After a whole cycle, a " 0,0" opening the next one does not clear what is known. A later
    // whole cycle without cabinet 5 replaces the earlier one, so 5 is gone.
    QTest::newRow("the last whole cycle counts while the next comes in")
        << cycle + QList<QByteArray>{" 0,0"} << false << QList<int>{5, 63};
    QTest::newRow("a cycle still coming in counts") << QList<QByteArray>{" 0,0", " 7,1"} << false
                                                    << QList<int>{7, 63};
    QTest::newRow("a cabinet gone from the latest whole cycle is gone")
        << cycle + QList<QByteArray>{" 0,0", " 7,1", " 64,0"} << false << QList<int>{7, 63};
    QTest::newRow("silence for the watchdog's time forgets everything") << cycle << true << QList<int>{};
    QTest::newRow("no reports at all") << QList<QByteArray>{} << false << QList<int>{};
    QTest::newRow("unreadable reports count for nothing") << QList<QByteArray>{" 5", " x,1", " 5,y"} << false
                                                         << QList<int>{};
}

// Reports are replayed in order, and then presence is read for addresses 5, 7 and 63 only.
void TestCabinetRoll::presenceFollowsTheReports()
{
    QFETCH(QList<QByteArray>, reports);
    QFETCH(bool, lost);
    QFETCH(QList<int>, present);
    ScriptedOperator ui;
    Link link([](const QString &) { return nullptr; }, ui);
    CabinetRoll roll(link);
    for (const QByteArray &r : reports)
        emit link.boxLine(r);
    if (lost)
        emit link.cabinetReportsLost();
    QList<int> shown;
    for (int address : {5, 7, 63})
        if (roll.present(address))
            shown << address;
    QCOMPARE(shown, present);
}

// The warning names the missing addresses in the order given, with singular or plural wording, and
// is empty when all are present. Here 63 counts as present because cabinet 5 was connected.
void TestCabinetRoll::theWarningNamesWhoIsMissing_data()
{
    QTest::addColumn<QList<int>>("addresses");
    QTest::addColumn<QString>("warning");
    QTest::newRow("everyone listening") << QList<int>{5, 63} << QString();
    QTest::newRow("one missing") << QList<int>{5, 7}
                                 << "Шкаф №7 не на связи в последних отчётах сборщика: запись никто не подтвердит.";
    QTest::newRow("two missing") << QList<int>{9, 5, 7}
                                 << "Шкафы №9, №7 не на связи в последних отчётах сборщика: запись никто не "
                                    "подтвердит.";
}

void TestCabinetRoll::theWarningNamesWhoIsMissing()
{
    QFETCH(QList<int>, addresses);
    QFETCH(QString, warning);
    ScriptedOperator ui;
    Link link([](const QString &) { return nullptr; }, ui);
    CabinetRoll roll(link);
    for (const QByteArray &r : {" 0,0", " 5,1", " 64,0"})
        emit link.boxLine(r);
    QCOMPARE(roll.absenceWarning(addresses), warning);

    // Nobody at all: broadcast says so.
    emit link.cabinetReportsLost();
    // After cabinetReportsLost nothing is present, and asking about 63 gives the message that no
    // cabinet at all is on the bus.
    QCOMPARE(roll.absenceWarning({63}),
             QStringLiteral("В последних отчётах сборщика ни один шкаф не на связи: запись никто не подтвердит."));
}

QTEST_GUILESS_MAIN(TestCabinetRoll)
#include "test_cabinetroll.moc"
