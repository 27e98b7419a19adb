/*
 * Simulates one day of incubator cabinets and encodes it as a statistics file. generateDay seeds
 * one Random for collector-wide gaps and a mains failure, and one per cabinet from the seed, the
 * date's Julian day and the cabinet number, so a cabinet's day does not depend on which other
 * cabinets are chosen. It then steps through every ten-second slot: simulateSlot advances each
 * cabinet's heater, humidifier, door and tray state, and the slot's record is appended unless the
 * slot lies in a gap. Every draw comes from these engines in a fixed order, so reordering draws
 * changes the output for a given seed.
 */
#include "statgen.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace statgen {

namespace {

// 24 h * 3600 s / 10 s = 8640 ten-second slots.
constexpr int slotsPerDay = 8640;
constexpr int readingsPerSlot = 5;   // one reading every two seconds

// Deterministic draws on top of the standard engine (whose output the
// standard fixes, unlike that of its distributions).
class Random
{
public:
    explicit Random(std::seed_seq &seq) : m_engine(seq) {}
    // Maps one 32-bit draw into the open interval (0, 1); the +0.5 keeps u above zero so log(u) in
    // gauss stays finite.
    double uniform() { return (double(m_engine()) + 0.5) / 4294967296.0; }
    // Returns 0..n-1.
    int below(int n) { return int(uniform() * n); }
    bool chance(double p) { return uniform() < p; }
    double gauss()
    {
        const double u = uniform(), v = uniform();
        // Box-Muller transform: a standard normal value from two uniform draws; the constant is
        // 2π.
        return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
    }

private:
    std::mt19937 m_engine;
};

struct Interval
{
    int from, to;   // slots, to exclusive
    bool contains(int slot) const { return slot >= from && slot < to; }
};

bool inAny(const std::vector<Interval> &list, int slot)
{
    return std::any_of(list.begin(), list.end(), [slot](const Interval &i) { return i.contains(slot); });
}

struct Cabinet
{
    int number = 0;
    Random rng;
    // Stage: incubation day at midnight and the hour it moves to the next.
    int day = 0;
    int dayChangeSlot = 0;
    int turnMinute = 0;
    bool idle = false;        // empty cabinet without a task
    bool blind = false;       // no readings: both sensors lost
    bool monitored = true;    // alarm control
    double t = 37.5, h = 55;
    bool heater = false, cooler = false, humidifier = false;
    int tilt = -1;            // -1, 0 (passing), +1
    int turnDirection = 1;
    std::vector<Interval> doors, offline, sensorFault, heaterFault;

    explicit Cabinet(std::seed_seq &seq) : rng(seq) {}

    // The stage advances once, at dayChangeSlot. Example: day 10 with change slot 4000 gives 37.8
    // °C up to slot 3999 and 37.6 °C from slot 4000.
    int dayAt(int slot) const { return day + (slot >= dayChangeSlot ? 1 : 0); }

    double tempSet(int slot) const
    {
        const int d = dayAt(slot);
        return d <= 10 ? 37.8 : d <= 17 ? 37.6 : 37.2;
    }

    double humSet(int slot) const { return dayAt(slot) <= 17 ? 55.0 : 70.0; }
};

void randomIntervals(Random &rng, std::vector<Interval> &out, int count, int minLen, int maxLen)
{
    for (int i = 0; i < count; ++i) {
        // The length lies in minLen..maxLen and from < slotsPerDay - len, so every interval ends
        // inside the day; intervals may overlap.
        const int len = minLen + rng.below(maxLen - minLen + 1);
        const int from = rng.below(slotsPerDay - len);
        out.push_back({from, from + len});
    }
}

// Bytes are written little-endian, whatever the host order.
void putU16(char *p, uint16_t v)
{
    p[0] = char(v & 0xFF);
    p[1] = char(v >> 8);
}

// memcpy copies the float's bit pattern without type punning.
void putF32(char *p, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    for (int i = 0; i < 4; ++i)
        p[i] = char((bits >> (8 * i)) & 0xFF);
}

struct Block
{
    // Count and sum of the readings taken in the slot, so the reader can form the mean; both stay
    // 0 while the sensor is faulty.
    uint16_t tCount = 0, hCount = 0, alarms = 0, states = 0;
    float tSet = 0, tSum = 0, hSet = 0, hSum = 0;
};

// One slot of one cabinet: five readings of the heater, humidifier and
// door physics, then the words the collector would record.
Block simulateSlot(Cabinet &c, int slot, bool mainsOut)
{
    Block b;
    const bool doorOpen = inAny(c.doors, slot);
    // An idle cabinet has zero set points, and the loop below keeps all its outputs off.
    const double tSet = c.idle ? 0 : c.tempSet(slot);
    const double hSet = c.idle ? 0 : c.humSet(slot);
    const bool heaterBroken = inAny(c.heaterFault, slot);
    const double ambient = 24.0;

    for (int r = 0; r < readingsPerSlot; ++r) {
        if (!c.idle) {
            // Heater hysteresis: on below set - 0.04 and off above set + 0.02, unchanged in
            // between. With 37.8 it switches on at 37.75 and stays on until above 37.82.
            if (c.t < tSet - 0.04)
                c.heater = true;
            else if (c.t > tSet + 0.02)
                c.heater = false;
            // The cooler starts above set + 0.35 and keeps running until the temperature falls to
            // set + 0.1.
            c.cooler = c.t > tSet + 0.35 || (c.cooler && c.t > tSet + 0.1);
            if (c.h < hSet - 1.5)
                c.humidifier = true;
            else if (c.h > hSet + 0.5)
                c.humidifier = false;
        } else {
            c.heater = c.cooler = c.humidifier = false;
        }
        // The heater flag can be on while nothing heats (a broken heater or no mains); the state
        // bits still report the flag.
        const bool heating = c.heater && !heaterBroken && !mainsOut;
        // Heat is lost in proportion to the difference from 24 °C, about 4.4 times faster with the
        // door open. At 37.8 °C that is 0.0062 per reading with the door closed, against 0.011
        // gained from heating.
        const double loss = (doorOpen ? 0.002 : 0.00045) * (c.t - ambient);
        c.t += (heating ? 0.011 : 0.0) - loss - (c.cooler && !mainsOut ? 0.01 : 0.0) + 0.003 * c.rng.gauss();
        // The cabinet dries toward 35 % in the same way, much faster with the door open.
        const double dry = (doorOpen ? 0.15 : 0.02) * (c.h - 35.0) / 20.0;
        c.h += (c.humidifier && !mainsOut ? 0.06 : 0.0) - dry + 0.02 * c.rng.gauss();
        c.h = std::clamp(c.h, 20.0, 95.0);

        // Readings inside a sensor fault are left out, so the counts fall below 5 or to 0.
        const bool sensorOk = !inAny(c.sensorFault, slot);
        if (sensorOk) {
            b.tSum += float(c.t + 0.01 * c.rng.gauss());
            b.hSum += float(c.h + 0.1 * c.rng.gauss());
            ++b.tCount;
            ++b.hCount;
        }
    }

    // Hourly turning: the trays swing between -45 and +45 through 0,
    // taking four slots (40 s).
    const int turnSlot = slot % 360 - c.turnMinute * 6;
    const bool moving = !c.idle && turnSlot >= 0 && turnSlot < 4;
    if (moving) {
        if (turnSlot == 0)
            c.turnDirection = c.tilt < 0 ? 1 : -1;
        c.tilt = (turnSlot == 1 || turnSlot == 2) ? 0 : (turnSlot == 3 ? c.turnDirection : c.tilt);
    }

    uint16_t states = 0;
    if (doorOpen)
        states |= 0x0001;
    if (moving) {
        states |= 0x0002;
        if (c.turnDirection > 0)
            states |= 0x0004;
    }
    // Exactly one of the three tilt bits is set.
    states |= c.tilt < 0 ? 0x0008 : c.tilt == 0 ? 0x0010 : 0x0020;
    if (c.heater)
        states |= 0x0040;
    if (c.cooler)
        states |= 0x0080;
    if (c.humidifier)
        states |= 0x0100;
    if (c.monitored)
        states |= 0x0200;
    // slot % 180 < 30 means the first 30 slots (five minutes) of each 180-slot half hour.
    if (c.cooler || (slot % 180) < 30)
        states |= 0x0400;   // ventilation: five minutes every half hour, and with the cooler

    uint16_t alarms = 0;
    if (c.monitored && !c.idle) {
        if (doorOpen) {
            // The door alarm sounds after three minutes open.
            for (const Interval &d : c.doors)
                if (d.contains(slot) && slot - d.from >= 18)
                    alarms |= 0x0002;
        }
        // The heater alarm needs both the fault and a temperature already 0.5 below the set point.
        if (heaterBroken && c.t < tSet - 0.5)
            alarms |= 0x0040;
        if (mainsOut)
            alarms |= 0x0200;
        if (inAny(c.sensorFault, slot))
            alarms |= 0x0400;
        if (c.t > tSet + 1.0)
            alarms |= 0x0080;   // the cooler cannot keep up
    }

    b.tSet = float(tSet);
    b.hSet = float(hSet);
    b.alarms = alarms;
    b.states = states;
    return b;
}

}  // namespace

QString dayFileName(const QDate &date)
{
    // Only year % 100 is kept, so 2009 and 2109 give the same name.
    return QStringLiteral("%1-%2-%3.INC")
        .arg(date.year() % 100, 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

bool parseCabinets(const QString &text, QList<int> *cabinets, QString *error)
{
    QList<int> list;
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // SkipEmptyParts lets doubled or trailing commas pass.
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // "-3" splits into "" and "3", so the empty first number fails; "5-" fails on the second,
        // and "1-2-3" on the part count.
        const QStringList ends = part.trimmed().split(QLatin1Char('-'));
        bool ok1 = false, ok2 = false;
        const int from = ends.value(0).toInt(&ok1);
        const int to = ends.size() == 2 ? ends.value(1).toInt(&ok2) : from;
        if (!ok1 || (ends.size() == 2 && !ok2) || ends.size() > 2)
            return fail(QStringLiteral("bad cabinet list item \"%1\"").arg(part));
        // A reversed range such as "5-3" also gets this message.
        if (from < 1 || to > 63 || from > to)
            return fail(QStringLiteral("cabinet numbers must lie in 1..63: \"%1\"").arg(part));
        for (int n = from; n <= to; ++n)
            list.append(n);
    }
    // Overlapping items merge: "3,1-4" becomes 1, 2, 3, 4.
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    // Empty text or text of commas only ends here; *cabinets is written only on success.
    if (list.isEmpty())
        return fail(QStringLiteral("no cabinets given"));
    *cabinets = list;
    return true;
}

QByteArray generateDay(const Options &options)
{
    // An invalid date gives key 0.
    const uint32_t dateKey = uint32_t(options.date.isValid() ? options.date.toJulianDay() : 0);
    QList<int> numbers;
    // Filtered again here: the given order is kept, while numbers outside 1..63 and repeats are
    // dropped.
    for (int n : options.cabinets)
        if (n >= 1 && n <= 63 && !numbers.contains(n))
            numbers.append(n);

    // Gaps of the whole collector, shared by all cabinets; a mains failure.
    std::seed_seq daySeq{options.seed, dateKey, 0u};
    Random day(daySeq);
    std::vector<Interval> gaps, mains;
    if (options.gaps) {
        // One or two collector gaps of 6-120 slots, and a mains failure of 12-60 slots on about
        // half the days; with gaps off there are neither.
        randomIntervals(day, gaps, 1 + day.below(2), 6, 120);
        if (day.chance(0.5))
            randomIntervals(day, mains, 1, 12, 60);
    }

    std::vector<Cabinet> cabinets;
    cabinets.reserve(size_t(numbers.size()));
    for (int n : numbers) {
        std::seed_seq seq{options.seed, dateKey, uint32_t(n)};
        Cabinet &c = cabinets.emplace_back(seq);
        c.number = n;
        Random &r = c.rng;
        // Incubation day 0-20 at midnight.
        c.day = r.below(21);
        c.dayChangeSlot = r.below(slotsPerDay);
        c.turnMinute = r.below(60);
        c.idle = r.chance(0.05);
        c.blind = options.blind.contains(n);
        c.monitored = !r.chance(0.1);
        // Each cabinet starts near its midnight set points.
        c.t = c.tempSet(0) + 0.05 * r.gauss();
        c.h = c.humSet(0) + r.gauss();
        c.tilt = r.chance(0.5) ? -1 : 1;
        randomIntervals(r, c.doors, 1 + r.below(4), 6, 40);
        // With gaps off the chance draw is skipped as well, so the later fault draws differ from a
        // run with gaps for the same seed.
        if (options.gaps && r.chance(0.15))
            randomIntervals(r, c.offline, 1, 30, 400);
        if (r.chance(0.1))
            randomIntervals(r, c.sensorFault, 1, 6, 90);
        if (r.chance(0.1))
            randomIntervals(r, c.heaterFault, 1, 60, 240);
    }

    QByteArray out;
    // Upper bound: 3 header bytes per slot, plus 27 per cabinet (its number byte and a 26-byte
    // block).
    out.reserve(slotsPerDay * (3 + 27 * qsizetype(cabinets.size())));
    // Filled in present-order, so blocks[i] belongs to present[i].
    std::vector<Block> blocks(cabinets.size());
    std::vector<uint8_t> present;
    present.reserve(cabinets.size());
    for (int slot = 0; slot < slotsPerDay; ++slot) {
        const bool mainsOut = inAny(mains, slot);
        present.clear();
        for (size_t i = 0; i < cabinets.size(); ++i) {
            // Cabinets keep running while the collector records nothing.
            Block b = simulateSlot(cabinets[i], slot, mainsOut);
            // Blind readings are zeroed after simulation, so the cabinet's physics and its random
            // draws are unchanged.
            if (cabinets[i].blind)
                b.tCount = b.hCount = 0, b.tSum = b.hSum = 0;
            if (!inAny(cabinets[i].offline, slot)) {
                blocks[present.size()] = b;
                present.push_back(uint8_t(cabinets[i].number));
            }
        }
        // The gap check comes after simulation, so the cabinets keep changing state while nothing
        // is written.
        if (inAny(gaps, slot))
            continue;
        // Slot 5 gives 58 s; stored halved it is 29, which fits the 5-bit field.
        const int seconds = (slot % 6) * 10 + 8;
        const qsizetype at = out.size();
        out.resize(at + 3 + 27 * qsizetype(present.size()));
        char *p = out.data() + at;
        // Hour in bits 11-15, minute in bits 5-10, seconds/2 in bits 0-4. Slot 4000: hour 11,
        // minute 6, seconds 48 give 22528 + 192 + 24 = 22744.
        putU16(p, uint16_t(((slot / 360) << 11) | (((slot % 360) / 6) << 5) | (seconds / 2)));
        // At most 63 cabinets, so the count fits one byte.
        p[2] = char(present.size());
        std::memcpy(p + 3, present.data(), present.size());
        char *blk = p + 3 + present.size();
        for (size_t i = 0; i < present.size(); ++i, blk += 26) {
            const Block &b = blocks[i];
            putU16(blk + 0, b.tCount);
            putF32(blk + 2, b.tSet);
            putF32(blk + 6, b.tSum);
            putU16(blk + 10, b.hCount);
            putF32(blk + 12, b.hSet);
            putF32(blk + 16, b.hSum);
            putU16(blk + 20, b.alarms);
            putU16(blk + 22, b.states);
            // The block's last two bytes are always written as zero.
            putU16(blk + 24, 0);
        }
    }
    return out;
}

}  // namespace statgen
