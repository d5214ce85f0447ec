/*
 * Turns passes and settings into text for the desk and turns typed text back into kinds and
 * passes. standingLine picks one message from two standings computed by PassRules, and lineOf
 * feeds it from the store and the stored settings row. kindsFromRows and rowsOf carry the settings
 * grid of kinds both ways, and passFromForm with amountOf parses the sale and change forms. The
 * parsing functions write their result only on success; on failure they set a message ready to
 * show and leave the output as it was.
 */
#include "PassDesk.h"

#include "DateText.h"
#include "SetupSnapshot.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace {
// A null date, such as the end of a pass without one, shows as an empty cell.
QString dayText(const QDate& d)
{
    return d.isValid() ? DateText::fromDate(d) : QString();
}

// A whole number as typed, or false; blank is false too.
bool wholeNumber(const QString& text, qint64* out)
{
    QString t = text.trimmed();
    // Commas are removed wherever they stand, so "1,000" and "1,0,00" both read 1000.
    t.remove(QLatin1Char(','));
    // The pattern allows one leading minus and at most 18 digits, so the value always fits qint64
    // and toLongLong cannot overflow.
    if (t.isEmpty() || !QRegularExpression(QStringLiteral("^-?\\d{1,18}$")).match(t).hasMatch()) return false;
    *out = t.toLongLong();
    return true;
}

QString notANumber(const QString& what, const QString& text)
{
    return QStringLiteral("%1 '%2'은(는) 올바른 숫자가 아닙니다.").arg(what, text.trimmed());
}
} // namespace

QString PassDesk::standingLine(const QList<Pass>& passes, const QDate& day, const PassPolicy& policy)
{
    if (!policy.enabled) return {};
    // First a plain look: a pass in force ends the search, and its own text is the whole line.
    const PassStanding look = PassRules::standing(passes, day, false, policy);
    if (look.state == PassStanding::State::InForce) return look.text;
    // As an entry would see it, for why none admits; nothing is used by looking.
    const PassStanding entry = PassRules::standing(passes, day, true, policy);
    if (entry.state == PassStanding::State::Grace) return entry.text;
    // Otherwise the earliest start after the day among passes not used up. This is checked before
    // expiry, so a member holding both an expired pass and a future one is told when the future
    // one starts.
    QDate next;
    for (const Pass& p : passes) {
        if (p.start.isValid() && p.start > day && !p.usedUp() && (!next.isValid() || p.start < next)) next = p.start;
    }
    if (next.isValid()) return QStringLiteral("%1부터 사용").arg(dayText(next));
    // Only when no pass is waiting: an end before the day means expired, then zero visits left,
    // then no pass at all.
    if (entry.end.isValid() && entry.end < day) return QStringLiteral("만료됨 (%1)").arg(dayText(entry.end));
    if (entry.visitsLeft == 0) return QStringLiteral("잔여 0회");
    return QStringLiteral("이용권 없음");
}

bool PassDesk::lineOf(Database& db, const QString& gono, const QDate& day, QString* line, QString* error)
{
    SetupSnapshot settings;
    if (!SetupSnapshot::read(db, &settings, error)) return false;
    const PassPolicy policy = PassStore::policyOf(settings);
    // Passes being off is not a failure: the line is empty, true is returned and no passes are
    // read.
    if (!policy.enabled) {
        line->clear();
        return true;
    }
    QList<PassRecord> records;
    if (!PassStore(db).passesOf(gono, &records, error)) return false;
    *line = standingLine(PassStore::rulesView(records), day, policy);
    return true;
}

bool PassDesk::kindsFromRows(const QList<QStringList>& rows, QList<PassKind>* out, QString* error)
{
    QList<PassKind> kinds;
    for (int i = 0; i < rows.size(); ++i) {
        QStringList cells = rows[i];
        // Short rows are padded so cells 1 to 3 always exist; a row holding only a name reads its
        // numbers as blank.
        while (cells.size() < 4)
            cells << QString();
        bool blank = true;
        // Every cell counts toward blankness, including any beyond the fourth.
        for (const QString& c : cells)
            blank = blank && c.trimmed().isEmpty();
        if (blank) continue;
        // i + 1 also counts skipped blank rows, so the number matches the row's position in rows.
        const QString where = QStringLiteral("이용권 종류 %1번째 줄: ").arg(i + 1);
        PassKind k;
        k.name = cells[0].simplified();
        const QString labels[] = {QStringLiteral("일수"), QStringLiteral("횟수"), QStringLiteral("금액")};
        // Days, visits and price in that order; a blank cell keeps its 0.
        qint64 numbers[3] = {0, 0, 0};
        for (int n = 0; n < 3; ++n) {
            // A blank number is none: a period pass has no visits, a visit pass no days.
            if (cells[n + 1].trimmed().isEmpty()) continue;
            if (!wholeNumber(cells[n + 1], &numbers[n])) {
                *error = where + notANumber(labels[n], cells[n + 1]);
                return false;
            }
        }
        // Out of int's range reads as out of range, not as a wrapped number.
        k.days = int(std::clamp<qint64>(numbers[0], -1, 1000000));
        k.visits = int(std::clamp<qint64>(numbers[1], -1, 1000000));
        k.price = numbers[2];
        // The checks run in order: the numbers, PassRules' own rules, the reserved desk-made name,
        // then a name already taken by an earlier row. The first failure stops the whole read.
        const QString invalid = PassRules::invalidKind(k);
        if (!invalid.isEmpty()) {
            *error = where + invalid;
            return false;
        }
        if (k.name == deskMadeKind()) {
            *error = where + QStringLiteral("'%1'은(는) 이용권 종류 이름으로 쓸 수 없습니다.").arg(k.name);
            return false;
        }
        if (PassKinds::find(kinds, k.name)) {
            *error = where + duplicateKind(k.name);
            return false;
        }
        kinds << k;
    }
    *out = kinds;
    return true;
}

QList<QStringList> PassDesk::rowsOf(const QList<PassKind>& kinds)
{
    QList<QStringList> rows;
    // Every number is written, a blank one as "0", and kindsFromRows reads that back as the same
    // 0.
    for (const PassKind& k : kinds)
        rows << QStringList{k.name, QString::number(k.days), QString::number(k.visits), QString::number(k.price)};
    return rows;
}

QString PassDesk::invalidThresholds(int graceDays, int warnDays, int warnVisits)
{
    // Only the first value out of range is reported.
    if (graceDays < 0 || graceDays > 365) return QStringLiteral("유예 일수는 0에서 365 사이로 입력하세요.");
    if (warnDays < 0 || warnDays > 365) return QStringLiteral("경고 일수는 0에서 365 사이로 입력하세요.");
    if (warnVisits < 0 || warnVisits > PassRules::MaxVisits)
        return QStringLiteral("경고 횟수는 0에서 %1 사이로 입력하세요.").arg(PassRules::MaxVisits);
    return {};
}

bool PassDesk::amountOf(const QString& text, qint64* out, QString* error)
{
    QString t = text.trimmed();
    // The trailing 원 is removed before parsing, and wholeNumber trims again, so "12,000 원" reads
    // 12000. The error message quotes the text as typed, unit included.
    if (t.endsWith(QStringLiteral("원"))) t.chop(1);
    if (!wholeNumber(t, out)) {
        *error = notANumber(QStringLiteral("금액"), text);
        return false;
    }
    // Negative numbers get through wholeNumber and are refused here.
    if (*out < 0 || *out > PassRules::MaxAmount) {
        *error = QStringLiteral("금액은 0에서 %1원 사이로 입력하세요.")
                     .arg(QLocale(QLocale::Korean).toString(PassRules::MaxAmount));
        return false;
    }
    return true;
}

bool PassDesk::passFromForm(const Form& form, PassRecord* out, QString* error)
{
    // Working on a copy of *out keeps the fields the form lacks, such as the id, and leaves *out
    // unchanged on any failure.
    PassRecord r = *out;
    if (!DateText::isValid(form.start, &r.pass.start)) {
        *error = QStringLiteral("시작일이 올바른 날짜가 아닙니다.");
        return false;
    }
    // A blank end leaves a null date, meaning a pass with no end date.
    r.pass.end = QDate();
    if (!DateText::isBlank(form.end) && !DateText::isValid(form.end, &r.pass.end)) {
        *error = QStringLiteral("만료일이 올바른 날짜가 아닙니다.");
        return false;
    }
    qint64 visits = 0;
    if (!form.visits.trimmed().isEmpty() && !wholeNumber(form.visits, &visits)) {
        *error = notANumber(QStringLiteral("횟수"), form.visits);
        return false;
    }
    // A blank visits left defaults to the visits: visits "10" with visits left blank gives 10 of
    // 10, and both blank give 0.
    qint64 left = visits;
    if (!form.visitsLeft.trimmed().isEmpty() && !wholeNumber(form.visitsLeft, &left)) {
        *error = notANumber(QStringLiteral("잔여 횟수"), form.visitsLeft);
        return false;
    }
    r.pass.visits = int(std::clamp<qint64>(visits, -1, 1000000));
    r.pass.visitsLeft = int(std::clamp<qint64>(left, -1, 1000000));
    if (!amountOf(form.amount, &r.amount, error)) return false;
    r.kind = form.kind.simplified();
    // A blank kind takes the desk-made name.
    if (r.kind.isEmpty()) r.kind = deskMadeKind();
    r.memo = form.memo.trimmed();
    const QString invalid = PassRules::invalidPass(r.pass, r.amount);
    if (!invalid.isEmpty()) {
        *error = invalid;
        return false;
    }
    *out = r;
    return true;
}

PassDesk::Form PassDesk::formOf(const PassRecord& p)
{
    Form f;
    f.kind = p.kind;
    f.start = dayText(p.pass.start);
    f.end = dayText(p.pass.end);
    // A pass that does not count visits shows blank visit fields, and passFromForm reads those
    // back as 0.
    f.visits = p.pass.countsVisits() ? QString::number(p.pass.visits) : QString();
    f.visitsLeft = p.pass.countsVisits() ? QString::number(p.pass.visitsLeft) : QString();
    f.amount = QString::number(p.amount);
    f.memo = p.memo;
    return f;
}
