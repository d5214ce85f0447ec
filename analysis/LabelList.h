#pragma once

#include <QList>
#include <QString>
#include <functional>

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
    // Appends every row of a mailing list from its first row to its end, calling step after each
    // with the data set's row number. False (with error) when a field is missing.
    bool appendFrom(DataSet& mailing, QString* error, const std::function<void(int)>& step = {});
    const QList<Label>& labels() const { return m_labels; }
    int count() const { return int(m_labels.size()); }
    void clear() { m_labels.clear(); }

private:
    QList<Label> m_labels;
};
