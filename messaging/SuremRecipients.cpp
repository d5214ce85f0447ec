#include "SuremRecipients.h"

#include "DateText.h"
#include "Query.h"

namespace {
void splitTail(const QString& digits, QString* middle, QString* last)
{
    *last = digits.right(4);
    *middle = digits.left(qMax(0, int(digits.size()) - 4));
}

int fieldIndex(const Query& query, const QString& name)
{
    const QList<FieldDef>& fields = query.fields();
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

constexpr int kPage = 500;
} // namespace

bool SuremRecipients::SplitPhoneNumber(const QString& text, QString* prefix, QString* middle, QString* last)
{
    QString digits;
    digits.reserve(text.size());
    for (QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
    }
    prefix->clear();
    middle->clear();
    last->clear();
    if (digits.size() < 7) return false;

    if (!digits.startsWith(QLatin1Char('0'))) {
        splitTail(digits, middle, last);
    } else if (digits.startsWith(QLatin1String("013"))) {
        *prefix = QStringLiteral("0130");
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
    if (!query.isActive()) {
        *error = QStringLiteral("Dataset not in browse mode");
        return false;
    }
    const QStringList names = {QStringLiteral("gName"), QStringLiteral("YBIRTHDAY"), QStringLiteral("YMARRYDAY"),
                               QStringLiteral("HP")};
    int index[4];
    for (int i = 0; i < 4; ++i) {
        index[i] = fieldIndex(query, names.at(i));
        if (index[i] < 0) {
            *error = QStringLiteral("Field '%1' not found").arg(names.at(i));
            return false;
        }
    }

    const int count = query.recordCount();
    query.first();
    if (progress) progress(0, count);
    out->reserve(count);
    // Read a page at a time: one statement per row would be ten times slower on big lists.
    QList<Row> rows;
    for (int offset = 0; offset < count; offset += kPage) {
        if (!query.fetchRows(offset, kPage, &rows)) {
            *error = query.lastError();
            return false;
        }
        for (const Row& row : rows) {
            SuremRecipient r;
            if (!SplitPhoneNumber(row.value(index[3]).toString(), &r.hp1, &r.hp2, &r.hp3)) continue;
            r.name = row.value(index[0]).toString().trimmed();
            if (r.name.isEmpty()) r.name = QStringLiteral("고객");
            r.birthday = dayText(row.value(index[1]).toString());
            r.anniversary = dayText(row.value(index[2]).toString());
            out->append(r);
        }
        if (progress) progress(qMin(count, offset + kPage), count);
    }
    if (count > 0) query.last();
    return true;
}
