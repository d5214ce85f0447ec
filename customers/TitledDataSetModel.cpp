/*
 * DataSetModel whose columns carry their own header titles and widths in characters. The
 * constructor passes only the field names to setColumns and keeps the full list for headerData and
 * applyWidths.
 */
#include "TitledDataSetModel.h"

#include <QHeaderView>
#include <QTableView>

TitledDataSetModel::TitledDataSetModel(DataSet* dataSet, const QList<Column>& columns, QObject* parent)
    : DataSetModel(dataSet, parent), m_titled(columns)
{
    QStringList fields;
    for (const Column& c : columns)
        fields << c.field;
    setColumns(fields);
}

QVariant TitledDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columnCount()) {
        const QString field = columnFields().value(section);
        for (const Column& c : m_titled) {
            // Fields are matched without regard to case; an unmatched column falls back to the
            // base header.
            if (c.field.compare(field, Qt::CaseInsensitive) == 0) return c.title;
        }
    }
    return DataSetModel::headerData(section, orientation, role);
}

void TitledDataSetModel::applyWidths(QTableView* view) const
{
    const int digit = view->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (const Column& c : m_titled) {
        const int column = columnOfField(c.field);
        // A width of 8 with a 7-pixel digit gives 8 × 7 + 12 = 68 pixels. A width of 0, or a field
        // that is not shown, is skipped.
        if (column >= 0 && c.width > 0) view->setColumnWidth(column, c.width * digit + 12);
    }
}
