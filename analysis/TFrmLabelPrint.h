#pragma once

#include "LabelList.h"

#include <QDialog>

#include <memory>

class Query;
class QProgressBar;
class QPushButton;
class QSpinBox;

// "DM 라벨 출력": address labels for a mailing list, optionally after a number of blank labels so
// a sheet whose first labels were used can be fed again. The window closes the list when it goes.
class TFrmLabelPrint : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmLabelPrint(Query& mailing, QWidget* parent = nullptr);
    ~TFrmLabelPrint() override;

    // The label list (RxDmlabel) as the last "출력" left it.
    const LabelList& labels() const { return RxDmlabel; }

    // Starts filling the label list: the blanks first, then every member. The error of a list
    // that lacks a field is shown when the job ends. Null while a fill runs already.
    Job* fillLabels();
    // The fill under way, or null.
    Job* fillJob() const { return m_fill.get(); }
    void btnPrintClick();

    void done(int result) override;

private:
    void showPreview();

    Query& m_mailing;
    LabelList RxDmlabel;
    std::unique_ptr<LabelFillJob> m_fill;
    QSpinBox* SpinEdit1;
    QPushButton* btnPrint;
    QPushButton* btnClose;
    QProgressBar* Bar1;
    QProgressBar* Bar2;
};
