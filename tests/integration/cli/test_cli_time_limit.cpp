// A scheduled run of incubator-cli must end: against a collector that keeps
// the tool waiting for ever, the run stops at its time limit and fails.
#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include "support/clirun.h"

namespace {

// A collector on a pseudo-terminal that sends `chatter` every 20 ms and
// never answers a request. It keeps a descriptor of the terminal's own side
// open, so the tool's open and close never hang the line up.
class EndlessCollector
{
public:
    explicit EndlessCollector(QByteArray chatter)
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            return;
        const char *name = ::ptsname(master_);
        if (!name)
            return;
        slave_ = ::open(name, O_RDWR | O_NOCTTY);
        termios raw{};
        if (slave_ < 0 || ::tcgetattr(slave_, &raw) != 0)
            return;
        ::cfmakeraw(&raw);
        ::tcsetattr(slave_, TCSANOW, &raw);
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        path_ = QString::fromLocal8Bit(name);
        thread_ = std::thread([this, chatter] {
            char buffer[4096];
            while (!stop_) {
                while (::read(master_, buffer, sizeof buffer) > 0) {
                }
                [[maybe_unused]] const auto n = ::write(master_, chatter.constData(), size_t(chatter.size()));
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    ~EndlessCollector()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (slave_ >= 0)
            ::close(slave_);
        if (master_ >= 0)
            ::close(master_);
    }
    EndlessCollector(const EndlessCollector &) = delete;
    EndlessCollector &operator=(const EndlessCollector &) = delete;

    QString path() const { return path_; }

private:
    int master_ = -1;
    int slave_ = -1;
    QString path_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace

class TestCliTimeLimit : public QObject
{
    Q_OBJECT
private slots:
    void aRunThatNeverCompletesFailsAtItsTimeLimit_data();
    void aRunThatNeverCompletesFailsAtItsTimeLimit();
    void aTimeLimitThatIsNoNumberOfSecondsIsRefused_data();
    void aTimeLimitThatIsNoNumberOfSecondsIsRefused();
};

void TestCliTimeLimit::aRunThatNeverCompletesFailsAtItsTimeLimit_data()
{
    QTest::addColumn<QByteArray>("chatter");
    QTest::addColumn<QStringList>("command");
    // Every line of a listing is progress of the listing: it never ends by itself.
    QTest::newRow("a listing that never ends") << QByteArray("%DIR:24-05-16.INC,1024\r\n") << QStringList{"list"};
    // The GSM module talks without end and the clock question is never answered.
    QTest::newRow("a collector forever busy with its GSM module") << QByteArray("\x03") << QStringList{"clock"};
}

void TestCliTimeLimit::aRunThatNeverCompletesFailsAtItsTimeLimit()
{
    QFETCH(QByteArray, chatter);
    QFETCH(QStringList, command);
    EndlessCollector collector(chatter);
    QVERIFY(!collector.path().isEmpty());

    const CliRun run = runCli(collector.path(), QStringList{"--time-limit", "2"} + command);
    QVERIFY2(run.exitCode != 0 && run.exitCode != -1, qPrintable(run.err));
    QVERIFY2(run.err.contains("time limit of 2 s reached"), qPrintable(run.err));
}

void TestCliTimeLimit::aTimeLimitThatIsNoNumberOfSecondsIsRefused_data()
{
    QTest::addColumn<QString>("limit");
    for (const char *limit : {"0", "-5", "1.5", "soon", "604801"})
        QTest::newRow(limit) << QString::fromLatin1(limit);
}

void TestCliTimeLimit::aTimeLimitThatIsNoNumberOfSecondsIsRefused()
{
    QFETCH(QString, limit);
    const CliRun run = runCliArguments({"--port", "sim:demo", "--time-limit", limit, "list"});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains("--time-limit"), qPrintable(run.err));
}

QTEST_GUILESS_MAIN(TestCliTimeLimit)
#include "test_cli_time_limit.moc"
