/*
 * Tests the task editor window TRule against a temporary data folder. Each case writes the profile
 * library, the cabinet list and per-cabinet task files in cp1251. It then builds TRule with a
 * ScriptedOperator, which records messages and questions and gives the scripted yes/no answer, and
 * attaches a DialogScript where input boxes or dialogs would open. The click handlers are called
 * directly, and the widgets, the model and the files written back are checked. The stage dialog
 * TAddPrf and the add-profile dialog TaddRule are also tested on their own.
 */
#include <QtTest>
#include <QLabel>
#include <QTreeWidget>

#include "link/cp1251.h"
#include "link/operatorui.h"
#include "rulescript.h"
#include "tasks/cabinettabs.h"
#include "tasks/rolluppanel.h"

namespace {

// The data files are stored in cp1251, so fixtures and expected file contents go through the same
// encoding to match byte for byte.
QByteArray cp(const QString &text)
{
    return cp1251::encode(text);
}

// Two profiles, each a header "name - days д. hours час." followed by indented stage lines of
// duration, temperature and humidity, with lines ending in CR LF. A header's duration is the sum
// of its stages: 02 d 00 h + 00 d 18 h gives the broiler's 02 d 18 h.
const QByteArray library = cp(QStringLiteral("Бройлер - 02 д. 18 час.\r\n  02 д. 00 час., \t37.5°C 55%\r\n"
                                             "  00 д. 18 час., \t37.0°C 70%\r\nУтка - 01 д. 00 час.\r\n"
                                             "  01 д. 00 час., \t37.8°C 60%\r\n"));
// One placed profile with start and end times on the header and on each stage. The second stage
// starts when the first ends, and the profile ends with its last stage. For example, 10:00 plus 2
// days gives 10:00 two days on, and adding 18 hours gives 04:00 the next day.
const QByteArray broilerTask = cp(QStringLiteral("Бройлер - 02 д. 18 час., \t11.07.2008 10:00 \t14.07.2008 04:00\r\n"
                                                 "  02 д. 00 час., \t37.5°C 55%, \t11.07.2008 10:00 \t13.07.2008 10:00\r\n"
                                                 "  00 д. 18 час., \t37.0°C 70%, \t13.07.2008 10:00 \t14.07.2008 04:00\r\n"));

// Reads only top-level rows. In rule1 the stages are top-level rows too, with an empty first
// column, which is why expected columns look like "*Бройлер", "", "".
QStringList column(QTreeWidget *view, int c)
{
    QStringList texts;
    for (int i = 0; i < view->topLevelItemCount(); ++i)
        texts << view->topLevelItem(i)->text(c);
    return texts;
}

// Counts bluish-green pixels: low red, high green and blue, and green and blue close to each
// other. The loops stop at the image edge as well as at the rect, so a row rect wider than the
// grabbed viewport is clipped, not read out of range.
int tealPixels(const QImage &image, const QRect &rect)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom() && y < image.height(); ++y) {
        for (int x = rect.left(); x <= rect.right() && x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() < 70 && c.green() > 90 && c.blue() > 90 && qAbs(c.green() - c.blue()) < 30)
                ++count;
        }
    }
    return count;
}

}  // namespace

// Each slot checks one behaviour of the task window or its dialogs; the _data slots feed the slot
// of the same name row by row.
class TestTRule : public QObject
{
    Q_OBJECT
private slots:
    void whatCouldNotBeReadIsToldOnceAtStart();
    void withoutCabinetsThePanelIsRolledUp();
    void cabinetNumbersOutside1To63AreRefused_data();
    void cabinetNumbersOutside1To63AreRefused();
    void theSelectedRowDecidesTheTaskButtons();
    void profileRowsAreTealAndStageRowsPlain();
    void closingAndReopeningKeepsTheStateAndSavesTheTask();
    void deletingACabinetRemovesItsTaskForGood();
    void aProfileIsPlacedOnTheCalendarAndOverlapsAreWarned();
    void changingAStageMarksTheProfileOnce();
    void changingAProfileStartMovesItsStages();
    void theLibraryIsEditedThroughItsDialogs();
    void theStageDialogRefusesBadValuesAndKeepsACommaInTheTemperature();
    void theAddProfileDialogNeedsAProfileUnlessTheListIsHidden();
    void buildingTheTaskFileOffersTheUpload();
    void aTaskFileThatCannotBeWrittenIsReportedAndNothingOffered();
    void setPointsOutOfBoundsAreMarkedAndKeepTheTaskFileFromBeingBuilt();
    void theEndOfTheProgramWritesTheLibraryAndTheCabinetList();
    void aRolledUpCaptionHoldsItsTitleInALargeFont();
};

// The second line of the cabinet list is not a number. The bad text is quoted in a single message
// at construction, the good number 3 is kept, and both library profiles still load.
void TestTRule::whatCouldNotBeReadIsToldOnceAtStart()
{
    DataFixture data;
    data.write("profiles.txt", library);
    data.write("bus.txt", cp(QStringLiteral("3\r\nабв\r\n")));
    ScriptedOperator ui;
    TRule rule(ui, TaskDataFolder(data.data()));
    QCOMPARE(ui.messages.size(), 1);
    QVERIFY(ui.messages[0].contains("«абв»"));
    QCOMPARE(rule.BUS->numbers(), QList<int>{3});
    QCOMPARE(rule.BoxLabel->text(), QStringLiteral("Задание шкафа №3"));
    // Two top-level rows, one per library profile, with their stages beneath them.
    QCOMPARE(rule.prf1->topLevelItemCount(), 2);
}

// Empty files give no message. The cabinet panel stays rolled up with deletion off until a cabinet
// exists, while building the task file and adding a profile stay available.
void TestTRule::withoutCabinetsThePanelIsRolledUp()
{
    DataFixture data;
    data.write("profiles.txt", "");
    data.write("bus.txt", "");
    ScriptedOperator ui;
    TRule rule(ui, TaskDataFolder(data.data()));
    DialogScript script;
    script.attach(rule);
    QVERIFY(ui.messages.isEmpty());
    QVERIFY(rule.cabinetsPanel->isRolledUp());
    QVERIFY(!rule.boxDel->isEnabled());
    QVERIFY(rule.spSkinSpeedButton1->isEnabled());
    QVERIFY(rule.add->isEnabled());

    // Answers are used in order, one per input box. The spaces around " 2 " must be trimmed.
    // Cabinets are kept in ascending order, so 2 lands before 5 as the first tab.
    script.answers = QStringList{"5", " 2 "};
    rule.spSkinButton1Click();
    QVERIFY(!rule.cabinetsPanel->isRolledUp());
    QVERIFY(rule.boxDel->isEnabled());
    rule.spSkinButton1Click();
    QCOMPARE(rule.BUS->numbers(), (QList<int>{2, 5}));
    QCOMPARE(rule.BUS->tabText(0), QStringLiteral("2"));
    QCOMPARE(rule.BoxLabel->text(), QStringLiteral("Задание шкафа №2"));
    // Both input boxes opened with the same caption, as recorded by the script.
    QCOMPARE(script.captions, (QStringList{"Добавить шкаф", "Добавить шкаф"}));
}

// Rows cover both ends of the 1..63 range and a negative number with one shared message. A word is
// reported as not a number, quoting what was typed.
void TestTRule::cabinetNumbersOutside1To63AreRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("0") << "0" << "Номер шкафа должен быть от 1 до 63!";
    QTest::newRow("64") << "64" << "Номер шкафа должен быть от 1 до 63!";
    QTest::newRow("-1") << "-1" << "Номер шкафа должен быть от 1 до 63!";
    QTest::newRow("not a number") << "седьмой" << "Неверное число: «седьмой»";
}

void TestTRule::cabinetNumbersOutside1To63AreRefused()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    DataFixture data;
    ScriptedOperator ui;
    TRule rule(ui, TaskDataFolder(data.data()));
    // Construction on an empty folder may report things of its own; they are dropped so only the
    // refusal is compared.
    ui.messages.clear();
    DialogScript script;
    script.attach(rule);
    script.answers = QStringList{typed};
    rule.spSkinButton1Click();
    QCOMPARE(ui.messages, QStringList{message});
    // A refused number adds no tab and does not unroll the panel.
    QCOMPARE(rule.BUS->count(), 0);
    QVERIFY(rule.cabinetsPanel->isRolledUp());
}

void TestTRule::theSelectedRowDecidesTheTaskButtons()
{
    DataFixture data;
    data.write("profiles.txt", library);
    data.write("bus.txt", "1\r\n");
    data.write("1.txt", broilerTask);
    ScriptedOperator ui;
    TRule rule(ui, TaskDataFolder(data.data()));
    // Three rows: the profile header and its two stages. With nothing selected yet, cabinet-task
    // deletion and adding a stage are off.
    QCOMPARE(rule.rule1->topLevelItemCount(), 3);
    QVERIFY(!rule.del->isEnabled());
    QVERIFY(!rule.ruleAdd1->isEnabled());

    // A stage row (row 2) allows editing and deleting the stage but not start, which belongs to
    // header rows.
    rule.selectTaskLine(2);
    rule.rule1Click();
    QVERIFY(rule.ruleEdit1->isEnabled());
    QVERIFY(rule.ruleDel1->isEnabled());
    QVERIFY(!rule.start->isEnabled());
    QVERIFY(rule.del->isEnabled() && rule.ruleAdd1->isEnabled());

    // On the header row it is the other way round: start is on, and stage editing and deletion are
    // off.
    rule.selectTaskLine(0);
    rule.rule1Click();
    QVERIFY(!rule.ruleEdit1->isEnabled());
    QVERIFY(!rule.ruleDel1->isEnabled());
    QVERIFY(rule.start->isEnabled());

    // The library buttons stay off until a library line is selected, then all three come on
    // together.
    QVERIFY(!rule.prfAdd->isEnabled());
    rule.selectProfileLine(0);
    rule.prf1Click();
    QVERIFY(rule.prfAdd->isEnabled() && rule.prfDel->isEnabled() && rule.editPrf->isEnabled());
}

// The window must be shown and exposed before grabbing the viewport, or no rows would be painted.
// The header row is expected to carry the teal background and the stage row none of it.
void TestTRule::profileRowsAreTealAndStageRowsPlain()
{
    DataFixture data;
    data.write("bus.txt", "1\r\n");
    data.write("1.txt", broilerTask);
    ScriptedOperator ui;
    TRule rule(ui, TaskDataFolder(data.data()));
    rule.resize(1200, 600);
    rule.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rule));
    const QImage image = rule.rule1->viewport()->grab().toImage();
    const QRect profileRow = rule.rule1->visualItemRect(rule.rule1->topLevelItem(0));
    const QRect stageRow = rule.rule1->visualItemRect(rule.rule1->topLevelItem(1));
    QVERIFY(tealPixels(image, profileRow) > 20);
    QCOMPARE(tealPixels(image, stageRow), 0);
}

// Closing only hides the window. Showing it again must bring back the tab, label, rows and both
// selections, and the close must already have written the task file.
void TestTRule::closingAndReopeningKeepsTheStateAndSavesTheTask()
{
    DataFixture data;
    data.write("profiles.txt", library);
    data.write("bus.txt", "1\r\n2\r\n");
    data.write("2.txt", broilerTask);
    ScriptedOperator ui;
    TRule rule(ui, TaskDataFolder(data.data()));
    DialogScript script;
    script.attach(rule);
    rule.show();
    rule.BUS->setCurrentIndex(1);
    rule.selectTaskLine(0);
    // The stage dialog is filled with 1 day, 0 hours, temperature "36.5" and humidity "40".
    script.runs = {DialogScript::stage(1, 0, "36.5", "40")};
    // With the header row selected, the new stage goes first and starts when the profile starts,
    // as the saved line shows. The old stages move one day later.
    rule.ruleAdd1Click();
    rule.selectProfileLine(3);
    rule.selectTaskLine(1);

    QVERIFY(rule.close());
    QVERIFY(!rule.isVisible());
    // The close wrote the new stage line in the file format, running from the profile's start to
    // one day later.
    QVERIFY(data.read("2.txt").contains(cp(QStringLiteral("  01 д. 00 час., \t36.5°C 40%, \t11.07.2008 10:00 \t12.07.2008 10:00"))));

    rule.show();
    QCOMPARE(rule.BUS->currentIndex(), 1);
    QCOMPARE(rule.BoxLabel->text(), QStringLiteral("Задание шкафа №2"));
    // Four rows now. The star marks the profile as changed since it was loaded.
    QCOMPARE(column(rule.rule1, 0), (QStringList{"*Бройлер", "", "", ""}));
    // The added day pushes the profile's end from 04:00 on its old day to 04:00 one day later.
    QCOMPARE(column(rule.rule1, 4).last(), QStringLiteral("15.07.2008 04:00"));
    QCOMPARE(rule.selectedProfileLine(), 3);
    QCOMPARE(rule.selectedTaskLine(), 1);
    QVERIFY(rule.ruleEdit1->isEnabled());
}

// A "no" leaves the cabinet. A "yes" removes its tab and its task file, rolls the panel up and
// turns deletion off.
void TestTRule::deletingACabinetRemovesItsTaskForGood()
{
    DataFixture data;
    data.write("bus.txt", "5\r\n");
    data.write("5.txt", broilerTask);
    ScriptedOperator ui;
    TRule rule(ui, TaskDataFolder(data.data()));
    DialogScript script;
    script.attach(rule);

    ui.answer = false;
    rule.boxDelClick();
    QCOMPARE(ui.questions, QStringList{"Удалить шкаф №5"});
    QCOMPARE(rule.BUS->count(), 1);

    ui.answer = true;
    rule.boxDelClick();
    QCOMPARE(rule.BUS->count(), 0);
    QVERIFY(!QFile::exists(data.path("5.txt")));
    QVERIFY(rule.cabinetsPanel->isRolledUp());
    QVERIFY(!rule.boxDel->isEnabled());

    // Adding cabinet 5 again starts with no rows, so nothing of the deleted task survives in
    // memory either.
    script.answers = QStringList{"5"};
    rule.spSkinButton1Click();
    QCOMPARE(rule.rule1->topLevelItemCount(), 0);
}

void TestTRule::aProfileIsPlacedOnTheCalendarAndOverlapsAreWarned()
{
    DataFixture data;
    data.write("profiles.txt", library);
    data.write("bus.txt", "1\r\n");
    ScriptedOperator ui;
    TRule rule(ui, TaskDataFolder(data.data()));
    DialogScript script;
    script.attach(rule);

    // Places library profile 0 starting at hour 10 of the chosen day.
    script.runs = {DialogScript::start(0, QDate(2008, 7, 11), 10)};
    rule.spSkinButton6Click();
    // The add dialog lists one entry per library profile, by its header text.
    QCOMPARE(rule.addRule->prf->count(), 2);
    QCOMPARE(rule.addRule->prf->item(1)->text(), QStringLiteral("Утка - 01 д. 00 час."));
    // Header and first stage start together, and the second stage starts two days later at 10:00.
    // The ends follow from the durations: 2 days, then 18 hours to 04:00.
    QCOMPARE(column(rule.rule1, 3), (QStringList{"11.07.2008 10:00", "11.07.2008 10:00", "13.07.2008 10:00"}));
    QCOMPARE(column(rule.rule1, 4), (QStringList{"14.07.2008 04:00", "13.07.2008 10:00", "14.07.2008 04:00"}));
    QCOMPARE(column(rule.rule1, 2)[1], QStringLiteral("37.5°C 55%"));
    QVERIFY(ui.messages.isEmpty());

    // One hour after the first one ends: no warning.
    script.runs = {DialogScript::start(1, QDate(2008, 7, 14), 5)};
    rule.spSkinButton6Click();
    QVERIFY(ui.messages.isEmpty());
    QCOMPARE(rule.rule1->topLevelItemCount(), 5);

    // Starting at the very hour the first one ends.
    script.runs = {DialogScript::start(1, QDate(2008, 7, 14), 4)};
    rule.spSkinButton6Click();
    QCOMPARE(ui.messages, QStringList{"Правила перерываются!"});
    QCOMPARE(rule.rule1->topLevelItemCount(), 7);
}

// The same stage is edited twice with the same values. The profile must be starred once, not
// twice, and a comma in "37,0" must be accepted.
void TestTRule::changingAStageMarksTheProfileOnce()
{
    DataFixture data;
    data.write("profiles.txt", library);
    data.write("bus.txt", "1\r\n");
    data.write("1.txt", broilerTask);
    ScriptedOperator ui;
    TRule rule(ui, TaskDataFolder(data.data()));
    DialogScript script;
    script.attach(rule);

    for (int round = 0; round < 2; ++round) {
        rule.selectTaskLine(1);
        rule.rule1Click();
        script.runs = {DialogScript::stage(3, 0, "37,0", "50")};
        rule.ruleEdit1Click();
    }
    // Still a single star after two edits.
    QCOMPARE(column(rule.rule1, 0)[0], QStringLiteral("*Бройлер"));
    // The first stage is now 3 days instead of 2.
    QCOMPARE(column(rule.rule1, 1)[1], QStringLiteral("03 д. 00 час."));
    // The second stage moves one day later with it, so its end goes from 04:00 on its old day to
    // 04:00 the next.
    QCOMPARE(column(rule.rule1, 4)[2], QStringLiteral("15.07.2008 04:00"));
    QVERIFY(ui.messages.isEmpty());
}

// Start on the header row opens the add dialog preset from the profile. Any other preset rejects,
// and the test then fails on the times.
void TestTRule::changingAProfileStartMovesItsStages()
{
    DataFixture data;
    data.write("bus.txt", "1\r\n");
    data.write("1.txt", broilerTask);
    ScriptedOperator ui;
    TRule rule(ui, TaskDataFolder(data.data()));
    DialogScript script;
    script.attach(rule);

    rule.selectTaskLine(0);
    script.runs = {[](QDialog &dialog) {
        auto &add = dynamic_cast<TaddRule &>(dialog);
        // Preset from the profile, with the profile list hidden.
        if (add.d->selectedDate() != QDate(2008, 7, 11) || add.h->value() != 10 || !add.prf->isHidden())
            return int(QDialog::Rejected);
        // Profile index -1 since the list is hidden. The new start is 23:00 of the chosen day.
        return DialogScript::start(-1, QDate(2008, 12, 31), 23)(dialog);
    }};
    rule.startClick();
    // Both the header and the first stage take the new start. The second stage follows 2 days
    // later at the same hour.
    QCOMPARE(column(rule.rule1, 3), (QStringList{"31.12.2008 23:00", "31.12.2008 23:00", "02.01.2009 23:00"}));
    // The list is shown again afterwards, so the next add-profile dialog offers the profiles.
    QVERIFY(!rule.addRule->prf->isHidden());
    // Moving a start does not star the profile.
    QCOMPARE(column(rule.rule1, 0)[0], QStringLiteral("Бройлер"));
}

// Library lines count headers and stages together. Before any edit: broiler 0–2, duck 3–4.
void TestTRule::theLibraryIsEditedThroughItsDialogs()
{
    DataFixture data;
    data.write("profiles.txt", library);
    ScriptedOperator ui;
    TRule rule(ui, TaskDataFolder(data.data()));
    DialogScript script;
    script.attach(rule);

    script.answers = QStringList{"Перепел японский"};
    rule.spSkinButton10Click();
    QCOMPARE(rule.selectedProfileLine(), 5);
    QCOMPARE(rule.prf1->topLevelItem(2)->text(0), QStringLiteral("Перепел - 00 д. 00 час."));

    // Two stages of 20 and 10 hours. Each add selects the new stage line, 6 then 7. The header
    // sums them: 30 hours is 01 d 06 h.
    script.runs = {DialogScript::stage(0, 20, "37.5", "55"), DialogScript::stage(0, 10, "37,5", "55")};
    rule.prfAddClick();
    QCOMPARE(rule.selectedProfileLine(), 6);
    rule.prfAddClick();
    QCOMPARE(rule.selectedProfileLine(), 7);
    QCOMPARE(rule.prf1->topLevelItem(2)->text(0), QStringLiteral("Перепел - 01 д. 06 час."));
    // A dot typed in the stage dialog is saved as a dot in the line.
    QCOMPARE(rule.prf1->topLevelItem(2)->child(0)->text(0), QStringLiteral("  00 д. 20 час., \t37.5°C 55%"));

    // Renaming from the header keeps the summed duration.
    rule.selectProfileLine(5);
    script.answers = QStringList{"Перепел2"};
    rule.editPrfClick();
    QCOMPARE(rule.prf1->topLevelItem(2)->text(0), QStringLiteral("Перепел2 - 01 д. 06 час."));

    // A stage is preset from its line; cancelling changes nothing.
    rule.selectProfileLine(6);
    bool presetSeen = false;
    script.runs = {[&presetSeen](QDialog &dialog) {
        auto &stage = dynamic_cast<TAddPrf &>(dialog);
        presetSeen = stage.t->text() == QStringLiteral("37,5") && stage.hum->text() == QStringLiteral("55")
            && stage.h->value() == 20 && stage.d->value() == 0;
        return int(QDialog::Rejected);
    }};
    // A copy of the library model, compared after cancelling and after a refused deletion.
    const auto before = rule.model().prf;
    rule.prfListBoxDblClick();
    QVERIFY(presetSeen);
    QCOMPARE(rule.model().prf, before);

    ui.answer = false;
    rule.prfDelClick();
    QCOMPARE(rule.model().prf, before);
    ui.answer = true;
    rule.prfDelClick();
    QCOMPARE(rule.prf1->topLevelItem(2)->text(0), QStringLiteral("Перепел2 - 00 д. 10 час."));
    QCOMPARE(rule.selectedProfileLine(), -1);
    QVERIFY(!rule.prfDel->isEnabled());

    // "Ут" begins the later "Утка": that one ends up selected.
    rule.selectProfileLine(0);
    script.answers = QStringList{"Ут"};
    rule.prfListBoxDblClick();
    QCOMPARE(rule.selectedProfileLine(), 3);
    QCOMPARE(rule.prf1->topLevelItem(0)->text(0), QStringLiteral("Ут - 02 д. 18 час."));

    // Deleting from a header asks its own question and removes the profile with all its stages.
    rule.selectProfileLine(0);
    rule.prfDelClick();
    // Questions accumulate over the test: two stage deletions, then the profile deletion.
    QCOMPARE(ui.questions, (QStringList{"Удалить выбранный этап инкубации?", "Удалить выбранный этап инкубации?",
                                        "Удалить выбранный профиль и все его этапы?"}));
    QCOMPARE(rule.prf1->topLevelItemCount(), 2);
    QCOMPARE(rule.prf1->topLevelItem(0)->text(0), QStringLiteral("Утка - 01 д. 00 час."));
}

// The stage dialog alone: defaults of 37,0 and 20.
void TestTRule::theStageDialogRefusesBadValuesAndKeepsACommaInTheTemperature()
{
    ScriptedOperator ui;
    TAddPrf stage(ui);
    QCOMPARE(stage.t->text(), QStringLiteral("37,0"));
    QCOMPARE(stage.hum->text(), QStringLiteral("20"));

    // The temperature field turns every dot into a comma, both for set text and for typed keys.
    // The cursor lands after the inserted comma.
    stage.t->setText("37.5");
    QCOMPARE(stage.t->text(), QStringLiteral("37,5"));
    stage.t->setCursorPosition(1);
    QTest::keyClick(stage.t, Qt::Key_Period);
    QCOMPARE(stage.t->text(), QStringLiteral("3,7,5"));
    QCOMPARE(stage.t->cursorPosition(), 2);

    // With 0 days and 0 hours the period is refused first, even though "abc" is not a temperature
    // either, so the period is checked before the temperature.
    stage.t->setText("abc");
    stage.okButton->click();
    QCOMPARE(ui.messages, QStringList{"Укажите период!"});
    QCOMPARE(stage.result(), int(QDialog::Rejected));

    // 38,1 is refused while 38,0 passes, and 91 is refused while 90 passes. The result stays
    // Rejected after each refused click, so the dialog does not close.
    stage.d->setValue(1);
    stage.t->setText("38,1");
    stage.okButton->click();
    stage.t->setText("38,0");
    stage.hum->setText("91");
    stage.okButton->click();
    QCOMPARE(ui.messages, (QStringList{"Укажите период!", "Неверная температура!", "Неверная влажность!"}));
    QCOMPARE(stage.result(), int(QDialog::Rejected));

    stage.hum->setText("90");
    stage.okButton->click();
    QCOMPARE(stage.result(), int(QDialog::Accepted));
    // Accepted values are copied out, with the comma text read as 38.0.
    TLineFields f;
    stage.takeInto(f);
    QCOMPARE(f.Days, 1);
    QCOMPARE(f.Temperature, 38.0f);
    QCOMPARE(f.Humidity, 90);

    // Presetting writes the temperature back with a comma.
    f.Temperature = 37.6f;
    stage.preset(f);
    QCOMPARE(stage.t->text(), QStringLiteral("37,6"));
}

// Weeks start on Monday and today is preselected. OK needs a selected profile. A new list clears
// the selection and turns OK off again. Hiding the list allows OK with no selection.
void TestTRule::theAddProfileDialogNeedsAProfileUnlessTheListIsHidden()
{
    TaddRule add;
    QCOMPARE(add.d->firstDayOfWeek(), Qt::Monday);
    QCOMPARE(add.d->selectedDate(), QDate::currentDate());
    add.setProfiles({"А - 00 д. 00 час.", "Б - 00 д. 00 час."});
    add.FormActivate();
    QVERIFY(!add.ok->isEnabled());
    add.prf->setCurrentRow(1);
    QVERIFY(add.ok->isEnabled());
    QCOMPARE(add.selectedProfile(), 1);
    add.setProfiles({"В - 00 д. 00 час."});
    QVERIFY(!add.ok->isEnabled());
    add.setProfileListShown(false);
    QVERIFY(add.ok->isEnabled());
}

// The task file is written before the question in both runs. A "no" keeps the window and sends no
// signal. A "yes" sends the file's path and hides the window.
void TestTRule::buildingTheTaskFileOffersTheUpload()
{
    DataFixture data;
    data.write("bus.txt", "1\r\n");
    data.write("1.txt", broilerTask);
    ScriptedOperator ui;
    TRule rule(ui, TaskDataFolder(data.data()));
    QSignalSpy upload(&rule, &TRule::uploadRequested);
    rule.show();

    ui.answer = false;
    rule.spSkinSpeedButton1Click();
    QCOMPARE(ui.questions, QStringList{"Файл задания создан. Записать его в устройство?"});
    QCOMPARE(upload.count(), 0);
    QVERIFY(rule.isVisible());
    // Expected size 82 bytes for the one-profile, two-stage task.
    QCOMPARE(data.read("rule.bin").size(), 1 + 1 + 8 * 5 + 8 * 5);

    ui.answer = true;
    rule.spSkinSpeedButton1Click();
    QCOMPARE(upload.count(), 1);
    QCOMPARE(upload[0][0].toString(), data.path("rule.bin"));
    QVERIFY(!rule.isVisible());
}

// A directory named rule.bin cannot be opened as a file. One message naming it is given, with no
// question and no signal.
void TestTRule::aTaskFileThatCannotBeWrittenIsReportedAndNothingOffered()
{
    DataFixture data;
    ScriptedOperator ui;
    TRule rule(ui, TaskDataFolder(data.data()));
    QSignalSpy upload(&rule, &TRule::uploadRequested);
    ui.messages.clear();
    QVERIFY(QDir(data.data()).mkdir("rule.bin"));
    ui.answer = true;
    rule.spSkinSpeedButton1Click();
    QCOMPARE(ui.messages.size(), 1);
    QVERIFY(ui.messages[0].contains("rule.bin"));
    QVERIFY(ui.questions.isEmpty());
    QCOMPARE(upload.count(), 0);
}

// The second stage's temperature and humidity are outside the limits. The row must be marked, and
// building must refuse, leaving the old file untouched.
void TestTRule::setPointsOutOfBoundsAreMarkedAndKeepTheTaskFileFromBeingBuilt()
{
    DataFixture data;
    data.write("bus.txt", "1\r\n");
    // A hand-edited second stage: 50.0 °C and 300 %.
    data.write("1.txt", QByteArray(broilerTask).replace("37.0\xB0" "C 70%", "50.0\xB0" "C 300%"));
    data.write("rule.bin", "the task file before");
    ScriptedOperator ui;
    TRule rule(ui, TaskDataFolder(data.data()));
    QSignalSpy upload(&rule, &TRule::uploadRequested);
    QCOMPARE(rule.rule1->topLevelItemCount(), 3);
    const int setpoint = 2;
    // Column 2 holds the set points. Row 1 (the first stage) is within limits and gets neither
    // tooltip nor icon.
    QVERIFY(rule.rule1->topLevelItem(1)->toolTip(setpoint).isEmpty());
    QVERIFY(rule.rule1->topLevelItem(1)->icon(setpoint).isNull());
    const QString told = rule.rule1->topLevelItem(2)->toolTip(setpoint);
    // The tooltip gives both out-of-range values with the limits, using commas as decimal
    // separators.
    QCOMPARE(told, QStringLiteral("температура 50,0 °C вне пределов 32,0–38,0 °C, влажность 300 % вне пределов 20–90 %"));
    QVERIFY(!rule.rule1->topLevelItem(2)->icon(setpoint).isNull());

    ui.messages.clear();
    ui.answer = true;
    rule.spSkinSpeedButton1Click();
    QCOMPARE(ui.messages.size(), 1);
    // The refusal names cabinet, profile and stage, with stages counted from 1.
    QVERIFY2(ui.messages[0].contains(QStringLiteral("Шкаф 1, профиль Бройлер, этап 2: температура 50,0 °C")),
             qPrintable(ui.messages[0]));
    QVERIFY(ui.questions.isEmpty());
    QCOMPARE(upload.count(), 0);
    QCOMPARE(data.read("rule.bin"), QByteArray("the task file before"));
}

// Cabinets 7 and 3 and a profile are added, then the end of the program is run twice. The second
// call must not write again.
void TestTRule::theEndOfTheProgramWritesTheLibraryAndTheCabinetList()
{
    DataFixture data;
    data.write("profiles.txt", library);
    {
        ScriptedOperator ui;
        TRule rule(ui, TaskDataFolder(data.data()));
        DialogScript script;
        script.attach(rule);
        script.answers = QStringList{"7", "3", "Индюк"};
        rule.spSkinButton1Click();
        rule.spSkinButton1Click();
        rule.spSkinButton10Click();
        rule.FormDestroy();
        rule.FormDestroy();  // once only
    }
    // The list is saved in ascending order, whatever order the cabinets were added in.
    QCOMPARE(data.read("bus.txt"), QByteArray("3\r\n7\r\n"));
    QVERIFY(data.read("profiles.txt").endsWith(cp(QStringLiteral("Индюк - 00 д. 00 час.\r\n"))));
    // An empty task file is written even for a cabinet with no profiles.
    QCOMPARE(data.read("3.txt"), QByteArray());
}

// With the system's font twice as large, the rolled-up panel keeps a caption
// tall enough for its title.
void TestTRule::aRolledUpCaptionHoldsItsTitleInALargeFont()
{
    // The font change is global to the application. The scope guard restores it even when a check
    // fails and returns early.
    const QFont systemFont = QApplication::font();
    QFont large = systemFont;
    large.setPointSizeF(large.pointSizeF() * 2);
    QApplication::setFont(large);
    const auto restore = qScopeGuard([&] { QApplication::setFont(systemFont); });
    DataFixture data;
    data.write("profiles.txt", "");
    data.write("bus.txt", "");
    ScriptedOperator ui;
    TRule rule(ui, TaskDataFolder(data.data()));
    QVERIFY(rule.cabinetsPanel->isRolledUp());
    QFont bold = large;
    bold.setBold(true);
    // The rolled-up height must fit the caption title in bold at the doubled size, plus 2 pixels.
    QVERIFY2(rule.cabinetsPanel->maximumHeight() >= QFontMetrics(bold).height() + 2,
             qPrintable(QString::number(rule.cabinetsPanel->maximumHeight())));
}

// Creates the application object that widget tests need, then runs every slot.
QTEST_MAIN(TestTRule)
#include "test_trule.moc"
