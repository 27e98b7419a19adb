#pragma once
#include "dayscript.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class Collector;

// Plays a scripted day on a simulated collector, in one of two ways.
//
// Driven: the player is the collector's clock. Each step() is one report
// cycle of the day: the script's changes due by then happen, and the cycle
// goes out unless the collector is silent. The collector's own report timer
// is turned off, and the day's time (virtualMs) is exact, so a test can say
// at which cycle each thing must be seen.
//
// Live: the collector keeps its own report timer and the changes happen as
// the wall clock reaches them, `speed` times faster than written, from the
// start again when the day is over.
class DayPlayer : public QObject
{
    Q_OBJECT
public:
    static constexpr int cycleSeconds = 2;   // the collector's report cycle

    DayPlayer(Collector &collector, DayScript script, qint64 dayStartMs = 0, QObject *parent = nullptr);

    // Driven.
    void step();
    qint64 virtualMs() const { return dayStartMs_ + qint64(second_) * 1000; }
    int second() const { return second_; }
    bool finished() const { return second_ > script_.lengthSeconds; }

    // Live.
    void startLive(double speed = 1.0);

    const DayScript &script() const { return script_; }

private:
    void applyDue(int second);
    void setCabinets();

    Collector &collector_;
    DayScript script_;
    qint64 dayStartMs_;
    int second_ = -cycleSeconds;   // the first step is second 0
    qsizetype next_ = 0;
    double speed_ = 1.0;
    QElapsedTimer clock_;
    QTimer liveTimer_;
};
