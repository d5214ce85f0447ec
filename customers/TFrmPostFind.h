#pragma once

#include <QDialog>

class Query;
class QPushButton;
class QTableView;
class TitledDataSetModel;

// "우편번호 찾기(선택 후 엔터를 누르세요)": the pick list over the rows the customer editor found for a
// town name. Accepted ("선택") leaves the chosen row current in the query.
class TFrmPostFind : public QDialog
{
    Q_OBJECT
public:
    // `rows` defaults to the shared query QrAnalyze.
    // rows: the towns found, in the query the customer editor filled.
    TFrmPostFind(QWidget* parent, Query* rows);

    QTableView* grid() const { return DBGrid1; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableView* DBGrid1;
    QPushButton* btnSelect;
    QPushButton* btnCancel;
    TitledDataSetModel* m_model;
};
