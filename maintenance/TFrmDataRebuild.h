#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// "데이터 정리": packs every table file of the data folder and rebuilds its indexes. One run a
// window: "정리" stays disabled afterwards.
class TFrmDataRebuild : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmDataRebuild(QWidget* parent = nullptr);

    static void execute(QWidget* parent);

    void btnRebuildClick();
    bool isBusy() const { return m_busy; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QLabel* lblMessage;
    QProgressBar* ProgressBar1;
    QPushButton* btnRebuild;
    QPushButton* btnClose;
    bool m_busy = false;
};
