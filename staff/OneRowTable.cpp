#include "OneRowTable.h"

#include "Table.h"

bool OneRowTable::beginEdit(Table& table, QString* error)
{
    if (table.isEditing()) return true;
    if (table.isEmpty()) table.first();
    // An empty table gets its row appended.
    if (table.edit()) return true;
    if (error) *error = table.lastError();
    return false;
}
