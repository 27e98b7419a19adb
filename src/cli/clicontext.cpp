/*
 * Serves as the console form of the operator interface and holds the context each command runs in.
 * Status lines, questions and messages go to stderr, while a progress line is redrawn in place
 * with "\r" until any other output closes it. CliContext creates the Link on first use, together
 * with a deadline that marks the link as closing. The printing helpers escape control characters,
 * so each record stays on one output line.
 */
#include "clicontext.h"

#include "link/link.h"
#include "ports/portproblem.h"
#include "sim/portfactory.h"

#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

namespace {

// Our own messages may break lines for a dialog box; on a console they stay one line.
QString oneLine(const QString &text)
{
    // Line breaks become spaces first, so printable escapes only the remaining control characters.
    return printable(QString(text).replace(u'\r', u' ').replace(u'\n', u' '));
}

void printErr(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

}  // namespace

void ConsoleOperator::setStatus(const QString &text)
{
    // Status lines appear only in verbose mode.
    if (verbose) {
        endProgressLine();
        printErr(oneLine(text));
    }
}

void ConsoleOperator::setProgress(int percent, const QString &text)
{
    if (!progress)
        return;
    // An empty text only closes an open progress line.
    if (text.isEmpty()) {
        endProgressLine();
        return;
    }
    // The leading "\r" overwrites the previous percentage in place, and %3d keeps the text at one
    // column: "  5% …" then " 50% …".
    std::fprintf(stderr, "\r%3d%% %s", percent, oneLine(text).toLocal8Bit().constData());
    lineOpen_ = true;
    // Reaching 100 % closes the line, so the next output starts on a fresh one.
    if (percent >= 100)
        endProgressLine();
}

void ConsoleOperator::endProgressLine()
{
    if (lineOpen_)
        std::fputc('\n', stderr);
    lineOpen_ = false;
}

bool ConsoleOperator::ask(const QString &question, const QString &caption, Icon)
{
    // No input is read: the question is printed with the preset answer, and that answer is
    // returned.
    endProgressLine();
    printErr(oneLine(caption) + QStringLiteral(": ") + oneLine(question) + QStringLiteral(" -> ")
             + (answer ? QStringLiteral("да") : QStringLiteral("нет")));
    return answer;
}

void ConsoleOperator::message(const QString &text, const QString &caption, Icon)
{
    endProgressLine();
    // The last message text is kept for a caller to read back after the command.
    lastMessage = text;
    printErr(oneLine(caption) + QStringLiteral(": ") + oneLine(text));
}

void ConsoleOperator::flashLog(const QString &line)
{
    endProgressLine();
    printErr(oneLine(line));
}

CliContext::CliContext(QString portPath, const QCommandLineParser &options)
    : portPath_(std::move(portPath)), options_(options)
{
}

CliContext::~CliContext()
{
    // Marking the link as closing on destruction ends any wait still in progress.
    if (link_)
        link_->setClosing();
}

Link &CliContext::link()
{
    // The link and its deadline are created once, on the first call.
    if (!link_) {
        link_ = std::make_unique<Link>(simulatorAwarePortFactory(), ui_);
        link_->setPort(portPath_, portPath_);
        // The measurement log belongs to the window; the tool keeps none.
        link_->setMeasurementLogPath(QString());
        // A run from a scheduler must end: past the deadline every wait ends
        // as if the program were closing, and the command fails.
        auto *deadline = new QTimer(link_.get());
        deadline->setSingleShot(true);
        // A positive time limit set on the context overrides the default from the link's timings.
        const int limitMs = timeLimitMs_ > 0 ? timeLimitMs_ : link_->timings().toolDeadlineMs;
        QObject::connect(deadline, &QTimer::timeout, link_.get(), [this, limitMs] {
            // Reported in whole seconds: 90500 ms prints as 90 s.
            std::fprintf(stderr, "incubator-cli: time limit of %d s reached\n", limitMs / 1000);
            timeLimitReached_ = true;
            link_->setClosing();
        });
        deadline->start(limitMs);
    }
    return *link_;
}

bool CliContext::connectLink(QString *error)
{
    // With no port path, the problem is described without starting the link.
    if (portPath_.isEmpty()) {
        if (error)
            *error = describePortProblem(portPath_, diagnosePort(portPath_));
        return false;
    }
    Link &l = link();
    l.startPump();
    QElapsedTimer clock;
    clock.start();
    // Events are pumped until the port opens or 3 seconds pass.
    l.waitUntil([&] { return l.state() == Link::Open || clock.elapsed() > 3000; });
    if (l.state() != Link::Open) {
        // The link stops trying before the port is looked at again.
        l.stopPump();
        if (error)
            *error = describePortProblem(portPath_, diagnosePort(portPath_));
        return false;
    }
    return true;
}

QString printable(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Characters from 0x20 up are kept, except DEL (0x7F) and the C1 controls 0x80 to 0x9F.
        if (u >= 0x20 && u != 0x7F && !(u >= 0x80 && u < 0xA0)) {
            out += c;
            continue;
        }
        switch (u) {
        case u'\r': out += QStringLiteral("\\r"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\t': out += QStringLiteral("\\t"); break;
        // Any other control character is escaped as two hex digits: ESC (0x1B) becomes "\x1b".
        default: out += QStringLiteral("\\x%1").arg(unsigned(u), 2, 16, QLatin1Char('0')); break;
        }
    }
    return out;
}

int fail(const QString &reason, int code)
{
    printErr(QStringLiteral("incubator-cli: ") + oneLine(reason));
    return code;
}

void printRow(const QStringList &fields)
{
    QStringList shown;
    for (const QString &f : fields)
        shown << printable(f);
    // Fields are tab-separated UTF-8. A tab inside a field is printed as "\t", so it cannot split
    // a column.
    std::fputs(shown.join(u'\t').toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
}

void printOut(const QString &line)
{
    printRow({line});
}
