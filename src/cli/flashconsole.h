#pragma once
#include "firmware/firmwareupdate.h"
#include "link/operatorui.h"

#include <QList>
#include <QString>
#include <QStringList>

class CliContext;
class ConsoleOperator;

// The firmware window's log on a console: its lines on stdout (a line of
// progress dots printed when it is complete), progress with blocks, retries
// and time to go on stderr when that is a terminal, and everything else as
// the console shows it.
class FlashConsole : public OperatorUi
{
public:
    explicit FlashConsole(ConsoleOperator &console) : console_(console) {}
    ~FlashConsole() override { endLine(); }

    void setStatus(const QString &text) override;
    void setProgress(int percent, const QString &text) override;
    void setBusy(bool) override {}
    bool ask(const QString &question, const QString &caption, Icon icon) override;
    void message(const QString &text, const QString &caption, Icon icon) override;
    void flashLog(const QString &line) override;
    void flashLogAppend(const QString &text) override;

    void showProgress(const UpdateProgress &progress);
    // Prints the line still being continued.
    void endLine();

private:
    ConsoleOperator &console_;
    QString line_;
    bool lineOpen_ = false;
};

// What both flash commands do around the procedure: print the summary (all of
// it for a dry run), and before writing make sure it is wanted. `warning` is
// shown first when not empty. --yes answers for the person; otherwise an
// interactive stdin is asked, and anything else refuses. Returns 0 to go on,
// or the exit code (with its reason printed).
int confirmFlash(CliContext &context, const QString &warning);

// "Адрес  Итог  Журнал" rows after the cabinets' updates, one per address
// asked for (an address never reached says so); the exit code of the run: 0
// when every cabinet was written and every record is whole, 3 when the only
// shortfall is writes nobody could confirm, 1 otherwise.
int finishCabinets(const QList<int> &addresses, const QList<FirmwareUpdate::CabinetResult> &results);
