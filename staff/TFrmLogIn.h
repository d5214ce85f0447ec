#pragma once

#include <QDialog>

class LoginState;
class QComboBox;
class QLineEdit;
class QPushButton;
class Table;

// The login window: a name picked or typed, a password, and the login state set on success.
// Messages go on the login button itself.
class TFrmLogIn : public QDialog
{
    Q_OBJECT
public:
    // accounts: the staff table; login: set on success, cleared when the window opens.
    TFrmLogIn(Table& accounts, LoginState& login, QWidget* parent = nullptr);

    // Shows the window modally; true when someone logged in.
    static bool execute(QWidget* parent, Table& accounts, LoginState& login);

    void btnLoginClick();
    void btnCancelClick();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();

    QComboBox* cbName;
    QLineEdit* edtPassword;
    QPushButton* btnCancel;
    QPushButton* btnLogin;
    bool m_shown = false;
    Table& m_accounts;
    LoginState& m_login;
};
