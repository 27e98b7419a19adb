/*
 * Converts profile library lines and task lines between their text form and a TLineFields record,
 * using the C library's printf and scanf families. Each call runs under a temporary "C" locale.
 * Every line shape has an output format and an input format built from shared fragments; printLine
 * measures a line and then fills a QByteArray, and scanLine copies the view so that it ends in a
 * zero. Parsers read through staging buffers so that fields the scan never reaches keep their
 * earlier values, and the returned count tells callers such as firstIncompleteLine how far a line
 * got.
 */
#include "linecodec.h"

#include <cstdarg>
#include <cstdio>
#include <clocale>
#include <string>

#ifndef _WIN32
#include <locale.h>
#endif

// The C library's own scanf and printf give the reading rules the lines rely
// on (a blank matches any run of white space, "%s" takes one word, a mismatch
// stops the reading and leaves later fields alone). They run in the "C"
// locale so that the decimal point stays a point whatever the user's locale.
// The formats are code page 1251 bytes: "д." is E4 2E, "час." F7 E0 F1 2E,
// "°" B0.

namespace {

#define DAYS_HOURS_OUT "%02d \xE4. %02d \xF7\xE0\xF1."
// The input forms use plain "%d", so zero-padded numbers such as "07" read back as 7, and each
// blank in the format also matches a tab or a run of spaces.
#define DAYS_HOURS_IN "%d \xE4. %d \xF7\xE0\xF1."
// Example: temperature 21.5 and humidity 7 print as "21.5", the degree byte, then "C 07%". The
// literal is split so that "\xB0" does not take the following C as another hex digit.
#define SETPOINT_OUT "%2.1f\xB0" "C %02d%%"
#define SETPOINT_IN "%f\xB0" "C %d%%"
// "%02d" pads to two digits but never truncates, so wider numbers print in full.
#define INTERVAL_OUT ", \t%02d.%02d.%02d %02d:00 \t%02d.%02d.%02d %02d:00"
#define INTERVAL_IN ", \t%d.%d.%d %d:00 \t%d.%d.%d %d:00"
#define NAME_IN "%99s"  // Name holds at most 99 bytes

static_assert(TLineFields::NameCapacity == 99, "NAME_IN must follow the capacity");

// Each Out/In pair must list its fields in the same order, because the Format and Parse functions
// pass their arguments in that order.
constexpr const char profileHeaderOut[] = "%s - " DAYS_HOURS_OUT;
constexpr const char profileHeaderIn[] = NAME_IN " - " DAYS_HOURS_IN;
constexpr const char stageOut[] = "  " DAYS_HOURS_OUT ", \t" SETPOINT_OUT;
constexpr const char stageIn[] = "  " DAYS_HOURS_IN ", \t" SETPOINT_IN;
constexpr const char taskHeaderOut[] = "%s - " DAYS_HOURS_OUT INTERVAL_OUT;
constexpr const char taskHeaderIn[] = NAME_IN " - " DAYS_HOURS_IN INTERVAL_IN;
constexpr const char taskStageOut[] = "  " DAYS_HOURS_OUT ", \t" SETPOINT_OUT INTERVAL_OUT;
constexpr const char taskStageIn[] = "  " DAYS_HOURS_IN ", \t" SETPOINT_IN INTERVAL_IN;

// Switches the calling thread to the "C" locale for one conversion.
class CLocaleScope
{
public:
#ifdef _WIN32
    // Per-thread locale mode makes setlocale change only this thread; the earlier mode is kept so
    // that it can be restored.
    CLocaleScope()
        : m_mode(_configthreadlocale(_ENABLE_PER_THREAD_LOCALE))
    {
        if (const char *old = std::setlocale(LC_ALL, nullptr))
            m_old = old;
        std::setlocale(LC_ALL, "C");
    }
    ~CLocaleScope()
    {
        // Restores the locale before the thread mode, the reverse of the constructor's order.
        std::setlocale(LC_ALL, m_old.c_str());
        _configthreadlocale(m_mode);
    }

private:
    int m_mode;
    std::string m_old;
#else
    CLocaleScope()
        : m_old(uselocale(cLocale()))
    {
    }
    ~CLocaleScope() { uselocale(m_old); }

private:
    static locale_t cLocale()
    {
        // Created once on first use, with initialisation made thread-safe by the rules for
        // function-local statics, and kept for the life of the program.
        static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
        return c;
    }
    locale_t m_old;
#endif
};

QByteArray printLine(const char *format, ...)
{
    CLocaleScope scope;
    va_list args;
    va_start(args, format);
    va_list again;
    // One vsnprintf call uses up a va_list, so the measuring call and the writing call each need
    // their own.
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    QByteArray out;
    // A negative length signals an encoding error; both a negative length and zero give an empty
    // line.
    if (length > 0) {
        out.resize(length);
        // resize allots length bytes plus QByteArray's terminator, so passing length + 1 lets
        // vsnprintf write its zero there without cutting off the last character.
        std::vsnprintf(out.data(), size_t(length) + 1, format, again);
    }
    va_end(again);
    return out;
}

int scanLine(QByteArrayView line, const char *format, ...)
{
    // sscanf needs a terminating zero; a QByteArray always carries one.
    const QByteArray text = line.toByteArray();
    CLocaleScope scope;
    va_list args;
    va_start(args, format);
    const int read = std::vsscanf(text.constData(), format, args);
    va_end(args);
    // vsscanf returns EOF when the input ends before the first conversion, as on an empty line;
    // that case is reported as zero fields read.
    return read < 0 ? 0 : read;
}

// The date fields go through ints so that a parse leaves unreached ones alone.
struct DateInts
{
    // The quint16 date fields cannot take "%d" pointers, so these ints stand in for them.
    // storeInto writes all eight back, leaving unreached ones unchanged, and rebuilds Start and
    // End from them.
    int sd, sm, sy, sh, ed, em, ey, eh;
    explicit DateInts(const TLineFields &f)
        : sd(f.StartDay), sm(f.StartMonth), sy(f.StartYear), sh(f.StartHour),
          ed(f.EndDay), em(f.EndMonth), ey(f.EndYear), eh(f.EndHour)
    {
    }
    void storeInto(TLineFields &f) const
    {
        f.StartDay = quint16(sd);
        f.StartMonth = quint16(sm);
        f.StartYear = quint16(sy);
        f.StartHour = quint16(sh);
        f.EndDay = quint16(ed);
        f.EndMonth = quint16(em);
        f.EndYear = quint16(ey);
        f.EndHour = quint16(eh);
        f.Start = CalendarHour::fromFields(f.StartYear, f.StartMonth, f.StartDay, f.StartHour);
        f.End = CalendarHour::fromFields(f.EndYear, f.EndMonth, f.EndDay, f.EndHour);
    }
};

struct NameBuffer
{
    // One byte beyond the 99 of "%99s" holds the terminator. The buffer is zero-initialised, so if
    // it is still empty the name was not read and Name stays as it was.
    char bytes[TLineFields::NameCapacity + 1] = {};
    void storeInto(TLineFields &f) const
    {
        if (bytes[0])
            f.Name = QByteArray(bytes);
    }
};

}  // namespace

bool isStageLine(QByteArrayView line)
{
    // An empty line counts as a header.
    return !line.isEmpty() && line.front() == ' ';
}

int ParseProfileHeader(TLineFields &f, QByteArrayView line)
{
    NameBuffer name;
    // Reads up to three fields: the name, the days and the hours.
    const int read = scanLine(line, profileHeaderIn, name.bytes, &f.Days, &f.Hours);
    name.storeInto(f);
    return read;
}

QByteArray FormatProfileHeader(const TLineFields &f)
{
    // QByteArray::constData never returns null, so an empty Name prints as nothing before " - ".
    return printLine(profileHeaderOut, f.Name.constData(), int(f.Days), int(f.Hours));
}

int ParseStage(TLineFields &f, QByteArrayView line)
{
    return scanLine(line, stageIn, &f.Days, &f.Hours, &f.Temperature, &f.Humidity);
}

QByteArray FormatStage(const TLineFields &f)
{
    return printLine(stageOut, int(f.Days), int(f.Hours), double(f.Temperature), int(f.Humidity));
}

int ParseTaskHeader(TLineFields &f, QByteArrayView line)
{
    NameBuffer name;
    DateInts d(f);
    // Reads up to eleven fields: the name, the period and the eight date parts.
    const int read = scanLine(line, taskHeaderIn, name.bytes, &f.Days, &f.Hours,
                              &d.sd, &d.sm, &d.sy, &d.sh, &d.ed, &d.em, &d.ey, &d.eh);
    name.storeInto(f);
    d.storeInto(f);
    return read;
}

QByteArray FormatTaskHeader(const TLineFields &f)
{
    return printLine(taskHeaderOut, f.Name.constData(), int(f.Days), int(f.Hours),
                     int(f.StartDay), int(f.StartMonth), int(f.StartYear), int(f.StartHour),
                     int(f.EndDay), int(f.EndMonth), int(f.EndYear), int(f.EndHour));
}

int ParseTaskStage(TLineFields &f, QByteArrayView line)
{
    DateInts d(f);
    // Reads up to twelve fields: the period, the set points and the eight date parts. A stage line
    // without dates stops at four and keeps f's dates.
    const int read = scanLine(line, taskStageIn, &f.Days, &f.Hours, &f.Temperature, &f.Humidity,
                              &d.sd, &d.sm, &d.sy, &d.sh, &d.ed, &d.em, &d.ey, &d.eh);
    d.storeInto(f);
    return read;
}

QByteArray FormatTaskStage(const TLineFields &f)
{
    return printLine(taskStageOut, int(f.Days), int(f.Hours), double(f.Temperature), int(f.Humidity),
                     int(f.StartDay), int(f.StartMonth), int(f.StartYear), int(f.StartHour),
                     int(f.EndDay), int(f.EndMonth), int(f.EndYear), int(f.EndHour));
}

void DecodeStartEnd(TLineFields &f)
{
    auto split = [](const CalendarHour &h, quint16 &day, quint16 &month, quint16 &year, quint16 &hour) {
        const QDate date = h.date();
        // An invalid value gives zero day, month and year; the hour comes from h.hour() either
        // way.
        day = h.isValid() ? quint16(date.day()) : 0;
        month = h.isValid() ? quint16(date.month()) : 0;
        year = h.isValid() ? quint16(date.year()) : 0;
        hour = quint16(h.hour());
    };
    split(f.Start, f.StartDay, f.StartMonth, f.StartYear, f.StartHour);
    split(f.End, f.EndDay, f.EndMonth, f.EndYear, f.EndHour);
}

QByteArray formatPeriod(qint32 days, qint32 hours)
{
    return printLine(DAYS_HOURS_OUT, int(days), int(hours));
}

QByteArray formatSetpoint(float temperature, qint32 humidity)
{
    return printLine(SETPOINT_OUT, double(temperature), int(humidity));
}

QByteArray formatTemperature(float temperature)
{
    return printLine("%2.1f", double(temperature));
}

QByteArray formatDateHour(quint16 day, quint16 month, quint16 year, quint16 hour)
{
    return printLine("%02d.%02d.%02d %02d:00", int(day), int(month), int(year), int(hour));
}

int firstIncompleteLine(const QList<QByteArray> &lines, LineKind kind)
{
    // A fresh record per line means that a field missing from one line cannot be filled from the
    // line before.
    for (int i = 0; i < lines.size(); ++i) {
        TLineFields f;
        const QByteArray &line = lines[i];
        // What the editor lays out again from: a stage's period and set
        // points, a library header's name, a task header's name, period and start.
        const int read = !isStageLine(line) ? (kind == LineKind::Task ? ParseTaskHeader(f, line) : ParseProfileHeader(f, line))
                                            : (kind == LineKind::Task ? ParseTaskStage(f, line) : ParseStage(f, line));
        // Example: a task header that gives only the name and the period reads 3 fields, fewer
        // than the 7 needed for the name, the period and the four start parts, so its index is
        // returned. An empty line reads 0 and is caught as well.
        const int needed = isStageLine(line) ? 4 : (kind == LineKind::Task ? 7 : 1);
        if (read < needed)
            return i;
    }
    return -1;
}
