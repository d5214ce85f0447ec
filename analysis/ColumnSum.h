#pragma once

#include <QString>

class Query;

// The sum of a numeric column of a query's result, computed by the engine over the query's own
// statement and values, so no row passes through the program. Empty values count as nothing.
class ColumnSum
{
public:
    static bool compute(const Query& source, Query& scratch, const QString& field, double* sum, QString* error);
};
