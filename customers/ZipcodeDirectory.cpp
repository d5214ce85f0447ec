#include "ZipcodeDirectory.h"

#include "Database.h"
#include "Table.h"

#include <QSqlQuery>

namespace {
// The same comparison as the Idong index, so the row found is the one the cursor order puts next.
const char* const kNearestSql = "SELECT Num FROM Zipcode WHERE Dong COLLATE NOCASE >= :town "
                                "ORDER BY Dong COLLATE NOCASE, Num LIMIT 1";
} // namespace

bool ZipcodeDirectory::seekNearest(Table& zipcodes, const QString& town, QString* error)
{
    if (!zipcodes.setIndexName(QStringLiteral("Idong"))) {
        if (error) *error = zipcodes.lastError();
        return false;
    }
    QSqlQuery q(zipcodes.database()->connection());
    QString failure;
    if (!zipcodes.database()->exec(QString::fromUtf8(kNearestSql), {{QStringLiteral("town"), town}}, &failure, &q)) {
        if (error) *error = failure;
        return false;
    }
    const QVariant num = q.next() ? q.value(0) : QVariant();
    q.finish();
    if (num.isValid() && zipcodes.locate(QStringLiteral("Num"), num, false)) return true;
    return zipcodes.last();
}
