#include "PassCheck.h"

#include "Database.h"
#include "DateText.h"
#include "PassStore.h"

#include <QSqlQuery>

namespace {
// Under the pass index (Gono, StartDate); only what the rules need. First only the passes that can
// admit on the day or are still in their grace (a member's history of ended passes stays unread);
// all of them only to say why a member has none.
const char* const kPassesInReach =
    "SELECT Num, StartDate, EndDate, Visits, VisitsLeft FROM Pass WHERE Gono COLLATE NOCASE = :gono "
    "AND (EndDate >= :from OR EndDate = '' OR EndDate IS NULL)";
const char* const kAllPasses =
    "SELECT Num, StartDate, EndDate, Visits, VisitsLeft FROM Pass WHERE Gono COLLATE NOCASE = :gono";
const char* const kUseVisit = "UPDATE Pass SET VisitsLeft = VisitsLeft - 1 WHERE Num = :id AND VisitsLeft > 0";
// Each round follows a visit another desk took from this member meanwhile; a member holds few passes.
constexpr int kRounds = 16;

} // namespace

bool PassCheck::passesOf(const QString& gono, const QDate& from, QList<Pass>* out, QString* error)
{
    const bool all = !from.isValid();
    QVariantMap params{{QStringLiteral("gono"), gono}};
    if (!all) params.insert(QStringLiteral("from"), DateText::fromDate(from));
    // Kept prepared: this runs at every entry with passes on.
    QList<QVariantList> rows;
    if (!m_db.readRows(QLatin1String(all ? kAllPasses : kPassesInReach), params, &rows, error)) return false;
    out->clear();
    for (const QVariantList& r : rows)
        *out << PassStore::passOf(r.value(0), r.value(1), r.value(2), r.value(3), r.value(4));
    return true;
}

bool PassCheck::apply(const QString& gono, const QDate& day, bool entry, PassStanding* out, QString* error)
{
    *out = PassStanding();
    if (!m_policy.enabled) return true;
    QList<Pass> passes;
    for (int round = 0; round < kRounds; ++round) {
        if (!passesOf(gono, day.addDays(-qMax(0, m_policy.graceDays)), &passes, error)) return false;
        *out = PassRules::standing(passes, day, entry, m_policy);
        if (out->state == PassStanding::State::Lapsed && entry) {
            if (!passesOf(gono, QDate(), &passes, error)) return false;
            *out = PassRules::standing(passes, day, entry, m_policy);
        }
        if (!out->usesVisit || !out->admit) return true;
        QSqlQuery q;
        if (!m_db.exec(QLatin1String(kUseVisit), {{QStringLiteral("id"), out->passId}}, error, &q)) return false;
        const int changed = q.numRowsAffected();
        q = QSqlQuery();
        if (changed == 1) return true;
        if (changed > 1) {
            if (error) *error = QStringLiteral("이용권 %1의 남은 횟수를 바르게 줄이지 못했습니다.").arg(out->passId);
            return false;
        }
        // Another desk took that pass's last visit after it was read here: read them again.
    }
    if (error) *error = QStringLiteral("다른 곳에서 같은 이용권을 계속 사용하고 있어 체크하지 못했습니다.");
    return false;
}
