#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class TDm;

// Entry window of one staff account: edits the account table's current row, which the opener
// has put into insert or edit. "적용" posts it; "취소", Esc and the frame's close box cancel it.
class TFrmDamdangInput : public QDialog
{
    Q_OBJECT
public:
    // levelLocked: the staff member edits their own row and may not change its level.
    explicit TFrmDamdangInput(TDm* dm, QWidget* parent = nullptr, bool levelLocked = false);
    ~TFrmDamdangInput() override;

    void btnApplyClick();
    void btnCancelClick();
    void reject() override;

private:
    void cancelRow();

    TDm* m_dm;

    QLineEdit* edtName;
    QComboBox* cbLevel;
    QLineEdit* edtPassword;
    QLineEdit* edtConfirm;
    QPushButton* btnApply;
    QPushButton* btnCancel;
};
