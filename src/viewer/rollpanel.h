#pragma once
#include <QWidget>

class QToolButton;

// A panel with a caption bar that rolls the panel up to the bar and down
// again. The body sits inside a 1-pixel frame below the bar.
class RollPanel : public QWidget
{
    Q_OBJECT
public:
    RollPanel(const QString &caption, QWidget *parent = nullptr);

    QWidget *body() const { return m_body; }
    bool isRolledUp() const { return m_rolledUp; }
    void setRolledUp(bool up);
    int captionHeight() const;
    // A widget shown at the right end of the caption bar (a legend); it
    // lets clicks through to the bar. Owned by the panel.
    void setCaptionExtra(QWidget *w, int width);

signals:
    void rollStateChanged();

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    QToolButton *m_bar;
    QWidget *m_body;
    QWidget *m_extra = nullptr;
    int m_extraWidth = 0;
    bool m_rolledUp = false;
};
