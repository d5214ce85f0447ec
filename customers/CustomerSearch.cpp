/*
 * Finds customers for the search window: a substring query on one of four fields, an exact lookup
 * by customer number, and the last chosen criterion kept in the desk ini file. kFindSql is indexed
 * by the criterion value, so its order must follow the Criterion enum from HomePhone to CarNumber.
 * The typed text reaches the database only as a bound LIKE pattern.
 */
#include "CustomerSearch.h"

#include "AppPaths.h"
#include "IniFile.h"
#include "LikePattern.h"
#include "Query.h"
#include "Table.h"

namespace {
// One statement a criterion; the typed text is only ever the bound pattern :P0.
const char* const kFindSql[] = {
    "SELECT Gono, gName, Tel1, HP, COALESCE(CarNo1, '') || COALESCE(CarNo2, '') AS CarNo FROM Gomast "
    "WHERE Tel1 LIKE :P0 ESCAPE '\\'",
    "SELECT Gono, gName, Tel1, HP, COALESCE(CarNo1, '') || COALESCE(CarNo2, '') AS CarNo FROM Gomast "
    "WHERE HP LIKE :P0 ESCAPE '\\'",
    "SELECT Gono, gName, Tel1, HP, COALESCE(CarNo1, '') || COALESCE(CarNo2, '') AS CarNo FROM Gomast "
    "WHERE gName LIKE :P0 ESCAPE '\\'",
    // Only the last part of the car number is searched.
    "SELECT Gono, gName, Tel1, HP, COALESCE(CarNo1, '') || COALESCE(CarNo2, '') AS CarNo FROM Gomast "
    "WHERE CarNo2 LIKE :P0 ESCAPE '\\'",
};

QString iniPath()
{
    return AppPaths::deskIniFile();
}
} // namespace

QString CustomerSearch::cleanText(const QString& text)
{
    return text.trimmed().remove(QLatin1Char('\''));
}

bool CustomerSearch::findRows(Query& query, int criterion, const QString& text, QString* error)
{
    query.close();
    // The range check guards the array index; CustomerNumber (4) has no statement and is served by
    // goToNumber() instead.
    if (criterion < HomePhone || criterion > CarNumber) {
        if (error) *error = QStringLiteral("criterion %1 has no substring search").arg(criterion);
        return false;
    }
    // The statement is replaced on each call, so any earlier result is closed first and old
    // parameters cleared.
    query.setSql(QString::fromUtf8(kFindSql[criterion]));
    query.clearParams();
    query.setParam(QStringLiteral("P0"), LikePattern::contains(text));
    if (!query.open()) {
        if (error) *error = query.lastError();
        return false;
    }
    return true;
}

bool CustomerSearch::zeroFilled(const QString& text, int digits, QString* number)
{
    bool ok = false;
    // The text is parsed as an int; a sign is kept and put in front of the zero-filled magnitude.
    const qlonglong value = text.toInt(&ok);
    if (!ok) return false;
    // Example: "42" with digits 5 gives "00042"; "-7" with digits 3 gives "-007". Widths outside 0
    // to 20 are clamped.
    const int width = qBound(0, digits, 20);
    const QString magnitude = QStringLiteral("%1").arg(qAbs(value), width, 10, QLatin1Char('0'));
    *number = value < 0 ? QLatin1Char('-') + magnitude : magnitude;
    return true;
}

bool CustomerSearch::goToNumber(Table& customers, const QString& number)
{
    // findKey() searches the current index, so the table is switched to the Gono order first.
    if (!customers.setIndexFieldNames(QStringLiteral("Gono"))) return false;
    return customers.findKey({number});
}

int CustomerSearch::rememberedCriterion()
{
    IniFile ini(iniPath());
    // A missing file yields 0 without reading, the same value as the default for a missing key.
    if (!ini.fileExists()) return 0;
    return ini.readInteger(QStringLiteral("GoFind"), QStringLiteral("0"), 0);
}

bool CustomerSearch::rememberCriterion(int criterion, QString* error)
{
    return IniFile(iniPath()).writeInteger(QStringLiteral("GoFind"), QStringLiteral("0"), criterion, error);
}
