#pragma once

#include <QDate>
#include <QList>
#include <QString>

// One pass sold to a member: a period (first to last day), a number of visits, or both.
struct Pass
{
    qint64 id = 0;
    QDate start;        // first day it admits
    QDate end;          // last day it admits; null: no last day (a visit pass without one)
    int visits = 0;     // visits sold; 0: no visit limit (a period pass)
    int visitsLeft = 0; // of those, not yet used

    bool hasPeriod() const { return end.isValid(); }
    bool countsVisits() const { return visits > 0; }
    bool usedUp() const { return countsVisits() && visitsLeft <= 0; }
    bool admitsOn(const QDate& day) const;
};

// What a business sells: its own names, a number of days and/or of visits, a price.
struct PassKind
{
    QString name;
    int days = 0;   // 0: no period
    int visits = 0; // 0: no visit limit
    qint64 price = 0;
};

// How the door treats passes; passes count for nothing while they are off.
struct PassPolicy
{
    bool enabled = false;
    bool refuseWithoutPass = false; // else admit with a warning
    int graceDays = 0;              // days after the end that still admit, with a warning
    int warnDays = 7;               // a period pass with this many days left or fewer warns
    int warnVisits = 3;             // a visit pass with this many visits left or fewer warns
};

// A member's standing at one check.
struct PassStanding
{
    enum class State
    {
        Off,     // passes are not used: the check goes on as without them
        InForce, // a pass admits
        Grace,   // no pass admits, the last one ended within the grace days
        Lapsed,  // no pass admits
    };
    State state = State::Off;
    bool admit = true;
    bool warn = false;
    qint64 passId = 0;     // the pass in force, or in grace
    bool usesVisit = false; // the check takes one visit off passId
    QDate end;             // the last day of the run of passes in force, when they have one
    int daysLeft = -1;     // days after today until end
    int visitsLeft = -1;   // visits left after this check, over the passes in force and to come
    QString text;          // the notice's line: what is left, or why not
};

// The rules of passes without any storage: what a member's passes say at a check, where a renewal
// starts, and what may be sold.
class PassRules
{
public:
    // The standing of a member with these passes at a check on day. Exits never use a visit and
    // are never refused.
    static PassStanding standing(const QList<Pass>& passes, const QDate& day, bool entry, const PassPolicy& policy);
    // The first day of a pass sold on day: the day after the last day of the passes in force or
    // to come, so that a renewal adds to them; day itself when none is.
    static QDate renewalStart(const QList<Pass>& passes, const QDate& day);
    // A pass of this kind sold on day.
    static Pass fromKind(const PassKind& kind, const QList<Pass>& passes, const QDate& day);
    // Why a pass cannot be sold as it is; empty when it can.
    static QString invalidPass(const Pass& pass, qint64 amount);
    static QString invalidKind(const PassKind& kind);

    static constexpr int MaxVisits = 9999;
    static constexpr qint64 MaxAmount = 100000000;

    static QString noPassText() { return QStringLiteral("이용권이 없습니다."); }
    static QString expiredText(const QDate& end);
    static QString usedUpText() { return QStringLiteral("남은 이용 횟수가 없습니다."); }
    static QString notStartedText(const QDate& start);
};
