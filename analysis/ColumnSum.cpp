#include "ColumnSum.h"

#include "Query.h"
#include "uQuerySQL.h"

bool ColumnSum::compute(const Query& source, Query& scratch, const QString& field, double* sum, QString* error)
{
    if (!uQuerySQL::isFieldName(field)) {
        *error = QStringLiteral("Invalid field name: %1").arg(field);
        return false;
    }
    scratch.close();
    scratch.clearParams();
    // A sum in floating point, as a sum of millions of counts never overflows; no rows give 0.
    scratch.setSql(QStringLiteral("SELECT COALESCE(SUM(CAST(\"%1\" AS DOUBLE PRECISION)), 0) AS Total FROM (\n%2\n) AS listed")
                       .arg(field, source.sql()));
    for (const QString& name : source.paramNames())
        scratch.setParam(name, source.param(name));
    if (!scratch.open()) {
        *error = scratch.lastError();
        return false;
    }
    *sum = scratch.value(0).toDouble();
    scratch.close();
    return true;
}
