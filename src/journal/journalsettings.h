#pragma once
#include <QString>

// The journal's place in the program's settings (KIVO/Incubator, value
// "journalDatabase"): empty for "journal.sqlite" in the working folder, or a
// PostgreSQL URL that several PCs share. The window and incubator-cli read
// the same value.
QString loadJournalUrl();
bool saveJournalUrl(const QString &url, QString *error);

// What this PC writes into a shared journal as the site of its episodes:
// the computer's name and the port of its collector.
QString defaultJournalSite(const QString &portPath);
