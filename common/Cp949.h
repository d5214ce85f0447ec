#pragma once

#include <QByteArray>
#include <QString>

// Every text of the program is measured and stored in the Korean code page CP949:
// a Hangul syllable takes two bytes, ASCII one.
class Cp949
{
public:
    static QByteArray encode(const QString& text);
    static QString decode(const QByteArray& bytes);
    static int byteLength(const QString& text);
    // The longest prefix of text that fits in maxBytes, never splitting a character.
    static QString truncate(const QString& text, int maxBytes);
};
