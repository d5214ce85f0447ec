#include "SuremRecipientModel.h"

SuremRecipientModel::SuremRecipientModel(QObject* parent) : QAbstractTableModel(parent) {}

void SuremRecipientModel::setRecipients(QVector<SuremRecipient> recipients)
{
    beginResetModel();
    m_rows = std::move(recipients);
    endResetModel();
}

void SuremRecipientModel::setResult(int row, const QString& result)
{
    if (row < 0 || row >= m_rows.size()) return;
    m_rows[row].result = result;
    const QModelIndex i = index(row, ColResult);
    emit dataChanged(i, i);
}

void SuremRecipientModel::setChecked(int row, bool checked)
{
    if (row < 0 || row >= m_rows.size()) return;
    m_rows[row].checked = checked;
    const QModelIndex i = index(row, ColCheck);
    emit dataChanged(i, i);
}

void SuremRecipientModel::setAllChecks(int mode)
{
    if (m_rows.isEmpty()) return;
    for (SuremRecipient& r : m_rows)
        r.checked = mode == 0 ? true : mode == 1 ? false : !r.checked;
    emit dataChanged(index(0, ColCheck), index(int(m_rows.size()) - 1, ColCheck));
}

void SuremRecipientModel::checkAll()
{
    setAllChecks(0);
}

void SuremRecipientModel::clearAll()
{
    setAllChecks(1);
}

void SuremRecipientModel::invertAll()
{
    setAllChecks(2);
}

QString SuremRecipientModel::headerText(int column)
{
    switch (column) {
    case ColNo:
        return QStringLiteral("순번");
    case ColCheck:
        return QStringLiteral("선택");
    case ColName:
        return QStringLiteral("성명");
    case ColHp1:
        return QStringLiteral("전화 번호");
    case ColBirthday:
        return QStringLiteral("생일");
    case ColAnniversary:
        return QStringLiteral("기념일");
    case ColResult:
        return QStringLiteral("결과");
    default:
        return QString();
    }
}

QString SuremRecipientModel::text(int row, int column) const
{
    const SuremRecipient& r = m_rows.at(row);
    switch (column) {
    case ColNo:
        return QString::number(row + 1);
    case ColCheck:
        return r.checked ? QStringLiteral("1") : QStringLiteral("0");
    case ColName:
        return r.name;
    case ColHp1:
        return r.hp1;
    case ColHp2:
        return r.hp2;
    case ColHp3:
        return r.hp3;
    case ColBirthday:
        return r.birthday;
    case ColAnniversary:
        return r.anniversary;
    case ColResult:
        return r.result;
    default:
        return QString();
    }
}

QString SuremRecipientModel::toText() const
{
    QString out;
    QStringList cells;
    for (int c = 0; c < ColumnCount; ++c)
        cells << headerText(c);
    out += cells.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    for (int r = 0; r < m_rows.size(); ++r) {
        cells.clear();
        for (int c = 0; c < ColumnCount; ++c)
            cells << text(r, c);
        out += cells.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    }
    return out;
}

int SuremRecipientModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SuremRecipientModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SuremRecipientModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size()) return QVariant();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return column == ColCheck ? QVariant() : QVariant(text(index.row(), column));
    case Qt::CheckStateRole:
        if (column == ColCheck) return m_rows.at(index.row()).checked ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case Qt::TextAlignmentRole:
        if (column == ColNo) return int(Qt::AlignRight | Qt::AlignVCenter);
        if (column == ColCheck) return int(Qt::AlignCenter);
        return QVariant();
    default:
        return QVariant();
    }
}

bool SuremRecipientModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= m_rows.size()) return false;
    SuremRecipient& r = m_rows[index.row()];
    if (index.column() == ColCheck) {
        if (role != Qt::CheckStateRole) return false;
        r.checked = value.toInt() == Qt::Checked;
    } else {
        if (role != Qt::EditRole) return false;
        const QString v = value.toString();
        switch (index.column()) {
        case ColName:
            r.name = v;
            break;
        case ColHp1:
            r.hp1 = v;
            break;
        case ColHp2:
            r.hp2 = v;
            break;
        case ColHp3:
            r.hp3 = v;
            break;
        case ColBirthday:
            r.birthday = v;
            break;
        case ColAnniversary:
            r.anniversary = v;
            break;
        case ColResult:
            r.result = v;
            break;
        default:
            return false;
        }
    }
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags SuremRecipientModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    if (index.column() == ColNo) return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == ColCheck) return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant SuremRecipientModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal) return QVariant();
    if (role == Qt::DisplayRole) return headerText(section);
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    return QVariant();
}
