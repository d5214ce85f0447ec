#pragma once

#include <QString>

// The program's statements are written once, for the table files' engine. The server differs
// in a few spellings, which are turned here rather than at every statement:
// - table, column and index names are kept in their own letter case (the server would fold
//   them to lower case, and "User" is a reserved word there);
// - LIKE is case-insensitive for Latin letters on files, which the server calls ILIKE;
// - IFNULL is COALESCE and "LIMIT -1" (no limit) is "LIMIT ALL".
// COLLATE NOCASE needs no change: the server's schema has a collation of that name.
// Texts in quotes and parameters are never touched.
namespace SqlDialect {
QString forServer(const QString& sql);
// A table, column or index name in double quotes, for both engines.
QString quoted(const QString& name);
} // namespace SqlDialect
