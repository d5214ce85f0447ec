#pragma once

#include <QString>

// Customer numbers from cards and generated numbers, by the settings ReadStart and ReadEnd.
class CardNumber
{
public:
    // The count characters that start at the 1-based position; a position below 1 counts as 1,
    // one beyond the text or a negative count gives the empty number, a count past the end gives
    // the rest.
    static QString cut(const QString& buffer, int position, int count);
    // The first readEnd characters of fifteen zeros; empty below 1 or above 15.
    static QString zeroMask(int readEnd);
    // The number after the last one in text order, padded by the mask. False with the conversion
    // error when the last number is not a whole number.
    static bool next(const QString& lastGono, bool tableEmpty, int readEnd, QString* number, QString* error);
};
