/*
 * A framed panel whose content can be collapsed behind a shaded title strip. RollUpPanel stacks
 * the Caption strip above the content in a vertical layout with 1-pixel margins. The caption's
 * tool button toggles the state through setRolledUp, which hides or shows the content, caps the
 * panel's size at the strip's thickness plus 2, and has the caption refresh its arrow and tooltip.
 * In the Sideways direction the caption stands upright while rolled up, so the panel shrinks to a
 * narrow column instead of a short row. The caption reads the panel's private direction and title,
 * and fixes its thickness once from the panel's font.
 */
#include "rolluppanel.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// The title strip holds its bold title in the font in use, and 24 pixels at least.
int captionHeight(const QWidget *w)
{
    QFont bold = w->font();
    bold.setBold(true);
    // Eight pixels of padding are added to the bold font's height, so a bold height of 14 gives 22
    // and the 24 minimum wins.
    return std::max(24, QFontMetrics(bold).height() + 8);
}
}  // namespace

// The title bar: a shaded strip with the title and, if wanted, the roll button.
class RollUpPanel::Caption : public QWidget
{
public:
    explicit Caption(RollUpPanel *panel)
        : QWidget(panel), m_panel(panel), m_button(new QToolButton(this)), thickness(captionHeight(panel))
    {
        m_button->setAutoRaise(true);
        // The button is 4 pixels smaller than the strip in each direction, which leaves the
        // 2-pixel border that placeButton keeps.
        m_button->setFixedSize(thickness - 4, thickness - 4);
        m_button->setToolTip(QStringLiteral("Свернуть"));
        // The button only toggles the state; setRolledUp does the work and calls back into
        // updateArrow.
        connect(m_button, &QToolButton::clicked, panel, [panel] { panel->setRolledUp(!panel->isRolledUp()); });
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setFixedHeight(thickness);
        updateArrow();
    }

    QToolButton *button() const { return m_button; }

    void setVertical(bool vertical)
    {
        m_vertical = vertical;
        // setFixedHeight and setFixedWidth pin both the minimum and the maximum, so the old pinned
        // axis is released before the new one is fixed.
        if (vertical) {
            setMinimumHeight(0);
            setMaximumHeight(QWIDGETSIZE_MAX);
            setFixedWidth(thickness);
            setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        } else {
            setMinimumWidth(0);
            setMaximumWidth(QWIDGETSIZE_MAX);
            setFixedHeight(thickness);
            setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        }
        updateArrow();
        placeButton();
        update();
    }

    void updateArrow()
    {
        if (m_panel->m_direction == Direction::Sideways)
            m_button->setArrowType(m_panel->isRolledUp() ? Qt::LeftArrow : Qt::RightArrow);
        else
            m_button->setArrowType(m_panel->isRolledUp() ? Qt::DownArrow : Qt::UpArrow);
        m_button->setToolTip(m_panel->isRolledUp() ? QStringLiteral("Развернуть") : QStringLiteral("Свернуть"));
    }

protected:
    void resizeEvent(QResizeEvent *) override { placeButton(); }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QColor base = palette().color(QPalette::Highlight);
        // The gradient runs across the strip's thickness: left to right when the strip stands
        // upright, top to bottom when it lies flat.
        QLinearGradient shade(0, 0, m_vertical ? width() : 0, m_vertical ? 0 : height());
        shade.setColorAt(0, base.lighter(135));
        shade.setColorAt(1, base.darker(115));
        p.fillRect(rect(), shade);
        p.setPen(palette().color(QPalette::HighlightedText));
        QFont bold = font();
        bold.setBold(true);
        p.setFont(bold);
        if (m_vertical) {
            // Written upwards, below the button.
            p.translate(0, height());
            // After the move to the bottom-left corner and the -90° turn, x runs up the strip and
            // y across it. The text rectangle is therefore height long and width deep, starting 6
            // in and stopping thickness short of the top, where the button sits.
            p.rotate(-90);
            p.drawText(QRect(6, 0, height() - thickness - 6, width()), Qt::AlignRight | Qt::AlignVCenter,
                       m_panel->title());
        } else {
            // The title starts 8 pixels in from the left and stops before the button's square on
            // the right.
            p.drawText(rect().adjusted(8, 0, -thickness, 0), Qt::AlignLeft | Qt::AlignVCenter, m_panel->title());
        }
    }

private:
    void placeButton()
    {
        if (m_vertical)
            m_button->move((width() - m_button->width()) / 2, 2);
        else
            m_button->move(width() - m_button->width() - 2, (height() - m_button->height()) / 2);
    }

    RollUpPanel *m_panel;
    QToolButton *m_button;
    bool m_vertical = false;

public:
    const int thickness;   // its height, or its width when it stands upright
};

RollUpPanel::RollUpPanel(const QString &title, Direction direction, QWidget *parent)
    : QFrame(parent), m_title(title), m_direction(direction)
{
    setFrameShape(QFrame::StyledPanel);
    m_caption = new Caption(this);
    m_layout = new QVBoxLayout(this);
    // These 1-pixel margins on each side are why the rolled-up size limits below are thickness +
    // 2.
    m_layout->setContentsMargins(1, 1, 1, 1);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_caption);
}

void RollUpPanel::setContent(QWidget *content)
{
    // The old content is only taken out of the layout; it stays a child of this panel and is not
    // deleted here.
    if (m_content)
        m_layout->removeWidget(m_content);
    m_content = content;
    m_layout->addWidget(content, 1);
    content->setVisible(!m_rolledUp);
}

void RollUpPanel::setRollButtonVisible(bool visible)
{
    m_caption->button()->setVisible(visible);
}

void RollUpPanel::setRolledUp(bool rolledUp)
{
    // An unchanged state returns early, so rolledUpChanged is emitted only on a real change.
    if (rolledUp == m_rolledUp)
        return;
    m_rolledUp = rolledUp;
    if (m_content)
        m_content->setVisible(!rolledUp);
    if (m_direction == Direction::Sideways) {
        m_caption->setVertical(rolledUp);
        setMaximumWidth(rolledUp ? m_caption->thickness + 2 : QWIDGETSIZE_MAX);
    } else {
        // Pinning the caption to the top keeps it from being centred in whatever height the frame
        // still has.
        m_layout->setAlignment(m_caption, rolledUp ? Qt::AlignTop : Qt::Alignment());
        setMaximumHeight(rolledUp ? m_caption->thickness + 2 : QWIDGETSIZE_MAX);
    }
    m_caption->updateArrow();
    emit rolledUpChanged(rolledUp);
}
