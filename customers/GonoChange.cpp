/*
 * Gives the current customer a new number. The typed number is cut to its stored width, then
 * rejected if it is blank or already in use. The visits, the passes and the customer row are then
 * moved to it inside one transaction. dm.QrTotal serves both the duplicate lookup and the visit
 * update, so its SQL and parameters are reset before each use. The table is refreshed afterwards
 * whatever the outcome.
 */
#include "GonoChange.h"

#include "Cp949.h"
#include "PassStore.h"
#include "Schema.h"
#include "ScopedTransaction.h"
#include "TDm.h"

namespace {
const char* const kTakenSql = "SELECT Gono FROM Gomast WHERE Gono = :P0";
const char* const kMoveVisitsSql = "UPDATE InOut SET Gono = :P0 WHERE Gono = :P1";
} // namespace

QString GonoChange::storedForm(const QString& typed)
{
    const FieldDef* gono = Schema::gomast().field(QStringLiteral("Gono"));
    // Falls back to a width of 10 when the schema has no Gono field.
    return Cp949::truncate(typed, gono ? gono->size : 10);
}

GonoChange::Result GonoChange::change(TDm& dm, const QString& newNumber, QString* error)
{
    // Records the message only when the caller passed a place for it, and always reports Failed.
    const auto failed = [error](const QString& text) {
        if (error) *error = text;
        return Result::Failed;
    };
    const QString number = storedForm(newNumber);
    // A customer without a number could no longer be reached by card or search.
    if (number.trimmed().isEmpty()) return Result::Empty;

    Query& q = dm.QrTotal;
    q.close();
    q.setSql(QString::fromUtf8(kTakenSql));
    q.clearParams();
    q.setParam(QStringLiteral("P0"), number);
    if (!q.open()) return failed(q.lastError());
    // The lookup uses the truncated form, so a typed number that matches an existing one after
    // cutting also counts as taken.
    const bool taken = !q.isEmpty();
    q.close();
    if (taken) return Result::Duplicate;

    Table& customers = dm.DbGomast;
    // The change starts from the row as it is stored.
    if (!customers.checkBrowseMode()) return failed(customers.lastError());
    if (customers.isEmpty()) return failed(QStringLiteral("Cannot perform this operation on an empty dataset"));
    // The old number is read before any edit; the visit update and the pass renumbering both need
    // it to find their rows.
    const QString current = customers.field(QStringLiteral("Gono")).asString();
    QString failure;
    bool written = false;
    {
        ScopedTransaction tx(dm.database, &failure);
        if (tx.isActive()) {
            q.setSql(QString::fromUtf8(kMoveVisitsSql));
            q.clearParams();
            q.setParam(QStringLiteral("P0"), number);
            q.setParam(QStringLiteral("P1"), current);
            // Each later step runs only when all earlier ones succeeded, so `failure` keeps the
            // first error.
            bool ok = q.execSql();
            if (!ok) failure = q.lastError();
            ok = ok && PassStore(dm.database).renumber(current, number, &failure);
            if (ok && (!customers.edit() || !customers.field(QStringLiteral("Gono")).setAsString(number) ||
                       !customers.post())) {
                failure = customers.lastError();
                // Drops the half-made edit so the row is not left in edit state holding the new
                // number.
                customers.cancel();
                ok = false;
            }
            written = ok && tx.commit(&failure);
        }
    }
    // Show what the files hold: the new number, or the old one after a rollback; the visits follow.
    customers.refresh();
    if (!written) return failed(failure);
    // Puts the refreshed row back into edit state, as callers expect after Changed; the result of
    // edit() is not checked.
    customers.edit();
    return Result::Changed;
}
