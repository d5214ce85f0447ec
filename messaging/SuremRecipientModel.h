#pragma once

#include "SuremRecipients.h"

#include <QAbstractTableModel>

// The recipient grid of the Surem window: running number, check box, name, the three parts of
// the number, birthday, anniversary and result. Cells other than the running number can be
// edited in place; a send reads them as they are.
class SuremRecipientModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        ColNo,
        ColCheck,
        ColName,
        ColHp1,
        ColHp2,
        ColHp3,
        ColBirthday,
        ColAnniversary,
        ColResult,
        ColumnCount
    };

    explicit SuremRecipientModel(QObject* parent = nullptr);

    void setRecipients(QVector<SuremRecipient> recipients);
    const QVector<SuremRecipient>& recipients() const { return m_rows; }

    void setResult(int row, const QString& result);
    void setChecked(int row, bool checked);
    void checkAll();
    void clearAll();
    void invertAll();

    // The grid as text: the header line and one line per row, cells separated by tabs.
    QString toText() const;

    static QString headerText(int column);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString text(int row, int column) const;
    void setAllChecks(int mode);

    QVector<SuremRecipient> m_rows;
};
