#pragma once

#include "StaffAccounts.h"

#include <QDialog>

class DataSetModel;
class LoginState;
class TDm;
class QPushButton;
class QTableView;

// The staff accounts window ("사용자 관리"): the list of accounts and the commands that add,
// change and delete them under the rules of the logged-in staff member's level.
class TFrmDamdang : public QDialog
{
    Q_OBJECT
public:
    // login: the staff member whose level decides what may be changed.
    TFrmDamdang(TDm* dm, const LoginState& login, QWidget* parent = nullptr);

    static void execute(QWidget* parent, TDm* dm, const LoginState& login);

    void btnInsertClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnCloseClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showEntry(bool levelLocked);
    StaffAccounts rules() const;

    TDm* m_dm;
    const LoginState& m_login;

    QPushButton* btnInsert;
    QPushButton* btnEdit;
    QPushButton* btnDelete;
    QPushButton* btnClose;
    QTableView* DBGrid1;
    DataSetModel* m_model;
};
