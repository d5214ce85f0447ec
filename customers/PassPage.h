#pragma once

#include "PassStore.h"

#include <QDialog>
#include <QWidget>

class DateBox;
class LoginState;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TDm;

// The customer editor's page "이용권": the member's standing, the sale of a pass (a kind of the
// settings or one made at the desk), the member's passes and the record of their changes. It works
// on the current customer row as stored; the row must have been saved once. Changing and deleting a
// sold pass is not for the restricted level.
class PassPage : public QWidget
{
    Q_OBJECT
public:
    PassPage(TDm* dm, const LoginState* login, QWidget* parent = nullptr);

    // Reads the settings, the member's passes and their record again.
    void refresh();

    void btnPassSellClick();
    void btnPassChangeClick();
    void btnPassDeleteClick();

    // The pass of the history's selected row, if any.
    const PassRecord* selectedPass() const;

private:
    void kindChosen();
    // The member's row identity, or nothing (told) for a row not yet saved.
    bool memberKey(QVariant* key);
    bool mayChange() const;

    TDm* m_dm;
    const LoginState* m_login;
    QList<PassKind> m_kinds;
    QList<PassRecord> m_passes;

    QLabel* lblPassStanding;
    QLabel* lblPassOff;
    QComboBox* cmbPassKind;
    DateBox* edtPassStart;
    DateBox* edtPassEnd;
    QLineEdit* edtPassVisits;
    QLineEdit* edtPassAmount;
    QLineEdit* edtPassMemo;
    QPushButton* btnPassSell;
    QTableWidget* grdPasses;
    QPushButton* btnPassChange;
    QPushButton* btnPassDelete;
    QTableWidget* grdPassLog;
};

// "이용권 변경": the dates, visits, amount and memo of one sold pass. On "저장" the typed pass is
// checked and changed in the store; a message keeps the window open.
class TFrmPassEdit : public QDialog
{
    Q_OBJECT
public:
    TFrmPassEdit(TDm* dm, const LoginState* login, const PassRecord& pass, QWidget* parent = nullptr);

    void btnOkClick();

private:
    TDm* m_dm;
    const LoginState* m_login;
    PassRecord m_pass;
    DateBox* edtStart;
    DateBox* edtEnd;
    QLineEdit* edtVisits;
    QLineEdit* edtVisitsLeft;
    QLineEdit* edtAmount;
    QLineEdit* edtMemo;
};
