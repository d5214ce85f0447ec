/*
 * Works with member numbers as text: cut takes a 1-based piece of a buffer, zeroMask gives a width
 * of zeros, and next builds the number after the last one. next adds one to the last number, or
 * starts at 1 on an empty table, and left-pads with zeros to the mask width. For example "00041"
 * with readEnd 5 gives "00042".
 */
#include "CardNumber.h"
#include "ConversionText.h"

QString CardNumber::cut(const QString& buffer, int position, int count)
{
    if (position < 1) position = 1;
    // Positions below 1 are read as 1; a start past the end or a negative count gives an empty
    // string.
    if (position > buffer.size() || count < 0) return QString();
    return buffer.mid(position - 1, count);
}

QString CardNumber::zeroMask(int readEnd)
{
    // Widths outside 1 to 15 give an empty mask, so next then adds no padding.
    if (readEnd < 1 || readEnd > 15) return QString();
    return QString(readEnd, QLatin1Char('0'));
}

bool CardNumber::next(const QString& lastGono, bool tableEmpty, int readEnd, QString* number, QString* error)
{
    qlonglong value = 1;
    if (!tableEmpty) {
        bool ok = false;
        value = lastGono.trimmed().toLongLong(&ok);
        // Text that is blank or not a whole number fails, with the error built from that text.
        if (!ok || lastGono.trimmed().isEmpty()) {
            *error = ConversionText::notWholeNumber(lastGono);
            return false;
        }
        ++value;
    }
    const QString digits = QString::number(value);
    const QString mask = zeroMask(readEnd);
    *number = digits.size() >= mask.size() ? digits : QString(mask.size() - digits.size(), QLatin1Char('0')) + digits;
    return true;
}
