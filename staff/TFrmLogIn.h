#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

// The login window: a name picked or typed, a password, and the login state set on success.
// Messages go on the login button itself.
class TFrmLogIn : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmLogIn(QWidget* parent = nullptr);

    // Shows the window modally; true when someone logged in.
    static bool execute(QWidget* parent);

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
};
