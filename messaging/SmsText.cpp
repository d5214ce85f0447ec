/*
 * Converts message text between box form with bare line feeds and wire form with "\r\n" breaks,
 * and counts or truncates it in CP949 bytes in wire form.
 */
#include "SmsText.h"

#include "Cp949.h"

QString SmsText::toWire(const QString& boxText)
{
    // Normalising first keeps existing breaks single: "a\r\nb" becomes "a\nb" and then "a\r\nb",
    // not "a\r\r\nb".
    QString out = fromWire(boxText);
    out.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return out;
}

QString SmsText::fromWire(const QString& wireText)
{
    QString out = wireText;
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

int SmsText::byteLength(const QString& boxText)
{
    return Cp949::byteLength(toWire(boxText));
}

QString SmsText::cut(const QString& boxText, int maxBytes)
{
    QString wire = Cp949::truncate(toWire(boxText), maxBytes);
    // A cut that fell between "\r" and "\n" leaves a lone "\r", which is dropped rather than
    // turned into a line break by fromWire.
    if (wire.endsWith(QLatin1Char('\r'))) wire.chop(1);
    return fromWire(wire);
}
