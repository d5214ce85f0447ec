#pragma once

#include <QString>

class Database;

// Brings tables of older versions up to date, once, by the data version in "Entrylogix.ini".
class SchemaUpgrade
{
public:
    static constexpr int CurrentVersion = 110;
    // Returns whether the upgrade statement ran (and succeeded), for tests.
    static bool run(const QString& dataFolder, bool setupCreated);

    // The visit index that the occupancy count and the visit charts read instead of the rows:
    // date first, with both times, so a day or a period is counted from the index alone. Made
    // once on an open connection (the first time takes a while on a large table); a second desk
    // finding it there does nothing.
    static bool addVisitTimeIndex(Database& db, QString* error);
    static QString visitTimeIndexName() { return QStringLiteral("iGDate_Times"); }
};
