#pragma once

#include <QString>

class Query;
class Table;

// The customer search without its window: which field each criterion searches, the text clean-up,
// the substring query, the zero-filled customer number and the remembered criterion.
class CustomerSearch
{
public:
    enum Criterion
    {
        HomePhone = 0,
        Mobile = 1,
        Name = 2,
        CarNumber = 3,
        CustomerNumber = 4
    };
    static constexpr int criterionCount = 5;

    // Blanks at both ends and every single quotation mark go.
    static QString cleanText(const QString& text);

    // Opens `query` on every customer whose searched field holds `text` anywhere, with the columns
    // Gono, gName, Tel1, HP and CarNo. Criteria 0 to 3 only.
    static bool findRows(Query& query, int criterion, const QString& text, QString* error);

    // The typed number as a whole number with leading zeros to `digits` (at most 20) places; false when
    // the text is not a whole number.
    static bool zeroFilled(const QString& text, int digits, QString* number);

    // Makes the customer with exactly this number current, the table ordered by Gono. False (the
    // current row unchanged) when there is none.
    static bool goToNumber(Table& customers, const QString& number);

    // The criterion kept in "Entrylogix.ini" [GoFind] 0; 0 when the file or the value is missing or unreadable.
    static int rememberedCriterion();
    static bool rememberCriterion(int criterion, QString* error = nullptr);
};
