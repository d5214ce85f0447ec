#pragma once

#include <QString>
#include <QVector>

#include <functional>

class Query;

// One row of the Xroshot recipient list: the numbers are digits only, empty when unusable.
struct XroshotRecipient
{
    QString name;
    QString mobile;
    QString phone;
    bool checked = true;
};

// Turns a mailing list into recipients. A member is listed when the telephone or the mobile
// number survives the checks; the entry text of a batch is built from these fields, so the
// separators ":" and ";" never appear in a name.
class XroshotRecipients
{
public:
    // gName without blanks, colons and semicolons; "성명없음" when nothing is left.
    static QString name(const QString& gName);
    // Tel1's digits when there are at least 9 and they begin with "0"; else empty.
    static QString telephone(const QString& tel1);
    // Hp's digits when there are at least 10 and they begin with "01"; else empty.
    static QString mobile(const QString& hp);

    // Reads the query from its first row to its end (fields gName, Tel1, Hp, any case). progress
    // gets (rows read, rows in the query). False with *error when the list cannot be read.
    static bool load(Query& query, QVector<XroshotRecipient>* out, QString* error,
                     const std::function<void(int, int)>& progress = {});
};
