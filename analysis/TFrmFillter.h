#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// The condition dialog of the analysis: a lower and an upper bound for one column.
class TFrmFillter : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmFillter(QWidget* parent = nullptr);

    QLineEdit* edtStart;
    QLineEdit* edtEnd;
    QPushButton* btnOk;
    QPushButton* btnCancel;
};
