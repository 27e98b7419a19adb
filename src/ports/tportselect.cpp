/*
 * Builds the port selection dialog: a list of the system's ports, a line for a path typed by hand,
 * and buttons to rescan, choose or cancel. The list and the typed line exclude each other: typing
 * clears the list selection, and clicking a row clears the typed text. The choose button is
 * enabled while either one holds a choice. Button1Click copies the typed path, or else the
 * selected row's path and caption, into path_ and friendly_ and accepts. When neither is set, the
 * values given to setChoice stay. The list is filled at construction and again on every rescan.
 */
#include "tportselect.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TportSelect::TportSelect(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Выбор порта к которому подключено устройство"));
    resize(567, 383);

    head = new QLabel(QStringLiteral(
        "Выберите из списка портов тот, к которому подключена система.\n"
        "Если вы только что его подключили (например в порт USB) - нажмите кнопку [Поиск портов].\n"
        "Для работы программы в автономном режиме (без связи с устройством) выберите \"Автономный режим\"."));
    head->setWordWrap(true);

    List232 = new QTreeWidget;
    List232->setObjectName(QStringLiteral("List232"));
    List232->setColumnCount(2);
    List232->setHeaderLabels({QStringLiteral("Последовательные порты"), QStringLiteral("Путь")});
    List232->setRootIsDecorated(false);
    List232->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    connect(List232, &QTreeWidget::itemSelectionChanged, this, &TportSelect::updateChooseButton);
    // A double click on a row chooses it just as the button does.
    connect(List232, &QTreeWidget::itemDoubleClicked, this, &TportSelect::Button1Click);
    // A choice from the list replaces whatever was typed before.
    connect(List232, &QTreeWidget::itemClicked, this, [this] { typedPath->clear(); });
    // A double click on an empty part of the list also closes with OK.
    List232->viewport()->installEventFilter(this);

    typedPath = new QLineEdit;
    typedPath->setObjectName(QStringLiteral("typedPath"));
    typedPath->setPlaceholderText(QStringLiteral("например /dev/ttyUSB0 или COM3"));
    // Non-blank typed text drops the list selection, so Button1Click takes the typed path. Blank
    // or whitespace-only text leaves the list alone, matching the trimmed test in Button1Click.
    connect(typedPath, &QLineEdit::textChanged, this, [this] {
        if (!typedPath->text().trimmed().isEmpty())
            List232->clearSelection();
        updateChooseButton();
    });
    auto *typedRow = new QHBoxLayout;
    typedRow->addWidget(new QLabel(QStringLiteral("Другой порт:")));
    typedRow->addWidget(typedPath, 1);

    Enum = new QPushButton(QStringLiteral("Поиск портов"));
    Button1 = new QPushButton(QStringLiteral("Выбрать порт"));
    spSkinButton3 = new QPushButton(QStringLiteral("Отмена"));
    // As the default button, Enter anywhere in the dialog presses "Выбрать порт".
    Button1->setDefault(true);
    connect(Enum, &QPushButton::clicked, this, &TportSelect::EnumClick);
    connect(Button1, &QPushButton::clicked, this, &TportSelect::Button1Click);
    connect(spSkinButton3, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Enum);
    buttons->addWidget(Button1, 1);
    buttons->addWidget(spSkinButton3);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(head);
    layout->addWidget(List232, 1);
    layout->addLayout(typedRow);
    layout->addLayout(buttons);
    // Filling the list here means it is ready at the first showing, and it also sets the choose
    // button's first state.
    EnumClick();
}

void TportSelect::setChoice(const QString &path, const QString &friendly)
{
    // Only stored. These are the values choicePath and choiceFriendly return when the operator
    // accepts without picking anything.
    path_ = path;
    friendly_ = friendly;
}

void TportSelect::EnumClick()
{
    // Rows are rebuilt from scratch. Column 1 holds the path that Button1Click reads back.
    List232->clear();
    const QList<PortEntry> entries = availablePorts();
    for (const PortEntry &e : entries)
        new QTreeWidgetItem(List232, {e.caption, e.path});
    // The index refers to entries, which were added in the same order as the rows, so it maps
    // directly to topLevelItem; a negative value means none.
    const int chosen = preselectedPort(entries);
    if (chosen >= 0) {
        QTreeWidgetItem *item = List232->topLevelItem(chosen);
        List232->setCurrentItem(item);
        List232->scrollToItem(item);
    }
    updateChooseButton();
}

void TportSelect::Button1Click()
{
    const QString typed = typedPath->text().trimmed();
    const QList<QTreeWidgetItem *> selected = List232->selectedItems();
    // Typed text wins over a list selection.
    if (!typed.isEmpty()) {
        path_ = typed;
        friendly_ = typed;
    } else if (!selected.isEmpty()) {
        path_ = selected.first()->text(1);
        friendly_ = selected.first()->text(0);
    }
    accept();
}

void TportSelect::updateChooseButton()
{
    Button1->setEnabled(!List232->selectedItems().isEmpty() || !typedPath->text().trimmed().isEmpty());
}

void TportSelect::showEvent(QShowEvent *event)
{
    // A path typed at an earlier showing is no choice of this one.
    typedPath->clear();
    QDialog::showEvent(event);
}

void TportSelect::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The wrapped label needs more height at a narrower width. Fixing its minimum to
    // heightForWidth stops the layout from squeezing lines out.
    head->setMinimumHeight(head->heightForWidth(head->width()));
}

bool TportSelect::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == List232->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // No item under the cursor means empty space: both choices are cleared and path_ is kept.
        // Returning true stops the view from handling the double click as well.
        if (!List232->itemAt(mouse->position().toPoint())) {
            List232->clearSelection();
            typedPath->clear();
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
