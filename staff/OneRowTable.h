#pragma once

#include <QString>

class Table;

// The one-row tables (settings, business profile) are edited in place: their row goes into
// edit, or a row is appended while the table has none.
class OneRowTable
{
public:
    // Does nothing while a change is already pending, so there is only ever one pending row.
    static bool beginEdit(Table& table, QString* error);
};
