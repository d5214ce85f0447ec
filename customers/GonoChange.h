#pragma once

#include <QString>

class TDm;

// Gives the current customer a new number and carries its visits and passes over, all in one
// transaction: a customer is never left apart from its visits or passes.
class GonoChange
{
public:
    enum class Result
    {
        Changed,
        Empty,
        Duplicate,
        Failed
    };

    // The number as the customer field will hold it (cut to the field's width in CP949 bytes).
    static QString storedForm(const QString& typed);

    // Works on dm.DbGomast's current row through dm.QrTotal. After Changed the row is current with the
    // new number, in edit state, and the visit table follows it; otherwise neither table has changed.
    static Result change(TDm& dm, const QString& newNumber, QString* error);
};
