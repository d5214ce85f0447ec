#pragma once

#include "DataSet.h"

#include <QHash>
#include <QSqlQuery>

// A table of the data folder as a cursor: ordered by its primary index, a named index or
// fields; keyed lookup, locate, editing; and, as a detail, limited to the rows of the current
// row of a master table. Moves fetch one row through the order's index (no table is ever loaded
// whole) and no statement stays open between calls, so a second desk on the same folder is never
// locked out.
class Table : public DataSet
{
    Q_OBJECT
public:
    Table(Database* db, const TableDef& def, QObject* parent = nullptr);

    const TableDef& def() const { return m_def; }
    QString tableName() const { return m_def.name; }

    bool open();
    void close();

    // Orders by a named index; an empty name means the primary index.
    bool setIndexName(const QString& name);
    const QString& indexName() const { return m_indexName; }
    // Orders by fields ("Gono" or "Gono;GDate"), using a matching index's case rule when one exists.
    bool setIndexFieldNames(const QString& fields);

    // Moves to the first row whose leading fields of the current order equal the keys;
    // stays put and returns false when there is none.
    bool findKey(const QVariantList& keys);
    // Moves to the first row, in the current order, whose field equals the value.
    bool locate(const QString& field, const QVariant& value, bool caseInsensitive);

    // Follows master's current row: only rows whose first field of this table's order equals
    // master's field are visible.
    void setMasterSource(Table* master, const QString& masterField);
    Table* master() const { return m_master; }

    // Reads the current row again (after writes by statements or another program).
    bool refresh();

    // While disabled, moves signal nothing and details do not follow; enabling catches up.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disabled > 0; }

    bool first() override;
    bool next() override;
    bool prior() override;
    bool last() override;
    bool moveTo(int row) override;
    // The rows under the filter; 0 also when the table cannot be read, so only for showing.
    int recordCount() override;
    // The rows under the filter; false, with lastError(), when the table cannot be read. Whatever
    // decides on emptiness (a first account, a first number) counts this way.
    bool countRecords(int* count);
    bool fetchRows(int offset, int limit, QList<Row>* rows) override;
    QVariant rowKey() const override;

    bool edit() override;
    bool append() override;
    bool post() override;
    void cancel() override;
    bool remove() override;

protected:
    int computeRecNo() override;

private:
    struct OrderKey
    {
        QString field;
        bool desc = false;
        bool nocase = false;
    };

    bool toEnd(bool last);
    bool step(bool forward);
    QString expr(const OrderKey& k) const;
    QString selectSql() const;
    QString filterSql(QVariantList* binds) const;
    QString orderSql(bool reverse) const;
    QString seekSql(const Row& row, bool forward, QVariantList* binds) const;
    bool fetchOne(const QString& where, const QVariantList& binds, bool reverse, int offset, Row* out);
    bool runQuery(const QString& sql, const QVariantList& binds, QSqlQuery** out);
    bool runQueryOnce(const QString& sql, const QVariantList& binds, QSqlQuery** out, QString* error);
    Row readRow(const QSqlQuery& q) const;
    bool loadByKey(const QVariant& num, Row* out);
    bool masterValue(QVariant* value) const;
    void setOrder(const QList<OrderKey>& keys);
    void emitScroll();
    void emitModified();
    void followMaster();
    int numIndex() const { return m_numIndex; }

    TableDef m_def;
    QString m_indexName;
    QList<OrderKey> m_order;
    QStringList m_columns; // columns present in the file
    bool m_numIsRowid = true;
    int m_numIndex = -1;
    Table* m_master = nullptr;
    QString m_masterField;
    QString m_linkField;
    Row m_savedRow;
    bool m_savedHasRow = false;
    int m_savedRecNo = -1;
    int m_disabled = 0;
    bool m_pendingScroll = false;
    bool m_pendingModified = false;
    QHash<QString, QSqlQuery*> m_statements;
};
