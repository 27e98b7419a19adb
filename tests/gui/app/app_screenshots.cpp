// app_screenshots: the first-run dialog as the operator meets it.
#include "app/datafolder.h"
#include "app/firstrundialog.h"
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
    dialog.show();
    QApplication::processEvents();
    return screenshots::save(dialog, shots.filePath(QStringLiteral("first-run.png"))) ? 0 : 1;
}
