/*
 * Keeps the analysis grid's column layout in an ini file, one key per model column named by the
 * grid's object name, a point and the column's field. save writes each column's visual position,
 * width, sort marker and visibility. restore reads these back, setting widths and visibility at
 * once and moving sections only afterwards, in saved order. applyDefaultWidths sizes the columns
 * from their contents instead.
 */
#include "AnalysisGridLayout.h"

#include "AnalysisModel.h"
#include "AppPaths.h"
#include "IniFile.h"

#include <QHeaderView>
#include <QTableView>
#include <algorithm>

QString AnalysisGridLayout::iniPath()
{
    return AppPaths::deskIniFile();
}

void AnalysisGridLayout::save(QTableView* grid, const AnalysisModel& model, const QString& section,
                              const QString& sortField, const QString& sortDirection)
{
    IniFile ini(iniPath());
    QHeaderView* h = grid->horizontalHeader();
    for (int c = 0; c < model.columnCount(); ++c) {
        const QString field = model.columnField(c);
        const QString key = grid->objectName() + QLatin1Char('.') + field;
        int width = h->sectionSize(c);
        if (h->isSectionHidden(c)) {
            // A hidden column keeps the width it had when it was last shown.
            const QStringList old = ini.readString(section, key).split(QLatin1Char(','));
            // An absent key splits to one part and gets the header's default width; e.g. an
            // earlier value "3,150,0,0,0,0,0" keeps its width of 150.
            width = old.size() > 1 && old[1].toInt() > 0 ? old[1].toInt() : h->defaultSectionSize();
        }
        int marker = 0;
        // The field matches the sort field without regard to case. "DESC" in any case gives 2 and
        // any other direction gives 1, so a blank direction counts as ascending.
        if (!sortField.isEmpty() && field.compare(sortField, Qt::CaseInsensitive) == 0)
            marker = sortDirection.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0 ? 2 : 1;
        ini.writeString(section, key,
                        QStringLiteral("%1,%2,%3,%4,0,0,0")
                            .arg(h->visualIndex(c))
                            .arg(width)
                            .arg(marker)
                            .arg(h->isSectionHidden(c) ? 0 : 1));
    }
}

void AnalysisGridLayout::restore(QTableView* grid, const AnalysisModel& model, const QString& section)
{
    IniFile ini(iniPath());
    if (!ini.fileExists()) return;
    QHeaderView* h = grid->horizontalHeader();
    struct Move
    {
        int column;
        int position;
    };
    QList<Move> moves;
    for (int c = 0; c < model.columnCount(); ++c) {
        const QString value = ini.readString(section, grid->objectName() + QLatin1Char('.') + model.columnField(c));
        const QStringList parts = value.split(QLatin1Char(','));
        if (parts.size() < 4) continue;
        bool okPos = false, okWidth = false, okVisible = false;
        const int position = parts[0].trimmed().toInt(&okPos);
        const int width = parts[1].trimmed().toInt(&okWidth);
        const int visible = parts[3].trimmed().toInt(&okVisible);
        if (!okPos || !okWidth || !okVisible) continue;
        if (width > 0) h->resizeSection(c, width);
        h->setSectionHidden(c, visible == 0);
        moves.append({c, position});
    }
    // Moving in ascending target order keeps earlier placements from being shifted by later moves
    // when the positions run densely from 0; e.g. saved positions 2, 0, 1 for columns A, B, C move
    // B to 0, then C to 1, leaving A at 2.
    std::sort(moves.begin(), moves.end(), [](const Move& a, const Move& b) { return a.position < b.position; });
    for (const Move& m : moves) {
        // Positions beyond the current column count are skipped, and visualIndex is looked up
        // again because earlier moves change it.
        if (m.position >= 0 && m.position < h->count()) h->moveSection(h->visualIndex(m.column), m.position);
    }
}

void AnalysisGridLayout::applyDefaultWidths(QTableView* grid)
{
    QHeaderView* h = grid->horizontalHeader();
    h->setResizeContentsPrecision(100);
    grid->resizeColumnsToContents();
    for (int c = 0; c < h->count(); ++c)
        h->resizeSection(c, qBound(40, h->sectionSize(c) + 8, 320));
}
