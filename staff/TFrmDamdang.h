#pragma once

#include <QDialog>

class DataSetModel;
class QPushButton;
class QTableView;

// The staff accounts window ("사용자 관리"): the list of accounts and the commands that add,
// change and delete them under the rules of the logged-in staff member's level.
class TFrmDamdang : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmDamdang(QWidget* parent = nullptr);

    static void execute(QWidget* parent);

    void btnInsertClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnCloseClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showEntry(bool levelLocked);

    QPushButton* btnInsert;
    QPushButton* btnEdit;
    QPushButton* btnDelete;
    QPushButton* btnClose;
    QTableView* DBGrid1;
    DataSetModel* m_model;
};
