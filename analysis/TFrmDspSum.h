#pragma once

#include <QDialog>

class QLineEdit;

// Shows the sum and the average of one column.
class TFrmDspSum : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmDspSum(QWidget* parent = nullptr);

    void setValues(double sum, double average);
    // Twelve wide, thousands separators, no decimals.
    static QString formatAmount(double value);

    QLineEdit* edtSum;
    QLineEdit* edtAvg;
};
