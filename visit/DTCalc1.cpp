#include "DTCalc1.h"

#include <cmath>

namespace {
constexpr double MsPerDay = 86400000.0;
constexpr double DaysPerMonth = 30.4375;
constexpr double DaysPerYear = 365.25;

// Truncated toward zero; -1 when the value has no 64-bit integer (too large, or not a number).
qint64 truncated(double value, bool* overflow = nullptr)
{
    const double t = std::trunc(value);
    // 2^63 is exact in a double; every double below it converts without loss of range.
    const bool out = !(t >= -9223372036854775808.0 && t < 9223372036854775808.0);
    if (overflow) *overflow = out;
    return out ? -1 : qint64(t);
}
} // namespace

DTCalc1::DTCalc1(const QDateTime& start, const QDateTime& end) : m_start(toDayCount(start)), m_end(toDayCount(end))
{
    recompute();
}

void DTCalc1::setStartValue(double dayCount)
{
    m_start = dayCount;
    recompute();
}

void DTCalc1::setEndValue(double dayCount)
{
    m_end = dayCount;
    recompute();
}

qint64 DTCalc1::unsignedDays() const
{
    if (m_daysOverflow) return -1;
    return m_days < 0 ? -m_days : m_days;
}

double DTCalc1::toDayCount(const QDateTime& moment)
{
    static const QDate dayZero(1899, 12, 30);
    const double day = double(dayZero.daysTo(moment.date()));
    const double fraction = moment.time().msecsSinceStartOfDay() / MsPerDay;
    return day < 0 ? day - fraction : day + fraction;
}

void DTCalc1::recompute()
{
    const double span = m_end - m_start;
    const double ms = span * MsPerDay;
    m_milliseconds = truncated(ms);
    // Day fractions seldom multiply out exactly: a whole second tends to come out as 999.99...
    // milliseconds, so a count that ends in 9 is taken as the next one up.
    if (std::abs(m_milliseconds % 10) == 9) m_milliseconds += 1;

    const double seconds = ms / 1000.0;
    const double minutes = seconds / 60.0;
    const double hours = minutes / 60.0;
    m_seconds = truncated(seconds);
    m_minutes = truncated(minutes);
    m_hours = truncated(hours);
    m_days = truncated(hours / 24.0, &m_daysOverflow);
    m_months = truncated(span / DaysPerMonth);
    m_years = truncated(span / DaysPerYear);
}
