#pragma once

#include "XroshotRecipients.h"

#include <QAbstractTableModel>

// The recipient grid of the Xroshot window: running number, check box, name, mobile number and
// telephone number. Only the check box can be changed.
class XroshotRecipientModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        ColNo,
        ColCheck,
        ColName,
        ColMobile,
        ColPhone,
        ColumnCount
    };

    explicit XroshotRecipientModel(QObject* parent = nullptr);

    void setRecipients(QVector<XroshotRecipient> recipients);
    const QVector<XroshotRecipient>& recipients() const { return m_rows; }
    void setChecked(int row, bool checked);
    void setAllChecked(bool checked);

    static QString headerText(int column);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QVector<XroshotRecipient> m_rows;
};
