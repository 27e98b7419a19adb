#pragma once
#include <QString>
#include <QToolButton>
#include <QWidget>

// The look the viewer's windows share: flat tool bar buttons that show their
// text. Their controls keep the system's font, so they grow with it; only
// the charts paint in their own fixed face (chartstyle).
namespace windowstyle {

inline QToolButton *textButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    return b;
}

}  // namespace windowstyle
