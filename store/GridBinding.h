#pragma once

#include <QObject>
#include <QPointer>

class DataSetModel;
#include <QTableView>

// Keeps a grid's current row and its data set's current row in step, both ways.
class GridBinding : public QObject
{
    Q_OBJECT
public:
    GridBinding(QTableView* view, DataSetModel* model, QObject* parent = nullptr);

    // Selects the data set's current row in the view.
    void syncFromDataSet();

private:
    void viewRowChanged(int row);

    QPointer<QTableView> m_view;
    DataSetModel* m_model;
    bool m_syncing = false;
};
