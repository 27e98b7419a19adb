// The port dialog: a path typed once never outlives the choice it was typed for.
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include "ports/tportselect.h"

class TestTPortSelect : public QObject
{
    Q_OBJECT
private:
    // Shows the dialog, lets `act` work on it and closes it with "Выбрать порт".
    static void choose(TportSelect &dialog, const std::function<void()> &act)
    {
        QTimer::singleShot(0, &dialog, [&] {
            act();
            const auto buttons = dialog.findChildren<QPushButton *>();
            for (QPushButton *b : buttons)
                if (b->text() == QStringLiteral("Выбрать порт"))
                    b->click();
        });
        dialog.exec();
    }

private slots:
    void aChoiceFromTheListWinsOverAnEarlierTypedPath_data()
    {
        QTest::addColumn<bool>("clickEntry");      // the entry is clicked in the same showing
        QTest::addColumn<bool>("showAgain");       // the dialog is shown a second time first
        QTest::addColumn<QString>("expectedPath");
        QTest::newRow("typed and chosen in one showing") << false << false << "/dev/ttyTYPED";
        QTest::newRow("typed, then an entry clicked") << true << false << "";
        QTest::newRow("typed, dialog shown again, entry chosen") << false << true << "";
    }
    void aChoiceFromTheListWinsOverAnEarlierTypedPath()
    {
        QFETCH(bool, clickEntry);
        QFETCH(bool, showAgain);
        QFETCH(QString, expectedPath);
        TportSelect dialog;
        auto *list = dialog.findChild<QTreeWidget *>("List232");
        auto *typed = dialog.findChild<QLineEdit *>("typedPath");
        QVERIFY(list->topLevelItemCount() >= 1);
        QTreeWidgetItem *entry = list->topLevelItem(0);
        const QString entryPath = entry->text(1);

        choose(dialog, [&] {
            typed->setText("/dev/ttyTYPED");
            if (clickEntry) {
                const QRect r = list->visualItemRect(entry);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
            }
        });
        if (showAgain) {
            choose(dialog, [&] {
                QVERIFY(typed->text().isEmpty());
                list->setCurrentItem(entry);
                entry->setSelected(true);
            });
        }
        QCOMPARE(dialog.choicePath(), expectedPath.isEmpty() ? entryPath : expectedPath);
    }
};

QTEST_MAIN(TestTPortSelect)
#include "test_tportselect.moc"
