/*
 * Turns mailing-list rows into XroshotRecipient values. The name loses its separator characters,
 * and each number is kept only when its digits pass a length and prefix check. load() runs every
 * row that RecipientReader::read delivers through these checks and keeps only rows with at least
 * one usable number.
 */
#include "XroshotRecipients.h"

#include "RecipientReader.h"

QString XroshotRecipients::name(const QString& gName)
{
    QString out = gName;
    out.remove(QLatin1Char(' '));
    out.remove(QLatin1Char(':'));
    out.remove(QLatin1Char(';'));
    return out.isEmpty() ? QStringLiteral("성명없음") : out;
}

QString XroshotRecipients::telephone(const QString& tel1)
{
    const QString digits = RecipientReader::digits(tel1);
    return digits.size() >= 9 && digits.startsWith(QLatin1Char('0')) ? digits : QString();
}

QString XroshotRecipients::mobile(const QString& hp)
{
    const QString digits = RecipientReader::digits(hp);
    return digits.size() >= 10 && digits.startsWith(QLatin1String("01")) ? digits : QString();
}

bool XroshotRecipients::load(Query& query, QVector<XroshotRecipient>* out, QString* error,
                             const std::function<void(int, int)>& progress)
{
    out->clear();
    const auto take = [out](const QStringList& v) {
        XroshotRecipient r;
        r.phone = telephone(v.at(1));
        r.mobile = mobile(v.at(2));
        // A row whose two numbers both fail is dropped before its name is built. A 9-digit Tel1
        // starting with "0" is enough on its own to keep a row, while a mobile number needs 10
        // digits starting with "01".
        if (r.phone.isEmpty() && r.mobile.isEmpty()) return;
        r.name = name(v.at(0));
        out->append(r);
    };
    return RecipientReader::read(query, {QStringLiteral("gName"), QStringLiteral("Tel1"), QStringLiteral("Hp")}, take,
                                 error, progress);
}
