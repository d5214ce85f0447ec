/*
 * Turns mailing-list rows into SuremRecipient values. Each row's HP text is reduced to digits and
 * cut into three parts, and its dates are rewritten as month and day. Rows whose number cannot be
 * cut are dropped. LoadRecipients drives RecipientReader::read with a field list and a per-row
 * callback that appends to the output vector.
 */
#include "SuremRecipients.h"

#include "DateText.h"
#include "Query.h"
#include "RecipientReader.h"

#include <algorithm>

namespace {
// The last four characters become the last part and everything before them the middle; with four
// or fewer the middle is empty, and qMax stops left() from getting a negative count.
void splitTail(const QString& digits, QString* middle, QString* last)
{
    *last = digits.right(4);
    *middle = digits.left(qMax(0, int(digits.size()) - 4));
}
} // namespace

bool SuremRecipients::SplitPhoneNumber(const QString& text, QString* prefix, QString* middle, QString* last)
{
    QString digits = RecipientReader::digits(text);
    prefix->clear();
    middle->clear();
    last->clear();
    if (digits.size() < 7) return false;

    if (!digits.startsWith(QLatin1Char('0'))) {
        splitTail(digits, middle, last);
    } else if (digits.startsWith(QLatin1String("013"))) {
        *prefix = QStringLiteral("0130");
        // Both 013 and 0130 give the prefix 0130, but the digits are shortened only when they
        // start with 0130; otherwise the 013 stays in what is split.
        if (digits.startsWith(QLatin1String("0130"))) digits.remove(0, 4);
        splitTail(digits, middle, last);
    } else if (digits.startsWith(QLatin1String("02"))) {
        *prefix = QStringLiteral("02");
        digits.remove(0, 2);
        splitTail(digits, middle, last);
    } else {
        *prefix = digits.left(3);
        digits.remove(0, 3);
        splitTail(digits, middle, last);
    }
    // A middle part of any other length undoes the split, so a false result always leaves all
    // three outputs empty.
    if (middle->size() == 3 || middle->size() == 4) return true;
    prefix->clear();
    middle->clear();
    last->clear();
    return false;
}

QString SuremRecipients::dayText(const QString& dateText)
{
    QDate date;
    if (!DateText::isValid(dateText, &date)) return QString();
    return QStringLiteral("%1월%2일")
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

bool SuremRecipients::LoadRecipients(Query& query, QVector<SuremRecipient>* out, QString* error,
                                     const std::function<void(int, int)>& progress)
{
    out->clear();
    QStringList fields{QStringLiteral("gName"), QStringLiteral("YBIRTHDAY"), QStringLiteral("YMARRYDAY"),
                       QStringLiteral("HP")};
    // Only the lists of passes carry an end date; the others leave {{만료일}} empty.
    const bool hasEnd = std::any_of(query.fields().cbegin(), query.fields().cend(), [](const FieldDef& f) {
        // Field names match in any case. EndDate is requested only when the query defines it, so
        // index 4 is read only when hasEnd is set.
        return f.name.compare(QLatin1String("EndDate"), Qt::CaseInsensitive) == 0;
    });
    if (hasEnd) fields << QStringLiteral("EndDate");
    const auto take = [out, hasEnd](const QStringList& v) {
        SuremRecipient r;
        // Values arrive in the order of fields: 0 name, 1 birthday, 2 anniversary, 3 HP. A blank
        // name becomes 고객.
        if (!SplitPhoneNumber(v.at(3), &r.hp1, &r.hp2, &r.hp3)) return;
        r.name = v.at(0).trimmed();
        if (r.name.isEmpty()) r.name = QStringLiteral("고객");
        r.birthday = dayText(v.at(1));
        r.anniversary = dayText(v.at(2));
        if (hasEnd) r.endDate = dayText(v.at(4));
        out->append(r);
    };
    return RecipientReader::read(query, fields, take, error, progress);
}
