#pragma once

#include "Occupancy.h"

#include <QDialog>
#include <functional>

class QLabel;
class QTableWidget;

// The members inside now ("입장 중 고객"), earliest entry first; a double-click makes that
// member the current customer of the main window and closes the list.
class TFrmInside : public QDialog
{
    Q_OBJECT
public:
    using Chooser = std::function<void(const QString& gono)>;

    TFrmInside(Database* db, Chooser choose, QWidget* parent = nullptr);

    // Shows the list modally and frees it when it closes.
    static void execute(QWidget* parent, Database* db, Chooser choose);

    // Reads the list again as of now.
    void refresh(const QDateTime& now);
    const QList<Occupancy::Inside>& rows() const { return m_rows; }
    void chooseRow(int row);

private:
    Occupancy m_occupancy;
    Chooser m_choose;
    QList<Occupancy::Inside> m_rows;
    QTableWidget* grdInside;
    QLabel* dspMessage;
};
