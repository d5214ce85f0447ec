#pragma once

#include <QDate>
#include <QList>
#include <QString>

// Round count axes and readable date labels for the visit charts.
class ChartScale
{
public:
    // The tick step of a count axis that must reach top: 1, 2 or 5 times a power of ten, so that
    // the axis shows about five round ticks (0, 500, 1,000...).
    static qint64 step(qint64 top);
    // The end of that axis: the first tick above top, so the highest bar never touches the frame.
    static qint64 axisTop(qint64 top);

    // Bars first..last (indexes into the day chart) that share one label.
    struct Span
    {
        QString label;
        int first = 0;
        int last = 0;
    };
    // The labels under a day chart of `days` days starting at `from`: every day for a month or
    // less, weeks (from Monday, named by their first day) up to half a year, months up to a year
    // and a half, quarters beyond (named by their first month), so that each label has the room of
    // an upright line of text on a chart about 800 pixels wide.
    static QList<Span> daySpans(const QDate& from, int days);

    // The labels under a chart of `months` months starting with the month of `from`: each month
    // up to a year and a half, quarters beyond.
    static QList<Span> monthSpans(const QDate& from, int months);

    static constexpr int DailyUpTo = 31;
    static constexpr int WeeklyUpTo = 183;
    static constexpr int MonthlyUpTo = 549;
    static constexpr int MonthsEachUpTo = 18;
};
