#pragma once

#include <QString>

class Database;

// The settings row as it is stored, read in one statement into typed values. Windows that edit
// the row may hold unsaved changes meanwhile; those are not seen here. A failed read is an
// error, never a row of defaults.
struct SetupSnapshot
{
    QString reader;
    QString port;
    int readStart = 1;
    int readEnd = 5;
    int eventChk = 1;
    bool visitChk = false;

    static bool read(Database& db, SetupSnapshot* out, QString* error);
};
