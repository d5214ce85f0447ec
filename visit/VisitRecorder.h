#pragma once

#include <QDateTime>
#include <QString>

class TDm;

// One check of the current customer: decides by the customer's newest visit row whether to
// append an entry, close today's open entry, append an exit-only row or refuse, and keeps
// Incount and LastDate. The visit row and the customer's count are written in one transaction,
// and the count is raised in the statement itself, so a second desk checking the same member at
// the same moment is counted too and a crash never leaves one without the other.
class VisitRecorder
{
public:
    struct Outcome
    {
        QString nameText; // "<name>님 입장" / "<name>님 퇴장"
        QString timeText; // the moment, or the refusal
        bool recorded = false;
        bool refused = false;
        QString error; // the engine's text when a write failed
    };

    explicit VisitRecorder(TDm* dm) : m_dm(dm) {}

    Outcome check(bool entry, const QDateTime& now);

    static QString alreadyChecked() { return QStringLiteral("이미 체크하셨습니다."); }
    static QString dateProblem() { return QStringLiteral("날짜에 문제가 있습니다."); }

private:
    TDm* m_dm;
};
