/*
 * Turns a list title into a name Excel accepts for a sheet. Square brackets become parentheses,
 * and the characters Excel forbids and control characters are dropped. The text is cut so that the
 * " (n)" added to sheets after the first still fits in MaxLength, and apostrophes are stripped
 * from both ends. An empty or reserved result falls back to a fixed name.
 */
#include "SheetName.h"

namespace {
QString cut(QString text, int length)
{
    if (text.size() <= length) return text;
    // Never half a surrogate pair.
    if (length > 0 && text.at(length - 1).isHighSurrogate()) --length;
    text.truncate(length);
    return text;
}
} // namespace

QString SheetName::of(const QString& title, int sheet)
{
    QString name;
    for (const QChar c : title) {
        if (c == QLatin1Char('['))
            name += QLatin1Char('(');
        else if (c == QLatin1Char(']'))
            name += QLatin1Char(')');
        else if (QStringLiteral("\\/?*:").contains(c) || c.unicode() < 0x20)
            continue;
        else
            name += c;
    }
    const QString suffix = sheet > 1 ? QStringLiteral(" (%1)").arg(sheet) : QString();
    // The cut happens before the apostrophes are stripped, so the final name can come out shorter
    // than MaxLength but never longer.
    name = cut(name.trimmed(), MaxLength - int(suffix.size()));
    while (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    while (name.endsWith(QLatin1Char('\'')))
        name.chop(1);
    name = name.trimmed();
    // "History" is kept by Excel for itself.
    if (name.isEmpty() || name.compare(QLatin1String("History"), Qt::CaseInsensitive) == 0)
        name = QStringLiteral("목록");
    return name + suffix;
}
