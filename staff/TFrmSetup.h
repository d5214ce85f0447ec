#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TDm;

// The settings window ("기초설정"): edits the settings row in place. It only takes the values
// into the row; whoever opened it posts the row on "확인" and cancels it otherwise.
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
    QPushButton* btnOk;
};
