#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TDm;

// The settings window ("기초설정"): edits the settings row in place. It only takes the values
// into the row; whoever opened it posts the row on "확인" and cancels it otherwise. A pass setting
// or kind that cannot be stored keeps the window open and takes nothing.
class TFrmSetup : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmSetup(TDm* dm, QWidget* parent = nullptr);

    // Shows the window modally, then posts or cancels the settings row. True when posted.
    static bool execute(QWidget* parent, TDm* dm);
    // The opener's half: post the row after "확인", cancel it otherwise.
    static bool finish(TDm* dm, bool accepted, QWidget* parent);

    void btnOkClick();
    // A new blank row of the kinds list, with the name cell in edit; the selected rows go.
    void btnKindAddClick();
    void btnKindDeleteClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TDm* m_dm;
    QComboBox* cbReader;
    QComboBox* cbPort;
    QLineEdit* edtReadStart;
    QLineEdit* edtReadEnd;
    QLineEdit* edtEventChk;
    QLineEdit* edtBackupChk;
    QLineEdit* edtBackupKeep;
    QLineEdit* edtBackupPath;
    QCheckBox* chkVisitChk;
    QCheckBox* chkPassOn;
    QComboBox* cbPassRefuse;
    QLineEdit* edtPassGrace;
    QLineEdit* edtPassWarnDays;
    QLineEdit* edtPassWarnVisits;
    QTableWidget* grdPassKinds;
    QPushButton* btnKindAdd;
    QPushButton* btnKindDelete;
    QPushButton* btnOk;

    // The pass settings not bound to a box: shown from the row, taken into it on "확인".
    void loadPassSettings();
    bool takePassSettings();
};
