#pragma once
#include <QKeySequence>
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

// What a button does, shown as its tool tip, and the key that presses it
// (named in the tip as well).
inline void describe(QToolButton *b, const QString &tip, const QKeySequence &key = {})
{
    b->setShortcut(key);
    b->setToolTip(key.isEmpty() ? tip
                                : QStringLiteral("%1 (%2)").arg(tip, key.toString(QKeySequence::NativeText)));
}

}  // namespace windowstyle
