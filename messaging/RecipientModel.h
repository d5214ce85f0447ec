#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QVector>

// The recipient grid of a message window: a running number, a check box, then the gateway's own
// columns. The check box and the columns the gateway marks editable can be changed in place; a
// send reads the rows as they are.
class RecipientModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum
    {
        ColNo,
        ColCheck,
        FirstOwnColumn
    };

    bool isChecked(int row) const { return row >= 0 && row < size() && checkedAt(row); }
    void setChecked(int row, bool checked);
    void checkAll();
    void clearAll();
    void invertAll();
    // One of the gateway's cells; false when the row or the column is not there.
    bool setCell(int row, int column, const QString& text);

    QString headerText(int column) const;
    // The grid as text: the header line and one line per row, cells separated by tabs.
    QString toText() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    struct Column
    {
        QString header;
        bool editable = false;
    };

    RecipientModel(QList<Column> own, QObject* parent);

    virtual int size() const = 0;
    virtual bool checkedAt(int row) const = 0;
    virtual void storeChecked(int row, bool checked) = 0;
    // own counts from 0, the first of the gateway's columns.
    virtual QString cellAt(int row, int own) const = 0;
    virtual void storeCell(int row, int own, const QString& text) = 0;

private:
    QString text(int row, int column) const;
    void setAllChecks(int mode);

    QList<Column> m_own;
};

// The rows of one gateway's recipient type T (which has a `bool checked`); each of its columns is
// a text member of T.
template <typename T> class RecipientTable : public RecipientModel
{
public:
    struct Field
    {
        QString header;
        QString T::*member;
        bool editable;
    };

    void setRecipients(QVector<T> recipients)
    {
        beginResetModel();
        m_rows = std::move(recipients);
        endResetModel();
    }
    const QVector<T>& recipients() const { return m_rows; }

protected:
    RecipientTable(const QList<Field>& fields, QObject* parent) : RecipientModel(columns(fields), parent)
    {
        for (const Field& f : fields)
            m_members << f.member;
    }

    int size() const override { return int(m_rows.size()); }
    bool checkedAt(int row) const override { return m_rows.at(row).checked; }
    void storeChecked(int row, bool checked) override { m_rows[row].checked = checked; }
    QString cellAt(int row, int own) const override { return m_rows.at(row).*m_members.at(own); }
    void storeCell(int row, int own, const QString& text) override { m_rows[row].*m_members.at(own) = text; }

private:
    static QList<Column> columns(const QList<Field>& fields)
    {
        QList<Column> out;
        for (const Field& f : fields)
            out.append({f.header, f.editable});
        return out;
    }

    QVector<T> m_rows;
    QList<QString T::*> m_members;
};
