/*
 * Looks up town names in the Zipcode directory table and turns a directory row into the customer
 * editor's address fields. findTown opens a query that the caller owns with a "contains" pattern,
 * and addressOf reads whatever row that query currently stands on.
 */
#include "PostalLookup.h"

#include "DataSet.h"
#include "LikePattern.h"
#include "Query.h"

namespace {
// Backslash is declared as the LIKE escape character, and the pattern bound to :P0 is written
// against it.
const char* const kTownSql = "SELECT Num, Zipcode, Sido, Gugun, Dong, Ri, Bunji, iland, abulk FROM Zipcode "
                             "WHERE Dong LIKE :P0 ESCAPE '\\'";
}

bool PostalLookup::isPostalCode(const QString& text)
{
    // An empty text counts as a postal code, so a blank box is kept as typed and never searched:
    // "" and "06" return true, "abc" returns false.
    return text.isEmpty() || (text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9'));
}

bool PostalLookup::findTown(Query& query, const QString& town, QString* error)
{
    // Closing the query and clearing its parameters first lets the same query be reused for
    // another search without the earlier text.
    query.close();
    query.setSql(QString::fromUtf8(kTownSql));
    query.clearParams();
    query.setParam(QStringLiteral("P0"), LikePattern::contains(town));
    if (!query.open()) {
        if (error) *error = query.lastError();
        return false;
    }
    return true;
}

PostalLookup::Address PostalLookup::addressOf(DataSet& row)
{
    // Each field is read by name, as text, from the current row, so the query must be open on a
    // row when this is called.
    const auto text = [&row](const char* name) { return row.field(QString::fromLatin1(name)).asString(); };
    Address a;
    a.juso1 = QStringList{text("Sido"), text("Gugun"), text("Dong"), text("Ri"), text("iland")}.join(QLatin1Char(' '));
    a.juso2 = text("abulk");
    a.zipcode = text("Zipcode");
    return a;
}
