#pragma once

#include <QString>

class Table;

// Moves in the postal code directory the way its town index orders it.
class ZipcodeDirectory
{
public:
    // Orders the table by its town index (Idong) and makes current the first row whose Dong is equal
    // to or after `town` in that order (Hangul by code point, Latin letters without case); the last row
    // when every Dong comes before it. False only on a store error or an empty table.
    static bool seekNearest(Table& zipcodes, const QString& town, QString* error = nullptr);
};
