/*
 * Paints the day summary onto A4 landscape pages of any QPagedPaintDevice. Each page has a title
 * block, a table of tableColumns() rows and a footer with the colour legend and the sheet number.
 * PagePainter first reserves the heights of the title and footer. It then tries font sizes from
 * largest to smallest to find one at which the table fits the page width, spreads the column
 * widths to fill the page exactly, and paints the cabinets in pages of rowsPerPage rows. writePdf
 * requires a QGuiApplication and writes through savefile::save.
 */
#include "report/summarypages.h"

#include "report/dayreport.h"
#include "report/reportstyle.h"
#include "common/savefile.h"
#include "report/summarytable.h"
#include "viewer/chartstyle.h"
#include "viewer/statdocument.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

namespace report {

namespace {

// Table font sizes tried, in points, largest first.
constexpr double largestTableFont = 8.0;
// With the 0.5 pt step, the sizes tried are 8, 7.5, 7, 6.5, 6 and 5.5.
constexpr double smallestTableFont = 5.5;
constexpr double fontStep = 0.5;

// Every text on the page uses the chart font, sized and weighted here.
QFont fontOf(double points, bool bold = false)
{
    QFont f = chartstyle::font();
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// The widths are in device units and already include the padding on both sides of each column.
struct TableLayout
{
    double fontPoints = largestTableFont;
    QList<double> widths;
    double padding = 0;
    double headerHeight = 0;
    double rowHeight = 0;
    // This is at least 1, so the page count in paint() never divides by zero.
    int rowsPerPage = 1;

    double width() const { return std::accumulate(widths.begin(), widths.end(), 0.0); }
};

class PagePainter
{
public:
    // The page rectangle and the dpi are read from the device once, so setUpPage must already have
    // been applied.
    PagePainter(QPagedPaintDevice &device, QPainter &painter, const DayReport &report)
        : m_device(device), m_p(painter), m_report(report), m_page(0, 0, device.width(), device.height()),
          m_dpi(device.logicalDpiY())
    {
    }

    void paint()
    {
        // measure() reads m_tableTop and m_tableBottom, so both must be set before chooseLayout
        // runs.
        m_tableTop = titleHeight();
        m_tableBottom = m_page.height() - footerHeight();
        m_layout = chooseLayout();
        const int rows = int(m_report.cabinets.size());
        // Ceiling division: 25 rows at 12 per page give 3 pages. A report with no cabinets still
        // gets one page, with the header only.
        const int pages = std::max(1, (rows + m_layout.rowsPerPage - 1) / m_layout.rowsPerPage);
        for (int page = 0; page < pages; ++page) {
            if (page > 0)
                m_device.newPage();
            paintTitle();
            const int first = page * m_layout.rowsPerPage;
            paintTable(first, std::min(rows, first + m_layout.rowsPerPage));
            paintFooter(page + 1, pages);
        }
    }

private:
    // Converts points to device units, e.g. 0.5 pt at 1200 dpi is about 8.3.
    double points(double pt) const { return pt * m_dpi / 72.0; }
    QFontMetricsF metrics(const QFont &f) const { return QFontMetricsF(f, &m_device); }

    double titleHeight() const
    {
        // The 11 pt bold title line, 1.2 lines of 8 pt for the file info, and a 5 pt gap, matching
        // what paintTitle draws.
        return metrics(fontOf(11, true)).height() + metrics(fontOf(8)).height() * 1.2 + points(5);
    }

    double footerHeight() const { return metrics(fontOf(7)).height() + points(5); }

    // A column's width is the widest of its title lines and of every cabinet's cell, measured in
    // bold where the cell is marked because paintTable draws it in bold. The header height counts
    // the title with the most '\n'-separated lines.
    TableLayout measure(double fontPoints) const
    {
        TableLayout l;
        l.fontPoints = fontPoints;
        const QFontMetricsF plain = metrics(fontOf(fontPoints));
        const QFontMetricsF bold = metrics(fontOf(fontPoints, true));
        l.padding = points(fontPoints * 0.3);
        const QList<TableColumn> &columns = tableColumns();
        int headerLines = 1;
        for (const TableColumn &column : columns) {
            double w = 0;
            const QStringList lines = column.title.split(u'\n');
            headerLines = std::max(headerLines, int(lines.size()));
            for (const QString &line : lines)
                w = std::max(w, plain.horizontalAdvance(line));
            for (const CabinetSummary &c : m_report.cabinets)
                w = std::max(w, (column.mark(c) == Mark::None ? plain : bold).horizontalAdvance(column.text(c)));
            l.widths.append(w + 2 * l.padding);
        }
        l.rowHeight = plain.height() * 1.1;
        l.headerHeight = plain.height() * headerLines + 2 * l.padding;
        // Rows that fit between the bottom of the header and the footer, e.g. 400 units of room
        // with a header of 40 and rows of 30 give 12 rows.
        l.rowsPerPage = std::max(1, int((m_tableBottom - m_tableTop - l.headerHeight) / l.rowHeight));
        return l;
    }

    // The largest font with which the table fits the page width and all
    // rows fit one page; failing that, the largest that fits the width.
    TableLayout chooseLayout() const
    {
        const int rows = int(m_report.cabinets.size());
        std::optional<TableLayout> fitsWidth;
        TableLayout l;
        // The small epsilon keeps the last size in the loop despite rounding in the repeated
        // subtraction.
        for (double f = largestTableFont; f >= smallestTableFont - 1e-9; f -= fontStep) {
            l = measure(f);
            if (l.width() > m_page.width())
                continue;
            // Because sizes go downward, the first layout that fits both the width and all rows
            // has the largest such font.
            if (l.rowsPerPage >= rows)
                return spread(l);
            if (!fitsWidth)
                fitsWidth = l;
        }
        // If no size fits the width, l holds the smallest font's layout, and spread squeezes it.
        return spread(fitsWidth ? *fitsWidth : l);
    }

    // Fills the page width: spare room is shared out, a shortfall (too many
    // columns even at the smallest font) is taken from every column alike.
    TableLayout spread(TableLayout l) const
    {
        // A page of 1000 units and a table of 1250 give a scale of 0.8, and every column shrinks
        // by 20%. A table of 900 gives each column an equal share of the 100 spare units instead.
        const double scale = m_page.width() / l.width();
        if (scale < 1) {
            for (double &w : l.widths)
                w *= scale;
        } else {
            const double extra = (m_page.width() - l.width()) / l.widths.size();
            for (double &w : l.widths)
                w += extra;
        }
        return l;
    }

    void paintTitle()
    {
        m_p.setPen(chartstyle::text);
        m_p.setFont(fontOf(11, true));
        const double titleLine = metrics(m_p.font()).height();
        m_p.drawText(QRectF(0, 0, m_page.width(), titleLine), Qt::AlignLeft | Qt::AlignVCenter,
                     reportTitle(m_report));
        QString info = QStringLiteral("Файл: %1      Шкафов: %2      Допуск: ±%3 °C, ±%4 %")
                           .arg(m_report.fileName)
                           .arg(m_report.cabinets.size())
                           .arg(fixed(m_report.tolerances.temperature, 2), fixed(m_report.tolerances.humidity, 1));
        // The damage note is added only when some records were damaged.
        if (m_report.damagedRecords)
            info += QStringLiteral("      ") + StatDocument::damageMessage(m_report.damagedRecords);
        m_p.setFont(fontOf(8));
        m_p.drawText(QRectF(0, titleLine, m_page.width(), metrics(m_p.font()).height() * 1.2),
                     Qt::AlignLeft | Qt::AlignVCenter, info);
    }

    void paintTable(int first, int end)
    {
        const QList<TableColumn> &columns = tableColumns();
        const QFont plain = fontOf(m_layout.fontPoints), bold = fontOf(m_layout.fontPoints, true);
        const double pad = m_layout.padding;
        QPen gridPen(reportstyle::grid);
        gridPen.setWidthF(points(0.5));

        double y = m_tableTop;
        double x = 0;
        m_p.setFont(plain);
        for (int k = 0; k < columns.size(); ++k) {
            const QRectF cell(x, y, m_layout.widths[k], m_layout.headerHeight);
            // Header cells get a light grey fill, behind the title text.
            m_p.fillRect(cell, QColor(0xE4, 0xE4, 0xE4));
            m_p.setPen(chartstyle::text);
            m_p.drawText(cell.adjusted(pad, pad, -pad, -pad), Qt::AlignCenter, columns[k].title);
            x += m_layout.widths[k];
        }
        y += m_layout.headerHeight;

        for (int row = first; row < end; ++row, y += m_layout.rowHeight) {
            const CabinetSummary &c = m_report.cabinets.at(row);
            x = 0;
            for (int k = 0; k < columns.size(); ++k) {
                const QRectF cell(x, y, m_layout.widths[k], m_layout.rowHeight);
                x += m_layout.widths[k];
                const Mark mark = columns[k].mark(c);
                // Marked cells take the colour of their mark. Unmarked cells stripe every other
                // row, counted from the page's first row, so each page starts with an unstriped
                // row.
                if (mark != Mark::None)
                    m_p.fillRect(cell, reportstyle::markColor(mark));
                else if ((row - first) % 2)
                    m_p.fillRect(cell, reportstyle::stripe);
                m_p.setPen(chartstyle::text);
                m_p.setFont(mark == Mark::None ? plain : bold);
                const Qt::Alignment align = (k == 0 ? Qt::AlignHCenter : Qt::AlignRight) | Qt::AlignVCenter;
                m_p.drawText(cell.adjusted(pad, 0, -pad, 0), align, columns[k].text(c));
            }
        }

        // Grid over the cells, so that fills do not cover it.
        m_p.setPen(gridPen);
        // The grid ends at the last row painted on this page, not at the bottom of the table area.
        const double bottom = y;
        x = 0;
        m_p.drawLine(QPointF(0, m_tableTop), QPointF(0, bottom));
        for (double w : m_layout.widths) {
            x += w;
            m_p.drawLine(QPointF(x, m_tableTop), QPointF(x, bottom));
        }
        m_p.drawLine(QPointF(0, m_tableTop), QPointF(x, m_tableTop));
        // The 0.5 tolerance keeps the last line despite rounding accumulated in the repeated
        // addition of rowHeight.
        for (double line = m_tableTop + m_layout.headerHeight; line <= bottom + 0.5; line += m_layout.rowHeight)
            m_p.drawLine(QPointF(0, line), QPointF(x, line));
    }

    void paintFooter(int page, int pages)
    {
        m_p.setFont(fontOf(7));
        const double h = metrics(m_p.font()).height();
        const double y = m_page.height() - h;
        double x = 0;
        // Each swatch moves x past its box and label plus a gap, so after the legend x marks where
        // the key may start.
        auto swatch = [&](const QColor &color, const QString &text) {
            const QRectF box(x, y + h * 0.15, h * 1.6, h * 0.7);
            m_p.fillRect(box, color);
            m_p.setPen(reportstyle::grid);
            m_p.drawRect(box);
            m_p.setPen(chartstyle::text);
            x = box.right() + h * 0.4;
            const QRectF label(x, y, metrics(m_p.font()).horizontalAdvance(text) + 1, h);
            m_p.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, text);
            x = label.right() + h * 1.5;
        };
        for (const reportstyle::LegendEntry &entry : reportstyle::legend())
            swatch(entry.color, entry.text);
        const QString sheet = QStringLiteral("Лист %1 из %2").arg(page).arg(pages);
        m_p.drawText(QRectF(0, y, m_page.width(), h), Qt::AlignRight | Qt::AlignVCenter, sheet);
        // The key to the titles takes what the legend and the sheet number
        // leave, shortened rather than written over the number.
        const double room = m_page.width() - x - metrics(m_p.font()).horizontalAdvance(sheet) - h * 1.5;
        const QString key = QStringLiteral("Т — температура, Вл. — влажность, Δ — ср. отклонение от задания; "
                                           "% — от времени с данными");
        // The room is clamped at zero, so a legend that reaches the sheet number leaves the key
        // elided to nothing instead of drawn with a negative width.
        m_p.drawText(QRectF(x, y, std::max(0.0, room), h), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics(m_p.font()).elidedText(key, Qt::ElideRight, int(std::max(0.0, room))));
    }

    QPagedPaintDevice &m_device;
    QPainter &m_p;
    const DayReport &m_report;
    const QRectF m_page;
    const double m_dpi;
    double m_tableTop = 0;
    double m_tableBottom = 0;
    TableLayout m_layout;
};

}  // namespace

// Must run before painting, because PagePainter takes the page rectangle from the device size; the
// margins are 10 mm left and right and 8 mm top and bottom.
void setUpPage(QPagedPaintDevice &device)
{
    device.setPageSize(QPageSize(QPageSize::A4));
    device.setPageOrientation(QPageLayout::Landscape);
    device.setPageMargins(QMarginsF(10, 8, 10, 8), QPageLayout::Millimeter);
}

QString reportTitle(const DayReport &report)
{
    return QStringLiteral("Сводка за день %1").arg(report.dateText);
}

// Returns false if the painter cannot begin on the device; otherwise returns the result of ending
// it, after every page is painted.
bool paintReport(QPagedPaintDevice &device, const DayReport &report)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    PagePainter(device, painter, report).paint();
    return painter.end();
}

bool writePdf(const DayReport &report, const QString &outFile, QString *message)
{
    // Without a QGuiApplication the function returns false with a message and nothing is written.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        if (message)
            *message = QStringLiteral("Для PDF нужен графический режим (QGuiApplication)");
        return false;
    }
    // The writer paints onto the device that savefile::save supplies, and the lambda hands
    // paintReport's result back to it.
    return savefile::save(outFile, [&report](QIODevice &out) {
        QPdfWriter writer(&out);
        // The document title reads "Сводка за день <dateText> (<fileName>)".
        writer.setTitle(reportTitle(report) + QStringLiteral(" (") + report.fileName + QLatin1Char(')'));
        writer.setCreator(QStringLiteral("Incubator"));
        setUpPage(writer);
        return paintReport(writer, report);
    }, message);
}

}  // namespace report
