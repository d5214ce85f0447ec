#include "XroshotRecipientModel.h"

XroshotRecipientModel::XroshotRecipientModel(QObject* parent) : QAbstractTableModel(parent) {}

void XroshotRecipientModel::setRecipients(QVector<XroshotRecipient> recipients)
{
    beginResetModel();
    m_rows = std::move(recipients);
    endResetModel();
}

void XroshotRecipientModel::setChecked(int row, bool checked)
{
    if (row < 0 || row >= m_rows.size() || m_rows[row].checked == checked) return;
    m_rows[row].checked = checked;
    const QModelIndex at = index(row, ColCheck);
    emit dataChanged(at, at, {Qt::CheckStateRole});
}

void XroshotRecipientModel::setAllChecked(bool checked)
{
    if (m_rows.isEmpty()) return;
    for (XroshotRecipient& r : m_rows)
        r.checked = checked;
    emit dataChanged(index(0, ColCheck), index(int(m_rows.size()) - 1, ColCheck), {Qt::CheckStateRole});
}

QString XroshotRecipientModel::headerText(int column)
{
    switch (column) {
    case ColNo:
        return QStringLiteral("순번");
    case ColCheck:
        return QStringLiteral("선택");
    case ColName:
        return QStringLiteral("성명");
    case ColMobile:
        return QStringLiteral("이동전화");
    case ColPhone:
        return QStringLiteral("전화번호");
    default:
        return QString();
    }
}

int XroshotRecipientModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int XroshotRecipientModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant XroshotRecipientModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size()) return QVariant();
    const XroshotRecipient& r = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case ColNo:
            return QString::number(index.row() + 1);
        case ColName:
            return r.name;
        case ColMobile:
            return r.mobile;
        case ColPhone:
            return r.phone;
        default:
            return QVariant();
        }
    case Qt::CheckStateRole:
        if (index.column() == ColCheck) return r.checked ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case Qt::TextAlignmentRole:
        if (index.column() == ColNo) return int(Qt::AlignRight | Qt::AlignVCenter);
        if (index.column() == ColCheck) return int(Qt::AlignCenter);
        return QVariant();
    default:
        return QVariant();
    }
}

bool XroshotRecipientModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != ColCheck || role != Qt::CheckStateRole) return false;
    setChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags XroshotRecipientModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == ColCheck) f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant XroshotRecipientModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal) return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole) return headerText(section);
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    return QVariant();
}
