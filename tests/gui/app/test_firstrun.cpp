/*
 * Drives the first-run flow through enterDataFolder inside a throwaway home. XDG_DATA_HOME and
 * both QSettings scopes point into a QTemporaryDir, so the per-user folder and any remembered
 * choice live only there. Before each test, init wipes the settings and the share tree and makes a
 * fresh, empty "started" folder the current directory. A test that expects the dialog queues a
 * callback with whenTheDialogShows before calling enterDataFolder. That callback finds the dialog
 * as the active modal widget, works its widgets by object name, and adds to dialogsSeen. Results
 * are then read back through the current directory, datafolder::isReady, loadChoice and
 * loadPortChoice.
 */
#include <QtTest>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/datafolder.h"
#include "app/firstrundialog.h"
#include "app/portsettings.h"
#include "sim/portfactory.h"

// The first run in a place without data: what the operator is offered, what
// is created on consent and what nothing is created without it.
class TestFirstRun : public QObject
{
    Q_OBJECT
private:
    // Root for share, config, system and started, all removed together with the test object.
    QTemporaryDir home;
    QString startedIn;

    // Expected value of datafolder::perUserFolder: XDG_DATA_HOME followed by the organization and
    // application names set in initTestCase.
    QString perUser() const { return home.filePath("share/KIVO/Incubator"); }

    // Runs `act` on the first-run dialog as soon as it is shown; the dialogs
    // it saw are counted.
    int dialogsSeen = 0;
    void whenTheDialogShows(std::function<void(FirstRunDialog &)> act)
    {
        // A zero-delay timer only fires once an event loop runs, which here is the modal dialog's
        // own loop inside enterDataFolder.
        QTimer::singleShot(0, this, [this, act] {
            auto *dialog = qobject_cast<FirstRunDialog *>(QApplication::activeModalWidget());
            if (!dialog) {
                // Re-arms for the next pass of the event loop until a FirstRunDialog is the active
                // modal widget.
                whenTheDialogShows(act);   // not up yet
                return;
            }
            ++dialogsSeen;
            act(*dialog);
            // A check that failed inside leaves it open: close it, so the run ends.
            if (dialog->isVisible())
                dialog->reject();
        });
    }

private slots:
    void initTestCase()
    {
        // Both names are set before any path is looked up, so perUserFolder and
        // QSettings(UserScope, "KIVO", "Incubator") resolve under them.
        QCoreApplication::setOrganizationName("KIVO");
        QCoreApplication::setApplicationName("Incubator");
        // Moves the user's generic data location into the temporary home, so the per-user folder
        // lands under share/.
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("share")));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.filePath("config"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, home.filePath("system"));
        // Confirms the redirection took hold before any test creates folders.
        QCOMPARE(datafolder::perUserFolder(), perUser());
    }

    void init()
    {
        // Forgets the folder and port remembered by the previous test.
        QSettings(QSettings::UserScope, "KIVO", "Incubator").clear();
        QDir(home.filePath("share")).removeRecursively();
        dialogsSeen = 0;
        // Each test starts in an empty folder with neither cache nor data, so the dialog is
        // offered unless a test says otherwise.
        startedIn = home.filePath("started");
        QDir(startedIn).removeRecursively();
        QVERIFY(QDir().mkpath(startedIn));
        QVERIFY(QDir::setCurrent(startedIn));
    }

    void acceptingCreatesTheOfferedFolderAndTheNextRunGoesStraightThere()
    {
        whenTheDialogShows([this](FirstRunDialog &d) {
            // The offered folder is the per-user one, written with native separators.
            QCOMPARE(d.findChild<QLineEdit *>("folder")->text(), QDir::toNativeSeparators(perUser()));
            QVERIFY(!QFileInfo::exists(perUser()));   // not before the operator agrees
            QComboBox *port = d.findChild<QComboBox *>("port");
            QCOMPARE(port->itemText(0), QString("Автономный режим"));
            QCOMPARE(port->itemText(1), QString::fromUtf8(demoPortDisplayName));
            // Index 0 is the offline mode; picking index 1 lets the test check that the demo port
            // was saved.
            port->setCurrentIndex(1);
            d.findChild<QPushButton *>("start")->click();
        });
        // Returns true once the operator has agreed and the working directory has moved into the
        // new folder.
        QVERIFY(enterDataFolder());
        QCOMPARE(dialogsSeen, 1);
        QCOMPARE(QDir::currentPath(), perUser());
        QVERIFY(datafolder::isReady(perUser()));
        QCOMPARE(loadPortChoice().friendly, QString::fromUtf8(demoPortDisplayName));
        QCOMPARE(loadPortChoice().path, QString::fromUtf8(demoPortPath));

        // Started again from elsewhere: no question, the same folder.
        QVERIFY(QDir::setCurrent(startedIn));
        // The remembered choice is used on this second call, so dialogsSeen stays at 1.
        QVERIFY(enterDataFolder());
        QCOMPARE(dialogsSeen, 1);
        QCOMPARE(QDir::currentPath(), perUser());
    }

    void aFolderWithCacheAndDataIsWorkedInWithoutAQuestion()
    {
        // A folder holding both cache and data counts as a data folder and is used where it
        // stands.
        QVERIFY(QDir(startedIn).mkdir("cache") && QDir(startedIn).mkdir("data"));
        QVERIFY(enterDataFolder());
        QCOMPARE(dialogsSeen, 0);
        QCOMPARE(QDir::currentPath(), startedIn);
        QCOMPARE(datafolder::loadChoice(), QString());   // nothing remembered for it
        QVERIFY(!QFileInfo::exists(perUser()));
    }

    void decliningCreatesAndSavesNothing()
    {
        // The quit button declines, and enterDataFolder then returns false.
        whenTheDialogShows([](FirstRunDialog &d) { d.findChild<QPushButton *>("quit")->click(); });
        QVERIFY(!enterDataFolder());
        QCOMPARE(dialogsSeen, 1);
        QVERIFY(!QFileInfo::exists(perUser()));
        QCOMPARE(datafolder::loadChoice(), QString());
        QVERIFY(loadPortChoice().path.isEmpty());
        QCOMPARE(QDir::currentPath(), startedIn);
    }

    // A path the folders cannot be made in is said in the dialog, which stays
    // open for another path.
    void aBadPathIsSaidInTheDialogAndAnotherOneTaken_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("said");
        // The said text is a prefix, compared with startsWith, because some messages continue with
        // details.
        QTest::newRow("nothing typed") << "" << "Укажите папку данных.";
        QTest::newRow("a relative path") << "incubator" << "Укажите полный путь к папке данных.";
        // FILE becomes the path of a regular file, so no folder can be made beneath it.
        QTest::newRow("a file in the way") << "FILE/sub" << "Не удалось создать папку";
    }

    void aBadPathIsSaidInTheDialogAndAnotherOneTaken()
    {
        QFETCH(QString, typed);
        QFETCH(QString, said);
        // Made anew for every row, because init clears share/ but this file sits directly under
        // home.
        QFile file(home.filePath("a-file"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        typed.replace("FILE", home.filePath("a-file"));
        const QString other = home.filePath("other place");
        // Captures locals by reference; the callback runs while enterDataFolder below is still
        // executing.
        whenTheDialogShows([&](FirstRunDialog &d) {
            d.findChild<QLineEdit *>("folder")->setText(typed);
            d.findChild<QPushButton *>("start")->click();
            QLabel *problem = d.findChild<QLabel *>("problem");
            QVERIFY(d.isVisible());
            QVERIFY(!problem->isHidden());
            // On failure the label's full text is printed next to the expected prefix.
            QVERIFY2(problem->text().startsWith(said), qPrintable(problem->text()));
            QVERIFY(!QFileInfo::exists(perUser()));
            // The second attempt uses a path containing a space and must be accepted.
            d.findChild<QLineEdit *>("folder")->setText(QDir::toNativeSeparators(other));
            d.findChild<QPushButton *>("start")->click();
        });
        QVERIFY(enterDataFolder());
        QCOMPARE(QDir::currentPath(), other);
        QVERIFY(datafolder::isReady(other));
        QCOMPARE(datafolder::loadChoice(), other);
        // other lies outside share/, which init does not clear, so it is removed here for the next
        // row.
        QDir(other).removeRecursively();
    }
};

QTEST_MAIN(TestFirstRun)
#include "test_firstrun.moc"
