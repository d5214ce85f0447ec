#pragma once

#include <QString>

#include <functional>

class Database;

// Moves the tables between a server and a folder of table files, the form every archive has,
// so a backup of either engine restores into either.
namespace ServerTransfer {
// Writes each table, as one consistent picture of the server, into its table file in folder.
bool exportTables(const QString& location, const QString& folder, QString* error);
// Replaces each server table that has a file in folder by the file's rows, all in one
// transaction: on any failure every table stays as it was. count gets the tables replaced.
// checkedWhole: the files passed the full integrity check already (a restore's, in its staging
// folder); their tables and columns are checked again either way.
bool importTables(Database& db, const QString& folder, int* count, QString* error, bool checkedWhole = false);
// The server's own upkeep of each table (VACUUM and REINDEX); progress gets (done, total).
bool maintainTables(Database& db, const std::function<void(int, int)>& progress, QString* error);
} // namespace ServerTransfer
