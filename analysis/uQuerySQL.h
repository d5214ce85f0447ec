#pragma once

#include "ColumnTitles.h"
#include "TMyCollection.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class Query;

// The statements of the analysis lists (run on QrAnalyze) and of the mailing lists (run on
// DmQuery), built from the condition list, the sort order and the period. Every condition value
// and both days are bound parameters; only field names of our own lists and the words ASC/DESC
// ever become statement text, and those are checked first.
class uQuerySQL
{
public:
    enum ReportKind
    {
        NoKind = -1,
        MemberKind = 0,
        VisitKind = 1,
        // Quick lists: a member list or today's visit list with a fixed condition of its own.
        BirthdayKind = 2,
        AnniversaryKind = 3,
        LapsedKind = 4,
        TodayVisitKind = 5,
        // Lists built on passes (PassLists).
        ExpiringKind = 6,
        ExpiredKind = 7,
        PassSalesKind = 8
    };

    // The condition a quick list adds to the member list, with its values; empty for the others.
    struct QuickFilter
    {
        QString sql;
        QVariantMap params;
    };
    // The member or visit list a kind is built on; the pass lists are their own.
    static int baseKind(int kind);
    static bool isPassKind(int kind) { return kind >= ExpiringKind && kind <= PassSalesKind; }
    // today: the day the program runs; lapsedDays: the quick list of members not seen that long.
    static QuickFilter quickFilter(int kind, const QDate& today, int lapsedDays);

    // Items of the report kind list, by kind.
    static QStringList reportTitles();

    static bool OpenMemberList(Query& query, const TMyCollection& conditions, const QString& sortColumn,
                               const QString& sortDirection, ColumnTitles* titles, QString* error,
                               const QuickFilter& quick = {});
    static bool OpenVisitList(Query& query, const TMyCollection& conditions, const QString& sortColumn,
                              const QString& sortDirection, const QString& firstDay, const QString& lastDay,
                              ColumnTitles* titles, QString* error);
    static bool OpenMailingMembers(Query& query, const TMyCollection& conditions, const QString& orderColumn,
                                   QString* error, const QuickFilter& quick = {});
    static bool OpenMailingVisitors(Query& query, const TMyCollection& conditions, const QString& orderColumn,
                                    const QString& firstDay, const QString& lastDay, QString* error);

    static ColumnTitles TitleMemberColumns();
    static ColumnTitles TitleVisitColumns();

    // The statements themselves; an empty text (with the reason in error) when a name or a
    // direction is not one we would write.
    static QString memberListSql(const TMyCollection& conditions, const QString& sortColumn,
                                 const QString& sortDirection, QString* error = nullptr,
                                 const QString& quickSql = QString());
    static QString visitListSql(const TMyCollection& conditions, const QString& sortColumn,
                                const QString& sortDirection, QString* error = nullptr);
    static QString mailingMembersSql(const TMyCollection& conditions, const QString& orderColumn,
                                     QString* error = nullptr, const QString& quickSql = QString());
    static QString mailingVisitorsSql(const TMyCollection& conditions, const QString& orderColumn,
                                      QString* error = nullptr);

    // A field as the statements of this kind name it: the visit lists join two tables, so their
    // fields carry the table's short name ("S.Gono", "G.gName").
    static QString qualifiedField(int kind, const QString& field);
    // A plain field name: letters, digits and underscores, not starting with a digit.
    static bool isFieldName(const QString& name);
};
