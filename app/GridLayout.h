#pragma once

#include <QString>

class QTableView;
class DataSetModel;

// Column layouts of a grid kept in an ini section, one key per column named
// "<grid>.<field>" with seven integers: position, width, sort marker (0 none, 1 ascending,
// 2 descending), visible (1/0), and three reserved zeros.
class GridLayout
{
public:
    static void save(QTableView* grid, const QString& iniPath, const QString& section);
    // Columns without a key keep their place; an unreadable value is ignored.
    static void restore(QTableView* grid, const QString& iniPath, const QString& section);
    // Widths from the fields' display widths (in characters) and the titles.
    static void applyDefaultWidths(QTableView* grid);
};
