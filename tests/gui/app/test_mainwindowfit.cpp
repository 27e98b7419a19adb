/*
 * Checks that no text in the main window is cut. A fake link is attached, and the window is
 * resized to its initial size and then to its smallest size. Each of these is done at the system
 * font and at one and a half times that font. cutTexts walks the visible labels, buttons, tab bars
 * and tool bars, plus the clock edit, comparing each one's current size with what its text needs,
 * and returns one line per problem. That list becomes the failure message, prefixed with the
 * window size. The scope guard restores the application font even when a check fails.
 */
#include <QtTest>
#include <QApplication>
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>

#include "app/tform1.h"
#include "app/windowgeometry.h"
#include "link/link.h"
#include "support/fakeport.h"

// The main window on a small screen and with the system's scaling or font
// size turned up (the test runs once per setting, see CMakeLists.txt):
// every text it shows is whole.
class TestMainWindowFit : public QObject
{
    Q_OBJECT
private:
    // Holds user settings and, under /system, system settings for this test only.
    QTemporaryDir settingsDir;

    // What is cut in the window as it stands, one line per widget.
    static QStringList cutTexts(QWidget &window)
    {
        QStringList cut;
        // Formats the class name and the text, for example QLabel «…», for the failure line.
        const auto name = [](const QWidget *w, const QString &text) {
            return QStringLiteral("%1 «%2»").arg(QString::fromLatin1(w->metaObject()->className()), text);
        };
        for (QLabel *label : window.findChildren<QLabel *>()) {
            if (!label->isVisibleTo(&window) || label->text().isEmpty())
                continue;
            const QSize hint = label->sizeHint();
            // A word-wrapped label only needs enough height for its current width; any other label
            // needs both dimensions of its size hint.
            const bool whole = label->wordWrap() ? label->height() >= label->heightForWidth(label->width())
                                                 : label->width() >= hint.width() && label->height() >= hint.height();
            if (!whole)
                cut << name(label, label->text()) + QStringLiteral(" %1x%2 < %3x%4")
                                                       .arg(label->width()).arg(label->height())
                                                       .arg(hint.width()).arg(hint.height());
        }
        for (QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
            if (!button->isVisibleTo(&window) || button->text().isEmpty())
                continue;
            const QSize hint = button->sizeHint();
            // A button is cut if it is narrower or lower than its size hint.
            if (button->width() < hint.width() || button->height() < hint.height())
                cut << name(button, button->text()) + QStringLiteral(" %1x%2 < %3x%4")
                                                         .arg(button->width()).arg(button->height())
                                                         .arg(hint.width()).arg(hint.height());
        }
        // A tool bar too narrow for its buttons hides them behind its extension.
        for (QToolBar *bar : window.findChildren<QToolBar *>())
            for (QAbstractButton *ext : bar->findChildren<QAbstractButton *>(QStringLiteral("qt_toolbar_ext_button")))
                if (ext->isVisibleTo(&window))
                    cut << QStringLiteral("tool bar %1 hides buttons").arg(bar->objectName());
        // A tab bar narrower than its size hint cannot show every tab whole.
        for (QTabBar *tabs : window.findChildren<QTabBar *>())
            if (tabs->isVisibleTo(&window) && tabs->width() < tabs->sizeHint().width())
                cut << QStringLiteral("tab bar %1 < %2").arg(tabs->width()).arg(tabs->sizeHint().width());
        // The clock shows a whole date and time.
        for (QLineEdit *edit : window.findChildren<QLineEdit *>(QStringLiteral("time")))
            if (edit->width() < edit->fontMetrics().horizontalAdvance(QStringLiteral("24/05/17,14:03:59+08")))
                cut << QStringLiteral("clock %1 wide").arg(edit->width());
        return cut;
    }

private slots:
    void initTestCase()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, settingsDir.path() + "/system");
        // Logs the scaling in use, so results from runs with different settings can be told apart.
        qInfo("scale %s, device pixel ratio %.2f", qgetenv("QT_SCALE_FACTOR").constData(),
              QGuiApplication::primaryScreen()->devicePixelRatio());
    }

    void theWindowFitsItsSizeAndItsSmallestSize_data()
    {
        QTest::addColumn<double>("fontScale");
        QTest::newRow("the system's font") << 1.0;
        QTest::newRow("a system font half as large again") << 1.5;
    }

    void theWindowFitsItsSizeAndItsSmallestSize()
    {
        QFETCH(double, fontScale);
        const QFont systemFont = QApplication::font();
        QFont font = systemFont;
        // For example, a 10 pt system font becomes 15 pt; it is set before the form exists, so
        // every widget inherits it.
        font.setPointSizeF(font.pointSizeF() * fontScale);
        QApplication::setFont(font);
        // Restores the font on every exit, including the early return from a failed QVERIFY.
        const auto restore = qScopeGuard([&] { QApplication::setFont(systemFont); });
        auto port = std::make_shared<FakePortState>();
        TForm1 form(false);
        Link link(fakePortFactory(port), form.operatorUi());
        link.setMeasurementLogPath(QString());
        form.overridePort({"/dev/ttyX", "COM9"});
        form.attachLink(&link);
        form.show();
        // The window must be exposed before its layout has real geometry to measure.
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        // The size below which the layout cannot shrink, used as the second size to check.
        const QSize smallest = form.minimumSizeHint();
        qInfo("smallest window %dx%d", smallest.width(), smallest.height());
        // Scaling leaves the logical size the same: the 1024 x 768 screen at 100 %.
        if (fontScale == 1.0)
            QVERIFY2(smallest.width() < 1000, qPrintable(QString::number(smallest.width())));

        // expandedTo keeps the larger value in each dimension. If first were 1000x700 and smallest
        // 900x720, the size checked would be 1000x720.
        const QSize first = initialWindowSize({1024, 768});
        for (const QSize size : {first.expandedTo(smallest), smallest}) {
            form.resize(size);
            // The resize may be applied asynchronously, so the loop waits until the size actually
            // matches.
            QTRY_COMPARE(form.size(), size);
            // Lets the layouts settle at the new size before anything is measured.
            QCoreApplication::processEvents();
            const QStringList cut = cutTexts(form);
            QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("at %1x%2: ").arg(size.width()).arg(size.height())
                                                + cut.join(QStringLiteral("; "))));
        }
        link.setClosing();
    }
};

QTEST_MAIN(TestMainWindowFit)
#include "test_mainwindowfit.moc"
