#pragma once

#include <QDateTime>

// The time between two moments in whole milliseconds, seconds, minutes, hours, days, months and
// years, each truncated toward zero and negative when the end lies before the start. A moment is
// a day count with the time of day as its fraction (day 0 is 1899-12-30). A value that does not
// fit in 64 bits is -1. The values are recomputed whenever the start or the end changes.
class DTCalc1
{
public:
    DTCalc1() = default;
    DTCalc1(const QDateTime& start, const QDateTime& end);

    void setStart(const QDateTime& start) { setStartValue(toDayCount(start)); }
    void setEnd(const QDateTime& end) { setEndValue(toDayCount(end)); }
    void setStartValue(double dayCount);
    void setEndValue(double dayCount);
    double startValue() const { return m_start; }
    double endValue() const { return m_end; }

    qint64 milliseconds() const { return m_milliseconds; }
    qint64 seconds() const { return m_seconds; }
    qint64 minutes() const { return m_minutes; }
    qint64 hours() const { return m_hours; }
    qint64 days() const { return m_days; }
    qint64 months() const { return m_months; }
    qint64 years() const { return m_years; }
    // Whole days without sign, as the automatic backup counts them; -1 when out of range.
    qint64 unsignedDays() const;

    // Local wall-clock time as a day count. Before day 0 the fraction still counts forward
    // within the day, so -1.25 is 1899-12-29 06:00.
    static double toDayCount(const QDateTime& moment);

private:
    void recompute();

    double m_start = 0;
    double m_end = 0;
    qint64 m_milliseconds = 0;
    qint64 m_seconds = 0;
    qint64 m_minutes = 0;
    qint64 m_hours = 0;
    qint64 m_days = 0;
    qint64 m_months = 0;
    qint64 m_years = 0;
    bool m_daysOverflow = false;
};
