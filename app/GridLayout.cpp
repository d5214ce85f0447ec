/*
 * Saves and restores a grid's column order, widths, visibility and sort marker in an ini file, and
 * computes starting widths from the field definitions. Only grids whose model is a DataSetModel
 * are handled: the keys are the model's field names, not column numbers, so a layout survives
 * columns added or reordered in the model.
 */
#include "GridLayout.h"

#include "DataSetModel.h"
#include "IniFile.h"

#include <QHeaderView>
#include <QTableView>

namespace {
DataSetModel* modelOf(QTableView* grid)
{
    // Null for any other model; every method then returns without doing anything.
    return qobject_cast<DataSetModel*>(grid->model());
}
} // namespace

void GridLayout::save(QTableView* grid, const QString& iniPath, const QString& section)
{
    DataSetModel* model = modelOf(grid);
    if (!model) return;
    IniFile ini(iniPath);
    QHeaderView* h = grid->horizontalHeader();
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString field = model->columnFields().value(c);
        int sort = 0;
        if (h->isSortIndicatorShown() && h->sortIndicatorSection() == c)
            sort = h->sortIndicatorOrder() == Qt::AscendingOrder ? 1 : 2;
        // A hidden section reports size 0, so the header's default size is stored instead, and the
        // column comes back with a usable width once shown again.
        const int width = h->isSectionHidden(c) ? h->defaultSectionSize() : h->sectionSize(c);
        // For example, a visible column shown third, 120 pixels wide and sorted ascending is
        // written "2,120,1,1,0,0,0".
        const QString value = QStringLiteral("%1,%2,%3,%4,0,0,0")
                                  .arg(h->visualIndex(c))
                                  .arg(width)
                                  .arg(sort)
                                  .arg(h->isSectionHidden(c) ? 0 : 1);
        ini.writeString(section, grid->objectName() + QLatin1Char('.') + field, value);
    }
}

void GridLayout::restore(QTableView* grid, const QString& iniPath, const QString& section)
{
    DataSetModel* model = modelOf(grid);
    if (!model) return;
    IniFile ini(iniPath);
    // Without the file the grid keeps its current layout.
    if (!ini.fileExists()) return;
    QHeaderView* h = grid->horizontalHeader();
    struct Wanted
    {
        int column;
        int position;
    };
    QList<Wanted> moves;
    const QStringList fields = model->columnFields();
    for (int c = 0; c < fields.size(); ++c) {
        const QString v = ini.readString(section, grid->objectName() + QLatin1Char('.') + fields[c]);
        const QStringList parts = v.split(QLatin1Char(','));
        if (parts.size() < 4) continue;
        bool okPos, okWidth;
        const int pos = parts[0].trimmed().toInt(&okPos);
        const int width = parts[1].trimmed().toInt(&okWidth);
        if (!okPos || !okWidth) continue;
        // A width of 0 or less keeps the current width.
        if (width > 0) h->resizeSection(c, width);
        // Only "0" hides a column; any other text shows it.
        h->setSectionHidden(c, parts[3].trimmed() == QLatin1String("0"));
        // An unreadable marker parses as 0 and leaves the sort as it is; when several columns
        // carry a marker, the last one read wins.
        const int sort = parts[2].trimmed().toInt();
        if (sort == 1 || sort == 2) {
            h->setSortIndicatorShown(true);
            h->setSortIndicator(c, sort == 1 ? Qt::AscendingOrder : Qt::DescendingOrder);
        }
        moves.append({c, pos});
    }
    // Moving in ascending target order means each move lands at its place after the columns to its
    // left are already placed. For example, targets 0 then 2 fill the left before the third slot.
    std::sort(moves.begin(), moves.end(), [](const Wanted& a, const Wanted& b) { return a.position < b.position; });
    for (const Wanted& m : moves) {
        // The visual index is looked up at each move, because earlier moves shift it; targets
        // outside the header are skipped.
        if (m.position >= 0 && m.position < h->count()) h->moveSection(h->visualIndex(m.column), m.position);
    }
}

void GridLayout::applyDefaultWidths(QTableView* grid)
{
    DataSetModel* model = modelOf(grid);
    if (!model) return;
    const QFontMetrics fm(grid->font());
    const int charWidth = fm.horizontalAdvance(QLatin1Char('0'));
    const QList<FieldDef>& fields = model->dataSet()->fields();
    for (int c = 0; c < model->columnCount(); ++c) {
        const FieldDef& f = fields.at(model->fieldOfColumn(c));
        // Without a display width, a 40-character text field gets 20 characters, a 12-character
        // one 12, and any other field 8.
        int chars = f.displayWidth > 0 ? f.displayWidth : (f.isText() ? qMin(f.size, 20) : 8);
        const int title = fm.horizontalAdvance(f.title()) + 16;
        // With a digit 7 pixels wide, 20 characters give 20 × 7 + 12 = 152 pixels, unless the
        // title plus 16 is wider.
        grid->horizontalHeader()->resizeSection(c, qMax(chars * charWidth + 12, title));
    }
}
