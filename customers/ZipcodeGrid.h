#pragma once

#include <QString>

class DataSet;
class QTableView;
class QWidget;
class TitledDataSetModel;

// The postal code grid that the directory and the pick list share: its columns, titles, widths
// and the link to its rows. The last column's title differs between the two windows.
class ZipcodeGrid
{
public:
    static QTableView* create(QWidget* owner, DataSet* rows, const QString& bulkTitle, TitledDataSetModel** model);
};
