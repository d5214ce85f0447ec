#pragma once

#include <QObject>
#include <QPointer>

class DataSet;

// The link between a data set and the controls that show it (the grids and the bound boxes).
class DataSource : public QObject
{
    Q_OBJECT
public:
    explicit DataSource(DataSet* dataSet = nullptr, QObject* parent = nullptr);

    DataSet* dataSet() const { return m_dataSet; }
    void setDataSet(DataSet* dataSet);

signals:
    // The current row moved or changed, or the rows changed.
    void dataChanged();
    void stateChanged();

private:
    QPointer<DataSet> m_dataSet;
};
