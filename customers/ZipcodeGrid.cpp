/*
 * Builds the postal code grid together with a TitledDataSetModel in a fixed column order, and
 * hands the model back through the out parameter. The model and the GridBinding are parented to
 * owner.
 */
#include "ZipcodeGrid.h"

#include "GridBinding.h"
#include "TitledDataSetModel.h"

#include <QHeaderView>
#include <QTableView>

QTableView* ZipcodeGrid::create(QWidget* owner, DataSet* rows, const QString& bulkTitle, TitledDataSetModel** model)
{
    auto* grid = new QTableView(owner);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    *model = new TitledDataSetModel(rows,
                                    {{QStringLiteral("Zipcode"), QStringLiteral("우편번호"), 8},
                                     {QStringLiteral("Sido"), QStringLiteral("시도"), 6},
                                     {QStringLiteral("Gugun"), QStringLiteral("시군구"), 10},
                                     {QStringLiteral("Dong"), QStringLiteral("읍면동"), 10},
                                     {QStringLiteral("Ri"), QStringLiteral("리"), 10},
                                     {QStringLiteral("iland"), QStringLiteral("도서"), 10},
                                     {QStringLiteral("Bunji"), QStringLiteral("번지"), 10},
                                     {QStringLiteral("abulk"), bulkTitle, 20}},
                                    owner);
    new GridBinding(grid, *model, owner);
    grid->verticalHeader()->hide();
    // Each row is the font's height plus 8 pixels.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 8);
    (*model)->applyWidths(grid);
    // Key presses on the grid reach owner's eventFilter before the grid sees them.
    grid->installEventFilter(owner);
    return grid;
}
