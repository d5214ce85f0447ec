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
    Label l;
    l.cardno = Cp949::truncate(label.cardno, 16);
    l.juso1 = Cp949::truncate(label.juso1, 40);
    l.juso2 = Cp949::truncate(label.juso2, 40);
    l.gname = Cp949::truncate(label.gname, 20);
    l.zipcode = Cp949::truncate(label.zipcode, 7);
    m_labels.append(l);
}

bool LabelList::labelFields(DataSet& mailing, QList<Field>* fields, QString* error)
{
    const QStringList names{QStringLiteral("gono"), QStringLiteral("Juso1"), QStringLiteral("Juso2"),
                            QStringLiteral("gname"), QStringLiteral("zipcode")};
    fields->clear();
    for (const QString& n : names) {
        Field f = mailing.field(n);
        if (!f.isValid()) {
            if (error) *error = QStringLiteral("Field '%1' not found").arg(n);
            return false;
        }
        *fields << f;
    }
    return true;
}

void LabelList::appendCurrent(const QList<Field>& fields)
{
    append(
        {fields[0].asString(), fields[1].asString(), fields[2].asString(), fields[3].asString(), fields[4].asString()});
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
        m_total = qint64(m_mailing.recordCount()) + 1;
        reportProgress(1, m_total);
        m_more = m_mailing.first();
        return m_more ? Outcome::Running : Outcome::Succeeded;
    }
    for (int i = 0; i < RowsPerStep && m_more; ++i) {
        m_labels.appendCurrent(m_fields);
        m_more = m_mailing.next();
    }
    reportProgress(m_more ? m_mailing.recNo() + 1 : m_total, m_total);
    return m_more ? Outcome::Running : Outcome::Succeeded;
}
