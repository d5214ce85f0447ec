#pragma once

#include <QString>

class DataSet;
class Query;

// The postal code box of the customer editor: a code is kept as typed, a town name is looked up in
// the postal code directory and the chosen row fills the address.
class PostalLookup
{
public:
    struct Address
    {
        QString juso1;   // Sido Gugun Dong Ri iland, always with single blanks between them
        QString juso2;   // abulk
        QString zipcode; // the row's code
    };

    // An empty text or one that starts with a digit is a postal code, not a town name.
    static bool isPostalCode(const QString& text);
    // Opens `query` on every directory row whose Dong holds `town` anywhere.
    static bool findTown(Query& query, const QString& town, QString* error);
    // The address that the current row of the opened query gives.
    static Address addressOf(DataSet& row);
};
