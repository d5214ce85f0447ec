#pragma once

#include <QString>
#include <QVector>

#include <functional>

class Query;

// One recipient row of the Surem window, as its grid shows it.
struct SuremRecipient
{
    QString name;
    QString hp1, hp2, hp3; // prefix, middle part, last four digits
    QString birthday;      // this year's, "mm월dd일", or empty
    QString anniversary;
    QString endDate; // the pass's end on the lists of passes, "mm월dd일", or empty
    bool checked = true;
    QString result = QStringLiteral("준비");

    QString phone() const { return hp1 + hp2 + hp3; }
};

// Turns a mailing list into recipient rows.
class SuremRecipients
{
public:
    // Cuts a mobile number into prefix, middle part and last four digits; false (all three
    // empty) when fewer than seven digits remain or the middle part is not three or four digits.
    static bool SplitPhoneNumber(const QString& text, QString* prefix, QString* middle, QString* last);
    // A valid date text as "mm월dd일", else empty.
    static QString dayText(const QString& dateText);

    // Reads every row of a mailing list (fields gName, YBIRTHDAY, YMARRYDAY and HP, in any case,
    // and EndDate where the list has it).
    // A row whose mobile number does not split is left out. progress(position, maximum) follows
    // the rows read.
    static bool LoadRecipients(Query& query, QVector<SuremRecipient>* out, QString* error,
                               const std::function<void(int position, int maximum)>& progress = {});
};
