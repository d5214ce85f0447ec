#pragma once

#include <QByteArray>
#include <QString>

// The container of an Excel 97 workbook (an OLE compound file, version 3, 512-byte sectors)
// holding one stream. Streams are padded to 4096 bytes so that no mini stream is needed.
class CompoundFile
{
public:
    static QByteArray withSingleStream(const QString& streamName, QByteArray stream);
};
