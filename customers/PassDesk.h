#pragma once

#include "PassStore.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class Database;

// What the desk's windows do with passes, without the windows: the member's line, the kinds as the
// settings window lists them, and a pass as typed at the desk. Every message is ready to show.
class PassDesk
{
public:
    // The member's standing in a few words for the screens: empty when passes are off.
    static QString standingLine(const QList<Pass>& passes, const QDate& day, const PassPolicy& policy);
    // The same read from the store, with the policy of the settings row as stored.
    static bool lineOf(Database& db, const QString& gono, const QDate& day, QString* line, QString* error);

    // The settings' kinds as typed, one row of name, days, visits, price each; blank rows are
    // skipped. On a bad row the message names its line and nothing is returned.
    static bool kindsFromRows(const QList<QStringList>& rows, QList<PassKind>* out, QString* error);
    static QList<QStringList> rowsOf(const QList<PassKind>& kinds);
    // The door's numbers in the settings; empty when they can be stored.
    static QString invalidThresholds(int graceDays, int warnDays, int warnVisits);

    // A pass as the desk types it: dates, visits (blank: none), visits left (blank: all of them),
    // amount and memo.
    struct Form
    {
        QString kind;
        QString start;
        QString end;
        QString visits;
        QString visitsLeft;
        QString amount;
        QString memo;
    };
    static bool passFromForm(const Form& form, PassRecord* out, QString* error);
    // An amount as typed, thousands separators and "원" allowed.
    static bool amountOf(const QString& text, qint64* out, QString* error);
    // The form a sold pass shows for a change.
    static Form formOf(const PassRecord& pass);

    static QString notSavedYet() { return QStringLiteral("새 고객은 먼저 저장해야 이용권을 등록할 수 있습니다."); }
    static QString passesOffNote()
    {
        return QStringLiteral("이용권 사용이 꺼져 있어 출입할 때 이용권을 확인하지 않습니다.");
    }
    static QString deskMadeKind() { return QStringLiteral("직접 입력"); }
    static QString duplicateKind(const QString& name)
    {
        return QStringLiteral("이용권 종류 '%1'이(가) 두 번 있습니다.").arg(name);
    }
};
