#pragma once

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableView;
class TDm;
class TitledDataSetModel;

// "고객찾기": finds a customer by home telephone, mobile telephone, name, car number or customer number
// and leaves the one chosen as the current row of DbGomast (ordered by Gono). The criterion used last
// is kept for the next time.
class TFrmGoFind : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmGoFind(TDm* dm, QWidget* parent = nullptr);

    // Opened modally from the main window and freed when closed.
    static void execute(QWidget* parent, TDm* dm);

    // The selected criterion, 0 to 4; -1 when none is selected.
    int itemIndex() const;
    void setItemIndex(int index);

    void btnSearchClick();
    void btnSelectClick();
    void btnCloseClick();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Cleans the text in the box, then lists the matches or goes to the customer number.
    void search();

    TDm* m_dm;
    QGroupBox* RadioGroup1;
    QButtonGroup* m_criteria;
    QLineEdit* edtFind;
    QPushButton* btnSearch;
    QPushButton* btnSelect;
    QPushButton* btnClose;
    QTableView* DBGrid1;
    TitledDataSetModel* m_model;
};
