/*
 * Converts text to and from CP949 with Qt's string converters, falling back to the local 8-bit
 * encoding when the codec is unavailable. Lengths are counted in encoded bytes, and truncate cuts
 * text by that count one character at a time.
 */
#include "Cp949.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {
// Width of one character (or surrogate pair) in CP949; characters the code page lacks are sent as '?'.
int charBytes(QStringView ch)
{
    // ASCII is one byte without building an encoder.
    if (ch.size() == 1 && ch.at(0).unicode() < 0x80)
        return 1;
    QStringEncoder enc("CP949", QStringEncoder::Flag::Stateless);
    // Without the codec every non-ASCII character is counted as two bytes.
    if (!enc.isValid())
        return 2;
    const QByteArray b = enc.encode(ch);
    // An empty encoding is counted as one byte.
    return b.isEmpty() ? 1 : int(b.size());
}
} // namespace

QByteArray Cp949::encode(const QString& text)
{
    QStringEncoder enc("CP949", QStringEncoder::Flag::Stateless);
    if (!enc.isValid())
        return text.toLocal8Bit();
    return enc.encode(text);
}

QString Cp949::decode(const QByteArray& bytes)
{
    QStringDecoder dec("CP949", QStringDecoder::Flag::Stateless);
    if (!dec.isValid())
        return QString::fromLocal8Bit(bytes);
    return dec.decode(bytes);
}

int Cp949::byteLength(const QString& text)
{
    bool ascii = true;
    for (QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    // Pure ASCII text has as many bytes as characters, so no encoding is needed.
    if (ascii)
        return int(text.size());
    return int(encode(text).size());
}

QString Cp949::truncate(const QString& text, int maxBytes)
{
    if (maxBytes <= 0)
        return QString();
    // Quick exits: with at most two bytes per character, 5 characters fit in maxBytes 10 without
    // measuring; otherwise the whole text is encoded once before cutting.
    if (text.size() <= maxBytes / 2 || byteLength(text) <= maxBytes)
        return text;
    int used = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        // A surrogate pair is measured and kept or dropped as one character.
        const qsizetype len = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const int w = charBytes(QStringView(text).mid(i, len));
        if (used + w > maxBytes)
            break;
        used += w;
        i += len;
    }
    return text.left(i);
}
