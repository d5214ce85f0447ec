/*
 * Builds a whole compound file in memory around one stream: a header sector, then the stream's
 * sectors, one directory sector, the FAT sectors and any DIFAT sectors, in that order. The helpers
 * write little-endian fields and 128-byte directory entries. withSingleStream first settles how
 * many FAT and DIFAT sectors are needed, then fills each table so that the header and the DIFAT
 * point at every FAT sector.
 */
#include "CompoundFile.h"

#include <QtEndian>

namespace {
constexpr quint32 kFreeSect = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSect = 0xFFFFFFFD;
constexpr quint32 kDifSect = 0xFFFFFFFC;
constexpr quint32 kNoStream = 0xFFFFFFFF;
constexpr int kSector = 512;
constexpr int kPerSector = kSector / 4;
constexpr int kHeaderDifat = 109;
constexpr int kMiniCutoff = 4096;

void put16(QByteArray& b, int at, quint16 v)
{
    qToLittleEndian(v, b.data() + at);
}

void put32(QByteArray& b, int at, quint32 v)
{
    qToLittleEndian(v, b.data() + at);
}

QByteArray dirEntry(const QString& name, quint8 type, quint32 child, quint32 start, quint32 size)
{
    QByteArray e(128, '\0');
    // Names are cut to 31 UTF-16 units, and the length field counts bytes including the
    // terminating zero; e.g. "Root Entry" gives (10 + 1) * 2 = 22. An empty name stores length 0,
    // as for an unused entry.
    for (int i = 0; i < name.size() && i < 31; ++i)
        put16(e, i * 2, name.at(i).unicode());
    put16(e, 64, name.isEmpty() ? 0 : quint16((qMin<qsizetype>(name.size(), 31) + 1) * 2));
    e[66] = char(type);
    e[67] = 1; // black
    put32(e, 68, kNoStream);
    put32(e, 72, kNoStream);
    put32(e, 76, child);
    put32(e, 116, start);
    put32(e, 120, size);
    return e;
}
} // namespace

QByteArray CompoundFile::withSingleStream(const QString& streamName, QByteArray stream)
{
    // Padding to the cutoff keeps the stream in regular sectors. streamSize records the padded
    // length, so the zeros are read as part of the stream.
    if (stream.size() < kMiniCutoff) stream.append(QByteArray(kMiniCutoff - stream.size(), '\0'));
    const quint32 streamSize = quint32(stream.size());
    const int streamSectors = (stream.size() + kSector - 1) / kSector;
    stream.append(QByteArray(streamSectors * kSector - stream.size(), '\0'));

    // Sectors: the stream, one directory sector, the FAT, then the DIFAT beyond the header's 109.
    int fatSectors = 0;
    int difatSectors = 0;
    // The FAT must also map its own sectors and the DIFAT's, so the counts are raised until they
    // stop changing; e.g. a 1 MB stream takes 2,048 sectors plus 1 for the directory, which needs
    // 17 FAT sectors, and 2,066 sectors still fit in 17 * 128 = 2,176, with no DIFAT.
    for (;;) {
        const int total = streamSectors + 1 + fatSectors + difatSectors;
        const int needFat = (total + kPerSector - 1) / kPerSector;
        // Each DIFAT sector lists 127 FAT sectors, and its last slot links to the next DIFAT
        // sector.
        const int needDifat = needFat > kHeaderDifat ? (needFat - kHeaderDifat + kPerSector - 2) / (kPerSector - 1) : 0;
        if (needFat == fatSectors && needDifat == difatSectors) break;
        fatSectors = needFat;
        difatSectors = needDifat;
    }
    const int dirSector = streamSectors;
    const int firstFat = dirSector + 1;
    const int firstDifat = firstFat + fatSectors;
    const int totalSectors = firstDifat + difatSectors;

    QByteArray fat(fatSectors * kSector, '\xFF');
    for (int i = 0; i < streamSectors; ++i)
        put32(fat, i * 4, i + 1 < streamSectors ? quint32(i + 1) : kEndOfChain);
    put32(fat, dirSector * 4, kEndOfChain);
    for (int i = 0; i < fatSectors; ++i)
        put32(fat, (firstFat + i) * 4, kFatSect);
    for (int i = 0; i < difatSectors; ++i)
        put32(fat, (firstDifat + i) * 4, kDifSect);
    Q_ASSERT(totalSectors <= fatSectors * kPerSector);

    QByteArray header(kSector, '\0');
    const char signature[] = {'\xD0', '\xCF', '\x11', '\xE0', '\xA1', '\xB1', '\x1A', '\xE1'};
    memcpy(header.data(), signature, 8);
    put16(header, 24, 0x003E);
    put16(header, 26, 0x0003);
    put16(header, 28, 0xFFFE);
    put16(header, 30, 9);
    put16(header, 32, 6);
    put32(header, 44, quint32(fatSectors));
    put32(header, 48, quint32(dirSector));
    put32(header, 56, kMiniCutoff);
    put32(header, 60, kEndOfChain);
    put32(header, 64, 0);
    put32(header, 68, difatSectors > 0 ? quint32(firstDifat) : kEndOfChain);
    put32(header, 72, quint32(difatSectors));
    for (int i = 0; i < kHeaderDifat; ++i)
        put32(header, 76 + i * 4, i < fatSectors ? quint32(firstFat + i) : kFreeSect);

    QByteArray difat(difatSectors * kSector, '\xFF');
    for (int d = 0; d < difatSectors; ++d) {
        for (int j = 0; j < kPerSector - 1; ++j) {
            const int fatIndex = kHeaderDifat + d * (kPerSector - 1) + j;
            // FAT sectors beyond the header's 109 continue here, 127 per DIFAT sector.
            if (fatIndex < fatSectors) put32(difat, d * kSector + j * 4, quint32(firstFat + fatIndex));
        }
        put32(difat, d * kSector + (kPerSector - 1) * 4,
              d + 1 < difatSectors ? quint32(firstDifat + d + 1) : kEndOfChain);
    }

    QByteArray dir;
    // The root has entry 1 as its only child and no mini stream. The stream starts at sector 0
    // with its padded size. Two empty entries fill out the 512-byte directory sector.
    dir += dirEntry(QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
    dir += dirEntry(streamName, 2, kNoStream, 0, streamSize);
    dir += dirEntry(QString(), 0, kNoStream, 0, 0);
    dir += dirEntry(QString(), 0, kNoStream, 0, 0);

    QByteArray out;
    out.reserve(kSector * (totalSectors + 1));
    out += header;
    out += stream;
    out += dir;
    out += fat;
    out += difat;
    return out;
}
