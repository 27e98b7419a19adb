/*
 * Runs automatic collection: when the port opens on a new path or after a long close, and from a
 * single-shot daily timer, it queues one exchange that lists the card and hands the new files to
 * the shared batch reader. `running_` marks a run from `runNow` to `end`, and `reading_` marks
 * that the batch in progress is this collector's, so `onBatchFinished` ignores batches the
 * operator started. Each run is recorded in `current_`, appended to a history capped at
 * `historySize`, and announced by `runFinished`. Runs and settings turn into lines and setting
 * values for storage.
 */
#include "autocollect.h"

#include "batchread.h"
#include "filelists.h"
#include "link/link.h"

#include <QSettings>
#include <limits>

const QString AutoCollector::connectTrigger = QStringLiteral("подключение");
const QString AutoCollector::dailyTrigger = QStringLiteral("по расписанию");

namespace {

const QString enabledKey = QStringLiteral("autoCollect/enabled");
const QString timeKey = QStringLiteral("autoCollect/dailyAt");
constexpr int busyRetryMs = 60000;   // a daily run that finds a batch going tries again then

// Fields of a history line; a name never holds a tab or a newline.
const QChar fieldSep = QLatin1Char('\t');
const QChar itemSep = QLatin1Char('\x1f');

}  // namespace

// An unreadable or missing time keeps the default of 06:00.
AutoCollectSettings AutoCollectSettings::load(QSettings &settings)
{
    AutoCollectSettings s;
    s.enabled = settings.value(enabledKey, false).toBool();
    const QTime at = QTime::fromString(settings.value(timeKey).toString(), QStringLiteral("HH:mm"));
    if (at.isValid())
        s.dailyAt = at;
    return s;
}

void AutoCollectSettings::save(QSettings &settings) const
{
    settings.setValue(enabledKey, enabled);
    settings.setValue(timeKey, dailyAt.toString(QStringLiteral("HH:mm")));
}

QString AutoCollectRun::toLine() const
{
    // Tabs, item separators and newlines inside names become spaces, so `fromLine` splits the line
    // back into the same six fields.
    auto clean = [](QStringList items) {
        for (QString &i : items)
            i.replace(fieldSep, QLatin1Char(' ')).replace(itemSep, QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        return items.join(itemSep);
    };
    return QStringList{started.toString(Qt::ISODate), trigger, QString::number(newFiles),
                       listed ? QStringLiteral("1") : QStringLiteral("0"), clean(read), clean(failures)}
        .join(fieldSep);
}

std::optional<AutoCollectRun> AutoCollectRun::fromLine(const QString &line)
{
    const QStringList f = line.split(fieldSep);
    // Any line without exactly six fields, a valid ISO start time or an integer file count is
    // rejected as a whole.
    if (f.size() != 6)
        return std::nullopt;
    AutoCollectRun run;
    run.started = QDateTime::fromString(f[0], Qt::ISODate);
    bool ok = false;
    run.newFiles = f[2].toInt(&ok);
    if (!run.started.isValid() || !ok)
        return std::nullopt;
    run.trigger = f[1];
    run.listed = f[3] == QLatin1String("1");
    // An empty field means an empty list; splitting it would give one empty name.
    if (!f[4].isEmpty())
        run.read = f[4].split(itemSep);
    if (!f[5].isEmpty())
        run.failures = f[5].split(itemSep);
    return run;
}

AutoCollector::AutoCollector(Link &link, FileLists &lists, BatchRead &batch, QObject *parent)
    : QObject(parent), link_(link), lists_(lists), batch_(batch), now_([] { return QDateTime::currentDateTime(); })
{
    daily_.setSingleShot(true);
    daily_.setTimerType(Qt::VeryCoarseTimer);
    connect(&daily_, &QTimer::timeout, this, [this] {
        // When another run or batch is going on, the daily run tries again after a minute instead
        // of waiting for the next day; once it has started, the timer is set for the next day's
        // time.
        if (!runNow(dailyTrigger))
            daily_.start(busyRetryMs);
        else
            armDaily();
    });
    connect(&link_, &Link::portOpened, this, &AutoCollector::onPortOpened);
    connect(&link_, &Link::stateChanged, this, &AutoCollector::onStateChanged);
    connect(&batch_, &BatchRead::finished, this, &AutoCollector::onBatchFinished);
}

void AutoCollector::setSettings(const AutoCollectSettings &settings)
{
    settings_ = settings;
    armDaily();
}

void AutoCollector::setHistory(const QList<AutoCollectRun> &history)
{
    // Keeps only the newest `historySize` runs, for example 5 dropped of 25.
    history_ = history.mid(qMax<qsizetype>(0, history.size() - historySize));
}

// Example: now 07:00 and `at` 06:00 gives 06:00 tomorrow, 82,800,000 ms. When now equals `at`
// exactly, the run also goes to the next day.
qint64 AutoCollector::msUntil(const QDateTime &now, QTime at)
{
    QDateTime next = now;
    next.setTime(at);
    if (next <= now)
        next = next.addDays(1);
    return now.msecsTo(next);
}

void AutoCollector::armDaily()
{
    daily_.stop();
    // `msUntil` gives at most one day, so the clamp to int range leaves it as is; with collection
    // off the timer stays stopped.
    if (settings_.enabled)
        daily_.start(int(qMin<qint64>(msUntil(now_(), settings_.dailyAt), std::numeric_limits<int>::max())));
}

void AutoCollector::onStateChanged(int state)
{
    // Only the first Closed state starts the clock, so the gap is measured from the first close
    // until the next open.
    if (state == Link::Closed && !closedFor_.isValid())
        closedFor_.start();
}

void AutoCollector::onPortOpened()
{
    // The program's own reopens (a refresh, a repeat) are no new connection.
    const bool newPort = link_.portPath() != connectedPath_;
    // Example: a port closed for 3 s and reopened on the same path is not a new connection; closed
    // for 12 s it is.
    const bool wasAway = closedFor_.isValid() && closedFor_.hasExpired(reconnectGapMs);
    closedFor_.invalidate();
    if (!newPort && !wasAway)
        return;
    // The path is recorded even when collection is off, so turning it on later does not treat the
    // same port as new.
    connectedPath_ = link_.portPath();
    // Not from inside the open: the collector gets the moment the page's
    // own directory request gives it, and the pump must be free to read.
    if (settings_.enabled)
        QTimer::singleShot(link_.timings().startDirMs, this, [this] { runNow(connectTrigger); });
}

bool AutoCollector::runNow(const QString &trigger)
{
    // Declines when its own run or any batch is active; the caller decides whether to retry.
    if (running_ || batch_.running())
        return false;
    running_ = true;
    current_ = {};
    current_.started = now_();
    current_.trigger = trigger;
    // The list and read run inside a queued exchange, so they wait for whatever holds the link.
    link_.exchanges().run([this] { listAndRead(); }, QStringLiteral("auto-collect"), this);
    return true;
}

void AutoCollector::listAndRead()
{
    lists_.refreshFileLists();
    // No directory within the quiet time ends the run with `listed` false and nothing read.
    if (!lists_.awaitDirectory(link_.timings().directoryQuietMs)) {
        current_.listed = false;
        end();
        return;
    }
    QList<CardEntry> fresh;
    for (const CardEntry &e : lists_.card().entries())
        if (e.isNew())
            fresh << e;
    current_.newFiles = int(fresh.size());
    // The batch runs unattended and one exchange a file, so operator requests fit between files;
    // these flags are shared with operator batches and are reset when this run ends.
    batch_.setUnattended(true);
    batch_.setOneExchange(false);
    reading_ = batch_.start(fresh);
    // `start` refuses an empty list or a running batch, so a card with no new files ends the run
    // at once with a count of zero.
    if (!reading_) {
        batch_.setUnattended(false);
        end();
    }
}

void AutoCollector::onBatchFinished()
{
    // A batch the operator started also emits `finished`; without this check it would end a run
    // that is not going on.
    if (!reading_)
        return;
    reading_ = false;
    batch_.setUnattended(false);
    current_.read = batch_.result().read;
    current_.failures = batch_.result().failures;
    // An aborted read's text joins the failures so the history shows why the run stopped.
    if (batch_.result().aborted && !batch_.result().abortText.isEmpty())
        current_.failures << batch_.result().abortText;
    end();
}

void AutoCollector::end()
{
    running_ = false;
    history_.append(current_);
    // Drops the oldest run once the history exceeds `historySize`.
    if (history_.size() > historySize)
        history_.removeFirst();
    Q_EMIT runFinished(current_);
}
