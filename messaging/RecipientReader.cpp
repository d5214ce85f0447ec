/*
 * Reads every row of an open query, after finding each requested field's position once, and hands
 * each row's values, in the requested order, to the caller's take function. Rows are fetched kPage
 * at a time, and progress is reported before the first page and after each page.
 */
#include "RecipientReader.h"

#include "Query.h"

#include <QVector>

namespace {
// The first field whose name matches without regard to case wins; -1 when none does.
int fieldIndex(const Query& query, const QString& name)
{
    const QList<FieldDef>& fields = query.fields();
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

// For 1200 rows, pages start at 0, 500 and 1000, and progress goes 0, 500, 1000, 1200.
constexpr int kPage = 500;
} // namespace

QString RecipientReader::digits(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // Only ASCII digits are kept: "010-1234 5" gives "01012345".
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) out += c;
    }
    return out;
}

bool RecipientReader::read(Query& query, const QStringList& fields, const Take& take, QString* error,
                           const Progress& progress)
{
    if (!query.isActive()) {
        *error = QStringLiteral("Dataset not in browse mode");
        return false;
    }
    QVector<int> index(fields.size());
    for (int i = 0; i < fields.size(); ++i) {
        index[i] = fieldIndex(query, fields.at(i));
        if (index[i] < 0) {
            *error = QStringLiteral("Field '%1' not found").arg(fields.at(i));
            return false;
        }
    }

    const int count = query.recordCount();
    query.first();
    if (progress) progress(0, count);
    // A page at a time: one statement per row is much slower on big lists.
    QList<Row> rows;
    QStringList values;
    for (int offset = 0; offset < count; offset += kPage) {
        if (!query.fetchRows(offset, kPage, &rows)) {
            *error = query.lastError();
            return false;
        }
        for (const Row& row : rows) {
            values.clear();
            for (int i : index)
                values << row.value(i).toString();
            take(values);
        }
        if (progress) progress(qMin(count, offset + kPage), count);
    }
    // With rows read, the query is left on its last row.
    if (count > 0) query.last();
    return true;
}
