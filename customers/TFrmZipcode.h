#pragma once

#include <QDialog>

class DataSource;
class QPushButton;
class QTableView;
class Table;
class TDm;
class TitledDataSetModel;

// "우편번호 ": the postal code directory, with its own table on Zipcode for as long as the window
// lives. Rows are added, changed and deleted one at a time and posted at once.
class TFrmZipcode : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmZipcode(TDm* dm, QWidget* parent = nullptr);
    ~TFrmZipcode() override;

    // Opened modally from the main menu and freed when closed.
    static void execute(QWidget* parent, TDm* dm);

    Table& table() { return *m_table; }

    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnFindClick();
    void btnCloseClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows the entry window on the row in insert or edit state; OK posts, anything else cancels.
    void runEntry();

    Table* m_table;
    DataSource* m_source;
    TitledDataSetModel* m_model;
    QPushButton* btnAdd;
    QPushButton* btnEdit;
    QPushButton* btnDelete;
    QPushButton* btnFind;
    QPushButton* btnClose;
    QTableView* DBGrid1;
};
