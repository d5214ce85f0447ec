#pragma once

#include <QString>

// The text of a message as the services count it: CP949 bytes, a line break being a carriage
// return and a line feed (two bytes). Edit boxes keep bare line feeds, so texts cross between
// the two forms here.
class SmsText
{
public:
    // Box text to the form sent, stored and counted (line breaks as "\r\n").
    static QString toWire(const QString& boxText);
    // Sent or stored text back to box text (line breaks as "\n").
    static QString fromWire(const QString& wireText);
    // Bytes of a box text in the sent form.
    static int byteLength(const QString& boxText);
    // The longest start of a box text that fits in maxBytes in the sent form; a line break is
    // never split in half.
    static QString cut(const QString& boxText, int maxBytes);
};
