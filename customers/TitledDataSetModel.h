#pragma once

#include "DataSetModel.h"

#include <QList>

class QTableView;

// A grid model whose columns carry their own titles and display widths (in characters), for
// grids over query results and tables whose fields have no labels.
class TitledDataSetModel : public DataSetModel
{
    Q_OBJECT
public:
    struct Column
    {
        QString field;
        QString title;
        int width = 0; // characters; 0 leaves the view's default
    };

    TitledDataSetModel(DataSet* dataSet, const QList<Column>& columns, QObject* parent = nullptr);

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void applyWidths(QTableView* view) const;

private:
    QList<Column> m_titled;
};
