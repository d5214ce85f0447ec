#pragma once

#include <QDateTime>
#include <QString>

// Send times as the gateway takes them, "yyyyMMddhhmmss", compared as text.
class XroshotSchedule
{
public:
    static constexpr qint64 ImmediateDelayMs = 259200; // 0.003 day: the service needs a little time
    static constexpr qint64 ProposalDelayMs = 4320000; // 0.05 day ahead for a new reservation

    static QString format(const QDateTime& moment);
    // The time of a send without reservation.
    static QString immediate(const QDateTime& now);
    // A reservation from the date box's text ("yyyy-MM-dd") and the two lists.
    static QString reserved(const QString& dateText, const QString& hour, const QString& minute);
    // Earlier than now; the current second itself is not.
    static bool isPast(const QString& sendTime, const QDateTime& now);
    // The hour ("hh") a reservation starts with.
    static QString proposedHour(const QDateTime& now);
};
