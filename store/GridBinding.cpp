/*
 * Keeps a table view's current row and a data set's current row in step, in both directions. The
 * constructor sets the view to single whole-row selection without editing and connects both sides.
 * m_syncing is raised while one side is being moved, so the signal that the move fires on the
 * other side does not echo back.
 */
#include "GridBinding.h"

#include "DataSetModel.h"

#include <QItemSelectionModel>
#include <QTableView>

GridBinding::GridBinding(QTableView* view, DataSetModel* model, QObject* parent)
    : QObject(parent ? parent : view), m_view(view), m_model(model)
{
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(model, &DataSetModel::currentRowChanged, this, &GridBinding::syncFromDataSet);
    connect(model, &QAbstractItemModel::modelReset, this, &GridBinding::syncFromDataSet);
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { viewRowChanged(current.isValid() ? current.row() : -1); });
    syncFromDataSet();
}

void GridBinding::viewRowChanged(int row)
{
    if (m_syncing || row < 0)
        return;
    m_syncing = true;
    m_model->setCurrentRow(row);
    m_syncing = false;
}

void GridBinding::syncFromDataSet()
{
    if (m_syncing || !m_view)
        return;
    m_syncing = true;
    const int row = m_model->currentRow();
    QItemSelectionModel* sel = m_view->selectionModel();
    if (row >= 0) {
        // Keeps the column the user was in. Before any cell is current, column() is -1, so column
        // 0 is used.
        const int column = qMax(0, m_view->currentIndex().column());
        const QModelIndex idx = m_model->index(row, column);
        sel->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_view->scrollTo(idx);
    } else {
        sel->clear();
    }
    m_syncing = false;
}
