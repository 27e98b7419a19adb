#pragma once
#include <QString>

class Link;
class OperatorUi;
class QWidget;

// Writes the task file at `path` to the collector as one exchange of the
// link, in its turn after whatever talks to the collector now, and shows its
// progress in a window modal to `owner`: it stays in front of the main window
// for as long as the upload runs and keeps the controls that would start
// another exchange out of reach. Everything else goes to `ui`. An upload
// asked for while one runs or waits is dropped: it would write the same file.
void uploadTaskOverLink(Link &link, const QString &path, OperatorUi &ui, QWidget *owner);
