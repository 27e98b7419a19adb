/*
 * Main window of the task editor: a left column of cabinet tabs above the shown cabinet's task as
 * a five-column table, and a sideways roll-up library of profiles and their stages on the right.
 * The data lives in m_model: the library lines prf, the shown task's lines rule, the shared
 * scratch fields and the set of cabinets. Handlers edit it through profiles:: and tasks::
 * functions and redraw with RefreshProfiles or RecalcTask, which rebuild their tree from scratch,
 * so selections are restored afterwards by line index. BUSChange passes the current tab's cabinet
 * to m_model.showCabinet and is called before saving, building the task file and deleting a
 * cabinet.
 */
#include "trule.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "link/cp1251.h"
#include "link/operatorui.h"
#include "tasks/cabinettabs.h"
#include "tasks/cabinettask.h"
#include "tasks/profilelibrary.h"
#include "tasks/rolluppanel.h"
#include "tasks/taddprf.h"
#include "tasks/taddrule.h"

namespace {

// Item data role that holds a library item's index into m_model.prf. Task rows use their top-level
// index instead.
constexpr int LineRole = Qt::UserRole;
constexpr int LibraryWidth = 400;  // room for a stage line at first

// Column order of rule1; the header labels set in buildControls follow it.
enum TaskColumn { ProfileColumn, IntervalColumn, SetpointColumn, StartColumn, EndColumn };

// Profile rows (those with a caption) in teal and bold; stage rows plain.
class TaskRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // A row counts as a profile row when its Profile column text is non-empty, whichever column is
    // being painted, so every cell of that row gets the same style.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!index.siblingAtColumn(ProfileColumn).data().toString().isEmpty()) {
            option->font.setBold(true);
            option->palette.setColor(QPalette::Text, QColor(0, 128, 128));
        }
    }
};

QIcon standardIcon(QStyle::StandardPixmap which)
{
    return QApplication::style()->standardIcon(which);
}

QPushButton *iconButton(const QString &text, QStyle::StandardPixmap icon, QWidget *parent)
{
    auto *button = new QPushButton(standardIcon(icon), text, parent);
    return button;
}

}  // namespace

// The dialog callbacks are set first. inputText returns false on cancel and leaves text untouched;
// on OK it writes the edited value back into text.
TRule::TRule(OperatorUi &ui, TaskDataFolder folder, QWidget *parent)
    : QMainWindow(parent), m_ui(ui), m_model(std::move(folder))
{
    dialogs.inputText = [this](const QString &caption, const QString &prompt, QString &text) {
        QInputDialog box(this);
        box.setWindowTitle(caption);
        box.setLabelText(prompt);
        box.setTextValue(text);
        box.setOkButtonText(QStringLiteral("OK"));
        box.setCancelButtonText(QStringLiteral("Отмена"));
        if (box.exec() != QDialog::Accepted)
            return false;
        text = box.textValue();
        return true;
    };
    dialogs.exec = [](QDialog &dialog) { return dialog.exec(); };
    // FormCreate fills widgets that buildControls creates, so this order is required.
    buildControls();
    FormCreate();
}

TRule::~TRule()
{
    // Saving on destruction goes through FormDestroy, whose m_destroyed flag keeps it to a single
    // run.
    FormDestroy();
}

void TRule::buildControls()
{
    setWindowTitle(QStringLiteral("Редактор заданий"));
    AddPrf = new TAddPrf(m_ui, this);
    addRule = new TaddRule(this);

    auto *tools = addToolBar(QStringLiteral("Задание"));
    tools->setMovable(false);
    tools->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // spSkinSpeedButton1 builds the task file, spSkinSpeedButton2 adds a cabinet, boxDel removes
    // the current one and spSkinSpeedButton3 closes the window; they are connected below.
    spSkinSpeedButton1 = tools->addAction(standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Создать файл задания"));
    tools->addSeparator();
    spSkinSpeedButton2 = tools->addAction(standardIcon(QStyle::SP_FileDialogNewFolder), QStringLiteral("Добавить шкаф"));
    boxDel = tools->addAction(standardIcon(QStyle::SP_TrashIcon), QStringLiteral("Удалить шкаф"));
    tools->addSeparator();
    spSkinSpeedButton3 = tools->addAction(standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Закрыть"));
    connect(spSkinSpeedButton1, &QAction::triggered, this, &TRule::spSkinSpeedButton1Click);
    // spSkinSpeedButton2 is wired to spSkinButton1Click, the add-cabinet handler.
    connect(spSkinSpeedButton2, &QAction::triggered, this, &TRule::spSkinButton1Click);
    connect(boxDel, &QAction::triggered, this, &TRule::boxDelClick);
    connect(spSkinSpeedButton3, &QAction::triggered, this, &TRule::spSkinSpeedButton3Click);

    // The library on the right.
    auto *library = new QWidget;
    prf1 = new QTreeWidget(library);
    prf1->setHeaderHidden(true);
    // Lines are shown whole; a narrow panel scrolls sideways instead of cutting them.
    prf1->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    prf1->header()->setStretchLastSection(false);
    prf1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    prf1->setSelectionBehavior(QAbstractItemView::SelectRows);
    prf1->setAllColumnsShowFocus(true);
    prf1->setAutoExpandDelay(0);
    prfAdd = iconButton(QStringLiteral("Добавить этап"), QStyle::SP_FileIcon, library);
    prfDel = iconButton(QStringLiteral("Удалить"), QStyle::SP_TrashIcon, library);
    spSkinButton10 = iconButton(QStringLiteral("Новый профиль"), QStyle::SP_DirIcon, library);
    editPrf = iconButton(QStringLiteral("Изменить"), QStyle::SP_FileDialogDetailedView, library);
    auto *libraryButtons = new QGridLayout;
    libraryButtons->addWidget(prfAdd, 0, 0);
    libraryButtons->addWidget(prfDel, 0, 1);
    libraryButtons->addWidget(spSkinButton10, 1, 0);
    libraryButtons->addWidget(editPrf, 1, 1);
    auto *libraryLayout = new QVBoxLayout(library);
    libraryLayout->setContentsMargins(4, 4, 4, 4);
    libraryLayout->addWidget(prf1, 1);
    libraryLayout->addLayout(libraryButtons);
    profilesPanel = new RollUpPanel(QStringLiteral("Профили"), RollUpPanel::Direction::Sideways);
    profilesPanel->setContent(library);
    connect(prf1, &QTreeWidget::itemClicked, this, &TRule::prf1Click);
    connect(prf1, &QTreeWidget::itemDoubleClicked, this, &TRule::prfListBoxDblClick);
    // Selecting a library item by keyboard or from code expands it the same way a click does.
    connect(prf1, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (auto *item = prf1->currentItem(); item && item->isSelected())
            item->setExpanded(true);
    });
    connect(prfAdd, &QPushButton::clicked, this, &TRule::prfAddClick);
    connect(prfDel, &QPushButton::clicked, this, &TRule::prfDelClick);
    connect(spSkinButton10, &QPushButton::clicked, this, &TRule::spSkinButton10Click);
    connect(editPrf, &QPushButton::clicked, this, &TRule::editPrfClick);

    // The cabinets and the shown task.
    auto *cabinetsArea = new QWidget;
    BUS = new CabinetTabs(cabinetsArea);
    auto *page = new QFrame(cabinetsArea);
    page->setFrameShape(QFrame::StyledPanel);
    BoxLabel = new QLabel(QStringLiteral("Задание шкафа №"), page);
    QFont labelFont = BoxLabel->font();
    labelFont.setBold(true);
    labelFont.setPointSizeF(labelFont.pointSizeF() * 1.2);
    BoxLabel->setFont(labelFont);
    add = iconButton(QStringLiteral("Добавить профиль в задание"), QStyle::SP_FileDialogListView, page);
    del = iconButton(QStringLiteral("Удалить задание"), QStyle::SP_TrashIcon, page);
    ruleEdit1 = iconButton(QStringLiteral("Изменить этап"), QStyle::SP_FileDialogDetailedView, page);
    ruleDel1 = iconButton(QStringLiteral("Удалить этап"), QStyle::SP_DialogDiscardButton, page);
    ruleAdd1 = iconButton(QStringLiteral("Добавить этап"), QStyle::SP_FileIcon, page);
    start = iconButton(QStringLiteral("Изменить дату/время"), QStyle::SP_BrowserReload, page);
    rule1 = new QTreeWidget(page);
    rule1->setColumnCount(5);
    rule1->setHeaderLabels({QStringLiteral("Профиль"), QStringLiteral("Интервал"), QStringLiteral("Задание"),
                            QStringLiteral("Начало"), QStringLiteral("Окончание")});
    rule1->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    rule1->header()->setStretchLastSection(false);
    rule1->setRootIsDecorated(false);
    rule1->setUniformRowHeights(true);
    rule1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rule1->setSelectionBehavior(QAbstractItemView::SelectRows);
    rule1->setSelectionMode(QAbstractItemView::SingleSelection);
    rule1->setAllColumnsShowFocus(true);
    rule1->setMouseTracking(true);
    rule1->viewport()->setCursor(Qt::PointingHandCursor);
    // The delegate is parented to rule1, which owns it.
    rule1->setItemDelegate(new TaskRowDelegate(rule1));
    auto *taskButtons = new QHBoxLayout;
    for (auto *button : {add, del, ruleEdit1, ruleDel1, ruleAdd1, start})
        taskButtons->addWidget(button);
    taskButtons->addStretch();
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(BoxLabel);
    pageLayout->addLayout(taskButtons);
    pageLayout->addWidget(rule1, 1);
    auto *areaLayout = new QVBoxLayout(cabinetsArea);
    areaLayout->setContentsMargins(4, 4, 4, 4);
    areaLayout->setSpacing(0);
    areaLayout->addWidget(BUS);
    areaLayout->addWidget(page, 1);
    cabinetsPanel = new RollUpPanel(QStringLiteral("Шкафы"), RollUpPanel::Direction::Up);
    // Without its button, the panel is rolled only by UpdateButtons, which rolls it up exactly
    // when there are no cabinets.
    cabinetsPanel->setRollButtonVisible(false);
    cabinetsPanel->setContent(cabinetsArea);
    connect(BUS, &CabinetTabs::currentChanged, this, &TRule::BUSChange);
    connect(add, &QPushButton::clicked, this, &TRule::spSkinButton6Click);
    connect(del, &QPushButton::clicked, this, &TRule::delClick);
    connect(ruleEdit1, &QPushButton::clicked, this, &TRule::ruleEdit1Click);
    connect(ruleDel1, &QPushButton::clicked, this, &TRule::ruleDel1Click);
    connect(ruleAdd1, &QPushButton::clicked, this, &TRule::ruleAdd1Click);
    connect(start, &QPushButton::clicked, this, &TRule::startClick);
    connect(rule1, &QTreeWidget::itemClicked, this, &TRule::rule1Click);
    connect(rule1, &QTreeWidget::itemDoubleClicked, this, &TRule::rule1DblClick);

    auto *cabinetsColumn = new QWidget;
    auto *columnLayout = new QVBoxLayout(cabinetsColumn);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->addWidget(cabinetsPanel);
    columnLayout->addStretch();  // takes the room while the panel is rolled up
    // When the panel is rolled up it takes no spare height and the stretch item below it fills the
    // column; when it is unrolled it takes all the spare height.
    connect(cabinetsPanel, &RollUpPanel::rolledUpChanged, columnLayout, [columnLayout](bool rolledUp) {
        columnLayout->setStretch(0, rolledUp ? 0 : 1);
        columnLayout->setStretch(1, rolledUp ? 1 : 0);
    });
    // Starts in the unrolled layout.
    columnLayout->setStretch(0, 1);

    splitter = new QSplitter(Qt::Horizontal);
    splitter->setOpaqueResize(true);
    splitter->addWidget(cabinetsColumn);
    splitter->addWidget(profilesPanel);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setCollapsible(0, false);
    splitter->setCollapsible(1, false);
    setCentralWidget(splitter);
    // Called only so that the status bar is created.
    statusBar();
}

void TRule::FormCreate()
{
    // load reports every problem as one text; an empty text shows no message.
    const QString problems = m_model.load();
    if (!problems.isEmpty())
        m_ui.message(problems, QStringLiteral("Ошибка"), OperatorUi::Icon::Warning);
    // The tabs come from loadedTabs. BUSChange then shows the cabinet of the current tab, and
    // RefreshProfiles with an empty key draws the library with nothing selected.
    BUS->setNumbers(m_model.loadedTabs());
    BUSChange();
    RefreshProfiles({});
    if (const QScreen *screen = QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Full available width and at most 700 pixels of height, placed at the top left of the
        // primary screen's available area.
        resize(area.width(), qMin(area.height(), 700));
        move(area.left(), area.top());
    }
    // Runs after the resize so that the library gets LibraryWidth and the cabinets get the rest; a
    // 1920-wide window gives 1520 and 400.
    splitter->setSizes({width() - LibraryWidth, LibraryWidth});
}

void TRule::FormDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    // BUSChange passes the shown cabinet to the model. CurrentCabinet -1 then leaves no cabinet
    // shown before saveAtExit receives the tab numbers, and each error it returns is reported
    // separately.
    BUSChange();
    m_model.CurrentCabinet = -1;
    const QStringList errors = m_model.saveAtExit(BUS->numbers());
    for (const auto &error : errors)
        report(error);
}

void TRule::closeEvent(QCloseEvent *event)
{
    // Saving rebuilds the task view; the window is to open again as it was left.
    const int row = selectedTaskLine();
    // BUSChange rebuilds rule1 and loses the selection, so the row index taken beforehand is
    // selected again; -1 means no row was selected and nothing is restored.
    BUSChange();
    if (row >= 0) {
        selectTaskLine(row);
        UpdateButtons();
    }
    // Closing is never refused here; the save happens later, in FormDestroy.
    event->accept();
}

void TRule::report(const QString &error)
{
    m_ui.message(error, QStringLiteral("Ошибка"), OperatorUi::Icon::Warning);
}

int TRule::selectedProfileLine() const
{
    const auto items = prf1->selectedItems();
    // Returns the prf line stored under LineRole rather than a position in the tree, or -1 when
    // nothing is selected.
    return items.isEmpty() ? -1 : items.first()->data(0, LineRole).toInt();
}

int TRule::selectedTaskLine() const
{
    const auto items = rule1->selectedItems();
    // The handlers use this top-level index directly as a line of m_model.rule; it is -1 when
    // nothing is selected.
    return items.isEmpty() ? -1 : rule1->indexOfTopLevelItem(items.first());
}

void TRule::selectProfileLine(int line)
{
    // Walks every item, children included, and stops at the first one whose LineRole equals line.
    // A line that no item holds selects nothing.
    QTreeWidgetItemIterator it(prf1);
    for (; *it; ++it) {
        if ((*it)->data(0, LineRole).toInt() == line) {
            prf1->setCurrentItem(*it);
            (*it)->setSelected(true);
            return;
        }
    }
}

void TRule::selectTaskLine(int line)
{
    // An out-of-range line gives a null item and leaves the selection unchanged.
    if (auto *item = rule1->topLevelItem(line)) {
        rule1->setCurrentItem(item);
        item->setSelected(true);
    }
}

// ---- Profile library

void TRule::RefreshProfiles(const QByteArray &key)
{
    auto &prf = m_model.prf;
    // Totals in prf are refreshed through m_model.fields before any line is drawn.
    profiles::refreshTotals(prf, m_model.fields);

    prf1->clear();
    QTreeWidgetItem *profile = nullptr;
    // Each non-stage line opens a new top-level item, and the stage lines after it hang under that
    // item until the next header.
    for (int i = 0; i < prf.size(); ++i) {
        QTreeWidgetItem *item = nullptr;
        if (!isStageLine(prf[i])) {
            item = profile = new QTreeWidgetItem(prf1);
            item->setIcon(0, standardIcon(QStyle::SP_DirIcon));
        } else {
            // A stage before the first header stays visible on its own.
            item = profile ? new QTreeWidgetItem(profile) : new QTreeWidgetItem(prf1);
            item->setIcon(0, standardIcon(QStyle::SP_FileIcon));
        }
        item->setText(0, cp1251::decode(prf[i]));
        item->setData(0, LineRole, i);
    }
    // The tree was just rebuilt, so the selection is set again from key alone; a key for which
    // lineForKey gives -1 leaves nothing selected.
    prf1->clearSelection();
    prf1->setCurrentItem(nullptr);
    const int selected = profiles::lineForKey(prf, key);
    if (selected >= 0)
        selectProfileLine(selected);
    UpdateButtons();
}

bool TRule::nameFromAnswer(const QString &answer, QByteArray *name)
{
    // Surrounding spaces are dropped. A blank answer is refused without a message, while one that
    // code page 1251 cannot hold is refused with an error. In that case *name has already been
    // written.
    const QString trimmed = answer.trimmed();
    if (trimmed.isEmpty())
        return false;
    bool ok = false;
    *name = cp1251::encode(trimmed, &ok);
    if (!ok) {
        m_ui.message(QStringLiteral("Имя профиля содержит знаки, которых нет в кодировке файлов (1251)."),
                     QStringLiteral("Ошибка"), OperatorUi::Icon::Error);
        return false;
    }
    return true;
}

void TRule::spSkinButton10Click()
{
    QString answer;
    QByteArray name;
    // Cancel or a refused name adds nothing. newProfile returns the key that RefreshProfiles then
    // selects.
    if (!dialogs.inputText(QStringLiteral("Новый профиль"), QStringLiteral("Введите имя профиля"), answer)
        || !nameFromAnswer(answer, &name))
        return;
    RefreshProfiles(profiles::newProfile(m_model.prf, name));
}

void TRule::prfListBoxDblClick()
{
    const int line = selectedProfileLine();
    if (line < 0 || line >= m_model.prf.size())
        return;
    auto &f = m_model.fields;
    // A header line opens the rename box prefilled with the profile's current name; a stage line
    // opens the stage dialog prefilled from that line.
    if (!isStageLine(m_model.prf[line])) {
        ParseProfileHeader(f, m_model.prf[line]);
        QString answer = cp1251::decode(f.Name);
        QByteArray name;
        if (!dialogs.inputText(QStringLiteral("Изменение названия профиля"), QStringLiteral("Введите имя профиля"), answer)
            || !nameFromAnswer(answer, &name))
            return;
        RefreshProfiles(profiles::renameProfile(m_model.prf, line, name));
        return;
    }
    ParseStage(f, m_model.prf[line]);
    AddPrf->preset(f);
    if (dialogs.exec(*AddPrf) != QDialog::Accepted)
        return;
    AddPrf->takeInto(f);
    // RefreshProfiles selects by key, which may land on an equal stage elsewhere, so the edited
    // line is selected again explicitly.
    RefreshProfiles(profiles::replaceStage(m_model.prf, line, f));
    selectProfileLine(line);
    UpdateButtons();
}

void TRule::editPrfClick()
{
    prfListBoxDblClick();
}

void TRule::prfAddClick()
{
    const int line = selectedProfileLine();
    // Needs a selected line. The new stage goes directly after it, whether that line is a header
    // or a stage.
    if (line < 0)
        return;
    if (dialogs.exec(*AddPrf) != QDialog::Accepted)
        return;
    AddPrf->takeInto(m_model.fields);
    RefreshProfiles(profiles::insertStage(m_model.prf, line + 1, m_model.fields));
    // The new stage, even when an equal one further down matched the key.
    selectProfileLine(line + 1);
    UpdateButtons();
}

void TRule::prfDelClick()
{
    const int line = selectedProfileLine();
    if (line < 0 || line >= m_model.prf.size())
        return;
    // The question depends on whether the selected line is a stage or a profile header.
    const bool yes = isStageLine(m_model.prf[line])
        ? m_ui.ask(QStringLiteral("Удалить выбранный этап инкубации?"), QStringLiteral("Удалить этап?"), OperatorUi::Icon::Warning)
        : m_ui.ask(QStringLiteral("Удалить выбранный профиль и все его этапы?"), QStringLiteral("Удалить профиль?"),
                   OperatorUi::Icon::Warning);
    if (!yes)
        return;
    profiles::removeAt(m_model.prf, line);
    // Nothing stays selected after a removal.
    RefreshProfiles({});
}

void TRule::prf1Click()
{
    // Expands the clicked item and each of its direct children.
    if (auto *item = prf1->currentItem(); item && item->isSelected()) {
        item->setExpanded(true);
        for (int i = 0; i < item->childCount(); ++i)
            item->child(i)->setExpanded(true);
    }
    UpdateButtons();
}

// ---- Cabinets and their tasks

void TRule::UpdateButtons()
{
    // Library buttons need a selected library item.
    const bool node = selectedProfileLine() >= 0;
    prfAdd->setEnabled(node);
    prfDel->setEnabled(node);
    editPrf->setEnabled(node);

    boxDel->setEnabled(BUS->count() > 0);
    cabinetsPanel->setRolledUp(BUS->count() == 0);

    const int row = selectedTaskLine();
    // Task buttons need a selected row that lies within m_model.rule. Editing and deleting a stage
    // need a stage row, and changing the start needs a header row; del and ruleAdd1 accept any
    // row.
    const bool haveRow = row >= 0 && row < m_model.rule.size();
    const bool stage = haveRow && isStageLine(m_model.rule[row]);
    del->setEnabled(haveRow);
    ruleAdd1->setEnabled(haveRow);
    ruleEdit1->setEnabled(stage);
    ruleDel1->setEnabled(stage);
    start->setEnabled(haveRow && !stage);
}

void TRule::RecalcTask()
{
    // The layout is computed from rule and fields, and rule1 is then cleared and refilled with one
    // item per layout row, in order.
    const tasks::TaskLayout layout = tasks::RecalcTask(m_model.rule, m_model.fields);
    rule1->clear();
    QList<QTreeWidgetItem *> items;
    for (const auto &row : layout.rows) {
        auto *item = new QTreeWidgetItem;
        item->setText(ProfileColumn, cp1251::decode(row.caption));
        item->setText(IntervalColumn, cp1251::decode(row.interval));
        item->setText(SetpointColumn, cp1251::decode(row.setpoint));
        item->setText(StartColumn, cp1251::decode(row.start));
        item->setText(EndColumn, cp1251::decode(row.end));
        if (row.profile)
            item->setIcon(ProfileColumn, standardIcon(QStyle::SP_DirIcon));
        if (!row.setpointProblem.isEmpty()) {
            // Out of bounds: the task file will not be built until it is fixed.
            item->setIcon(SetpointColumn, standardIcon(QStyle::SP_MessageBoxWarning));
            item->setForeground(SetpointColumn, QBrush(Qt::red));
            item->setToolTip(SetpointColumn, row.setpointProblem);
        }
        items.append(item);
    }
    rule1->addTopLevelItems(items);
    // The rows are drawn even when stages overlap; only the message follows, and UpdateButtons is
    // skipped.
    if (layout.overlap) {
        // The buttons keep their state until the next click.
        m_ui.message(QStringLiteral("Правила перерываются!"), QStringLiteral("Ошибка"), OperatorUi::Icon::Warning);
        return;
    }
    UpdateButtons();
}

void TRule::BUSChange()
{
    // With no tabs, no cabinet is passed to the model and the label keeps its last text, but the
    // task view is still recalculated from rule.
    const int tab = BUS->currentIndex();
    if (tab >= 0) {
        const int number = BUS->number(tab);
        QString error;
        if (!m_model.showCabinet(number, &error))
            report(error);
        BoxLabel->setText(QStringLiteral("Задание шкафа №") + QString::number(number));
    }
    RecalcTask();
}

void TRule::rebuildTabs(int select)
{
    // The tabs are rebuilt from the present cabinets in ascending order. select is a cabinet
    // number (the new one in spSkinButton1Click) or -1.
    BUS->setNumbers(m_model.cabinets.ascending(), select);
}

void TRule::spSkinButton1Click()
{
    QString answer;
    // Cancel or a blank answer only refreshes the buttons.
    if (dialogs.inputText(QStringLiteral("Добавить шкаф"), QStringLiteral("Введите номер"), answer)
        && !answer.trimmed().isEmpty()) {
        int number = 0;
        switch (parseCabinetNumber(answer, &number)) {
        case CabinetNumberCheck::NotANumber:
            m_ui.message(QStringLiteral("Неверное число: «%1»").arg(answer), QStringLiteral("Ошибка"), OperatorUi::Icon::Error);
            break;
        case CabinetNumberCheck::OutOfRange:
            m_ui.message(QStringLiteral("Номер шкафа должен быть от %1 до %2!").arg(FirstCabinet).arg(LastCabinet),
                         QStringLiteral("Ошибка"), OperatorUi::Icon::Warning);
            break;
        case CabinetNumberCheck::Ok:
            // A number that is already present is simply set present again. The tabs are rebuilt
            // with that number passed for selection, and BUSChange shows the current tab.
            m_model.cabinets.setPresent(number, true);
            rebuildTabs(number);
            BUSChange();
            break;
        }
    }
    UpdateButtons();
}

void TRule::boxDelClick()
{
    const int tab = BUS->currentIndex();
    if (tab >= 0) {
        const int number = BUS->number(tab);
        if (m_ui.ask(QStringLiteral("Удалить шкаф №") + QString::number(number), QStringLiteral("Удалить шкаф?"),
                     OperatorUi::Icon::Warning)) {
            // The cabinet being deleted is the current tab, so BUSChange makes it the shown one
            // before it is dropped and its task file removed.
            BUSChange();
            m_model.dropShownCabinet();  // nothing of it may be saved over another cabinet's file
            m_model.cabinets.setPresent(number, false);
            QString error;
            // A failed delete is reported, but the cabinet still leaves the tabs.
            if (!m_model.deleteCabinetTask(number, &error))
                report(error);
            // Rebuilt with -1, after which BUSChange shows whichever tab is now current.
            rebuildTabs(-1);
            BUSChange();
        }
    }
    UpdateButtons();
}

void TRule::spSkinSpeedButton1Click()
{
    // BUSChange first passes the shown cabinet to the model, so buildTaskFile then works from the
    // model for every tab number.
    BUSChange();
    QString path;
    QString error;
    // On failure nothing is asked and the window stays open.
    if (!m_model.buildTaskFile(BUS->numbers(), &path, &error)) {
        report(error);
        return;
    }
    if (m_ui.ask(QStringLiteral("Файл задания создан. Записать его в устройство?"), QStringLiteral("Записать задание?"),
                 OperatorUi::Icon::Warning)) {
        // The window closes before uploadRequested is emitted with the built file's path;
        // declining leaves the window open.
        close();
        emit uploadRequested(path);
    }
}

void TRule::spSkinSpeedButton3Click()
{
    close();
}

void TRule::spSkinButton6Click()
{
    // Needs a shown cabinet; CurrentCabinet is -1 when no cabinet is shown.
    if (m_model.CurrentCabinet == -1)
        return;
    QStringList headers;
    QList<int> headerLines;
    // The dialog lists only header lines. headerLines maps its choice back to a prf line, so an
    // out-of-range choice adds nothing.
    for (int i = 0; i < m_model.prf.size(); ++i) {
        if (!isStageLine(m_model.prf[i])) {
            headers << cp1251::decode(m_model.prf[i]);
            headerLines << i;
        }
    }
    addRule->setProfiles(headers);
    if (dialogs.exec(*addRule) == QDialog::Accepted) {
        const int chosen = addRule->selectedProfile();
        if (chosen >= 0 && chosen < headerLines.size()) {
            // The chosen profile is appended to rule, starting at the hour made from the dialog's
            // date and hour.
            tasks::appendProfile(m_model.rule, m_model.fields, m_model.prf, headerLines[chosen],
                                 CalendarHour::fromDate(addRule->startDate(), addRule->startHour()));
        }
    }
    // Redrawn even after a cancel.
    RecalcTask();
}

void TRule::rule1DblClick()
{
    const int line = selectedTaskLine();
    if (line < 0 || line >= m_model.rule.size())
        return;
    auto &f = m_model.fields;
    // A stage row opens the stage dialog. A header row opens addRule with its profile list hidden,
    // so only the start date and hour can change.
    if (isStageLine(m_model.rule[line])) {
        ParseTaskStage(f, m_model.rule[line]);
        AddPrf->preset(f);
        if (dialogs.exec(*AddPrf) == QDialog::Accepted) {
            AddPrf->takeInto(f);
            tasks::replaceStage(m_model.rule, line, f);
            RecalcTask();
        }
        return;
    }
    ParseTaskHeader(f, m_model.rule[line]);
    addRule->setProfileListShown(false);
    addRule->preset(f.Start.date(), f.Start.hour());
    if (dialogs.exec(*addRule) == QDialog::Accepted) {
        tasks::changeStart(m_model.rule, line, f, CalendarHour::fromDate(addRule->startDate(), addRule->startHour()));
    }
    // The list is shown again so that adding a profile later still offers it.
    addRule->setProfileListShown(true);
    RecalcTask();
}

void TRule::ruleEdit1Click()
{
    // The edit button shares the double-click handler; UpdateButtons enables ruleEdit1 only for
    // stage rows, so it always reaches the stage branch.
    rule1DblClick();
}

void TRule::startClick()
{
    // start is enabled only for header rows, so it reaches the change-start branch of the shared
    // handler.
    rule1DblClick();
}

void TRule::ruleAdd1Click()
{
    const int line = selectedTaskLine();
    if (line >= 0 && dialogs.exec(*AddPrf) == QDialog::Accepted) {
        AddPrf->takeInto(m_model.fields);
        // The new stage follows the selected row, which may be a header.
        tasks::insertStageAfter(m_model.rule, line, m_model.fields);
    }
    RecalcTask();
    UpdateButtons();
}

void TRule::ruleDel1Click()
{
    const int line = selectedTaskLine();
    if (!m_ui.ask(QStringLiteral("Удалить выбранный этап инкубации?"), QStringLiteral("Удалить этап?"),
                  OperatorUi::Icon::Warning))
        return;
    // Only a stage row within rule is removed, and only after the question was confirmed.
    if (line >= 0 && line < m_model.rule.size() && isStageLine(m_model.rule[line])) {
        tasks::removeStage(m_model.rule, line);
        RecalcTask();
        UpdateButtons();
    }
}

void TRule::delClick()
{
    const int line = selectedTaskLine();
    if (!m_ui.ask(QStringLiteral("Удалить выбранное задание инкубации и все его этапы?"), QStringLiteral("Удалить задание?"),
                  OperatorUi::Icon::Warning))
        return;
    // removeProfile receives the selected row index once the operator has confirmed.
    tasks::removeProfile(m_model.rule, line);
    RecalcTask();
    UpdateButtons();
}

void TRule::rule1Click()
{
    // A click only changes which buttons apply.
    UpdateButtons();
}
