#pragma once

#include "PassRules.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

class TDm;

// One check of one customer: decides by the customer's newest visit row whether to append an
// entry, close today's open entry, append an exit-only row or refuse, and keeps Incount and
// LastDate. The customer is named by its row identity and its number and name are read inside
// the transaction, so a number changed meanwhile on another desk files the visit under the new
// one. The visit row and the customer's count are written in one transaction, and the count is
// raised in the statement itself, so a second desk checking the same member at the same moment
// is counted too and a crash never leaves one without the other. A server connection found dead
// before the check was committed took nothing with it: the check is made once more on a new
// connection, without a word; only a commit whose outcome is unknown is told. With passes on, the
// member's passes are looked at last, in the same transaction (PassCheck): a refusal for want of a
// pass writes nothing, and a visit pass loses its visit together with the visit row.
class VisitRecorder
{
public:
    struct Outcome
    {
        QString gono;     // the customer's number as stored at the check
        QString nameText; // "<name>님 입장" / "<name>님 퇴장"
        QString timeText; // the moment, or the refusal
        bool entry = true;
        bool recorded = false;
        bool refused = false;
        QString error; // the engine's text when a write failed
        // The passes' standing: the line the notice shows under the moment (empty with passes
        // off), whether it warns, and whether the passes refused the entry (timeText says why).
        QString passText;
        bool passWarn = false;
        bool passRefused = false;
    };

    explicit VisitRecorder(TDm* dm) : m_dm(dm) {}

    // The customer whose row identity is customerKey; repeatAllowed is the setting VisitChk and
    // passes the settings' pass policy (off: passes are not read).
    Outcome check(const QVariant& customerKey, bool entry, bool repeatAllowed, const QDateTime& now,
                  const PassPolicy& passes = PassPolicy());
    // The current customer of DbGomast, with the settings as stored; the grids follow afterwards.
    Outcome check(bool entry, const QDateTime& now);

    static QString alreadyChecked() { return QStringLiteral("이미 체크하셨습니다."); }
    static QString dateProblem() { return QStringLiteral("날짜에 문제가 있습니다."); }
    static QString customerGone()
    {
        return QStringLiteral("고객 자료를 찾을 수 없습니다. 다른 곳에서 삭제되었습니다.");
    }

private:
    Outcome checkOnce(const QVariant& customerKey, bool entry, bool repeatAllowed, const QDateTime& now,
                      const PassPolicy& passes);

    TDm* m_dm;
};
