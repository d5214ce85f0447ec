#pragma once

#include "TableDef.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

// A table file that comes from outside the program (a backup archive), read as data and nothing
// else. It is taken only when its bytes are a database file of the engine, sound throughout (a
// full integrity check), and hold the expected table under its own name as a plain table whose
// columns are all ours. Its rows are then read by our columns, in row order, on a read-only
// connection that runs no trigger and no view and trusts nothing in the file's schema; other
// tables, views and triggers in the file are never used.
class ArchivedTable
{
public:
    ArchivedTable() = default;
    ~ArchivedTable();
    ArchivedTable(const ArchivedTable&) = delete;
    ArchivedTable& operator=(const ArchivedTable&) = delete;

    enum class Check
    {
        Whole,      // the full integrity check first, then the table and its columns
        Separately, // the table and its columns only: the caller runs checkWhole() on the same file
    };
    // Every refusal names the file (the archive's entry) and says what is wrong.
    bool open(const QString& path, const TableDef& def, QString* error, Check check = Check::Whole);
    // The engine's header and the full integrity check, on a connection of its own: it may run on
    // another thread while the rows are read. stop, asked now and then from that thread, ends it.
    static bool checkWhole(const QString& path, QString* error, const std::function<bool()>& stop = {});
    // Asked now and then while rows are read: true ends the reading with an error.
    void setStopCheck(std::function<bool()> stop);
    void close();

    // Our columns that the file has, in our order; a file of an older version may lack one of
    // def.laterFields.
    const QStringList& columns() const { return m_columns; }
    // The file's own counter of row identities, when it lies above every row's (rows deleted at
    // the end); 0 otherwise.
    qint64 sequence() const { return m_sequence; }

    // Steps to the next row, in the order of the row identity. False at the end, or on an error
    // (then *error gets the engine's text).
    bool next(QString* error);
    QVariant value(int column) const;
    // The value as the engine holds it, for a copy into another table file.
    sqlite3_value* rawValue(int column) const;

private:
    QString refusal(const QString& what) const;
    static sqlite3* openFile(const QString& path, QString* error);
    static int stopAsked(void* stop);

    std::function<bool()> m_stop;

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_rows = nullptr;
    QString m_fileName;
    QStringList m_columns;
    qint64 m_sequence = 0;
};
