#pragma once

#include <QString>

class LoginState;
class QWidget;
class Table;
class TDm;
class TFrmGoInput;

// The caller's side of the customer editor, the same for every command that opens it: the row goes
// into edit or insert state, the editor is shown, and on OK the two date boxes are written into
// BirthDay and MarryDay and the row is posted; any other close cancels the row. Errors of the store
// are shown in the error box. Each returns true when the row was posted.
class CustomerEditor
{
public:
    // The current customer of DbGomast; false at once when there is none.
    // login is who sells or changes passes in the editor.
    static bool editCurrent(QWidget* parent, TDm* dm, const LoginState* login = nullptr);
    // A new customer with this number (cut to the field) and name, visit count 0, first and last visit
    // today, messages allowed and age 0.
    static bool appendNew(QWidget* parent, TDm* dm, const QString& gono, const QString& name,
                          const LoginState* login = nullptr);

    // The steps around the window, for callers that show the editor themselves.
    static bool startEdit(Table& customers, QString* error);
    static bool startAppend(Table& customers, const QString& gono, const QString& name, QString* error);
    static bool finish(Table& customers, TFrmGoInput& editor, bool accepted, QString* error);
};
