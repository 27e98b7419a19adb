#pragma once
#include "link/operatorui.h"

#include <QString>
#include <QStringList>
#include <memory>

class Link;
class QCommandLineParser;

// Shows on stderr what the window would show in its status bar and message
// boxes; questions get the answer the command chose.
class ConsoleOperator : public OperatorUi
{
public:
    bool answer = false;
    bool verbose = false;
    bool progress = false;   // progress lines, rewritten in place: for a terminal
    QString lastMessage;

    void setStatus(const QString &text) override;
    void setProgress(int percent, const QString &text) override;
    void setBusy(bool) override {}
    bool ask(const QString &question, const QString &caption, Icon icon) override;
    void message(const QString &text, const QString &caption, Icon icon) override;
    void flashLog(const QString &line) override;

    // Ends a progress line still open, so that the next text starts a line.
    void endProgressLine();

private:
    bool lineOpen_ = false;
};

// What every command gets: the chosen port, its parsed options and, once
// asked for, the link.
class CliContext
{
public:
    CliContext(QString portPath, const QCommandLineParser &options);
    ~CliContext();

    QString portPath() const { return portPath_; }
    const QCommandLineParser &options() const { return options_; }
    ConsoleOperator &ui() { return ui_; }

    // Opens the link on the port and waits until it is open; false (with the
    // cause and what to do in `error`) when it cannot be opened within a few
    // seconds.
    bool connectLink(QString *error);
    Link &link();

    // The whole run's limit, counted from the link's making (an hour unless
    // told); past it every wait ends and the command fails.
    void setTimeLimitMs(int ms) { timeLimitMs_ = ms; }
    bool timeLimitReached() const { return timeLimitReached_; }

private:
    QString portPath_;
    const QCommandLineParser &options_;
    ConsoleOperator ui_;
    std::unique_ptr<Link> link_;
    int timeLimitMs_ = 0;   // 0: the link's own default
    bool timeLimitReached_ = false;
};

// One command of the tool. `run` gets the arguments left after the options
// and returns the exit code; on failure it prints one line with the reason to
// stderr. `options` adds the command's own options and names its arguments
// for its help.
struct CliCommand
{
    const char *name;
    const char *usage;
    int (*run)(CliContext &context, const QStringList &args);
    void (*options)(QCommandLineParser &parser) = nullptr;
};

// Every command registers itself from its own file with a static
// CliCommandRegistration; the list is sorted by name.
const QList<CliCommand> &cliCommands();

struct CliCommandRegistration
{
    explicit CliCommandRegistration(const CliCommand &command);
};

// Text from outside (the collector, files) made safe for a terminal: control
// characters are written as escapes ("\x1b", "\r"), everything else as is.
QString printable(const QString &text);

// Prints "incubator-cli: <reason>" to stderr and returns `code`.
int fail(const QString &reason, int code = 1);
// One line on stdout; fields are made printable and joined by TAB.
void printOut(const QString &line);
void printRow(const QStringList &fields);
