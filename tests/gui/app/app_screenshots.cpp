// app_screenshots: the first-run dialog as the operator meets it, and the
// guide that F1 opens.
#include "app/datafolder.h"
#include "app/firstrundialog.h"
#include "app/helpwindows.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QDir>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("KIVO"));
    QApplication::setApplicationName(QStringLiteral("Incubator"));
    const QDir shots(screenshots::folder(argc, argv));
    FirstRunDialog dialog(datafolder::perUserFolder());
    // Processing events after show lets the dialog lay itself out and paint before it is captured.
    dialog.show();
    QApplication::processEvents();
    bool ok = screenshots::save(dialog, shots.filePath(QStringLiteral("first-run.png")));
    GuideWindow guide;
    guide.show();
    QApplication::processEvents();
    // The save comes before && ok, so the guide is still captured after a failed first save; the
    // exit code is 1 if either save failed.
    ok = screenshots::save(guide, shots.filePath(QStringLiteral("guide.png"))) && ok;
    return ok ? 0 : 1;
}
