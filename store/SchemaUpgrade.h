#pragma once

#include <QString>

class Database;
struct TableDef;

// Brings tables of older versions up to date, once, by the data version in "Entrylogix.ini".
class SchemaUpgrade
{
public:
    static constexpr int CurrentVersion = 110;
    // Returns whether the upgrade statement ran (and succeeded), for tests.
    static bool run(const QString& dataFolder, bool setupCreated);
    // The engine indexes that period lists need beside the tables' own ones: visits by date (with
    // both times, so the occupancy count and the visit charts read the index instead of the rows),
    // and members by their exact number for the join. Each is built once, when its file lacks it;
    // a desk starting meanwhile waits for the build and then finds it done. added tells whether
    // this call built any.
    static bool addSpeedIndexes(const QString& dataFolder, bool* added, QString* error);
    // The same for one table file at path, for a table made outside the data folder.
    static bool addSpeedIndexes(const QString& path, const TableDef& def, QString* error);
    static const QString VisitDateIndex;
    static const QString MemberNumberIndex;
};
