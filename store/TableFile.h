#pragma once

#include "TableDef.h"

#include <QString>

class ArchivedTable;

// Work on one table file of the data folder as a whole: check that it is a database of ours,
// create it from its definition, look for and add its indexes. Each call uses a short-lived
// connection of its own and never changes a file it cannot read.
class TableFile
{
public:
    // The engine's own error text when the file is not a readable database ("file is not a database",
    // "database disk image is malformed"); the file is only read.
    static bool check(const QString& path, QString* error);
    // The part of check() that needs no connection: the file is there and readable, begins as a
    // database does and is as long as its header says. The caller reads its schema itself.
    static bool checkHeader(const QString& path, QString* error);
    static bool create(const QString& path, const TableDef& def, QString* error);
    // Makes the table at path (which must not exist) by our definition, with its indexes, and
    // copies into it the rows of an archived table by its columns; the counter of row identities
    // goes on from the archive's. moreIndexes (statements) are made with the table's own. *rows
    // gets the number of rows. On failure no file is left.
    static bool createFrom(const QString& path, const TableDef& def, ArchivedTable& from, qint64* rows, QString* error,
                           const QStringList& moreIndexes = {});
    // Whether the table's primary index is present (the row identity as the table's key, or a
    // unique index on it). Reads the file's schema: a file that passed checkHeader() and this is
    // one that check() passes.
    static bool hasPrimaryIndex(const QString& path, const TableDef& def, bool* present, QString* error);
    // Adds the primary index (when missing) and the secondary indexes, in definition order.
    static bool addIndexes(const QString& path, const TableDef& def, QString* error);
    // Names of the indexes that the file holds for the table (tests and diagnostics).
    static QStringList indexNames(const QString& path, const TableDef& def, QString* error);

    static QString createTableSql(const TableDef& def);
    static QString createIndexSql(const TableDef& def, const IndexDef& index);
    // Our name of the primary index when it has to be a separate index.
    static QString primaryIndexName(const TableDef& def) { return def.name + QStringLiteral("_PK"); }
};
