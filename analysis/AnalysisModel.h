#pragma once

#include "ColumnTitles.h"
#include "DataSetModel.h"

// The analysis grid's model: the list's shown fields with the titles of the report kind.
class AnalysisModel : public DataSetModel
{
    Q_OBJECT
public:
    explicit AnalysisModel(DataSet* dataSet, QObject* parent = nullptr);

    // Shows the data set's fields that the titles do not hide, titled by them.
    void setTitles(const ColumnTitles& titles);
    const ColumnTitles& titles() const { return m_titles; }
    QString columnTitle(int column) const;
    QString columnField(int column) const;
    const FieldDef* columnDef(int column) const;

    // No columns while the list is closed: the shared query keeps the fields of whatever it ran
    // last (the customer search's, say), which are no columns of ours.
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    ColumnTitles m_titles;
};
