#pragma once

#include <QString>

// Brings tables of older versions up to date, once, by the data version in "Entrylogix.ini".
class SchemaUpgrade
{
public:
    static constexpr int CurrentVersion = 110;
    // Returns whether the upgrade statement ran (and succeeded), for tests.
    static bool run(const QString& dataFolder, bool setupCreated);
};
