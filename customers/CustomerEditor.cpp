/*
 * Runs the customer editor around one row of DbGomast: a start step puts the row into edit or
 * insert state, the modal editor is shown, and finish() either writes the editor's boxes and posts
 * the row or cancels it. runEditor() is shared by editCurrent() and appendNew(), which differ only
 * in the start step they pass. startEdit(), startAppend() and finish() can also be called on their
 * own, in that order, by callers that show the editor themselves.
 */
#include "CustomerEditor.h"

#include "Clock.h"
#include "DateText.h"
#include "Dialogs.h"
#include "FieldBinding.h"
#include "TDm.h"
#include "TFrmGoInput.h"

#include <functional>

namespace {
bool runEditor(QWidget* parent, TDm* dm, const LoginState* login, const std::function<bool(Table&, QString*)>& start)
{
    Table& customers = dm->DbGomast;
    // The editor is built before the row changes state, so a failed start still destroys the
    // unused window on return.
    TFrmGoInput editor(dm, parent, login);
    QString error;
    if (!start(customers, &error)) {
        Dialogs::error(parent, error);
        return false;
    }
    const bool accepted = editor.exec() == QDialog::Accepted;
    // A cancelled editor still goes through finish(), which cancels the row and reports success,
    // so the false return comes from accepted.
    if (!CustomerEditor::finish(customers, editor, accepted, &error)) {
        // No box is shown when neither the editor nor the store gave a message.
        if (!error.isEmpty()) Dialogs::error(parent, error);
        return false;
    }
    return accepted;
}
} // namespace

bool CustomerEditor::editCurrent(QWidget* parent, TDm* dm, const LoginState* login)
{
    if (dm->DbGomast.isEmpty()) return false;
    return runEditor(parent, dm, login, [](Table& t, QString* error) { return startEdit(t, error); });
}

bool CustomerEditor::appendNew(QWidget* parent, TDm* dm, const QString& gono, const QString& name,
                               const LoginState* login)
{
    return runEditor(parent, dm, login, [&](Table& t, QString* error) { return startAppend(t, gono, name, error); });
}

bool CustomerEditor::startEdit(Table& customers, QString* error)
{
    if (customers.edit()) return true;
    *error = customers.lastError();
    return false;
}

bool CustomerEditor::startAppend(Table& customers, const QString& gono, const QString& name, QString* error)
{
    const QString today = DateText::fromDate(Clock::today());
    // The chain stops at the first setter that fails; the appended row is then cancelled, so no
    // half-filled row remains.
    const bool ok = customers.append() && customers.field(QStringLiteral("Gono")).setAsString(gono) &&
                    customers.field(QStringLiteral("gName")).setAsString(name) &&
                    customers.field(QStringLiteral("Incount")).setAsFloat(0) &&
                    customers.field(QStringLiteral("FirstDate")).setAsString(today) &&
                    customers.field(QStringLiteral("LastDate")).setAsString(today) &&
                    customers.field(QStringLiteral("Dmyn")).setAsString(QStringLiteral("허용")) &&
                    customers.field(QStringLiteral("Nai")).setAsInteger(0);
    if (ok) return true;
    *error = customers.lastError();
    customers.cancel();
    return false;
}

bool CustomerEditor::finish(Table& customers, TFrmGoInput& editor, bool accepted, QString* error)
{
    if (!accepted) {
        customers.cancel();
        return true;
    }
    QString failure;
    // The editor's bound boxes are written into their fields first, then both date texts, then the
    // row is posted.
    if (FieldBinding::commitAll(&editor, &failure) &&
        customers.field(QStringLiteral("BirthDay")).setAsString(editor.birthDayText()) &&
        customers.field(QStringLiteral("MarryDay")).setAsString(editor.eventDayText()) && customers.post())
        return true;
    // The editor's own message wins over the store's, since a failure in commitAll() leaves the
    // store's error unrelated.
    if (error) *error = failure.isEmpty() ? customers.lastError() : failure;
    customers.cancel();
    return false;
}
