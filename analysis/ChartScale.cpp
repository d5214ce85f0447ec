/*
 * Computes round tick steps and axis ends for count axes, and the runs of bars that share one date
 * label under day and month charts. axisTop builds on step. The two span functions walk their
 * range label by label, numbering bars from 0.
 */
#include "ChartScale.h"

qint64 ChartScale::step(qint64 top)
{
    if (top <= 5) return 1;
    // About five steps: the smallest round step that is at least a fifth of the top.
    qint64 magnitude = 1;
    // magnitude ends as the largest power of ten not above a fifth of top; e.g. top 2,300 gives
    // 100, and the loop below returns 500, the first of 100, 200 and 500 whose five steps reach
    // 2,300.
    while (magnitude * 10 <= top / 5)
        magnitude *= 10;
    for (const qint64 factor : {1, 2, 5, 10})
        if (magnitude * factor * 5 >= top) return magnitude * factor;
    return magnitude * 10;
}

qint64 ChartScale::axisTop(qint64 top)
{
    const qint64 s = step(top);
    // The result is always one step past top, even when top is a multiple of the step: 2,500 with
    // step 500 gives 3,000. A negative top gives one step.
    return (qMax<qint64>(0, top) / s + 1) * s;
}

QList<ChartScale::Span> ChartScale::daySpans(const QDate& from, int days)
{
    QList<Span> out;
    if (!from.isValid() || days <= 0) return out;
    const QDate last = from.addDays(days - 1);
    int first = 0;
    for (QDate d = from; d <= last;) {
        QDate next;
        QString label;
        if (days <= DailyUpTo) {
            next = d.addDays(1);
            label = d.toString(QStringLiteral("MM-dd"));
        } else if (days <= WeeklyUpTo) {
            // dayOfWeek counts Monday as 1, so a Monday jumps a full week; the first week may
            // start midweek and be short.
            next = d.addDays(8 - d.dayOfWeek()); // the next Monday
            label = d.toString(QStringLiteral("MM-dd"));
        } else if (days <= MonthlyUpTo) {
            next = QDate(d.year(), d.month(), 1).addMonths(1);
            label = d.toString(QStringLiteral("yyyy-MM"));
        } else {
            next = QDate(d.year(), (d.month() - 1) / 3 * 3 + 1, 1).addMonths(3);
            label = d.toString(QStringLiteral("yyyy-MM"));
        }
        // The last run is cut at the range's end.
        const int count = int(d.daysTo(qMin(next, last.addDays(1))));
        out.append({label, first, first + count - 1});
        first += count;
        d = next;
    }
    return out;
}

QList<ChartScale::Span> ChartScale::monthSpans(const QDate& from, int months)
{
    QList<Span> out;
    if (!from.isValid() || months <= 0) return out;
    for (int first = 0; first < months;) {
        const QDate month = QDate(from.year(), from.month(), 1).addMonths(first);
        // A quarter runs to the end of March, June, September or December.
        const int count = months <= MonthsEachUpTo ? 1 : qMin(months - first, 3 - (month.month() - 1) % 3);
        out.append({month.toString(QStringLiteral("yyyy-MM")), first, first + count - 1});
        first += count;
    }
    return out;
}
