#pragma once

#include "LabelList.h"

#include <QDialog>

class QProgressBar;
class QPushButton;
class QSpinBox;
class TDm;

// "DM 라벨 출력": address labels for the mailing list in DmQuery, optionally after a number of
// blank labels so a sheet whose first labels were used can be fed again.
class TFrmLabelPrint : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmLabelPrint(QWidget* parent = nullptr);
    ~TFrmLabelPrint() override;

    // The label list (RxDmlabel) as the last "출력" left it.
    const LabelList& labels() const { return RxDmlabel; }

    // Fills the label list: the blanks first, then every member. False (with the error shown)
    // when the mailing list lacks a field.
    bool fillLabels();
    void btnPrintClick();

private:
    TDm& m_dm;
    LabelList RxDmlabel;
    QSpinBox* SpinEdit1;
    QPushButton* btnPrint;
    QPushButton* btnClose;
    QProgressBar* Bar1;
    QProgressBar* Bar2;
};
