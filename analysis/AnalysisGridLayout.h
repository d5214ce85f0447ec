#pragma once

#include <QString>

class QTableView;
class AnalysisModel;

// Column layouts of the analysis grid in "Entrylogix.ini": one key per column, the grid's name, a
// point and the field name, holding seven integers: position, width, sort marker (0 none,
// 1 ascending, 2 descending), visible (1/0), and three zeros. Writing never erases the section;
// restoring ignores keys of absent columns and values it cannot read.
class AnalysisGridLayout
{
public:
    static QString iniPath();
    static void save(QTableView* grid, const AnalysisModel& model, const QString& section, const QString& sortField,
                     const QString& sortDirection);
    static void restore(QTableView* grid, const AnalysisModel& model, const QString& section);
    // Widths from the titles and the first rows.
    static void applyDefaultWidths(QTableView* grid);
};
