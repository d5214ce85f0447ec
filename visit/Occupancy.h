#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

class Database;

// Who is inside now and how many came today, counted by the database from the visit rows, so a
// second desk's checks are seen at the next refresh. A member is inside when the newest of the
// member's rows of today is an entry without an exit; a closed entry, an exit-only row and any
// row of an earlier day leave the member outside.
class Occupancy
{
public:
    struct Counts
    {
        int inside = 0;
        int visits = 0; // today's rows, as the visit count counts them
    };
    struct Inside
    {
        QString gono;
        QString name;
        QString inTime;
        QVariant customerKey; // invalid when the member's row is gone
        qint64 secondsAgo = 0;
    };

    explicit Occupancy(Database* db) : m_db(db) {}

    bool counts(const QDate& today, Counts* out, QString* error) const;
    // Sorted by entry time, earliest first.
    bool insideNow(const QDateTime& now, QList<Inside>* out, QString* error) const;

    static QString countText(const Counts& counts);
    // "방금", "12분 전", "1시간 5분 전".
    static QString agoText(qint64 seconds);
    // The statement of counts(), with its parameter :today.
    static QString countsStatement();
    static QString nobodyInside() { return QStringLiteral("입장 중인 고객이 없습니다."); }

private:
    Database* m_db;
};
