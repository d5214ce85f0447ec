#pragma once

#include "Field.h"
#include "Job.h"

#include <QList>
#include <QString>

class DataSet;

// The label list of the address labels: one row a label, texts cut to their widths in CP949
// bytes. A label whose card number is exactly "N" is printed empty.
class LabelList
{
public:
    struct Label
    {
        QString cardno;
        QString juso1;
        QString juso2;
        QString gname;
        QString zipcode;
        bool isBlank() const { return cardno == QLatin1String("N"); }
    };

    void appendBlank();
    void append(const Label& label);
    // The fields of a mailing list a label is made of; false (with error) when one is missing.
    static bool labelFields(DataSet& mailing, QList<Field>* fields, QString* error);
    // Appends the mailing list's current row, read through its labelFields().
    void appendCurrent(const QList<Field>& fields);
    const QList<Label>& labels() const { return m_labels; }
    int count() const { return int(m_labels.size()); }
    void clear() { m_labels.clear(); }

private:
    QList<Label> m_labels;
};

// Fills a label list: the blanks first, then every member of a mailing list from its first row to
// its end. The mailing list lives on the desk's connection, so the job runs in steps on the
// window's thread, a few hundred members a step; progress is (members read + 1, members + 1).
class LabelFillJob : public Job
{
    Q_OBJECT
public:
    static constexpr int RowsPerStep = 500;

    // labels and mailing must outlive the job.
    LabelFillJob(DataSet& mailing, LabelList& labels, int blanks, QObject* parent = nullptr);
    ~LabelFillJob() override;

protected:
    Outcome step() override;

private:
    DataSet& m_mailing;
    LabelList& m_labels;
    const int m_blanks;
    bool m_begun = false;
    bool m_more = false;
    qint64 m_total = 0;
    QList<Field> m_fields;
};
