/*
 * Implements the recipient grid over rows that subclasses store: column ColNo is a running number,
 * ColCheck a check box, and columns from FirstOwnColumn on map to own index column -
 * FirstOwnColumn. Subclasses supply size, checkedAt, storeChecked, cellAt and storeCell. This
 * class checks bounds before each store and emits dataChanged afterwards. Views reach the rows
 * through data, setData and flags, window code through setChecked, the check-all calls, setCell
 * and toText.
 */
#include "RecipientModel.h"

// The own column list fixes both the column count and which own columns can be edited.
RecipientModel::RecipientModel(QList<Column> own, QObject* parent) : QAbstractTableModel(parent), m_own(std::move(own))
{
}

void RecipientModel::setChecked(int row, bool checked)
{
    // A row out of range, or one already in the wanted state, returns without a signal, so setting
    // a check to its current value causes no repaint.
    if (row < 0 || row >= size() || checkedAt(row) == checked) return;
    storeChecked(row, checked);
    const QModelIndex at = index(row, ColCheck);
    emit dataChanged(at, at, {Qt::CheckStateRole});
}

// Mode 0 checks every row, 1 clears every row, any other value inverts each one; rows true, false,
// false with mode 2 become false, true, true.
void RecipientModel::setAllChecks(int mode)
{
    const int n = size();
    // With no rows there is no valid last index to report, so nothing is stored or signalled.
    if (n == 0) return;
    for (int r = 0; r < n; ++r)
        storeChecked(r, mode == 0 ? true : mode == 1 ? false : !checkedAt(r));
    // One signal covers the whole check column rather than one per row.
    emit dataChanged(index(0, ColCheck), index(n - 1, ColCheck), {Qt::CheckStateRole});
}

void RecipientModel::checkAll()
{
    setAllChecks(0);
}

void RecipientModel::clearAll()
{
    setAllChecks(1);
}

void RecipientModel::invertAll()
{
    setAllChecks(2);
}

bool RecipientModel::setCell(int row, int column, const QString& text)
{
    // With FirstOwnColumn 2, grid column 3 is own index 1; columns 0 and 1 give a negative own
    // index and are refused. Editability is not checked here; setData does that.
    const int own = column - FirstOwnColumn;
    if (row < 0 || row >= size() || own < 0 || own >= m_own.size()) return false;
    storeCell(row, own, text);
    const QModelIndex at = index(row, column);
    emit dataChanged(at, at);
    return true;
}

QString RecipientModel::headerText(int column) const
{
    switch (column) {
    case ColNo:
        return QStringLiteral("순번");
    case ColCheck:
        return QStringLiteral("선택");
    default:
        // Columns past the own list get an empty header.
        return column - FirstOwnColumn < m_own.size() ? m_own.at(column - FirstOwnColumn).header : QString();
    }
}

QString RecipientModel::text(int row, int column) const
{
    // The running number counts from 1, so row 0 shows "1"; the check shows as "1" or "0" in the
    // text export.
    if (column == ColNo) return QString::number(row + 1);
    if (column == ColCheck) return checkedAt(row) ? QStringLiteral("1") : QStringLiteral("0");
    return cellAt(row, column - FirstOwnColumn);
}

QString RecipientModel::toText() const
{
    // Every line ends in "\r\n" and its cells are joined by tabs; with two own columns each line
    // has four cells, the header line included.
    const int columns = columnCount();
    QStringList cells;
    for (int c = 0; c < columns; ++c)
        cells << headerText(c);
    QString out = cells.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    for (int r = 0; r < size(); ++r) {
        cells.clear();
        for (int c = 0; c < columns; ++c)
            cells << text(r, c);
        out += cells.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    }
    return out;
}

int RecipientModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : size();
}

int RecipientModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FirstOwnColumn + int(m_own.size());
}

QVariant RecipientModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= size()) return QVariant();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // The check column gives no text, so a view shows only its check box, whose state comes
        // through CheckStateRole.
        return column == ColCheck ? QVariant() : QVariant(text(index.row(), column));
    case Qt::CheckStateRole:
        if (column == ColCheck) return checkedAt(index.row()) ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case Qt::TextAlignmentRole:
        if (column == ColNo) return int(Qt::AlignRight | Qt::AlignVCenter);
        if (column == ColCheck) return int(Qt::AlignCenter);
        return QVariant();
    default:
        return QVariant();
    }
}

bool RecipientModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= size()) return false;
    // The check column takes only CheckStateRole; any value other than Qt::Checked, partial check
    // included, clears the box. It returns true even when the state did not change.
    if (index.column() == ColCheck) {
        if (role != Qt::CheckStateRole) return false;
        setChecked(index.row(), value.toInt() == Qt::Checked);
        return true;
    }
    // Other columns need EditRole and the editable flag, so the number column and the non-editable
    // own columns refuse edits.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    return setCell(index.row(), index.column(), value.toString());
}

Qt::ItemFlags RecipientModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    // Every valid cell is enabled and selectable; only the check column is user-checkable and only
    // own columns marked editable can be edited.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int own = index.column() - FirstOwnColumn;
    if (index.column() == ColCheck) f |= Qt::ItemIsUserCheckable;
    if (own >= 0 && own < m_own.size() && m_own.at(own).editable) f |= Qt::ItemIsEditable;
    return f;
}

QVariant RecipientModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers are left to the base class; horizontal titles are centred.
    if (orientation != Qt::Horizontal) return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole) return headerText(section);
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    return QVariant();
}
