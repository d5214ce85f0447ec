/*
 * Builds and compares gateway send times as fixed-width "yyyyMMddhhmmss" text, so plain string
 * order is the same as time order.
 */
#include "XroshotSchedule.h"

QString XroshotSchedule::format(const QDateTime& moment)
{
    return moment.toString(QStringLiteral("yyyyMMddhhmmss"));
}

QString XroshotSchedule::immediate(const QDateTime& now)
{
    // 259200 ms puts an immediate send 4 minutes 19.2 seconds after now.
    return format(now.addMSecs(ImmediateDelayMs));
}

QString XroshotSchedule::reserved(const QString& dateText, const QString& hour, const QString& minute)
{
    QString date = dateText;
    date.remove(QLatin1Char('-'));
    // Hour and minute are appended as given, so they must already be two digits each for the
    // result to keep its width.
    return date + hour + minute + QStringLiteral("00");
}

bool XroshotSchedule::isPast(const QString& sendTime, const QDateTime& now)
{
    return sendTime < format(now);
}

QString XroshotSchedule::proposedHour(const QDateTime& now)
{
    // 4320000 ms is 72 minutes, so at 13:50 the proposed hour is "15".
    return now.addMSecs(ProposalDelayMs).toString(QStringLiteral("hh"));
}
