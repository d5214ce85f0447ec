#pragma once

#include <QString>

// Makes every missing table of the data folder, adds the indexes of tables that lack their
// primary index, and writes the default settings row into a new settings table.
class TableCreator
{
public:
    // On failure error holds the engine's text and start-up must stop. setupCreated tells the
    // upgrade step whether the settings table was made in this run.
    static bool run(const QString& dataFolder, bool* setupCreated, QString* error);
    // The same for a folder of table files.
    static bool createFiles(const QString& dataFolder, bool* setupCreated, QString* error);
    static bool insertDefaultSettings(const QString& setupFile, QString* error);
    static bool insertDefaultSettings(class Database& db, QString* error);
};
