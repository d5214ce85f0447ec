#pragma once

#include "TableDef.h"

#include <QString>

class Database;

// The tables on a database server: made and brought up to date there as the data folder's
// files are, with the same names, indexes and default settings row. Desks that start at once
// take turns, so nothing is made twice.
namespace ServerSchema {
QString createTableSql(const TableDef& def);
QString createIndexSql(const TableDef& def, const IndexDef& index);
// Makes what is missing; setupCreated tells whether the settings table was made now.
bool create(Database& db, bool* setupCreated, QString* error);
bool create(const QString& location, bool* setupCreated, QString* error);
// After rows are put in with their own identities, new rows go on after the largest.
bool resetIdentity(Database& db, const TableDef& def, QString* error);
} // namespace ServerSchema
