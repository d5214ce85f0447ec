#pragma once

#include "PassRules.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

class Database;
class LoginState;
struct SetupSnapshot;

// A pass as sold and kept: the rules' view of it and what the sale recorded.
struct PassRecord
{
    Pass pass;
    QString gono;
    QString kind;
    qint64 amount = 0;
    QDate saleDate;
    QString staff;
    QString memo;
};

// One line of a pass's record: a sale, a change or a deletion.
struct PassLogEntry
{
    qint64 passNum = 0;
    QString gono;
    QString action; // "판매", "변경", "삭제"
    QString stamp;  // "yyyy-MM-dd hh:mm:ss"
    QString staff;
    QString detail;
};

// The kinds a business sells, kept in the settings row one a line: name, days, visits, price.
class PassKinds
{
public:
    static QList<PassKind> parse(const QString& text);
    static QString format(const QList<PassKind>& kinds);
    // The kind of that name, when the list holds one.
    static const PassKind* find(const QList<PassKind>& kinds, const QString& name);
};

// Passes of members in the store: read them for a member, sell, change and delete them. Every
// sale, change and deletion writes its line to the record in the same transaction. A member is
// named by the row identity of its customer row, so a member deleted at another desk meanwhile
// is told, not sold to.
class PassStore
{
public:
    explicit PassStore(Database& db) : m_db(db) {}

    static PassPolicy policyOf(const SetupSnapshot& settings);
    static QList<Pass> rulesView(const QList<PassRecord>& records);
    // A pass from its stored Num, StartDate, EndDate, Visits and VisitsLeft, the first five columns
    // of every pass statement; a blank or broken date reads as none.
    static Pass passOf(const QVariant& num, const QVariant& start, const QVariant& end, const QVariant& visits,
                       const QVariant& left);
    static QDate storedDate(const QVariant& value);

    // The passes of the member with that number, in the order they were sold. Reads inside the
    // transaction that is open, if any.
    bool passesOf(const QString& gono, QList<PassRecord>* out, QString* error) const;
    // The member's standing today for the screens: an exit-like look that uses nothing.
    bool standingOf(const QString& gono, const QDate& day, const PassPolicy& policy, PassStanding* out,
                    QString* error) const;

    // Sells a pass of the named kind as the settings row holds it now, starting after the
    // passes in force (a renewal); amount < 0 means the kind's price. The new pass in *sold.
    bool sellKind(const QVariant& memberKey, const QString& kindName, qint64 amount, const QString& memo,
                  const LoginState* who, const QDateTime& now, PassRecord* sold, QString* error);
    // Sells a pass made at the desk (dates and visits as given).
    bool sell(const QVariant& memberKey, PassRecord* pass, const LoginState* who, const QDateTime& now,
              QString* error);
    // Changes or deletes a sold pass; not for the restricted level.
    bool change(const PassRecord& pass, const LoginState* who, const QDateTime& now, QString* error);
    bool remove(qint64 passId, const LoginState* who, const QDateTime& now, QString* error);

    bool logOf(const QString& gono, QList<PassLogEntry>* out, QString* error) const;

    // The member's passes and their record follow a new number. Runs in the caller's transaction,
    // which moves the member and its visits with them.
    bool renumber(const QString& from, const QString& to, QString* error);
    // Deletes every pass of the member with that number and writes a "삭제" line for each, so the
    // takings stay traceable after the member is gone. Runs in the caller's transaction, which
    // deletes the member with them; count (if given) receives how many were deleted.
    bool removeAllOf(const QString& gono, const LoginState* who, const QDateTime& now, int* count, QString* error);
    static QString memberDeleted() { return QStringLiteral("고객 삭제"); }

    static QString memberGone()
    {
        return QStringLiteral("고객 자료를 찾을 수 없습니다. 다른 곳에서 삭제되었습니다.");
    }
    static QString passGone() { return QStringLiteral("이용권을 찾을 수 없습니다. 다른 곳에서 삭제되었습니다."); }
    static QString kindGone(const QString& name)
    {
        return QStringLiteral("이용권 종류 '%1'이(가) 설정에서 삭제되었습니다.").arg(name);
    }
    static QString notAllowed()
    {
        return QStringLiteral("사용제한 권한으로는 판매한 이용권을 바꾸거나 지울 수 없습니다.");
    }
    static QString detailOf(const PassRecord& pass);

private:
    bool insertSold(const QString& gono, PassRecord* pass, const LoginState* who, const QDateTime& now,
                    QString* error);
    bool writeLog(qint64 passNum, const QString& gono, const QString& action, const LoginState* who,
                  const QDateTime& now, const QString& detail, QString* error);
    bool memberNumber(const QVariant& memberKey, QString* gono, QString* error);

    Database& m_db;
};
