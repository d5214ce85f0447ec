#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class TDm;

// "고객번호 변경": a new number for the current customer, its visits carried over (GonoChange).
class TFrmGonoEdit : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmGonoEdit(TDm* dm, QWidget* parent = nullptr);

    void btnChangeClick();
    void btnCancelClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TDm* m_dm;
    QLineEdit* edtOldGono;
    QLineEdit* edtNewGono;
    QPushButton* btnChange;
    QPushButton* btnCancel;
};
