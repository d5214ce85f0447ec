/*
 * Shows a DataSet as a flat table for views, with one column per chosen field and rows fetched
 * PageSize at a time. rowAt() fills m_pages on demand, and m_pageOrder keeps the pages from least
 * to most recently used, so at most MaxPages pages stay cached. The data set's signals drive the
 * model: dataModified and afterOpen reset it and drop every page, rowsAdded appends rows that
 * became readable, and afterScroll refreshes the cached copy of the current row and passes its
 * position on. The row count is taken at each reset or append and changes only through these
 * signals.
 */
#include "DataSetModel.h"

#include <QLocale>
#include <cmath>

DataSetModel::DataSetModel(DataSet* dataSet, QObject* parent) : QAbstractTableModel(parent), m_dataSet(dataSet)
{
    rebuildColumns();
    // m_asLoaded is still false here, so the full record count is used.
    m_rowCount = m_dataSet->isActive() ? m_dataSet->recordCount() : 0;
    connect(m_dataSet, &DataSet::dataModified, this, &DataSetModel::reload);
    connect(m_dataSet, &DataSet::afterOpen, this, &DataSetModel::reload);
    connect(m_dataSet, &DataSet::rowsAdded, this, &DataSetModel::addLoadedRows);
    connect(m_dataSet, &DataSet::afterScroll, this, [this] {
        // An edit of the current row shows at once.
        const int row = currentRow();
        // During an insert, value() returns the new row's buffer, which does not belong to the row
        // at recNo.
        if (row >= 0 && m_dataSet->state() != DataSet::State::Insert) {
            const int page = row / PageSize;
            // Only a page that is already cached is patched; for example, row 300 is slot 44 of
            // page 2. Rows not cached are fetched fresh later.
            if (m_pages.contains(page) && row - page * PageSize < m_pages[page].size()) {
                Row& cached = m_pages[page][row - page * PageSize];
                Row now(m_dataSet->fields().size());
                for (int i = 0; i < now.size(); ++i)
                    now[i] = m_dataSet->value(i);
                if (cached != now) {
                    cached = now;
                    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
                }
            }
        }
        // Emitted on every scroll, even when no cached row was touched.
        emit currentRowChanged(row);
    });
}

void DataSetModel::setColumns(const QStringList& fieldNames)
{
    // The number of columns changes, so the model is reset.
    beginResetModel();
    m_requested = fieldNames;
    rebuildColumns();
    endResetModel();
}

QStringList DataSetModel::columnFields() const
{
    QStringList out;
    for (int c : m_columns)
        out << m_dataSet->fields().at(c).name;
    return out;
}

int DataSetModel::columnOfField(const QString& name) const
{
    for (int c = 0; c < m_columns.size(); ++c) {
        if (m_dataSet->fields().at(m_columns[c]).name.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

void DataSetModel::rebuildColumns()
{
    m_columns.clear();
    const QList<FieldDef>& fields = m_dataSet->fields();
    // An empty request shows the visible fields; requested names that are not found are skipped,
    // and a name given twice gives two columns.
    if (m_requested.isEmpty()) {
        for (int i = 0; i < fields.size(); ++i) {
            if (fields[i].visible)
                m_columns << i;
        }
    } else {
        for (const QString& n : m_requested) {
            const int i = m_dataSet->fieldIndex(n);
            if (i >= 0)
                m_columns << i;
        }
    }
}

void DataSetModel::reload()
{
    beginResetModel();
    // Every cached page is dropped, because any row may have changed.
    m_pages.clear();
    m_pageOrder.clear();
    rebuildColumns();
    m_rowCount = availableRows();
    endResetModel();
}

int DataSetModel::availableRows() const
{
    if (!m_dataSet || !m_dataSet->isActive()) return 0;
    return m_asLoaded ? m_dataSet->loadedCount() : m_dataSet->recordCount();
}

void DataSetModel::setShowRowsAsLoaded(bool on)
{
    m_asLoaded = on;
    reload();
}

void DataSetModel::addLoadedRows()
{
    const int now = availableRows();
    // The model only grows here; a smaller count waits for a reload.
    if (now <= m_rowCount) return;
    // A cached page that ended with the earlier rows may be short.
    m_pages.remove(m_rowCount / PageSize);
    m_pageOrder.removeAll(m_rowCount / PageSize);
    beginInsertRows(QModelIndex(), m_rowCount, now - 1);
    m_rowCount = now;
    endInsertRows();
}

int DataSetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int DataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

const Row* DataSetModel::rowAt(int row) const
{
    if (row < 0 || row >= m_rowCount)
        return nullptr;
    const int page = row / PageSize;
    auto it = m_pages.find(page);
    if (it == m_pages.end()) {
        QList<Row> rows;
        // A short or failed fetch leaves fewer rows in the page, and rowAt() then gives nullptr
        // for the missing ones.
        m_dataSet->fetchRows(page * PageSize, PageSize, &rows);
        it = m_pages.insert(page, rows);
        m_pageOrder.append(page);
        // The first entry is the least recently used page; the page just added is last, so it is
        // never evicted here.
        while (m_pageOrder.size() > MaxPages)
            m_pages.remove(m_pageOrder.takeFirst());
        // The iterator is looked up again because the removals may have invalidated it.
        it = m_pages.find(page);
    } else {
        // A page found in the cache moves to the end as the most recently used.
        m_pageOrder.removeOne(page);
        m_pageOrder.append(page);
    }
    const int at = row - page * PageSize;
    return at < it->size() ? &it->at(at) : nullptr;
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() >= m_columns.size())
        return QVariant();
    const int f = m_columns[index.column()];
    const FieldDef& def = m_dataSet->fields().at(f);
    if (role == Qt::TextAlignmentRole)
        return def.isNumeric() ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    const Row* row = rowAt(index.row());
    if (!row)
        return QVariant();
    const QVariant v = row->value(f);
    // A blank date shows as empty text in both the display and the edit role.
    if (def.isBlankDate(v))
        return QString();
    if (role == Qt::EditRole)
        return v;
    if (def.type == FieldType::Logical && v.isValid() && !v.isNull())
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (!def.displayFormat.isEmpty())
        return formatNumber(v, def.displayFormat);
    // Fifteen significant digits hide binary noise, so 0.1 + 0.2 shows as "0.3".
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_columns.size())
        return m_dataSet->fields().at(m_columns[section]).title();
    // Vertical headers are left empty instead of the base class's row numbers.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return QVariant();
    return QAbstractTableModel::headerData(section, orientation, role);
}

int DataSetModel::currentRow() const
{
    if (!m_dataSet || !m_dataSet->isActive() || m_dataSet->isEmpty())
        return -1;
    const int r = m_dataSet->recNo();
    // A position past the rows shown so far, as while a list is still loading, counts as no row.
    return r < m_rowCount ? r : -1;
}

bool DataSetModel::setCurrentRow(int row)
{
    if (row < 0 || row >= m_rowCount)
        return false;
    if (m_dataSet->recNo() == row)
        return true;
    return m_dataSet->moveTo(row);
}

QString DataSetModel::formatNumber(const QVariant& value, const QString& format)
{
    if (!value.isValid() || value.isNull())
        return QString();
    bool ok = false;
    // A value that is not numeric is shown as its text, unformatted.
    const double v = value.toDouble(&ok);
    if (!ok)
        return value.toString();
    // Patterns of the program are whole numbers with or without thousands separators.
    const qlonglong whole = qRound64(v);
    // For example, 1234.5 rounds to 1235 and shows as "1,235" when the format has a comma, or
    // "1235" when it does not; the C locale with default options gives the comma grouping.
    if (format.contains(QLatin1Char(','))) {
        QLocale c(QLocale::C);
        c.setNumberOptions(QLocale::DefaultNumberOptions);
        return c.toString(whole);
    }
    return QString::number(whole);
}
