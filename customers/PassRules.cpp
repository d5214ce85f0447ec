/*
 * Turns a member's passes into their standing at one check, works out where a sold pass starts,
 * and checks a pass or a kind before it is sold. standing sorts a copy of the passes into the
 * order they are used and takes the first that admits on the day. From that pass it sums the run
 * of dates and the visits left; when no pass admits, it chooses between grace and a reason to
 * show. renewalStart feeds fromKind. The two invalid checks return the first rule broken as a
 * message. Nothing is kept between calls.
 */
#include "PassRules.h"

#include <QLocale>

#include <algorithm>

namespace {
QString dateText(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

QString periodText(const QDate& end, int daysLeft)
{
    const QString left =
        daysLeft == 0 ? QStringLiteral("오늘까지") : QStringLiteral("%1일 남음").arg(daysLeft);
    return QStringLiteral("만료 %1 (%2)").arg(dateText(end), left);
}

QString visitsText(int left)
{
    return QStringLiteral("잔여 %1회").arg(left);
}

// In the order they are used: the earliest start first, then the earliest end.
bool usedBefore(const Pass& a, const Pass& b)
{
    // Equal starts put a dated pass before one without an end, and the id settles the last tie so
    // the order never varies between calls.
    if (a.start != b.start) return a.start < b.start;
    if (a.hasPeriod() != b.hasPeriod()) return a.hasPeriod();
    if (a.end != b.end) return a.end < b.end;
    return a.id < b.id;
}
} // namespace

bool Pass::admitsOn(const QDate& day) const
{
    return start.isValid() && start <= day && (!hasPeriod() || day <= end) && !usedUp();
}

QString PassRules::expiredText(const QDate& end)
{
    return QStringLiteral("이용권이 %1에 만료되었습니다.").arg(dateText(end));
}

QString PassRules::notStartedText(const QDate& start)
{
    return QStringLiteral("이용권은 %1부터 사용할 수 있습니다.").arg(dateText(start));
}

PassStanding PassRules::standing(const QList<Pass>& passes, const QDate& day, bool entry, const PassPolicy& policy)
{
    PassStanding s;
    // With passes off, the default standing comes back: Off, admitted, no warning and no text.
    if (!policy.enabled) return s;

    QList<Pass> ordered = passes;
    std::sort(ordered.begin(), ordered.end(), usedBefore);
    // When several passes admit, only the first in use order is in force.
    const auto inForce = std::find_if(ordered.cbegin(), ordered.cend(), [&](const Pass& p) { return p.admitsOn(day); });

    if (inForce != ordered.cend()) {
        s.state = PassStanding::State::InForce;
        s.passId = inForce->id;
        s.usesVisit = entry && inForce->countsVisits();
        QStringList parts;
        if (inForce->hasPeriod()) {
            // Passes that follow on without a gap make one run; a renewal moves the end.
            s.end = inForce->end;
            // Because ordered is sorted by start, a chain joins in one loop. With 1-1..1-31 in
            // force, 2-1..2-28 starts on the day after 1-31 and moves the end to 2-28, and then
            // 3-1..3-31 joins as well. A pass starting on 2-3 would not join.
            for (const Pass& p : ordered) {
                if (p.hasPeriod() && !p.usedUp() && p.start > inForce->start && p.start <= s.end.addDays(1) &&
                    p.end > s.end)
                    s.end = p.end;
            }
            s.daysLeft = int(day.daysTo(s.end));
            parts << periodText(s.end, s.daysLeft);
            if (s.daysLeft <= policy.warnDays) s.warn = true;
        }
        if (inForce->countsVisits()) {
            int left = 0;
            for (const Pass& p : ordered) {
                // This sums the pass in force and every visit pass used after it that is neither
                // used up nor ended, counting ones not yet started. For example, 5 left in force
                // plus 10 on a later pass give 15, and an entry then shows 14.
                if (p.countsVisits() && !p.usedUp() && (!p.hasPeriod() || p.end >= day) &&
                    !usedBefore(p, *inForce))
                    left += p.visitsLeft;
            }
            s.visitsLeft = left - (s.usesVisit ? 1 : 0);
            parts << visitsText(s.visitsLeft);
            if (s.visitsLeft <= policy.warnVisits) s.warn = true;
        }
        s.text = parts.join(QStringLiteral(" · "));
        return s;
    }

    // Nobody is kept inside: an exit is recorded whatever the passes say.
    s.state = PassStanding::State::Lapsed;
    s.warn = true;
    if (!entry) return s;

    const Pass* lastEnded = nullptr;
    const Pass* lastUsedUp = nullptr;
    const Pass* nextToStart = nullptr;
    for (const Pass& p : ordered) {
        if (p.start.isValid() && p.start > day && !p.usedUp()) {
            if (!nextToStart) nextToStart = &p;
        } else if (p.usedUp()) {
            lastUsedUp = &p;
        } else if (p.hasPeriod() && p.end < day && (!lastEnded || p.end > lastEnded->end)) {
            lastEnded = &p;
        }
    }
    // Grace leaves admit true whatever refuseWithoutPass says. With an end of 3-10, a check on
    // 3-12 and 3 grace days, 2 days have passed, daysLeft is -2 and the text says 1 grace day is
    // left.
    if (lastEnded && lastEnded->end.daysTo(day) <= policy.graceDays) {
        s.state = PassStanding::State::Grace;
        s.passId = lastEnded->id;
        s.end = lastEnded->end;
        s.daysLeft = int(day.daysTo(s.end));
        s.text = QStringLiteral("만료 %1 (유예 %2일 남음)")
                     .arg(dateText(s.end))
                     .arg(policy.graceDays - int(s.end.daysTo(day)));
        return s;
    }
    if (nextToStart) {
        s.text = notStartedText(nextToStart->start);
    } else if (lastEnded && (!lastUsedUp || !lastUsedUp->hasPeriod() || lastEnded->end >= lastUsedUp->end)) {
        s.end = lastEnded->end;
        s.daysLeft = int(day.daysTo(s.end));
        s.text = expiredText(lastEnded->end);
    } else if (lastUsedUp) {
        s.visitsLeft = 0;
        s.text = usedUpText();
    } else {
        s.text = noPassText();
    }
    // Only an entry with no pass in force and no grace can be refused, and only by policy.
    s.admit = !policy.refuseWithoutPass;
    return s;
}

QDate PassRules::renewalStart(const QList<Pass>& passes, const QDate& day)
{
    QDate start = day;
    for (const Pass& p : passes) {
        // The result is the day after the latest end among dated passes that are not used up and
        // still run on the day, or the day itself, whatever order they come in. On 3-5, with a
        // pass ending 3-31, the result is 4-1.
        if (p.usedUp() || !p.hasPeriod() || p.end < day) continue;
        if (p.end >= start) start = p.end.addDays(1);
    }
    return start;
}

Pass PassRules::fromKind(const PassKind& kind, const QList<Pass>& passes, const QDate& day)
{
    Pass p;
    // A kind without days starts on the sale day and has no end. A 30-day kind starting on 4-1
    // ends on 4-30.
    p.start = kind.days > 0 ? renewalStart(passes, day) : day;
    if (kind.days > 0) p.end = p.start.addDays(kind.days - 1);
    p.visits = kind.visits;
    p.visitsLeft = kind.visits;
    return p;
}

QString PassRules::invalidPass(const Pass& pass, qint64 amount)
{
    // Only the first failure is returned, and visitsLeft must lie between 0 and visits.
    if (!pass.start.isValid()) return QStringLiteral("시작일이 올바른 날짜가 아닙니다.");
    if (pass.hasPeriod() && pass.end < pass.start) return QStringLiteral("만료일이 시작일보다 앞섭니다.");
    if (pass.visits < 0 || pass.visits > MaxVisits || pass.visitsLeft < 0 || pass.visitsLeft > pass.visits)
        return QStringLiteral("횟수는 0에서 %1 사이로 입력하세요.").arg(MaxVisits);
    if (!pass.hasPeriod() && !pass.countsVisits())
        return QStringLiteral("기간이나 횟수 중 하나는 정해야 합니다.");
    if (amount < 0 || amount > MaxAmount)
        return QStringLiteral("금액은 0에서 %1원 사이로 입력하세요.").arg(QLocale(QLocale::Korean).toString(MaxAmount));
    return {};
}

QString PassRules::invalidKind(const PassKind& kind)
{
    if (kind.name.trimmed().isEmpty()) return QStringLiteral("이용권 이름을 입력하세요.");
    // Days are capped at 3660, and the price keeps the same bounds as a sold amount.
    if (kind.days < 0 || kind.days > 3660) return QStringLiteral("일수는 0에서 3660 사이로 입력하세요.");
    if (kind.visits < 0 || kind.visits > MaxVisits)
        return QStringLiteral("횟수는 0에서 %1 사이로 입력하세요.").arg(MaxVisits);
    if (kind.days == 0 && kind.visits == 0) return QStringLiteral("기간이나 횟수 중 하나는 정해야 합니다.");
    if (kind.price < 0 || kind.price > MaxAmount)
        return QStringLiteral("금액은 0에서 %1원 사이로 입력하세요.").arg(QLocale(QLocale::Korean).toString(MaxAmount));
    return {};
}
