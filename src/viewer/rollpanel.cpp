/*
 * A caption button sits over a body widget. Clicking the button flips setRolledUp, which hides or
 * shows the body, swaps the arrow and emits rollStateChanged. resizeEvent places the bar, an
 * optional caption widget at the bar's right end, and the body inside the painted frame.
 */
#include "viewer/rollpanel.h"

#include "viewer/viewerlayout.h"

#include <QPainter>
#include <QToolButton>

RollPanel::RollPanel(const QString &caption, QWidget *parent)
    : QWidget(parent), m_bar(new QToolButton(this)), m_body(new QWidget(this))
{
    m_bar->setText(caption);
    m_bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_bar->setArrowType(Qt::DownArrow);
    m_bar->setAutoRaise(true);
    m_bar->setFocusPolicy(Qt::NoFocus);
    connect(m_bar, &QToolButton::clicked, this, [this] { setRolledUp(!m_rolledUp); });
}

int RollPanel::captionHeight() const
{
    return viewerlayout::captionHeight;
}

void RollPanel::setCaptionExtra(QWidget *w, int width)
{
    m_extra = w;
    m_extraWidth = width;
    w->setParent(m_bar);
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    w->show();
    // Called directly so that the new widget is placed at once, before any real resize arrives.
    resizeEvent(nullptr);
}

void RollPanel::setRolledUp(bool up)
{
    // Setting the same state again emits nothing.
    if (up == m_rolledUp)
        return;
    m_rolledUp = up;
    m_bar->setArrowType(up ? Qt::RightArrow : Qt::DownArrow);
    m_body->setVisible(!up);
    emit rollStateChanged();
}

void RollPanel::resizeEvent(QResizeEvent *)
{
    const int c = captionHeight();
    m_bar->setGeometry(0, 0, width(), c);
    if (m_extra) {
        const int w = std::min(m_extraWidth, width());
        m_extra->setGeometry(width() - w, 0, w, c);
    }
    // The body is inset by 1 pixel on the left, right and bottom so the frame stays visible.
    // max(0) keeps the sizes non-negative when the panel is smaller than its caption.
    m_body->setGeometry(1, c, std::max(0, width() - 2), std::max(0, height() - c - 1));
}

void RollPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
