/*
 * Builds and drives the statistics window: a toolbar, a column of cabinet tabs, a chart area (time
 * ruler, two value charts with axes, a state chart), a side panel with the cursor readout and
 * state legend, and a status bar. Loading runs openFile, loadClick, StatDocument::load, fillTabs,
 * then afterBuild. Tab changes, zoom, scroll, keys and mouse change m_nav and then go through
 * viewMoved or afterBuild, which invalidate m_pictures and schedule repaints. Each chart view
 * fetches its image through picture() when it paints. Two timers blink the cursor and rescale the
 * value charts.
 */
#include "viewer/tviewer.h"

#include "link/operatorui.h"
#include "report/daysummaryview.h"
#include "viewer/chartarea.h"
#include "viewer/chartstyle.h"
#include "viewer/chartwidgets.h"
#include "viewer/daycoverage.h"
#include "viewer/readout.h"
#include "viewer/rollpanel.h"
#include "viewer/statexport.h"
#include "viewer/statname.h"
#include "viewer/viewerlayout.h"
#include "viewer/windowstyle.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QProgressBar>
#include <QRubberBand>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace viewerlayout;

namespace {

QToolButton *toolButton(const QString &name, const QString &text, QWidget *parent, bool toggle = false)
{
    auto *b = windowstyle::textButton(name, text, parent);
    // A checkable button starts checked, so the set-point line and autoscale are on in a new
    // window; for other buttons setChecked does nothing.
    b->setCheckable(toggle);
    b->setChecked(toggle);
    return b;
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

}  // namespace

TViewer::TViewer(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Viewer"));
    setWindowTitle(QStringLiteral("Статистика"));
    // Save dialogs are reached only through this function object; both exports call it rather than
    // QFileDialog directly.
    m_chooseSaveFile = [this](const QString &caption, const QString &suggested, const QString &filters,
                              QString *filter) {
        return QFileDialog::getSaveFileName(this, caption, suggested, filters, filter);
    };
    buildWindow();

    // Without a primary screen the window keeps its default place and size. Otherwise it starts at
    // the screen's top-left corner, takes the full width, and takes the height less 80, but never
    // less than 400 pixels.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect g = screen->geometry();
        move(g.topLeft());
        resize(g.width(), std::max(400, g.height() - 80));
    }

    // The 300 ms timer blinks the chart cursor through curTimer; the 200 ms timer lets the value
    // charts rescale through Timer1Timer.
    m_cur = new QTimer(this);
    m_cur->setInterval(300);
    connect(m_cur, &QTimer::timeout, this, &TViewer::curTimer);
    m_cur->start();
    m_rescale = new QTimer(this);
    m_rescale->setInterval(200);
    connect(m_rescale, &QTimer::timeout, this, &TViewer::Timer1Timer);
    m_rescale->start();
}

TViewer::~TViewer() = default;

QWidget *TViewer::buildToolBar()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);

    m_zoom = new QSlider(Qt::Horizontal, bar);
    m_zoom->setObjectName(QStringLiteral("zoom"));
    m_zoom->setFixedWidth(220);
    // This range is only a starting value: syncNavigationWidgets replaces it with m_nav's limits
    // after every build or resize.
    m_zoom->setRange(1, 8640);
    row->addWidget(m_zoom);

    m_Z = toolButton(QStringLiteral("Z"), QStringLiteral("Показывать задание"), bar, true);
    m_AA = toolButton(QStringLiteral("AA"), QStringLiteral("Автомасштаб"), bar, true);
    m_prev = toolButton(QStringLiteral("prev"), QStringLiteral("Предыдущий файл"), bar);
    m_next = toolButton(QStringLiteral("next"), QStringLiteral("Следующий файл"), bar);
    auto *close = toolButton(QStringLiteral("close"), QStringLiteral("Закрыть"), bar);
    auto *csv = toolButton(QStringLiteral("exportCsv"), QStringLiteral("Сохранить CSV"), bar);
    auto *png = toolButton(QStringLiteral("exportPng"), QStringLiteral("Сохранить рисунок"), bar);
    auto *summary = toolButton(QStringLiteral("summary"), QStringLiteral("Сводка за день"), bar);
    m_zoom->setToolTip(QStringLiteral("Масштаб по времени: от суток до нескольких минут (также колесо мыши)"));
    windowstyle::describe(m_Z, QStringLiteral("Показывать линию задания на графиках"));
    windowstyle::describe(m_AA, QStringLiteral("Подбирать шкалы по видимой части графиков"));
    windowstyle::describe(m_prev, QStringLiteral("Файл предыдущего дня"), QKeySequence(Qt::CTRL | Qt::Key_Left));
    windowstyle::describe(m_next, QStringLiteral("Файл следующего дня"), QKeySequence(Qt::CTRL | Qt::Key_Right));
    windowstyle::describe(csv, QStringLiteral("Сохранить день шкафа в таблицу CSV"), QKeySequence::Save);
    windowstyle::describe(png, QStringLiteral("Сохранить графики рисунком PNG"));
    windowstyle::describe(summary, QStringLiteral("Сводка по всем шкафам за этот день"));
    // Both day buttons stay off until loadClick finds a neighbouring statistics file in the cache.
    m_prev->setEnabled(false);
    m_next->setEnabled(false);
    row->addWidget(m_Z);
    row->addWidget(m_AA);
    row->addWidget(divider(bar));
    row->addWidget(m_prev);
    row->addWidget(m_next);
    row->addWidget(divider(bar));
    row->addWidget(close);
    row->addWidget(divider(bar));
    row->addWidget(csv);
    row->addWidget(png);
    row->addWidget(divider(bar));
    row->addWidget(summary);
    row->addStretch(1);

    connect(m_zoom, &QSlider::valueChanged, this, &TViewer::zoomChange);
    // Both toggles only change how the charts are drawn, so they share one handler.
    connect(m_Z, &QToolButton::toggled, this, &TViewer::ZClick);
    connect(m_AA, &QToolButton::toggled, this, &TViewer::ZClick);
    connect(m_prev, &QToolButton::clicked, this, &TViewer::prevClick);
    connect(m_next, &QToolButton::clicked, this, &TViewer::nextClick);
    connect(close, &QToolButton::clicked, this, &QWidget::close);
    connect(csv, &QToolButton::clicked, this, &TViewer::exportCsvClick);
    connect(png, &QToolButton::clicked, this, &TViewer::exportPngClick);
    connect(summary, &QToolButton::clicked, this, &TViewer::summaryClick);
    return bar;
}

void TViewer::buildWindow()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildToolBar());

    auto *middle = new QHBoxLayout;
    middle->setSpacing(2);
    column->addLayout(middle, 1);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    m_tabs->setShape(QTabBar::RoundedWest);
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setDrawBase(false);
    // A fixed strip, so that adding tabs does not narrow the charts.
    m_tabs->addTab(QStringLiteral("63"));
    m_tabs->setFixedWidth(m_tabs->sizeHint().width());
    m_tabs->removeTab(0);
    // Sixty-three cabinets make a column of tabs taller than any screen: the
    // strip takes the window's height and scrolls instead of stretching it.
    m_tabs->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    connect(m_tabs, &QTabBar::currentChanged, this, &TViewer::tabsChange);
    middle->addWidget(m_tabs);

    m_area = new ChartArea(this);
    // The background and frame are always painted; the time labels only while a day is loaded,
    // using the navigator's current map.
    m_ruler = new PaintBox([this](QPainter &p) {
        p.fillRect(m_ruler->rect(), palette().color(QPalette::Window));
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(m_ruler->rect().adjusted(0, 0, -1, -1));
        p.setPen(chartstyle::text);
        if (m_doc.loaded())
            paintTimeRuler(p, m_ruler->size(), m_nav.map(), chartLeft);
    });
    m_ruler->setObjectName(QStringLiteral("GTX"));
    // The painter takes the address of the member pointer because the PaintBox does not exist yet
    // when its painter is made. *box is read only at paint time, after m_ty or m_hy has been
    // assigned.
    auto axisPainter = [this](ValueKind k, PaintBox **box) {
        return [this, k, box](QPainter &p) {
            p.fillRect((*box)->rect(), palette().color(QPalette::Window));
            if (!m_doc.loaded())
                return;
            // The labels follow the axis of the chart's latest redraw.
            picture(k == ValueKind::Temperature ? ChartPictures::Temperature : ChartPictures::Humidity);
            paintValueAxis(p, (*box)->height(), k, m_pictures.scale(k).axis);
        };
    };
    m_ty = new PaintBox(axisPainter(ValueKind::Temperature, &m_ty));
    m_hy = new PaintBox(axisPainter(ValueKind::Humidity, &m_hy));
    m_ty->setObjectName(QStringLiteral("ty"));
    m_hy->setObjectName(QStringLiteral("hy"));
    // Each chart view pulls its image from picture() when it paints, so a repaint after
    // invalidation draws with the current options.
    m_temp = new ChartView([this]() -> const QImage & { return picture(ChartPictures::Temperature); });
    m_hum = new ChartView([this]() -> const QImage & { return picture(ChartPictures::Humidity); });
    m_st = new ChartView([this]() -> const QImage & { return picture(ChartPictures::State); });
    m_temp->setObjectName(QStringLiteral("temp"));
    m_hum->setObjectName(QStringLiteral("hum"));
    m_st->setObjectName(QStringLiteral("st"));
    m_area->setWidgets(m_ruler, m_ty, m_temp, m_hy, m_hum, m_st);
    // The coverage marks are tied to the tab strip and the temperature chart; loadClick reads the
    // file into them and afterBuild picks the cabinet.
    m_coverage = new DayCoverageMarks(m_tabs, m_temp, this);
    // Each value panel gets a legend in its caption bar, drawn from the set-point toggle; ZClick
    // updates both legends.
    for (RollPanel *panel : {m_area->temperaturePanel(), m_area->humidityPanel()}) {
        auto *legend = new PaintBox([this](QPainter &p) {
            paintLineLegend(p, QSize(p.device()->width(), p.device()->height()), m_Z->isChecked());
        });
        legend->setObjectName(panel == m_area->temperaturePanel() ? QStringLiteral("tempLegend")
                                                                   : QStringLiteral("humLegend"));
        panel->setCaptionExtra(legend, legendWidth);
        m_legends.push_back(legend);
    }
    middle->addWidget(m_area, 1);
    // Click focus lets a chart take keys after it is clicked. The event filter handles keys,
    // panning, box zoom and Ctrl+wheel, while pressed and dragged place the cursor.
    for (ChartView *chart : {m_temp, m_hum, m_st}) {
        chart->setFocusPolicy(Qt::ClickFocus);
        chart->installEventFilter(this);
        connect(chart, &ChartView::pressed, this, &TViewer::tempMouseDown);
        connect(chart, &ChartView::dragged, this, &TViewer::tempMouseMove);
    }
    // Any layout change reported by the chart area is handled as a window resize.
    connect(m_area, &ChartArea::layoutChanged, this, &TViewer::FormResize);

    m_scroll = m_area->scrollBar();
    m_scroll->setSingleStep(1);
    connect(m_scroll, &QScrollBar::valueChanged, this, &TViewer::scrollChange);
    // A click in the track moves 100 slots, whatever the page size.
    connect(m_scroll, &QScrollBar::actionTriggered, this, [this](int action) {
        // Setting the slider position here replaces the page step Qt would apply, clamped to
        // 0..maximum.
        if (action == QAbstractSlider::SliderPageStepAdd)
            m_scroll->setSliderPosition(std::min(m_scroll->value() + 100, m_scroll->maximum()));
        else if (action == QAbstractSlider::SliderPageStepSub)
            m_scroll->setSliderPosition(std::max(m_scroll->value() - 100, 0));
    });

    m_side = new QWidget(this);
    m_side->setFixedWidth(sidePanelWidth);
    // The side panel is watched for resizes so that its two parts can be laid out again.
    m_side->installEventFilter(this);
    m_cursorPanel = new PaintBox([this](QPainter &p) {
        paintReadout(p, m_doc.loaded()
                            ? readoutLines(m_doc.series(), m_nav.cursorSlot(), m_doc.dateText(), m_AA->isChecked())
                            : noDataReadout(m_doc.dateText()));
    }, m_side);
    m_cursorPanel->setObjectName(QStringLiteral("cursorPanel"));
    m_sLabel = new PaintBox([this](QPainter &p) { paintStateLegend(p, m_st->height()); }, m_side);
    m_sLabel->setObjectName(QStringLiteral("sLabel"));
    middle->addWidget(m_side);

    m_status = new QStatusBar(this);
    m_progress = new QProgressBar(m_status);
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setMaximumWidth(200);
    m_progress->setTextVisible(false);
    m_progress->hide();
    m_status->addPermanentWidget(m_progress);
    column->addWidget(m_status);
}

void TViewer::setCacheFolder(const QString &folder)
{
    // The list is re-read and the selection dropped, so the next load uses m_wantedName with no
    // disk path until openFile picks an entry.
    m_cache.setFolder(folder);
    m_cache.refresh();
    m_selected = -1;
}

void TViewer::openFile(const QString &cacheFileName, int requestedCabinet)
{
    // A cabinet of 0 leaves the document's earlier request in place.
    if (requestedCabinet)
        m_doc.setRequestedCabinet(requestedCabinet);
    m_cache.refresh();
    m_selected = m_cache.indexOf(cacheFileName);
    // The upper-cased name is kept for loadClick, which falls back to it when m_selected is below
    // 0.
    m_wantedName = cacheFileName.toUpper();
    show();
    raise();
    activateWindow();
    loadClick();
}

const QImage &TViewer::picture(ChartPictures::Chart c)
{
    return m_pictures.picture(c, m_doc.loaded(), m_doc.series(), chartOptions());
}

ChartOptions TViewer::chartOptions() const
{
    ChartOptions o;
    o.map = m_nav.map();
    o.showTask = m_Z->isChecked();
    o.autoScale = m_AA->isChecked();
    return o;
}

void TViewer::showMessage(const QString &text, const QString &caption, bool warning)
{
    // When an operator interface is set, messages go through it instead of a modal message box.
    if (m_operator)
        m_operator->message(text, caption, warning ? OperatorUi::Icon::Warning : OperatorUi::Icon::Information);
    else if (warning)
        QMessageBox::warning(this, caption, text);
    else
        QMessageBox::information(this, caption, text);
}

bool TViewer::loadClick()
{
    // Without a cache entry, the wanted name is loaded with an empty path.
    const QString name = m_selected >= 0 ? m_cache.caption(m_selected) : m_wantedName;
    const QString path = m_selected >= 0 ? m_cache.diskPath(m_selected) : QString();
    m_progress->setValue(0);
    m_progress->show();
    const StatDocument::LoadResult r = m_doc.load(name, path);
    m_progress->hide();
    m_status->clearMessage();

    // A bad name returns before the day buttons and title change, so they still describe the
    // previous file.
    if (r.status == StatDocument::LoadStatus::BadName) {
        repaintCharts();
        showMessage(r.message, QStringLiteral("Ошибка"), true);
        return false;
    }
    auto statNeighbour = [this](int index) { return statname::isStatFileName(m_cache.caption(index)); };
    // The next day is the entry at m_selected - 1 and the previous day the entry at m_selected +
    // 1, matching nextClick and prevClick. Each button is on only when that entry's caption is a
    // statistics file name.
    m_next->setEnabled(m_selected >= 1 && statNeighbour(m_selected - 1));
    m_prev->setEnabled(m_selected >= 0 && statNeighbour(m_selected + 1));
    setWindowTitle(m_doc.caption());
    // A file that failed to open still sets the title and the buttons, but the tabs and coverage
    // keep their old content.
    if (r.status == StatDocument::LoadStatus::OpenFailed) {
        repaintCharts();
        showMessage(r.message, QStringLiteral("Ошибка"), true);
        return false;
    }

    fillTabs();
    m_coverage->read(m_doc.file());
    // The navigator is reset to the chart width before afterBuild syncs the zoom and scroll
    // widgets from it.
    m_nav.resetForLoad(m_area->chartWidth());
    afterBuild();
    // An open summary window follows the newly loaded file.
    if (m_summary && m_summary->isVisible())
        m_summary->showSummary(m_doc.file(), m_doc.fileName(), m_doc.dateText());
    // Damaged records still load; the warning goes both to the status bar and to a dialog.
    if (r.damagedRecords) {
        m_status->showMessage(r.message);
        showMessage(r.message, QStringLiteral("Предупреждение"), true);
    }
    return true;
}

void TViewer::fillTabs()
{
    // Signals are blocked so that removing and adding tabs does not call tabsChange and rebuild
    // the day for each tab.
    const QSignalBlocker block(m_tabs);
    while (m_tabs->count())
        m_tabs->removeTab(0);
    for (int cabinet : m_doc.tabs())
        m_tabs->addTab(QString::number(cabinet));
    if (m_doc.currentTab() >= 0)
        m_tabs->setCurrentIndex(m_doc.currentTab());
}

void TViewer::tabsChange()
{
    // The document switches cabinet first, so afterBuild finds the new series.
    m_doc.setCurrentTab(m_tabs->currentIndex());
    afterBuild();
}

void TViewer::afterBuild()
{
    // The navigator and coverage change first. m_pictures is handed the series only when a day is
    // loaded, and every picture is invalidated before the widgets sync and repaint.
    m_nav.afterBuild();
    m_coverage->showFor(m_doc.currentCabinet());
    if (m_doc.loaded())
        m_pictures.useDayRanges(m_doc.series());
    m_pictures.invalidateAll();
    syncNavigationWidgets();
    repaintCharts();
    m_cursorPanel->update();
}

void TViewer::syncNavigationWidgets()
{
    {
        // The blockers stop setRange and setValue from re-entering zoomChange and scrollChange
        // while the widgets catch up with m_nav.
        const QSignalBlocker block(m_zoom);
        m_zoom->setRange(m_nav.zoomMinimum(), m_nav.zoomMaximum());
        m_zoom->setValue(m_nav.zoom());
        // A page step on the zoom slider is a quarter of the chart width, and at least 1.
        m_zoom->setPageStep(std::max(1, m_nav.chartWidth() / 4));
    }
    const QSignalBlocker block(m_scroll);
    m_scroll->setRange(0, m_nav.scrollPositionMaximum());
    m_scroll->setPageStep(m_nav.pageSize());
    m_scroll->setValue(m_nav.scroll());
}

void TViewer::repaintCharts()
{
    // update only schedules paints; the charts fetch their pictures when they next paint.
    for (QWidget *w : {static_cast<QWidget *>(m_ruler), static_cast<QWidget *>(m_temp),
                       static_cast<QWidget *>(m_ty), static_cast<QWidget *>(m_hum),
                       static_cast<QWidget *>(m_hy), static_cast<QWidget *>(m_st)})
        w->update();
}

void TViewer::viewMoved()
{
    // Every change of zoom or scroll makes all pictures stale, so the widgets take m_nav's new
    // values and everything repaints.
    m_pictures.invalidateAll();
    syncNavigationWidgets();
    repaintCharts();
}

void TViewer::zoomChange(int value)
{
    // setZoom returns false when nothing changed, which skips the rebuild.
    if (m_nav.setZoom(value))
        viewMoved();
}

void TViewer::scrollChange(int value)
{
    if (m_nav.setScroll(value))
        viewMoved();
}

void TViewer::wheelEvent(QWheelEvent *e)
{
    // The Ctrl modifier is passed to the navigator as a flag; the event is then ignored so it
    // still propagates to the parent.
    if (m_nav.wheel(e->angleDelta().y(), e->modifiers() & Qt::ControlModifier))
        viewMoved();
    e->ignore();
}

void TViewer::ZClick()
{
    // Only the value charts are invalidated. The state chart and the axes are just updated, and
    // the ruler is left alone.
    m_pictures.invalidateValueCharts();
    for (PaintBox *legend : m_legends)
        legend->update();
    for (QWidget *w : {static_cast<QWidget *>(m_temp), static_cast<QWidget *>(m_ty),
                       static_cast<QWidget *>(m_hum), static_cast<QWidget *>(m_hy),
                       static_cast<QWidget *>(m_st)})
        w->update();
}

void TViewer::tempMouseDown(int x)
{
    // curTimer runs at once rather than on the next tick, and the readout is redrawn for the new
    // slot.
    m_nav.placeCursor(x);
    curTimer();
    m_cursorPanel->update();
}

void TViewer::tempMouseMove(int x)
{
    // Drags past the right edge of the temperature chart are dropped.
    if (x < m_temp->width())
        tempMouseDown(x);
}

void TViewer::curTimer()
{
    // Each tick flips the phase: the cursor column is shown for one 300 ms tick and hidden (-1)
    // for the next.
    m_cursorPhase = !m_cursorPhase;
    const int column = m_cursorPhase ? m_nav.cursorColumn() : -1;
    for (ChartView *chart : {m_temp, m_hum, m_st})
        chart->setCursorColumn(column);
}

void TViewer::Timer1Timer()
{
    // rescale returns one bit per chart whose scale changed; only the two value charts and their
    // axes are repainted here.
    const int changed = m_pictures.rescale(m_doc.loaded());
    if (changed & (1 << ChartPictures::Temperature)) {
        m_temp->update();
        m_ty->update();
    }
    if (changed & (1 << ChartPictures::Humidity)) {
        m_hum->update();
        m_hy->update();
    }
}

void TViewer::FormResize()
{
    // The navigator is resized first because the scroll range synced below depends on the chart
    // width; each picture takes its own panel's chart size.
    m_nav.resize(m_area->chartWidth());
    m_pictures.resize(ChartPictures::Temperature, m_area->chartSize(m_area->temperaturePanel()));
    m_pictures.resize(ChartPictures::Humidity, m_area->chartSize(m_area->humidityPanel()));
    m_pictures.resize(ChartPictures::State, m_area->chartSize(m_area->statePanel()));
    syncNavigationWidgets();
    layoutSidePanel();
    repaintCharts();
}

void TViewer::layoutSidePanel()
{
    // The legend starts level with the state chart, so that its rows match.
    const QRect side = m_side->rect();
    // The top of the state chart (its panel's top plus the caption height) is mapped into
    // side-panel coordinates. The clamp keeps both parts' heights non-negative when that point
    // lies outside the side panel.
    const int stTop = m_side->mapFromGlobal(m_area->statePanel()->mapToGlobal(QPoint(0, captionHeight))).y();
    const int legendTop = std::clamp(stTop, 0, side.height());
    m_cursorPanel->setGeometry(0, 0, side.width(), legendTop);
    m_sLabel->setGeometry(0, legendTop, side.width(), side.height() - legendTop);
    m_sLabel->update();
}

bool TViewer::eventFilter(QObject *watched, QEvent *e)
{
    // Resizes are not consumed, so the side panel still handles them itself.
    if (watched == m_side && e->type() == QEvent::Resize)
        layoutSidePanel();
    if (watched == m_temp || watched == m_hum || watched == m_st) {
        switch (e->type()) {
        case QEvent::KeyPress:
            if (chartKey(static_cast<QKeyEvent *>(e)))
                return true;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            if (chartMouse(static_cast<QWidget *>(watched), e))
                return true;
            break;
        case QEvent::Wheel: {
            auto *w = static_cast<QWheelEvent *>(e);
            // Ctrl+wheel zooms about the pointer by adding the wheel delta (120 per notch on a
            // usual mouse) to the zoom; plain wheel events fall through.
            if (w->modifiers() & Qt::ControlModifier) {
                if (m_nav.zoomAt(m_nav.zoom() + w->angleDelta().y(), truncToInt(w->position().x())))
                    viewMoved();
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void TViewer::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Sizes are real only once the window is shown, so the navigator and pictures are fitted here.
    FormResize();
}

void TViewer::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        FormResize();
}

statformat::SlotRange TViewer::visibleRange() const
{
    // The first slot is clamped and the end capped at the day's end: scroll 8000 with 1000 visible
    // slots gives 8000..8640.
    const int first = std::clamp(m_nav.scroll(), 0, statformat::slotsPerDay - 1);
    return {first, std::min(first + m_nav.visibleSlots(), int(statformat::slotsPerDay))};
}

statformat::SlotRange TViewer::rangeToSave()
{
    const statformat::SlotRange visible = visibleRange();
    // When the whole day is visible no question is asked, and the default range, the whole day, is
    // returned.
    if (visible.wholeDay())
        return {};
    // The clock prints HH:MM: slot 4955 gives 13:45. The end slot is exclusive, so a view ending
    // at 4956 shows 13:46.
    auto clock = [](int slot) {
        return QStringLiteral("%1:%2")
            .arg(slot / 360, 2, 10, QLatin1Char('0'))
            .arg(slot % 360 / 6, 2, 10, QLatin1Char('0'));
    };
    const QString question = QStringLiteral("Сохранить только видимую часть дня, %1–%2?\n«Нет» сохранит весь день.")
                                 .arg(clock(visible.first), clock(visible.end));
    const QString caption = QStringLiteral("Сохранение");
    const bool onlyVisible = m_operator ? m_operator->ask(question, caption)
                                        : QMessageBox::question(this, caption, question) == QMessageBox::Yes;
    return onlyVisible ? visible : statformat::SlotRange{};
}

void TViewer::exportCsvClick()
{
    if (!m_doc.loaded()) {
        showMessage(QStringLiteral("Нет загруженных данных"), QStringLiteral("Ошибка"), true);
        return;
    }
    // The range is asked before the file dialog, so cancelling the dialog after answering writes
    // nothing.
    const statformat::SlotRange range = rangeToSave();
    const QString suggested = QStringLiteral("%1_%2.csv").arg(m_doc.fileName()).arg(m_doc.currentCabinet());
    // The dialog opens with the Excel filter chosen, and the filter the user picks decides the
    // dialect.
    QString filter = csv::excelFilter();
    const QString out = m_chooseSaveFile(QStringLiteral("Сохранить CSV"), suggested, csv::saveFilters(), &filter);
    QString message;
    // An empty name means the dialog was cancelled, so nothing is written and nothing is shown.
    if (!out.isEmpty()
        && !statexport::writeCsv(m_doc.series(), out, &message, csv::dialectOfFilter(filter),
                                 statexport::dayOf(m_doc.fileName()), range))
        showMessage(message, QStringLiteral("Ошибка"), true);
}

void TViewer::exportPngClick()
{
    if (!m_doc.loaded()) {
        showMessage(QStringLiteral("Нет загруженных данных"), QStringLiteral("Ошибка"), true);
        return;
    }
    // The picture keeps the window's options: set point line and autoscale.
    const statexport::PictureOptions options{m_Z->isChecked(), m_AA->isChecked(), rangeToSave()};
    const QString suggested = QStringLiteral("%1_%2.png").arg(m_doc.fileName()).arg(m_doc.currentCabinet());
    QString filter;
    const QString out = m_chooseSaveFile(QStringLiteral("Сохранить рисунок"), suggested, QStringLiteral("PNG (*.png)"),
                                         &filter);
    QString message;
    // The picture is always drawn at the default size and titled with the file name, cabinet and
    // date.
    if (!out.isEmpty()
        && !statexport::writePng(m_doc.series(), statexport::pictureTitle(m_doc), statexport::defaultPictureSize,
                                 out, &message, options))
        showMessage(message, QStringLiteral("Ошибка"), true);
}

void TViewer::summaryClick()
{
    if (!m_doc.loaded()) {
        showMessage(QStringLiteral("Нет загруженных данных"), QStringLiteral("Ошибка"), true);
        return;
    }
    // The summary window is made once and kept; later clicks refresh it with the current file.
    if (!m_summary) {
        m_summary = new DaySummaryView(this);
        m_summary->setOperator(m_operator);
        connect(m_summary, &DaySummaryView::openCabinetAt, this, &TViewer::showCabinetAt);
    }
    m_summary->showSummary(m_doc.file(), m_doc.fileName(), m_doc.dateText());
    m_summary->show();
    m_summary->raise();
    m_summary->activateWindow();
}

bool TViewer::showCabinetAt(int cabinet, int slot)
{
    // A cabinet that is not among the file's tabs returns false and leaves the window as it is.
    const int index = int(m_doc.tabs().indexOf(cabinet));
    if (index < 0)
        return false;
    if (index != m_tabs->currentIndex())
        m_tabs->setCurrentIndex(index);   // builds the cabinet's day
    // A slot outside the day leaves the cursor where it is.
    if (slot >= 0 && slot < statformat::slotsPerDay) {
        moveCursorTo(slot);
    }
    show();
    raise();
    activateWindow();
    return true;
}

void TViewer::moveCursorTo(int slot)
{
    m_nav.setCursorSlot(slot);
    // The view is rebuilt only when revealCursor reports that it moved.
    if (m_nav.revealCursor())
        viewMoved();
    curTimer();
    m_cursorPanel->update();
}

bool TViewer::chartKey(const QKeyEvent *e)
{
    // Ctrl+arrows belong to the day buttons' shortcuts.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    // One step of the cursor is one chart column, and never less than a slot.
    const int column = std::max(1, truncToInt(1 / m_nav.pixelsPerSample()));
    // With 0.25 pixels per slot a step is 4 slots. At 2 pixels per slot, 1/2 truncates to 0 and
    // the floor of 1 applies.
    const int cursor = m_nav.cursorSlot();
    bool moved = false;
    switch (e->key()) {
    case Qt::Key_Left: moveCursorTo(cursor - column); return true;
    case Qt::Key_Right: moveCursorTo(cursor + column); return true;
    case Qt::Key_Home: moveCursorTo(0); return true;
    case Qt::Key_End: moveCursorTo(statformat::slotsPerDay - 1); return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        // A page carries the cursor along, so that the readout stays with
        // what is shown.
        const int page = e->key() == Qt::Key_PageDown ? m_nav.visibleSlots() : -m_nav.visibleSlots();
        // The scroll and the cursor move by the same page. A scroll refused at the day's end still
        // moves the cursor.
        if (m_nav.setScroll(m_nav.scroll() + page))
            viewMoved();
        moveCursorTo(cursor + page);
        return true;
    }
    case Qt::Key_Plus:
    // Plus and Equal double the zoom and Minus halves it; the key is consumed even when the
    // navigator refuses the change.
    case Qt::Key_Equal: moved = m_nav.setZoom(m_nav.zoom() * 2); break;
    case Qt::Key_Minus: moved = m_nav.setZoom(m_nav.zoom() / 2); break;
    default: return false;
    }
    if (moved)
        viewMoved();
    return true;
}

bool TViewer::chartMouse(QWidget *chart, QEvent *e)
{
    // The middle button, or the left one with Shift, drags the day along;
    // a plain left or right button keeps placing the cursor.
    auto *m = static_cast<QMouseEvent *>(e);
    // Box zoom is tried first, so Ctrl with the left button never starts a pan.
    if (boxZoomMouse(chart, m))
        return true;
    const bool panButtons = (m->buttons() & Qt::MiddleButton)
                            || ((m->buttons() & Qt::LeftButton) && (m->modifiers() & Qt::ShiftModifier));
    const int x = truncToInt(m->position().x());
    // A press records where the drag began and the scroll at that moment; the chart takes focus so
    // keys reach it afterwards.
    if (e->type() == QEvent::MouseButtonPress && panButtons) {
        m_panFromX = x;
        m_panFromScroll = m_nav.scroll();
        chart->setFocus(Qt::MouseFocusReason);
        return true;
    }
    if (e->type() == QEvent::MouseMove && panButtons && m_panFromX != noPan) {
        // The drag is turned into slots and subtracted: at 2 pixels per slot, dragging 100 pixels
        // right scrolls 50 slots earlier.
        if (m_nav.setScroll(m_panFromScroll - truncToInt((x - m_panFromX) / m_nav.pixelsPerSample())))
            viewMoved();
        return true;
    }
    // Any release ends a pan but returns false, so the release still reaches the chart.
    if (e->type() == QEvent::MouseButtonRelease)
        m_panFromX = noPan;
    return false;
}

bool TViewer::boxZoomMouse(QWidget *chart, const QMouseEvent *m)
{
    // Ctrl with the left button draws a box; the day between its sides fills
    // the chart when the button is let go.
    const int x = truncToInt(m->position().x());
    if (m->type() == QEvent::MouseButtonPress && m->button() == Qt::LeftButton
        && (m->modifiers() & Qt::ControlModifier)) {
        m_boxFromX = x;
        // One rubber band serves all three charts and is moved to whichever chart was pressed.
        if (!m_box)
            m_box = new QRubberBand(QRubberBand::Rectangle, chart);
        m_box->setParent(chart);
        m_box->setGeometry(x, 0, 1, chart->height());
        m_box->show();
        chart->setFocus(Qt::MouseFocusReason);
        return true;
    }
    // With no box in progress, every event is left to the pan and cursor handling.
    if (m_boxFromX == noPan)
        return false;
    // Both sides are clamped to the chart, so a drag past either edge stops at 0 or at the chart
    // width.
    const int left = std::clamp(std::min(x, m_boxFromX), 0, chart->width());
    const int right = std::clamp(std::max(x, m_boxFromX), 0, chart->width());
    if (m->type() == QEvent::MouseMove) {
        m_box->setGeometry(left, 0, std::max(1, right - left), chart->height());
        return true;
    }
    if (m->type() == QEvent::MouseButtonRelease) {
        m_box->hide();
        m_boxFromX = noPan;
        // A box a few pixels wide is a slip of the hand, not a wish to zoom.
        constexpr int smallestBox = 4;
        const HorizontalMap map = m_nav.map();
        // The box's pixel sides are turned into slots through the map of the moment before
        // zooming.
        if (right - left >= smallestBox && m_nav.zoomToSlots(int(map.slotAt(left)), int(map.slotAt(right))))
            viewMoved();
        return true;
    }
    return false;
}

void TViewer::nextClick()
{
    // nextClick steps to a lower index and prevClick to a higher one; at either end the index
    // stays put and the same file is loaded again.
    if (m_selected > 0)
        --m_selected;
    loadClick();
}

void TViewer::prevClick()
{
    if (m_selected >= 0 && m_selected + 1 < m_cache.count())
        ++m_selected;
    loadClick();
}
