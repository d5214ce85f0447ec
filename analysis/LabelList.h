#pragma once

#include "DataSet.h"
#include "Job.h"

#include <QList>
#include <QString>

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
    // Where in a mailing list's rows the fields of a label are; false (with error) when one is missing.
    static bool labelFields(const DataSet& mailing, QList<int>* fields, QString* error);
    // Appends a row of the mailing list, read through its labelFields().
    void appendRow(const Row& row, const QList<int>& fields);
    const QList<Label>& labels() const { return m_labels; }
    int count() const { return int(m_labels.size()); }
    void clear() { m_labels.clear(); }

private:
    QList<Label> m_labels;
};

// Fills a label list: the blanks first, then every member of a mailing list from its first row to
// its end, read a page at a time without moving the list's cursor. The mailing list lives on the
// desk's connection, so the job runs in steps on the window's thread, a page a step; progress is
// (members read + 1, members + 1). A page that cannot be read fails the job.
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
    qint64 m_total = 0;
    qint64 m_read = 0;
    QList<int> m_fields;
};
