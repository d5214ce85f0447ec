#pragma once

#include "DataSet.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPointer>

// Grid model over a table or a query: columns are the data set's visible fields with their
// labels (or a chosen list), rows are fetched a page at a time when a view asks for them, and
// only a few pages are kept, so memory does not grow with the table.
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DataSetModel(DataSet* dataSet, QObject* parent = nullptr);

    DataSet* dataSet() const { return m_dataSet; }
    // Field names to show, in order; empty means every visible field.
    void setColumns(const QStringList& fieldNames);
    QStringList columnFields() const;
    int fieldOfColumn(int column) const { return m_columns.value(column, -1); }
    int columnOfField(const QString& name) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The row of the data set's current row, -1 when there is none.
    int currentRow() const;
    // Makes the row current in the data set.
    bool setCurrentRow(int row);

    static QString formatNumber(const QVariant& value, const QString& format);

    // Rows as the data set has them so far, more added as they come, instead of the whole result
    // at once: a long list then shows its first screen before it is complete.
    void setShowRowsAsLoaded(bool on);

signals:
    // The data set's current row moved (or its rows changed); views follow.
    void currentRowChanged(int row);

private:
    void reload();
    void addLoadedRows();
    int availableRows() const;
    void rebuildColumns();
    const Row* rowAt(int row) const;

    static constexpr int PageSize = 128;
    static constexpr int MaxPages = 8;

    QPointer<DataSet> m_dataSet;
    QStringList m_requested;
    QList<int> m_columns;
    int m_rowCount = 0;
    bool m_asLoaded = false;
    mutable QHash<int, QList<Row>> m_pages;
    mutable QList<int> m_pageOrder;
};
