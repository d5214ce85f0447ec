#pragma once

#include <QDialog>

class DataSource;
class QLineEdit;
class QPushButton;

// "우편번호 수정": the boxes of one postal code row. The directory window posts or cancels the row.
class TFrmZipcodeInput : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmZipcodeInput(DataSource* source, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* box(const char* name, const QString& field, bool hangul);

    DataSource* m_source;
    QLineEdit* edtSido;
    QLineEdit* edtGugun;
    QLineEdit* edtDong;
    QLineEdit* edtRi;
    QLineEdit* edtBunji;
    QLineEdit* edtIland;
    QLineEdit* edtAbulk;
    QLineEdit* edtZipcode;
    QPushButton* btnOk;
    QPushButton* btnCancel;
};
