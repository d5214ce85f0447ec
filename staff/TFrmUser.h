#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class TDm;

// The business profile window ("사용자 정보"): the one profile row, edited in place or created
// on the first "적용". The window posts its row itself; closing it any other way cancels it.
class TFrmUser : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmUser(TDm* dm, QWidget* parent = nullptr);
    ~TFrmUser() override;

    // Shows the window modally; true when the profile was applied.
    static bool execute(QWidget* parent, TDm* dm);

    void btnApplyClick();
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void beginEdit();

    TDm* m_dm;

    QLineEdit* edtSangho;
    QLineEdit* edtSaNo;
    QLineEdit* edtUptae;
    QLineEdit* edtJongmok;
    QLineEdit* edtName;
    QLineEdit* edtTel;
    QLineEdit* edtFax;
    QLineEdit* edtPost;
    QLineEdit* edtJuso1;
    QLineEdit* edtJuso2;
    QPushButton* btnApply;
};
