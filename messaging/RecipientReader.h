#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class Query;

// Reads a mailing list into recipients for either gateway. The gateway names the fields it needs
// and gives the rule that turns one row into a recipient; the reading, the field look-up and the
// progress are the same for both.
class RecipientReader
{
public:
    // The row's values of the named fields, in the order they were named, as texts.
    using Take = std::function<void(const QStringList& values)>;
    using Progress = std::function<void(int position, int maximum)>;

    // Reads the query from its first row to its end; fields are found without regard to case.
    // False with *error when the query is closed, lacks a field or cannot be read.
    static bool read(Query& query, const QStringList& fields, const Take& take, QString* error,
                     const Progress& progress = {});

    // The characters 0 to 9 of a text, in order.
    static QString digits(const QString& text);
};
