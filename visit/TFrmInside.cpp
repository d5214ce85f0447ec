/*
 * Builds a table dialog of who is inside, filled by refresh() through Occupancy. The rows last
 * read are kept in m_rows, so a double-clicked row index maps back to a member number. That number
 * goes to the chooser before the dialog accepts. execute() runs the dialog on the stack, so it is
 * freed when exec() returns.
 */
#include "TFrmInside.h"

#include "Clock.h"
#include "Skin.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TFrmInside::TFrmInside(Database* db, Chooser choose, QWidget* parent)
    : QDialog(parent), m_occupancy(db), m_choose(std::move(choose))
{
    setObjectName(QStringLiteral("FrmInside"));
    setWindowTitle(QStringLiteral("입장 중 고객"));
    auto* layout = new QVBoxLayout(this);
    dspMessage = new QLabel(this);
    dspMessage->setObjectName(QStringLiteral("dspMessage"));
    layout->addWidget(dspMessage);
    grdInside = new QTableWidget(0, 4, this);
    grdInside->setObjectName(QStringLiteral("grdInside"));
    grdInside->setHorizontalHeaderLabels(
        {QStringLiteral("고객번호"), QStringLiteral("성명"), QStringLiteral("입장시간"), QStringLiteral("경과")});
    grdInside->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdInside->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdInside->setSelectionMode(QAbstractItemView::SingleSelection);
    grdInside->verticalHeader()->setVisible(false);
    grdInside->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(grdInside, 1);
    auto* close = new QPushButton(QStringLiteral("닫기"), this);
    close->setObjectName(QStringLiteral("btnQuit"));
    layout->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // The column is ignored: a double-click on any cell of a row chooses that row.
    connect(grdInside, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { chooseRow(row); });
    resize(480, 420);
    Skin::apply(this);
    // The list is read before exec() shows the dialog, as of the clock's current time.
    refresh(Clock::now());
}

void TFrmInside::execute(QWidget* parent, Database* db, Chooser choose)
{
    TFrmInside window(db, std::move(choose), parent);
    window.exec();
}

void TFrmInside::refresh(const QDateTime& now)
{
    QString error;
    // On a failed read, insideNow has already cleared m_rows, so the table empties and the label
    // shows the error instead.
    const bool ok = m_occupancy.insideNow(now, &m_rows, &error);
    grdInside->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        const Occupancy::Inside& row = m_rows.at(r);
        const QStringList cells{row.gono, row.name, row.inTime, Occupancy::agoText(row.secondsAgo)};
        for (int c = 0; c < cells.size(); ++c)
            grdInside->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
    grdInside->resizeColumnsToContents();
    if (!ok)
        dspMessage->setText(error);
    else if (m_rows.isEmpty())
        dspMessage->setText(Occupancy::nobodyInside());
    else
        dspMessage->setText(
            QStringLiteral("%1명 입장 중  (%2 기준)").arg(m_rows.size()).arg(now.toString(QStringLiteral("hh:mm"))));
}

void TFrmInside::chooseRow(int row)
{
    // An index outside the rows last read does nothing and leaves the dialog open.
    if (row < 0 || row >= m_rows.size()) return;
    // With no chooser the dialog still closes as accepted.
    if (m_choose) m_choose(m_rows.at(row).gono);
    accept();
}
