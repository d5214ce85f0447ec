#pragma once

#include "DataSet.h"

#include <QSqlDatabase>
#include <QVariantMap>

#include <memory>

// A statement with named parameters (":name"), bound by name before it runs; user text is only
// ever a parameter value. Opening a SELECT keeps its result in a temporary table of the
// connection, so the rows can be read in any order and a grid can show hundreds of thousands of
// them without loading them all, while no statement stays open on the data files. The first
// rows are copied at once; the whole result is copied meanwhile by a connection of its own on a
// worker thread into a file that the query reads once it is done (or as soon as anything needs
// the whole result), so a long list shows its first screen at once and the window never waits
// for the rest.
class Query : public DataSet
{
    Q_OBJECT
public:
    explicit Query(Database* db, QObject* parent = nullptr);
    ~Query() override;

    void setSql(const QString& sql);
    const QString& sql() const { return m_sql; }
    // Name with or without the leading colon.
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const;
    void clearParams() { m_params.clear(); }
    // Parameter names that the statement uses, in order of first use.
    QStringList paramNames() const;

    bool open();
    void close();
    // Runs a statement that returns no rows.
    bool execSql(int* rowsAffected = nullptr);

    // Display pattern for every numeric result field, such as "###,0;-###,0".
    void setNumericDisplayFormat(const QString& format) { m_numericFormat = format; }

    bool first() override;
    bool next() override;
    bool prior() override;
    bool last() override;
    bool moveTo(int row) override;
    int recordCount() override;
    int loadedCount() override { return m_count; }
    bool isComplete() const { return m_complete; }
    // Waits for (or makes) the rest of the result; false (lastError set) when that fails.
    bool completeResult();
    // Rows copied when the list opens: a few screens, a whole number of grid pages.
    static constexpr int FirstRows = 512;
    bool fetchRows(int offset, int limit, QList<Row>* rows) override;
    // Every result is kept in an SQLite table (a server's too), read here through the engine's own
    // interface: a whole list is written out without a QVariant or a UTF-16 copy of each cell.
    bool canReadCells() const override { return true; }
    bool readCells(int offset, int limit, const QList<int>& fields, const CellVisitor& visit, int* rows) override;

protected:
    int computeRecNo() override { return m_recNo; }

private:
    bool bindAll(class QSqlQuery& q, QString* error) const;
    bool readAt(int row, Row* out);
    // The connection that holds the rows now: the finished copy, else the result table's.
    QSqlDatabase rowSource();
    QString rowsSql() const;
    void dropResult();
    QString selectSql() const;
    bool copyRestHere();
    bool copyFromServer(const QString& sql, const QString& table, bool create, int* copied, QString* error);
    void startBackgroundCopy();
    void adoptBackgroundCopy(quint64 generation);
    void dropBackgroundCopy();
    // Where the result table lives: the connection itself on files, a local one for a server.
    QSqlDatabase cache();

    QString m_sql;
    QVariantMap m_params;
    QString m_numericFormat;
    QString m_resultTable;
    int m_count = 0;
    bool m_complete = true;
    // Tells a scheduled completion whether its result is still the open one.
    quint64 m_generation = 0;
    // The whole result as the worker copies it, and the connection that reads it once adopted.
    std::shared_ptr<struct BackgroundCopy> m_copy;
    QString m_copyConnection;
    QString m_cacheConnection;
};
