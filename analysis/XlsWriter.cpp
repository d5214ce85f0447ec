/*
 * Builds an Excel 97-2003 (BIFF8) workbook in memory and hands it to CompoundFile as its only
 * stream. addRow turns each value into a NUMBER or LABELSST record and appends it to the current
 * Sheet's cell bytes, while texts are pooled once in m_strings and m_stringUses counts every use.
 * Nothing is laid out until workbookStream runs. It writes the globals (fonts, XFs, one BOUNDSHEET
 * per sheet, the shared string table), then each sheet's stream, and patches every BOUNDSHEET with
 * the offset where its sheet begins. All sheets share the titles and column widths.
 */
#include "XlsWriter.h"

#include "CompoundFile.h"
#include "SheetName.h"

#include <QtEndian>

namespace {
constexpr quint16 kBof = 0x0809;
constexpr quint16 kEof = 0x000A;
constexpr quint16 kCodepage = 0x0042;
constexpr quint16 kWindow1 = 0x003D;
constexpr quint16 kDateMode = 0x0022;
constexpr quint16 kFont = 0x0031;
constexpr quint16 kXf = 0x00E0;
constexpr quint16 kStyle = 0x0293;
constexpr quint16 kBoundSheet = 0x0085;
constexpr quint16 kSst = 0x00FC;
constexpr quint16 kContinue = 0x003C;
constexpr quint16 kExtSst = 0x00FF;
constexpr quint16 kDimensions = 0x0200;
constexpr quint16 kWindow2 = 0x023E;
constexpr quint16 kColInfo = 0x007D;
constexpr quint16 kLabelSst = 0x00FD;
constexpr quint16 kNumber = 0x0203;
// Most data bytes one BIFF8 record may carry; a longer shared string table goes on in CONTINUE
// records.
constexpr int kMaxRecordData = 8224;
// XF indexes used by cells: workbookStream writes 15 style XFs (0-14), so the plain cell XF lands
// at index 15 and the bold title XF at 16.
constexpr quint16 kCellXf = 15;
constexpr quint16 kTitleXf = 16;
// Texts longer than this many characters are cut before they reach the string table.
constexpr int kMaxCellText = 32767;

// Appends values little-endian, as every BIFF8 field is stored; utf16 writes each QChar as one
// 16-bit unit, so a character outside the BMP takes two.
class Bytes
{
public:
    QByteArray data;
    void u8(quint8 v) { data.append(char(v)); }
    void u16(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        data.append(b, 2);
    }
    void u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        data.append(b, 4);
    }
    void f64(double v)
    {
        char b[8];
        qToLittleEndian(v, b);
        data.append(b, 8);
    }
    void utf16(const QString& s)
    {
        for (const QChar c : s)
            u16(c.unicode());
    }
};

// Every record is a 2-byte type, a 2-byte data length and the data; callers keep the data within
// kMaxRecordData, which appendSst does by splitting.
void record(QByteArray& out, quint16 type, const QByteArray& data)
{
    Bytes b;
    b.u16(type);
    b.u16(quint16(data.size()));
    out += b.data;
    out += data;
}

// The kind tells the substream apart: workbookStream passes one value for the globals, sheetStream
// another for each worksheet.
QByteArray bof(quint16 kind)
{
    Bytes b;
    b.u16(0x0600);
    b.u16(kind);
    b.u16(0x0DBB);
    b.u16(0x07CC);
    b.u32(0);
    b.u32(0x00000006);
    return b.data;
}

// One FONT record for Arial; only the weight differs between the plain and the bold variant.
QByteArray font(bool bold)
{
    Bytes b;
    b.u16(200); // 10 points
    b.u16(0);
    b.u16(0x7FFF);
    b.u16(bold ? 700 : 400);
    b.u16(0);
    b.u8(0);
    b.u8(0);
    b.u8(0);
    b.u8(0);
    const QString name = QStringLiteral("Arial");
    // The name's length goes in one byte, followed by the same option byte written before every
    // UTF-16 string in this file.
    b.u8(quint8(name.size()));
    b.u8(0x01);
    b.utf16(name);
    return b.data;
}

// The style flag picks between the two words written for the style XFs and for the cell XFs;
// usedAttributes fills the byte of attributes this XF sets itself.
QByteArray xf(quint16 fontIndex, bool style, quint8 usedAttributes)
{
    Bytes b;
    b.u16(fontIndex);
    b.u16(0); // General
    b.u16(style ? 0xFFF5 : 0x0001);
    b.u8(0x20); // bottom aligned
    b.u8(0);
    b.u8(0);
    b.u8(usedAttributes);
    b.u16(0);
    b.u16(0);
    b.u32(0);
    b.u16(0x20C0);
    return b.data;
}

// Sheet names: a one-byte character count, the option byte, then the UTF-16 characters, so a name
// must stay under 256 characters.
QByteArray shortString(const QString& s)
{
    Bytes b;
    b.u8(quint8(s.size()));
    b.u8(0x01);
    b.utf16(s);
    return b.data;
}

// Only these types become number cells; bool, QDate and numeric text go through toString and
// become text.
bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}
} // namespace

XlsWriter::XlsWriter(const QStringList& titles, const QList<int>& widths, const QString& listTitle)
    : m_titles(titles), m_widths(widths), m_listTitle(listTitle)
{
    // A sheet with its title row exists from the start, so addRow can always use m_sheets.last().
    startSheet();
}

void XlsWriter::startSheet()
{
    m_sheets.append(Sheet());
    Sheet& sheet = m_sheets.last();
    for (int c = 0; c < m_titles.size(); ++c)
        addCell(sheet, 0, c, m_titles[c], kTitleXf);
    // The title row occupies row 0; data rows start at 1.
    sheet.rows = 1;
}

int XlsWriter::stringIndex(const QString& text)
{
    // Every use is counted, duplicates included, because the SST header needs both totals.
    // Example: adding "A", "B", "A" gives indexes 0, 1, 0, three uses and two strings.
    ++m_stringUses;
    auto it = m_stringIndex.constFind(text);
    if (it != m_stringIndex.constEnd()) return it.value();
    const int i = int(m_strings.size());
    m_strings << text;
    m_stringIndex.insert(text, i);
    return i;
}

void XlsWriter::addCell(Sheet& sheet, int row, int column, const QVariant& value, quint16 xf)
{
    // Invalid and null values write no record, leaving the cell empty.
    if (!value.isValid() || value.isNull()) return;
    Bytes b;
    b.u16(quint16(row));
    b.u16(quint16(column));
    b.u16(xf);
    if (isNumber(value)) {
        // The record carries the value as a little-endian double, integers included.
        b.f64(value.toDouble());
        record(sheet.cells, kNumber, b.data);
        return;
    }
    const QString text = value.toString().left(kMaxCellText);
    // Empty text writes no cell, so the string table never receives an empty string.
    if (text.isEmpty()) return;
    b.u32(quint32(stringIndex(text)));
    record(sheet.cells, kLabelSst, b.data);
}

void XlsWriter::addRow(const QVariantList& cells)
{
    // The row count includes the title row, so the first sheet takes 65,535 data rows. After that
    // many calls rows reaches MaxRowsPerSheet, and the next call opens a new sheet with its own
    // title row.
    if (m_sheets.last().rows >= MaxRowsPerSheet) startSheet();
    Sheet& sheet = m_sheets.last();
    // Columns past 256 are dropped.
    for (int c = 0; c < cells.size() && c < 256; ++c)
        addCell(sheet, sheet.rows, c, cells[c], kCellXf);
    ++sheet.rows;
}

QByteArray XlsWriter::sheetStream(const Sheet& sheet) const
{
    QByteArray out;
    record(out, kBof, bof(0x0010));
    // Column records and the sheet's bounds follow the titles, capped at 256 like the cells.
    const int columns = qMin<qsizetype>(m_titles.size(), 256);
    for (int c = 0; c < columns; ++c) {
        Bytes b;
        b.u16(quint16(c));
        b.u16(quint16(c));
        // Width in 1/256 of a character: a missing width defaults to 10 and the value is clamped
        // to 1..255, so 12 becomes 3072.
        b.u16(quint16(qBound(1, m_widths.value(c, 10), 255) * 256));
        b.u16(kCellXf);
        b.u16(0);
        b.u16(0);
        record(out, kColInfo, b.data);
    }
    Bytes dim;
    dim.u32(0);
    // The bounds are written as counts from 0; rows includes the title row.
    dim.u32(quint32(sheet.rows));
    dim.u16(0);
    dim.u16(quint16(columns));
    dim.u16(0);
    record(out, kDimensions, dim.data);
    Bytes w2;
    w2.u16(0x06B6);
    w2.u16(0);
    w2.u16(0);
    w2.u16(0x0040);
    w2.u16(0);
    w2.u16(0);
    w2.u16(0);
    w2.u32(0);
    record(out, kWindow2, w2.data);
    // The cells were encoded in addRow and go between WINDOW2 and EOF as they are.
    out += sheet.cells;
    record(out, kEof, QByteArray());
    return out;
}

// The shared strings, split over CONTINUE records; a string cut by a record boundary goes on with
// its option byte again. EXTSST then points at every eighth string (or more, for long tables).
void XlsWriter::appendSst(QByteArray& globals) const
{
    // The bucket size grows so that EXTSST has at most 128 entries: 500 strings give 8 per bucket,
    // 2,000 give (2000+127)/128 = 16.
    const int bucket = qMax(8, int((m_strings.size() + 127) / 128));
    struct BucketStart
    {
        quint32 streamPos;
        quint16 recordOffset;
    };
    QList<BucketStart> buckets;

    // current gathers the data of the record being filled. recordStart is where that record's
    // header begins in globals, so a string's stream position is recordStart + 4 + the bytes
    // already gathered.
    QByteArray current;
    quint16 currentType = kSst;
    int recordStart = int(globals.size());
    // Writes the gathered data as one record and starts the next one of nextType, which after the
    // first flush is always CONTINUE.
    auto flush = [&](quint16 nextType) {
        record(globals, currentType, current);
        current.clear();
        currentType = nextType;
        recordStart = int(globals.size());
    };
    {
        Bytes head;
        // SST header: total uses first, then the number of distinct strings.
        head.u32(m_stringUses);
        head.u32(quint32(m_strings.size()));
        current = head.data;
    }
    for (int i = 0; i < m_strings.size(); ++i) {
        const QString& s = m_strings[i];
        // Header and at least one character stay together.
        if (current.size() + 3 + (s.isEmpty() ? 0 : 2) > kMaxRecordData) flush(kContinue);
        // Taken after the possible flush, so a bucket points at the string header where it
        // actually lands.
        if (i % bucket == 0) buckets.append({quint32(recordStart + 4 + current.size()), quint16(4 + current.size())});
        Bytes head;
        head.u16(quint16(s.size()));
        head.u8(0x01);
        current += head.data;
        int at = 0;
        while (at < s.size()) {
            // Room is counted in whole characters, and an odd spare byte stays unused. Example:
            // with 8,000 bytes gathered, a 200-character string puts 112 characters here, flushes,
            // writes the option byte and then the other 88 into the CONTINUE record.
            const int room = (kMaxRecordData - int(current.size())) / 2;
            if (room <= 0) {
                flush(kContinue);
                current.append(char(0x01));
                continue;
            }
            const int n = qMin(room, int(s.size()) - at);
            Bytes chars;
            chars.utf16(s.mid(at, n));
            current += chars.data;
            at += n;
        }
    }
    // Writes the last partial record; the type handed over is not used afterwards.
    flush(kContinue);

    Bytes ext;
    // EXTSST: strings per bucket, then for each bucket its absolute stream position, its offset
    // within its record and a reserved zero.
    ext.u16(quint16(bucket));
    for (const BucketStart& b : buckets) {
        ext.u32(b.streamPos);
        ext.u16(b.recordOffset);
        ext.u16(0);
    }
    record(globals, kExtSst, ext.data);
}

QByteArray XlsWriter::workbookStream() const
{
    const QList<Sheet>& sheets = m_sheets;
    QByteArray globals;
    record(globals, kBof, bof(0x0005));
    {
        Bytes b;
        b.u16(1200);
        record(globals, kCodepage, b.data);
    }
    {
        Bytes b;
        b.u16(0);
        b.u16(0);
        b.u16(0x4000);
        b.u16(0x2000);
        b.u16(0x0038);
        b.u16(0);
        b.u16(0);
        b.u16(1);
        b.u16(0x0258);
        record(globals, kWindow1, b.data);
    }
    {
        Bytes b;
        b.u16(0);
        record(globals, kDateMode, b.data);
    }
    // Fonts 0-3 and 5 (there is no font 4); 5 is the bold one of the title row.
    for (int i = 0; i < 4; ++i)
        record(globals, kFont, font(false));
    record(globals, kFont, font(true));
    for (int i = 0; i < 15; ++i)
        record(globals, kXf, xf(0, true, i == 0 ? 0x00 : 0xF4));
    record(globals, kXf, xf(0, false, 0x00));
    record(globals, kXf, xf(5, false, 0x08));
    {
        Bytes b;
        b.u16(0x8000);
        b.u8(0);
        b.u8(0xFF);
        record(globals, kStyle, b.data);
    }
    QList<int> boundSheetAt;
    for (int i = 0; i < sheets.size(); ++i) {
        // Offset of this BOUNDSHEET's position field: just past the 4-byte record header, within
        // globals, which also begins the final stream.
        boundSheetAt << int(globals.size()) + 4;
        Bytes b;
        b.u32(0); // filled in below
        b.u16(0);
        // Sheets are numbered from 1 in their names.
        b.data += shortString(SheetName::of(m_listTitle, i + 1));
        record(globals, kBoundSheet, b.data);
    }
    // EXTSST positions come from globals.size() while globals grows. They stay right in the final
    // stream because globals is its start and only the fixed-size BOUNDSHEET position fields
    // change later.
    appendSst(globals);
    record(globals, kEof, QByteArray());

    QByteArray stream = globals;
    for (int i = 0; i < sheets.size(); ++i) {
        // Each sheet's BOF sits where the stream ends before that sheet is appended, so that size
        // is patched into its BOUNDSHEET.
        qToLittleEndian(quint32(stream.size()), stream.data() + boundSheetAt[i]);
        stream += sheetStream(sheets[i]);
    }
    return stream;
}

QByteArray XlsWriter::fileData() const
{
    // The BIFF8 workbook is kept as one stream named Workbook inside a compound file.
    return CompoundFile::withSingleStream(QStringLiteral("Workbook"), workbookStream());
}
