#include "dayplayer.h"

#include "sim/collector.h"

DayPlayer::DayPlayer(Collector &collector, DayScript script, qint64 dayStartMs, QObject *parent)
    : QObject(parent), collector_(collector), script_(std::move(script)), dayStartMs_(dayStartMs)
{
    setCabinets();
    connect(&liveTimer_, &QTimer::timeout, this, [this] {
        int second = int(double(clock_.elapsed()) * speed_ / 1000.0);
        if (second > script_.lengthSeconds) {
            // The day starts again as it began, the collector speaking.
            next_ = 0;
            setCabinets();
            collector_.setSilent(false);
            clock_.start();
            second = 0;
        }
        applyDue(second);
    });
}

void DayPlayer::setCabinets()
{
    CollectorConfig config = collector_.config();
    config.cabinets = script_.initial;
    collector_.setConfig(config);
}

void DayPlayer::applyDue(int second)
{
    while (next_ < script_.steps.size() && script_.steps[next_].atSecond <= second) {
        const DayStep &s = script_.steps[next_++];
        switch (s.action) {
        case DayStep::Action::SetState: collector_.setCabinetState(s.cabinet, s.state); break;
        case DayStep::Action::Remove: collector_.removeCabinet(s.cabinet); break;
        case DayStep::Action::Silent: collector_.setSilent(true); break;
        case DayStep::Action::Speaks: collector_.setSilent(false); break;
        }
    }
}

void DayPlayer::step()
{
    if (second_ == -cycleSeconds) {
        // The player sends the cycles from now on.
        CollectorConfig config = collector_.config();
        config.reportMs = 0;
        collector_.setConfig(config);
    }
    second_ += cycleSeconds;
    applyDue(second_);
    collector_.sendReportCycle();   // a silent collector sends nothing
}

void DayPlayer::startLive(double speed)
{
    speed_ = speed > 0 ? speed : 1.0;
    clock_.start();
    // Often enough that a change shows with the next cycle even when sped up.
    liveTimer_.start(qMax(10, int(250 / speed_)));
}
