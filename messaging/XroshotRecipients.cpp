#include "XroshotRecipients.h"

#include "Query.h"

namespace {
QString digitsOf(const QString& text)
{
    QString digits;
    digits.reserve(text.size());
    for (QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
    }
    return digits;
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

QString XroshotRecipients::name(const QString& gName)
{
    QString out = gName;
    out.remove(QLatin1Char(' '));
    out.remove(QLatin1Char(':'));
    out.remove(QLatin1Char(';'));
    return out.isEmpty() ? QStringLiteral("성명없음") : out;
}

QString XroshotRecipients::telephone(const QString& tel1)
{
    const QString digits = digitsOf(tel1);
    return digits.size() >= 9 && digits.startsWith(QLatin1Char('0')) ? digits : QString();
}

QString XroshotRecipients::mobile(const QString& hp)
{
    const QString digits = digitsOf(hp);
    return digits.size() >= 10 && digits.startsWith(QLatin1String("01")) ? digits : QString();
}

bool XroshotRecipients::load(Query& query, QVector<XroshotRecipient>* out, QString* error,
                             const std::function<void(int, int)>& progress)
{
    out->clear();
    if (!query.isActive()) {
        *error = QStringLiteral("Dataset not in browse mode");
        return false;
    }
    const QStringList names = {QStringLiteral("gName"), QStringLiteral("Tel1"), QStringLiteral("Hp")};
    int index[3];
    for (int i = 0; i < 3; ++i) {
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
    // A page at a time: one statement per row is much slower on big lists.
    QList<Row> rows;
    for (int offset = 0; offset < count; offset += kPage) {
        if (!query.fetchRows(offset, kPage, &rows)) {
            *error = query.lastError();
            return false;
        }
        for (const Row& row : rows) {
            XroshotRecipient r;
            r.phone = telephone(row.value(index[1]).toString());
            r.mobile = mobile(row.value(index[2]).toString());
            if (r.phone.isEmpty() && r.mobile.isEmpty()) continue;
            r.name = name(row.value(index[0]).toString());
            out->append(r);
        }
        if (progress) progress(qMin(count, offset + kPage), count);
    }
    if (count > 0) query.last();
    return true;
}
