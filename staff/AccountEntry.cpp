/*
 * Checks the two password boxes, stores a salted hash in Passwd when they agree, then posts the
 * row. Refused and Failed both leave the row unposted; only Failed carries the data set's own
 * error text.
 */
#include "AccountEntry.h"

#include "DataSet.h"
#include "StaffPassword.h"

AccountEntry::Outcome AccountEntry::apply(DataSet& accounts, const QString& password, const QString& confirm,
                                          QString* message)
{
    if (password == confirm && !password.isEmpty()) {
        if (!StaffPassword::fits(password)) {
            *message = StaffPassword::tooLongMessage();
            return Outcome::Refused;
        }
        if (!accounts.field("Passwd").setAsString(StaffPassword::stored(password))) {
            *message = accounts.lastError();
            return Outcome::Failed;
        }
    } else if (!password.isEmpty() || !confirm.isEmpty()) {
        *message = mismatchMessage();
        return Outcome::Refused;
    }
    // Also reached with both boxes empty: the row is posted with Passwd as it was.
    if (!accounts.post()) {
        *message = accounts.lastError();
        return Outcome::Failed;
    }
    return Outcome::Posted;
}
