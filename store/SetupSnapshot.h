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
    // Passes at the door (PassPolicy) and the kinds sold (PassKinds::parse).
    bool passOn = false;
    bool passRefuse = false;
    int passGrace = 0;
    int passWarnDays = 7;
    int passWarnVisits = 3;
    QString passKinds;

    static bool read(Database& db, SetupSnapshot* out, QString* error);
};
