#pragma once

#include "ColumnTitles.h"
#include "TMyCollection.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

class Query;

// The analysis lists built on passes: members whose passes run out soon, members whose last pass
// ran out and who did not renew, and the passes sold in a period. Each list is one statement
// wrapped as a derived table, so conditions and sorting name its columns as shown, as on the
// member list. Dates are compared as their "yyyy-MM-dd" texts and every day is bound, so the
// statements read the same on both engines.
class PassLists
{
public:
    enum Kind
    {
        Expiring,
        Expired,
        Sales
    };

    struct Params
    {
        QDate today;
        int days = 7;              // Expiring: ends within this many days; Expired: ended within as many
        int visits = 3;            // Expiring: this many visits left or fewer
        QString firstDay, lastDay; // Sales: the period of the sale dates
    };

    // The list with the conditions and order; empty (error set) for a name that is not ours.
    static QString listSql(Kind kind, const TMyCollection& conditions, const QString& sortColumn,
                           const QString& sortDirection, QString* error = nullptr);
    // The members of the list who allow mail, once each, with the latest end date of their rows
    // (EndDate) for the messages.
    static QString mailingSql(Kind kind, const TMyCollection& conditions, const QString& orderColumn,
                              QString* error = nullptr);
    static QVariantMap values(Kind kind, const Params& params);

    static bool openList(Query& query, Kind kind, const TMyCollection& conditions, const QString& sortColumn,
                         const QString& sortDirection, const Params& params, ColumnTitles* titles, QString* error);
    static bool openMailing(Query& query, Kind kind, const TMyCollection& conditions, const QString& orderColumn,
                            const Params& params, QString* error);

    static ColumnTitles titles(Kind kind);

    // The sum of a column of a list by the values of another (the takings by kind or by staff),
    // counted by the engine over the list's own statement.
    struct GroupSum
    {
        QString group;
        int count = 0;
        double sum = 0;
    };
    static bool sumsBy(const Query& source, Query& scratch, const QString& groupField, const QString& sumField,
                       QList<GroupSum>* out, QString* error);
    // The sums of the sales list by kind and by staff as the window shows them.
    static QString salesSummary(const QList<GroupSum>& byKind, const QList<GroupSum>& byStaff);
};
