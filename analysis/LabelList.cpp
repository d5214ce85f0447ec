/*
 * Builds the rows of the address label sheet. Each label's texts are cut to fixed CP949 byte
 * widths, and a card number of "N" marks a blank label. LabelFillJob fills the list over several
 * steps. Its first step appends the blanks and looks up where the five label fields sit in the
 * mailing list. Each later step reads RowsPerStep rows at the current offset and appends them
 * through appendRow with those field positions.
 */
#include "LabelList.h"

#include "Cp949.h"
#include "DataSet.h"

void LabelList::appendBlank()
{
    Label blank;
    blank.cardno = QStringLiteral("N");
    m_labels.append(blank);
}

void LabelList::append(const Label& label)
{
    // Only the five cut texts are copied into the new label, so each stored label keeps to its
    // byte widths, for example a card number of at most 16 CP949 bytes.
    Label l;
    l.cardno = Cp949::truncate(label.cardno, 16);
    l.juso1 = Cp949::truncate(label.juso1, 40);
    l.juso2 = Cp949::truncate(label.juso2, 40);
    l.gname = Cp949::truncate(label.gname, 20);
    l.zipcode = Cp949::truncate(label.zipcode, 7);
    m_labels.append(l);
}

bool LabelList::labelFields(const DataSet& mailing, QList<int>* fields, QString* error)
{
    // The order of these names sets the order of the field indexes, and appendRow depends on it:
    // gono becomes the card number, then the two address lines, the name and the zip code.
    const QStringList names{QStringLiteral("gono"), QStringLiteral("Juso1"), QStringLiteral("Juso2"),
                            QStringLiteral("gname"), QStringLiteral("zipcode")};
    // The list is cleared first, so when a name is missing the caller gets a partial list along
    // with false.
    fields->clear();
    for (const QString& n : names) {
        const int f = mailing.fieldIndex(n);
        if (f < 0) {
            if (error) *error = QStringLiteral("Field '%1' not found").arg(n);
            return false;
        }
        *fields << f;
    }
    return true;
}

void LabelList::appendRow(const Row& row, const QList<int>& fields)
{
    // A row shorter than a field index gives an empty text instead of reading past the row's end.
    const auto text = [&row](int f) { return f < row.size() ? row.at(f).toString() : QString(); };
    // The braces fill Label's members in declaration order, which matches the order of the indexes
    // from labelFields.
    append({text(fields[0]), text(fields[1]), text(fields[2]), text(fields[3]), text(fields[4])});
}

LabelFillJob::LabelFillJob(DataSet& mailing, LabelList& labels, int blanks, QObject* parent)
    : Job(Mode::Steps, parent), m_mailing(mailing), m_labels(labels), m_blanks(blanks)
{
}

LabelFillJob::~LabelFillJob() = default;

Job::Outcome LabelFillJob::step()
{
    if (!m_begun) {
        m_begun = true;
        for (int i = 0; i < m_blanks; ++i)
            m_labels.appendBlank();
        QString error;
        if (!LabelList::labelFields(m_mailing, &m_fields, &error)) return fail(error);
        // The extra 1 counts the setup step, so progress starts at 1 even when the mailing list is
        // empty. In that case total is 1 and the job succeeds at once.
        m_total = qint64(m_mailing.recordCount()) + 1;
        m_read = 0;
        reportProgress(1, m_total);
        return m_total > 1 ? Outcome::Running : Outcome::Succeeded;
    }
    QList<Row> rows;
    if (!m_mailing.fetchRows(int(m_read), RowsPerStep, &rows)) return fail(m_mailing.lastError());
    for (const Row& r : std::as_const(rows))
        m_labels.appendRow(r, m_fields);
    m_read += rows.size();
    // Worked example with 1200 members (total 1201): the steps read 500, then 1000, then 200. The
    // short last page ends the job and reports 1201 of 1201.
    const bool more = rows.size() == RowsPerStep && m_read + 1 < m_total;
    reportProgress(more ? m_read + 1 : m_total, m_total);
    return more ? Outcome::Running : Outcome::Succeeded;
}
