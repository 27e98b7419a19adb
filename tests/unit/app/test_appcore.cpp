/*
 * Tests the application's start-up helpers: loading and saving the serial port choice across user
 * and machine settings, the first window size for a screen, choosing or offering the data folder,
 * and the about text and caption. init points both settings scopes at temporary folders and
 * empties them before each case, so cases start clean and never touch the machine's real settings.
 * One case needs root, to mount a small file system, and skips without it.
 */
#include <QtTest>

#include "app/about.h"
#include "app/datafolder.h"
#include "app/portsettings.h"
#include "app/windowgeometry.h"
#include "support/smallfilesystem.h"

class TestAppCore : public QObject
{
    Q_OBJECT
private:
    // These folders last as long as the test object, so every case uses the same two; init clears
    // their contents.
    QTemporaryDir userDir;
    QTemporaryDir systemDir;

    // Each call opens and drops its own QSettings, and dropping it writes the value out before the
    // code under test reads it.
    static void write(QSettings::Scope scope, const QString &key, const QVariant &value)
    {
        QSettings s(scope, "KIVO", "Incubator");
        s.setValue(key, value);
    }

private slots:
    void init()
    {
        // Set before any settings object is made, so both scopes resolve into the temporary
        // folders.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, userDir.path());
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, systemDir.path());
        // Clearing both scopes keeps values from an earlier case out of this one.
        QSettings(QSettings::UserScope, "KIVO", "Incubator").clear();
        QSettings(QSettings::SystemScope, "KIVO", "Incubator").clear();
    }

    void noSavedSettingsGiveAnEmptyPort()
    {
        const PortChoice c = loadPortChoice();
        QVERIFY(c.path.isEmpty());
        QVERIFY(c.friendly.isEmpty());
    }

    void theUsersPortWins()
    {
        // With both scopes set, the user's value must win over the machine's for both keys.
        write(QSettings::UserScope, "comPort", "/dev/ttyUSB0");
        write(QSettings::UserScope, "comFriendly", "USB (ttyUSB0)");
        write(QSettings::SystemScope, "comPort", "/dev/ttyS0");
        write(QSettings::SystemScope, "comFriendly", "COM1");
        const PortChoice c = loadPortChoice();
        QCOMPARE(c.path, QString("/dev/ttyUSB0"));
        QCOMPARE(c.friendly, QString("USB (ttyUSB0)"));
    }

    void settingsOnlyForTheMachineAreUsedAndSavedForTheUser()
    {
        write(QSettings::SystemScope, "comPort", "/dev/ttyS0");
        write(QSettings::SystemScope, "comFriendly", "COM1");
        // A user name without a user port does not mix with the machine's port.
        write(QSettings::UserScope, "comFriendly", "stale");
        PortChoice c = loadPortChoice();
        QCOMPARE(c.path, QString("/dev/ttyS0"));
        QCOMPARE(c.friendly, QString("COM1"));
        QString error;
        QVERIFY(savePortChoice(c, &error));
        QSettings user(QSettings::UserScope, "KIVO", "Incubator");
        // With fallbacks off, this reads the user file alone, which proves the save wrote there
        // rather than the value being read through from the machine scope.
        user.setFallbacksEnabled(false);
        QCOMPARE(user.value("comPort").toString(), QString("/dev/ttyS0"));
        QCOMPARE(user.value("comFriendly").toString(), QString("COM1"));
    }

    void settingsThatCannotBeStoredAreToldAndKeepTheOldFile()
    {
        QTemporaryDir dir;
        SmallFileSystem fs(dir.path());
        if (!fs.mounted())
            QSKIP("mounting a small file system needs root");
        // Moves the user settings file onto the small mount, as KIVO/Incubator.conf inside it.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        QString error;
        QVERIFY(savePortChoice({QStringLiteral("/dev/ttyS0"), QStringLiteral("COM1")}, &error));
        QVERIFY(fs.makeReadOnly());
        // Once the mount is read-only, the save must fail and its message must name the settings
        // file.
        QVERIFY(!savePortChoice({QStringLiteral("/dev/ttyUSB0"), QStringLiteral("USB")}, &error));
        QVERIFY2(error.contains(QStringLiteral("Incubator.conf")), qPrintable(error));
        // The file on disk still holds the earlier choice.
        QFile stored(QDir(dir.path()).filePath(QStringLiteral("KIVO/Incubator.conf")));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        const QByteArray text = stored.readAll();
        QVERIFY2(text.contains("/dev/ttyS0") && !text.contains("ttyUSB0"), text.constData());
    }

    void aValueThatIsNotAStringCountsAsEmpty()
    {
        // A list stored under the key must come back as an empty path rather than some joined
        // text.
        write(QSettings::UserScope, "comPort", QStringList{"a", "b"});
        QVERIFY(loadPortChoice().path.isEmpty());
    }

    void windowSizeFollowsTheScreen_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QSize>("window");
        // In these rows the height is the screen height minus 100 (1024 gives 924), except the
        // 450-high screen, which gives 522. The width is 1024 on screens at least 1024 wide and
        // 865 on narrower ones, 1023 included.
        QTest::newRow("1280 x 1024") << QSize(1280, 1024) << QSize(1024, 924);
        QTest::newRow("800 x 600") << QSize(800, 600) << QSize(865, 500);
        QTest::newRow("1024 x 450 keeps the design height") << QSize(1024, 450) << QSize(1024, 522);
        QTest::newRow("1023 wide keeps the design width") << QSize(1023, 768) << QSize(865, 668);
    }

    void windowSizeFollowsTheScreen()
    {
        QFETCH(QSize, screen);
        QFETCH(QSize, window);
        QCOMPARE(initialWindowSize(screen), window);
    }

    // Three folders, each "ready" (cache/ and data/), "half" (data/ only),
    // "empty" or "none" (not given); which one is worked in or offered.
    void theDataFolderIsFoundOrOffered_data()
    {
        QTest::addColumn<QString>("started");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("perUser");
        QTest::addColumn<bool>("ask");
        QTest::addColumn<QString>("folder");
        QTest::newRow("a folder with cache and data is worked in where started")
            << "ready" << "ready" << "ready" << false << "started";
        QTest::newRow("started elsewhere: the folder chosen before")
            << "empty" << "ready" << "ready" << false << "saved";
        QTest::newRow("a folder with data alone is not taken")
            << "half" << "none" << "ready" << false << "perUser";
        QTest::newRow("the per-user folder made before the settings were lost")
            << "empty" << "none" << "ready" << false << "perUser";
        QTest::newRow("first run: the per-user folder is offered")
            << "empty" << "none" << "none" << true << "perUser";
        // The saved folder exists but is empty, so it is offered again rather than the half-made
        // per-user folder being used.
        QTest::newRow("a chosen folder that has gone is offered again")
            << "empty" << "empty" << "half" << true << "saved";
    }

    void theDataFolderIsFoundOrOffered()
    {
        QFETCH(QString, started);
        QFETCH(QString, saved);
        QFETCH(QString, perUser);
        QFETCH(bool, ask);
        QFETCH(QString, folder);
        QTemporaryDir root;
        QHash<QString, QString> paths;
        // "none" leaves the path empty, so the plan is given no folder for that role. "half"
        // creates data/ only, and "ready" creates data/ and cache/.
        const auto make = [&](const QString &name, const QString &kind) {
            const QString path = root.filePath(name);
            paths[name] = kind == "none" ? QString() : path;
            if (kind == "half" || kind == "ready")
                QVERIFY(QDir().mkpath(path + "/data"));
            if (kind == "ready")
                QVERIFY(QDir().mkpath(path + "/cache"));
        };
        make("started", started);
        make("saved", saved);
        make("perUser", perUser);
        const datafolder::Plan plan = datafolder::plan(paths["started"], paths["saved"], paths["perUser"]);
        QCOMPARE(plan.askOperator, ask);
        // The expected folder is looked up by role name, so the "none" roles can never be
        // expected.
        QCOMPARE(plan.folder, paths[folder]);
        // Deciding creates nothing.
        QCOMPARE(QDir(root.filePath("started")).exists("cache"), started == "ready");
        QCOMPARE(QDir(root.filePath("perUser")).exists("cache"), perUser == "ready");
    }

    void creatingTheDataFolderMakesBothFoldersOrSaysWhyNot()
    {
        QTemporaryDir root;
        const QString fresh = root.filePath("new/place");
        QString error;
        QVERIFY(datafolder::create(fresh, &error));
        QVERIFY(datafolder::isReady(fresh));
        // Creating a folder that is already ready must succeed again.
        QVERIFY(datafolder::create(fresh, &error));   // again: nothing to do, no failure

        const QString blocked = root.filePath("blocked");
        QVERIFY(QDir().mkpath(blocked + "/cache"));
        // A plain file named data stops the data folder from being made; the error must say so,
        // and the folder stays not ready.
        QFile file(blocked + "/data");   // a file where the folder should be
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(!datafolder::create(blocked, &error));
        QVERIFY2(error.contains("data"), qPrintable(error));
        QVERIFY(!datafolder::isReady(blocked));
    }

    void theChosenDataFolderIsRemembered()
    {
        QCOMPARE(datafolder::loadChoice(), QString());
        QString error;
        // The trailing slash is gone when the choice is read back.
        QVERIFY(datafolder::saveChoice("/srv/incubator/", &error));
        QCOMPARE(datafolder::loadChoice(), QString("/srv/incubator"));
        // The port choice beside it is untouched.
        QVERIFY(loadPortChoice().path.isEmpty());
    }

    void theAboutTextNamesTheVersionAndTheQtItRunsOn()
    {
        const QStringList lines = aboutText().split('\n');
        QCOMPARE(lines.value(0), QString("Программа просмотра статистики инкубатора"));
        // The second line must be exactly "Версия" and three dot-separated numbers. Some later
        // line must start with "Qt " followed by the version of Qt running the test.
        QVERIFY(QRegularExpression("^Версия \\d+\\.\\d+\\.\\d+$").match(lines.value(1)).hasMatch());
        QVERIFY2(lines.filter(QRegularExpression("^Qt ")).value(0).startsWith(QString("Qt ") + qVersion()),
                 qPrintable(aboutText()));
    }

    void captionEndsWithTheVersion()
    {
        QVERIFY(mainWindowCaption().startsWith("Программа просмотра статистики инкубатора v"));
        // The caption must hold a v followed by three dot-separated numbers after the fixed title.
        QVERIFY(QRegularExpression("v\\d+\\.\\d+\\.\\d+").match(mainWindowCaption()).hasMatch());
    }
};

QTEST_GUILESS_MAIN(TestAppCore)
#include "test_appcore.moc"
