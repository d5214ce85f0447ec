#pragma once

#include <QDialog>

class QLabel;
class QFrame;
class TmUrlLabel;

// "프로그램 정보": who sells and supports this installation ("SaleInfo.ini") and the computer it
// runs on. Both are read again each time the window becomes active; a click on the picture closes it.
class TFrmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmAbout(QWidget* parent = nullptr);

    static void execute(QWidget* parent);

    // Fills the labels from the seller details and the system facts.
    void refresh();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QFrame* Image1;
    TmUrlLabel* lblHome;
    TmUrlLabel* lblEmail;
    QLabel* dspSeller;
    QLabel* dspTel;
    QLabel* dspOs;
    QLabel* dspUser;
    QLabel* dspCompany;
    QLabel* dspMemory;
};
