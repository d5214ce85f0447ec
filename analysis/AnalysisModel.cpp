#include "AnalysisModel.h"

AnalysisModel::AnalysisModel(DataSet* dataSet, QObject* parent) : DataSetModel(dataSet, parent)
{
    // A month of visits shows its first screen while the rest of the list is still coming.
    setShowRowsAsLoaded(true);
}

int AnalysisModel::columnCount(const QModelIndex& parent) const
{
    // Closing the list resets the model (dataModified), so the count changes only with a reset.
    return dataSet()->isActive() ? DataSetModel::columnCount(parent) : 0;
}

void AnalysisModel::setTitles(const ColumnTitles& titles)
{
    m_titles = titles;
    QStringList fields;
    for (const FieldDef& f : dataSet()->fields())
        fields << f.name;
    setColumns(m_titles.visibleFields(fields));
}

QString AnalysisModel::columnField(int column) const
{
    const FieldDef* def = columnDef(column);
    return def ? def->name : QString();
}

const FieldDef* AnalysisModel::columnDef(int column) const
{
    if (column < 0 || column >= columnCount()) return nullptr;
    const int f = fieldOfColumn(column);
    if (f < 0 || f >= dataSet()->fields().size()) return nullptr;
    return &dataSet()->fields().at(f);
}

QString AnalysisModel::columnTitle(int column) const
{
    const QString field = columnField(column);
    return field.isEmpty() ? QString() : m_titles.title(field);
}

QVariant AnalysisModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return columnTitle(section);
    return DataSetModel::headerData(section, orientation, role);
}
