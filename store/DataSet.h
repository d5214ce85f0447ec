#pragma once

#include "Field.h"
#include "TableDef.h"

#include <QBitArray>
#include <QList>
#include <QObject>
#include <QVariant>
#include <QVector>

#include <functional>

class Database;

using Row = QVector<QVariant>;

// One cell as the engine keeps it, for readers that go through every cell of a whole list and
// need neither a QVariant nor a UTF-16 copy of it. Text and bytes stay valid only while the row is
// being visited.
struct CellValue
{
    enum class Kind : quint8 { Null, Integer, Double, Text, Bytes };
    Kind kind = Kind::Null;
    qint64 integer = 0;
    double real = 0;
    const char* data = nullptr; // UTF-8 text, or the bytes
    qsizetype size = 0;

    // The value as fetchRows() gives it.
    QVariant toVariant() const;
};

// A cursor over rows of a table or a query: a current row, moves, fields by name, and for
// tables editing in the states browse, edit and insert. Rows are fetched on demand.
class DataSet : public QObject
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit DataSet(Database* db, QObject* parent = nullptr);

    Database* database() const { return m_db; }
    const QList<FieldDef>& fields() const { return m_fields; }
    int fieldIndex(const QString& name) const;
    Field field(const QString& name);
    Field fieldByName(const QString& name) { return field(name); }

    State state() const { return m_state; }
    bool isActive() const { return m_state != State::Inactive; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }
    bool isEmpty() const { return !m_hasRow; }
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }

    virtual bool first() = 0;
    virtual bool next() = 0;
    virtual bool prior() = 0;
    virtual bool last() = 0;
    // Moves to the row at this 0-based position in the current order.
    virtual bool moveTo(int row) = 0;
    virtual int recordCount() = 0;
    // Rows readable without waiting for the rest of the result; a query that shows its first
    // screen early has fewer until it completes (rowsAdded tells).
    virtual int loadedCount() { return recordCount(); }
    // 0-based position of the current row, -1 when there is none.
    int recNo();
    // Rows [offset, offset + limit) in the current order, fields as in fields().
    virtual bool fetchRows(int offset, int limit, QList<Row>* rows) = 0;
    // The same rows read straight from where the data set keeps them: visit gets each row's cells
    // of the given fields (indexes into fields(), in that order) and *rows the number of rows read.
    // Only data sets that say canReadCells() have it; false with lastError() when the read fails.
    using CellVisitor = std::function<void(const CellValue* cells)>;
    virtual bool canReadCells() const { return false; }
    virtual bool readCells(int offset, int limit, const QList<int>& fields, const CellVisitor& visit, int* rows);
    // The row identity of the current row when the data set has one, else an invalid value.
    virtual QVariant rowKey() const { return QVariant(); }

    virtual bool edit();
    virtual bool append();
    virtual bool post();
    virtual void cancel();
    virtual bool remove();
    // Posts a pending edit; a move of the cursor does this first.
    bool checkBrowseMode();

    QVariant value(int index) const;
    bool setValue(int index, const QVariant& value);

    const QString& lastError() const { return m_error; }
    void setError(const QString& error) { m_error = error; }

    // A value from the engine in the field's own kind.
    static QVariant fromStorage(const FieldDef& def, const QVariant& raw);
    // A value from the program in the field's own kind, texts cut to their width in CP949 bytes.
    static bool toFieldValue(const FieldDef& def, const QVariant& in, QVariant* out, QString* error);

signals:
    void afterOpen();
    void afterClose();
    // The current row changed position or content.
    void afterScroll();
    // Rows were added, changed or removed: views fetch again.
    void dataModified();
    // More rows of the open result became readable; the rows before them are unchanged.
    void rowsAdded();
    void stateChanged();
    void afterPost();
    void afterDelete();
    void fieldChanged(int index);

protected:
    bool fail(const QString& error);
    void setState(State state);
    void setCurrent(const Row& row, int recNo);
    void clearCurrent();
    virtual int computeRecNo() { return -1; }

    Database* m_db;
    QList<FieldDef> m_fields;
    State m_state = State::Inactive;
    Row m_current;
    bool m_hasRow = false;
    int m_recNo = -1;
    bool m_eof = true;
    bool m_bof = true;
    Row m_buffer;
    QBitArray m_modified;
    QString m_error;
};
