/*
 * Exports a data set's chosen columns to a file as tab text, CSV, HTML, RTF, XLS or XLSX.
 * ListExport::begin chooses a Sink for the format and wraps it in a SinkOutput, or builds an
 * XlsxOutput for workbooks, then opens it. writePage then either fetches kPage rows or reads raw
 * cells, when both the output and the data set allow it, and passes them on. finish completes the
 * file. Sinks collect bytes in a buffer that SinkOutput empties after each page. Both outputs
 * write under a temporary name, so the chosen name receives only a complete file.
 */
#include "ListExporter.h"

#include "DataSet.h"
#include "DataSetModel.h"
#include "XlsWriter.h"
#include "XlsxWriter.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStringList>
#include <QTime>
#include <cmath>
#include <filesystem>
#include <memory>

namespace {
// Rows per page, both for reading from the data set and for each call to writePage.
constexpr int kPage = 1000;
// A4 less 1 cm of margins (567 twips a side), in twips.
constexpr int kRtfPortraitWidth = 11906 - 2 * 567;
// 16838 is the A4 long side in twips, so 15704 twips are printable across a landscape page. In
// portrait the printable width is 10772.
constexpr int kRtfLandscapeWidth = 16838 - 2 * 567;

QString rtfText(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}'))
            out += QLatin1Char('\\') + c;
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\line ");
        else if (c == QLatin1Char('\r') || c == QLatin1Char('\t'))
            out += QLatin1Char(' ');
        else if (u < 0x20)
            continue;
        else if (u < 0x80)
            out += c;
        else
            out += QStringLiteral("\\u%1?").arg(qint16(u));
    }
    return out;
}

// Plain numbers for the machine-read formats: whole values without a fraction.
QVariant rawNumber(const QVariant& v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    // A value that does not convert stays as text, so a non-numeric value in a numeric field is
    // still written.
    if (!ok) return v.toString();
    return d;
}

QString rawNumberText(const QVariant& v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) return v.toString();
    // Fifteen significant digits in 'g' form: 3.0 becomes "3" and 0.1 becomes "0.1", with no
    // trailing zeros.
    return QString::number(d, 'g', 15);
}

// The call order is begin, then row or cells for each record, with take after each page, then a
// final take before end. end returns the trailing bytes, which for XlsSink is the whole file.
class Sink
{
public:
    virtual ~Sink() = default;
    virtual void begin(const QStringList& titles) = 0;
    virtual void row(const QList<const FieldDef*>& defs, const Row& values, const QList<int>& fields) = 0;
    // Formats that write a row straight from the engine's cells (those of the chosen fields, in order).
    virtual bool takesCells() const { return false; }
    virtual void cells(const QList<const FieldDef*>&, const CellValue*) {}
    virtual QByteArray end() = 0;
    // Bytes ready to write now, for the streaming formats.
    QByteArray take()
    {
        // Hands over and empties the buffer, so each page's bytes are written once and the buffer
        // never grows past one page.
        QByteArray b = m_buffer;
        m_buffer.clear();
        return b;
    }

protected:
    QByteArray m_buffer;
};

// Appends a cell's UTF-8 bytes as the delimited formats want them: CSV quotes a value with a comma,
// quote or line break (doubling its quotes); plain text turns tabs and line breaks into blanks.
// This runs for every cell of a list, so ASCII text, nearly all of it, is copied byte for byte
// without a converted copy of its own.
void appendDelimitedCell(QByteArray& out, const QString& text, bool csv)
{
    const auto* begin = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t* end = begin + text.size();
    // A single pass decides two things at once: whether the text needs quoting or replacing, and
    // whether it can take the byte-copy path. Only characters below 0x80 can be special, so
    // non-ASCII text never changes how a value is quoted.
    bool ascii = true;
    bool special = false;
    for (const char16_t* c = begin; c != end; ++c) {
        if (*c >= 0x80)
            ascii = false;
        else if (*c == u'\r' || *c == u'\n' || (csv ? (*c == u',' || *c == u'"') : *c == u'\t'))
            special = true;
    }
    if (!special) {
        if (ascii) {
            const qsizetype at = out.size();
            // Each UTF-16 unit below 0x80 is the same value as its UTF-8 byte, so narrowing unit
            // by unit gives the same bytes as toUtf8(). For example, "abc" becomes 3 bytes.
            out.resize(at + text.size());
            char* to = out.data() + at;
            for (const char16_t* c = begin; c != end; ++c)
                *to++ = char(*c);
        } else {
            out += text.toUtf8();
        }
        return;
    }
    if (csv) {
        out += '"';
        // For example, a"b is written as "a""b", and a,b as "a,b" in quotes.
        out += QString(text).replace(QLatin1Char('"'), QLatin1String("\"\"")).toUtf8();
        out += '"';
        return;
    }
    QString t = text;
    t.replace(QLatin1Char('\t'), QLatin1Char(' '));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    out += t.toUtf8();
}

// Appends a text's UTF-8 bytes as appendDelimitedCell() appends the same text.
void appendDelimitedBytes(QByteArray& out, const char* text, qsizetype size, bool csv)
{
    const char* end = text + size;
    bool special = false;
    // Every byte of a multi-byte UTF-8 sequence is 0x80 or above, so checking byte by byte for
    // ASCII specials decides exactly as appendDelimitedCell does on the decoded text.
    for (const char* c = text; c != end && !special; ++c)
        special = *c == '\r' || *c == '\n' || (csv ? (*c == ',' || *c == '"') : *c == '\t');
    if (!special) {
        out.append(text, size);
        return;
    }
    if (csv) {
        out += '"';
        for (const char* c = text; c != end; ++c) {
            if (*c == '"') out += '"';
            out += *c;
        }
        out += '"';
        return;
    }
    for (const char* c = text; c != end; ++c)
        out += *c == '\t' || *c == '\r' || *c == '\n' ? ' ' : *c;
}

// Digits of a whole number, with a comma between each three when grouped.
void appendDigits(QByteArray& out, qint64 n, bool grouped)
{
    char digits[32];
    char* p = digits + sizeof digits;
    const bool negative = n < 0;
    // Negating in unsigned arithmetic also handles the smallest qint64, which has no positive
    // counterpart. The 32-byte buffer holds 19 digits, 6 commas and a sign.
    quint64 u = negative ? 0 - quint64(n) : quint64(n);
    int count = 0;
    do {
        // Digits are written from the right. With grouping, 1234567 comes out as "1,234,567".
        if (grouped && count && count % 3 == 0) *--p = ',';
        *--p = char('0' + u % 10);
        u /= 10;
        ++count;
    } while (u);
    if (negative) *--p = '-';
    out.append(p, digits + sizeof digits - p);
}

// A whole number the way QString::number(double, 'g', 15) writes it, for the values a table gives
// as integers; false where that would not be plain digits (15 digits or more).
bool appendWholeNumber(QByteArray& out, qint64 n)
{
    // Only values of at most 14 digits (up to 99999999999999) pass. These are the ones that 'g'
    // with 15 significant digits writes as plain digits.
    if (n <= -100000000000000LL || n >= 100000000000000LL) return false;
    appendDigits(out, n, false);
    return true;
}

bool appendWholeNumber(QByteArray& out, const QVariant& v)
{
    // Only integer variants qualify. A double, even a whole one, returns false and goes through
    // rawNumberText.
    switch (v.typeId()) {
    case QMetaType::LongLong:
        return appendWholeNumber(out, v.toLongLong());
    case QMetaType::Int:
        return appendWholeNumber(out, qint64(v.toInt()));
    default:
        return false;
    }
}

// A date field's text of blanks and dashes, which shows as no date.
bool isBlankDateText(const char* text, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        // An empty text also counts as blank.
        if (text[i] != ' ' && text[i] != '-') return false;
    }
    return true;
}

class DelimitedSink : public Sink
{
public:
    explicit DelimitedSink(bool csv) : m_csv(csv) {}
    void begin(const QStringList& titles) override
    {
        // The UTF-8 byte order mark goes first, once, before the header line.
        m_buffer += "\xEF\xBB\xBF"; // lets spreadsheets read the Korean text as UTF-8
        for (qsizetype i = 0; i < titles.size(); ++i) {
            if (i) m_buffer += separator();
            appendDelimitedCell(m_buffer, titles[i], m_csv);
        }
        m_buffer += "\r\n";
    }
    void row(const QList<const FieldDef*>& defs, const Row& values, const QList<int>& fields) override
    {
        // A missing or out-of-range field is written as an empty cell, so every line keeps the
        // same number of separators.
        static const QVariant none;
        for (int i = 0; i < fields.size(); ++i) {
            if (i) m_buffer += separator();
            const int f = fields[i];
            value(*defs[i], f >= 0 && f < values.size() ? values[f] : none);
        }
        m_buffer += "\r\n";
    }
    bool takesCells() const override { return true; }
    // The same bytes as row() writes for the same values; the common cells (texts shown as they
    // are, whole numbers) without a QString between.
    void cells(const QList<const FieldDef*>& defs, const CellValue* cells) override
    {
        for (qsizetype i = 0; i < defs.size(); ++i) {
            if (i) m_buffer += separator();
            cell(*defs[i], cells[i]);
        }
        m_buffer += "\r\n";
    }
    QByteArray end() override { return QByteArray(); }

private:
    void value(const FieldDef& def, const QVariant& v)
    {
        // Null values leave the cell empty between its separators.
        if (!v.isValid() || v.isNull()) return;
        if (m_csv && def.isNumeric()) {
            if (!appendWholeNumber(m_buffer, v)) appendDelimitedCell(m_buffer, rawNumberText(v), true);
            return;
        }
        appendDelimitedCell(m_buffer, ListExporter::displayText(def, v), m_csv);
    }
    void cell(const FieldDef& def, const CellValue& c)
    {
        switch (c.kind) {
        // Every case that breaks out of the switch falls back to value() with the cell turned into
        // a QVariant, so unusual cells are still written in row()'s form.
        case CellValue::Kind::Null:
            return;
        case CellValue::Kind::Integer:
            if (m_csv && def.isNumeric()) {
                // Values of 15 digits or more fail here and fall back to value(), which writes
                // them with rawNumberText.
                if (appendWholeNumber(m_buffer, c.integer)) return;
            } else if (def.type == FieldType::Logical) {
                break;
            } else if (def.displayFormat.isEmpty()) {
                appendDigits(m_buffer, c.integer, false);
                return;
            } else if (c.integer > -(qint64(1) << 53) && c.integer < (qint64(1) << 53)) {
                // The display pattern's whole number, exact as a double below 2^53.
                appendDigits(m_buffer, c.integer, def.displayFormat.contains(QLatin1Char(',')));
                return;
            }
            break;
        case CellValue::Kind::Double:
            // Only whole values below 10^14 are plain digits in either way of writing them (-0 is not).
            if (!(std::abs(c.real) < 1e14) || def.type == FieldType::Logical) break;
            if (m_csv && def.isNumeric()) {
                // A fraction or a negative zero falls back to value(), so 2.5 and -0 are written
                // by rawNumberText.
                if (c.real != std::trunc(c.real) || (c.real == 0 && std::signbit(c.real))) break;
                appendDigits(m_buffer, qint64(c.real), false);
                return;
            }
            if (!def.displayFormat.isEmpty()) {
                // Rounds to the nearest whole number and adds thousands commas when the display
                // pattern contains a comma. For example, 1234.6 becomes "1,235".
                appendDigits(m_buffer, qRound64(c.real), def.displayFormat.contains(QLatin1Char(',')));
                return;
            }
            break;
        case CellValue::Kind::Text:
            if (!(m_csv && def.isNumeric()) && def.type != FieldType::Logical && def.displayFormat.isEmpty()) {
                // A date text made only of blanks and dashes leaves the cell empty, just as
                // displayText returns no text for a blank date.
                if (!(def.dateText && isBlankDateText(c.data, c.size)))
                    appendDelimitedBytes(m_buffer, c.data, c.size, m_csv);
                return;
            }
            break;
        default:
            break;
        }
        value(def, c.toVariant());
    }
    // Used both between titles and between cells, so the header and the data rows stay aligned.
    char separator() const { return m_csv ? ',' : '\t'; }
    bool m_csv;
};

class HtmlSink : public Sink
{
public:
    void begin(const QStringList& titles) override
    {
        // The header row is written in begin, and end closes the table and the document. Row bytes
        // are built per line and then converted to UTF-8.
        m_buffer += "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title></title>\r\n</head>\r\n"
                    "<body>\r\n<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\r\n<thead>\r\n<tr>";
        for (const QString& t : titles)
            m_buffer += ("<th>" + t.toHtmlEscaped() + "</th>").toUtf8();
        m_buffer += "</tr>\r\n</thead>\r\n<tbody>\r\n";
    }
    void row(const QList<const FieldDef*>& defs, const Row& values, const QList<int>& fields) override
    {
        QString line = QStringLiteral("<tr>");
        for (int i = 0; i < fields.size(); ++i) {
            // Out-of-range field indexes give an invalid value from values.value(), which displays
            // as empty.
            const QString text = ListExporter::displayText(*defs[i], values.value(fields[i]));
            line += defs[i]->isNumeric() ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>");
            // An empty cell gets a non-breaking space, which keeps its content from being empty.
            line += text.isEmpty() ? QStringLiteral("&nbsp;") : text.toHtmlEscaped();
            line += QStringLiteral("</td>");
        }
        line += QStringLiteral("</tr>\r\n");
        m_buffer += line.toUtf8();
    }
    QByteArray end() override { return "</tbody>\r\n</table>\r\n</body>\r\n</html>\r\n"; }
};

class RtfSink : public Sink
{
public:
    explicit RtfSink(const QList<int>& widths) : m_widths(widths) {}
    void begin(const QStringList& titles) override
    {
        // Cell widths in twips from the screen widths; a table wider than an A4 page turns the page
        // and, if still too wide, shrinks every column alike so that the table ends at the margin.
        QList<int> twips;
        int total = 0;
        for (int w : m_widths) {
            // Screen pixels become twips at 15 per pixel (1440 / 96), with a floor of 300 twips
            // per column. For example, widths of 100 and 200 px give 1500 + 3000 = 4500 twips,
            // which fits in portrait.
            twips << qMax(300, w * 15);
            total += twips.last();
        }
        const bool landscape = total > kRtfPortraitWidth;
        const int printable = landscape ? kRtfLandscapeWidth : kRtfPortraitWidth;
        // For example, 20000 twips turns the page to landscape, and the scale is 15704 / 20000 ≈
        // 0.785. That keeps the 9-point size (\fs18 is in half-points). Only a scale below 0.75
        // drops the text to 7 points.
        const double scale = total > printable ? double(printable) / total : 1.0;
        m_buffer += "{\\rtf1\\ansi\\ansicpg949\\deff0\\uc1\r\n"
                    "{\\fonttbl{\\f0\\fnil\\fcharset129 Gulim;}}\r\n";
        m_buffer += landscape ? "\\landscape\\paperw16838\\paperh11906" : "\\paperw11906\\paperh16838";
        m_buffer += "\\margl567\\margr567\\margt567\\margb567\\f0";
        m_buffer += scale < 0.75 ? "\\fs14\r\n" : "\\fs18\r\n";
        if (landscape) m_buffer += "\\sectd\\lndscpsxn\\pgwsxn16838\\pghsxn11906\r\n";
        int edge = 0;
        m_rowDef = "\\trowd\\trgaph60\\trleft0";
        for (int i = 0; i < twips.size(); ++i) {
            // \cellx takes each cell's right edge, counted from the table's left. Casting each
            // scaled width to int can leave the sum short of the margin, so when scaling the last
            // edge is set to exactly the printable width.
            edge = i + 1 == twips.size() && scale < 1.0 ? printable : edge + int(twips[i] * scale);
            m_rowDef += QStringLiteral("\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
                                       "\\clbrdrr\\brdrs\\brdrw10\\cellx%1")
                            .arg(edge)
                            .toLatin1();
        }
        // The header row reuses the row definition built above, so the titles line up with every
        // data row.
        line(titles, true);
    }
    void row(const QList<const FieldDef*>& defs, const Row& values, const QList<int>& fields) override
    {
        QStringList cells;
        for (int i = 0; i < fields.size(); ++i)
            cells << ListExporter::displayText(*defs[i], values.value(fields[i]));
        line(cells, false);
    }
    QByteArray end() override { return "\\pard\\par\r\n}\r\n"; }

private:
    void line(const QStringList& cells, bool bold)
    {
        m_buffer += m_rowDef + "\r\n";
        for (const QString& c : cells) {
            m_buffer += bold ? "\\pard\\intbl\\b " : "\\pard\\intbl ";
            // rtfText produces only ASCII, so toLatin1 loses nothing.
            m_buffer += rtfText(c).toLatin1();
            m_buffer += bold ? "\\b0\\cell\r\n" : "\\cell\r\n";
        }
        m_buffer += "\\row\r\n";
    }
    QList<int> m_widths;
    QByteArray m_rowDef;
};

class XlsSink : public Sink
{
public:
    XlsSink(const QStringList& titles, const QList<int>& widths, const QString& listTitle)
        : m_writer(titles, charWidths(widths), listTitle)
    {
    }
    // Titles reach the writer through the constructor, and the writer builds the whole file
    // itself. As a result take() returns nothing until end() gives back the complete file.
    void begin(const QStringList&) override {}
    void row(const QList<const FieldDef*>& defs, const Row& values, const QList<int>& fields) override
    {
        QVariantList cells;
        for (int i = 0; i < fields.size(); ++i) {
            const QVariant v = values.value(fields[i]);
            // Numeric fields are passed as numbers where they convert, so the spreadsheet can
            // calculate with them. Other values are passed as their displayed text.
            if (!v.isValid() || v.isNull())
                cells << QVariant();
            else if (defs[i]->isNumeric())
                cells << rawNumber(v);
            else
                cells << ListExporter::displayText(*defs[i], v);
        }
        m_writer.addRow(cells);
    }
    QByteArray end() override { return m_writer.fileData(); }

private:
    static QList<int> charWidths(const QList<int>& pixels)
    {
        QList<int> out;
        // Roughly 7 pixels per character, with at least 4 characters. For example, 100 px gives
        // 14.
        for (int p : pixels)
            out << qMax(4, p / 7);
        return out;
    }
    XlsWriter m_writer;
};
} // namespace

QString ListExporter::dialogFilter()
{
    // The order of these filters decides the format in formatOfFilter, so reordering them changes
    // which format each filter maps to.
    return QStringLiteral("텍스트 파일 (*.txt);;쉼표 구분자 텍스트 파일 (*.csv);;HTML file (*.htm);;"
                          "서식 있는 텍스트 파일 (*.rtf);;엑셀 파일 (*.xls);;엑셀 통합 문서 (*.xlsx)");
}

bool ListExporter::formatOfFilter(const QString& selectedFilter, Format* format)
{
    const QStringList filters = dialogFilter().split(QStringLiteral(";;"));
    const int i = int(filters.indexOf(selectedFilter));
    if (i < 0) return false;
    *format = Format(i + 1);
    return true;
}

QString ListExporter::extension(Format format)
{
    switch (format) {
    case Format::Text:
        return QStringLiteral("txt");
    case Format::Csv:
        return QStringLiteral("csv");
    case Format::Html:
        return QStringLiteral("htm");
    case Format::Rtf:
        return QStringLiteral("rtf");
    case Format::Xls:
        return QStringLiteral("xls");
    case Format::Xlsx:
        return QStringLiteral("xlsx");
    }
    return QString();
}

QString ListExporter::withExtension(const QString& fileName, Format format)
{
    const QString ext = extension(format);
    if (fileName.right(ext.size()).compare(ext, Qt::CaseInsensitive) == 0) return fileName;
    return fileName + QLatin1Char('.') + ext;
}

ListExporter::Format ListExporter::resolve(const QString& typedName, const QString& selectedFilter, QString* fileName)
{
    const QString suffix = QFileInfo(typedName).suffix();
    for (int f = int(Format::Text); f <= int(Format::Xlsx); ++f) {
        // An extension typed in the name decides the format, whatever filter is selected. For
        // example, "list.CSV" with the text filter still exports as CSV.
        if (!suffix.isEmpty() && suffix.compare(extension(Format(f)), Qt::CaseInsensitive) == 0) {
            *fileName = typedName;
            return Format(f);
        }
    }
    Format format = Format::Text;
    // An unknown filter leaves the format as Text, and the format's extension is added when the
    // name does not already end in it.
    formatOfFilter(selectedFilter, &format);
    *fileName = withExtension(typedName, format);
    return format;
}

QString ListExporter::displayText(const FieldDef& def, const QVariant& value)
{
    // Null values and blank dates display as empty. Logical fields display as True or False. A
    // display pattern formats the number. A plain double is written with 15 significant digits,
    // and anything else uses its own text.
    if (!value.isValid() || value.isNull() || def.isBlankDate(value)) return QString();
    if (def.type == FieldType::Logical) return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (!def.displayFormat.isEmpty()) return DataSetModel::formatNumber(value, def.displayFormat);
    if (value.typeId() == QMetaType::Double) return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

namespace {
QString openError(const QString& path, const QString& reason)
{
    // The path is shown with the platform's separators. Carriage returns split the message into
    // the text, the path and the reason.
    return QStringLiteral("파일을 만들 수 없습니다.\r%1\r(%2)").arg(QDir::toNativeSeparators(path), reason);
}

QString writeError(const QString& path, const QString& reason)
{
    return QStringLiteral(
               "파일을 끝까지 쓰지 못해 저장하지 않았습니다. 디스크 공간과 쓰기 권한을 확인하세요.\r%1\r(%2)")
        .arg(QDir::toNativeSeparators(path), reason);
}

// Two-digit (or longer) runs of a text as a number; -1 unless every one is a digit.
int digitsAt(const QString& text, int from, int count)
{
    int n = 0;
    for (int i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        // A non-digit gives -1, which makes the QDate or QTime built from it invalid. The caller
        // has already checked the text's length, so the indexes stay in range.
        if (c < u'0' || c > u'9') return -1;
        n = n * 10 + (c - u'0');
    }
    return n;
}

// "yyyy-MM-dd" that names a real day.
bool asDate(const QString& text, QDate* date)
{
    if (text.size() != 10 || text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-')) return false;
    *date = QDate(digitsAt(text, 0, 4), digitsAt(text, 5, 2), digitsAt(text, 8, 2));
    // A year of 0000 gives 0, which QDate treats as invalid, and a non-digit year gives -1, which
    // QDate allows. The year() > 0 check rejects both, so only years 1 and later become dates.
    return date->isValid() && date->year() > 0;
}

// "HH:mm:ss" of a real time of day, as milliseconds.
bool asTime(const QString& text, int* msecs)
{
    if (text.size() != 8 || text[2] != QLatin1Char(':') || text[5] != QLatin1Char(':')) return false;
    const QTime t(digitsAt(text, 0, 2), digitsAt(text, 3, 2), digitsAt(text, 6, 2));
    if (!t.isValid()) return false;
    *msecs = t.msecsSinceStartOfDay();
    return true;
}

// One row of the workbook: numbers as numbers, texts that are a date or a time of day as such,
// everything else as text. Cells go straight to the writer: this runs for every cell of a list.
void writeXlsxRow(XlsxWriter& writer, const QList<const FieldDef*>& defs, const Row& values, const QList<int>& fields)
{
    // nextRow is called even when every cell is skipped, so an all-empty record still takes its
    // own row.
    writer.nextRow();
    for (int i = 0; i < fields.size(); ++i) {
        const int f = fields[i];
        if (f < 0 || f >= values.size()) continue;
        const QVariant& v = values[f];
        if (!v.isValid() || v.isNull()) continue;
        if (defs[i]->isNumeric()) {
            bool ok = false;
            const double d = v.toDouble(&ok);
            // A value that does not convert to a number goes in as text, so nothing in a numeric
            // field is lost.
            if (ok)
                writer.writeNumber(i, d);
            else
                writer.writeText(i, v.toString());
            continue;
        }
        const QString text = ListExporter::displayText(*defs[i], v);
        if (text.isEmpty()) continue;
        QDate date;
        int msecs = 0;
        // A displayed text shaped like a date or a time of day is written as that type. Any other
        // text, for example "2023-02-30" (not a real day), stays as text.
        if (asDate(text, &date))
            writer.writeDate(i, date);
        else if (asTime(text, &msecs))
            writer.writeTime(i, msecs);
        else
            writer.writeText(i, text);
    }
}

// The workbook library writes to a path of its own, so it gets a fresh temporary name beside the
// target that replaces the target only once the workbook is complete. The name is made by a plain
// new file, not a private temporary one, so the workbook gets the permissions of any new file
// under the umask (or those of the file it replaces), as the other formats do.
bool reserveBeside(const QString& path, QString* temp, QString* error)
{
    const QDir dir = QFileInfo(path).absoluteDir();
    QString reason;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = dir.filePath(
            QStringLiteral(".entrylogix-%1.xlsx").arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0')));
        QFile file(name);
        // NewOnly fails if the name already exists, so a file that is already there is never taken
        // over or emptied.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            file.close();
            // The replacement takes the target's current permissions, so saving over a file keeps
            // its access rights.
            if (QFileInfo::exists(path)) QFile::setPermissions(name, QFile::permissions(path));
            *temp = name;
            return true;
        }
        reason = file.errorString();
        // A name that exists means a collision, so another name is tried, up to 16 attempts. Any
        // other failure, such as a folder without write access, stops at once with that reason.
        if (QFileInfo::exists(name)) continue; // taken: another name
        break;
    }
    *error = openError(path, reason);
    return false;
}

} // namespace

// Where the rows of an export go, a page at a time. Gone without finish(), it leaves no file under
// the chosen name.
class ListExport::Output
{
public:
    // The caller's order is open, then write or writeCells for each page, then finish. Destroying
    // an Output without finish cleans up the partial file.
    virtual ~Output() = default;
    virtual bool open(QString* error) = 0;
    virtual bool write(const QList<Row>& rows, QString* error) = 0;
    // Writes rows [offset, offset + limit) read as cells, for outputs that say takesCells().
    virtual bool takesCells() const { return false; }
    virtual bool writeCells(DataSet&, int, int, int* rows, QString*)
    {
        *rows = 0;
        // Outputs that do not take cells report zero rows and failure. writePage calls writeCells
        // only when takesCells() is true.
        return false;
    }
    virtual bool finish(QString* error) = 0;
};

namespace {
using Output = ListExport::Output;

class XlsxOutput : public Output
{
public:
    XlsxOutput(const QString& path, const QStringList& titles, const QList<const FieldDef*>& defs,
               const QList<int>& fields, const QString& listTitle)
        : m_path(path), m_titles(titles), m_defs(defs), m_fields(fields), m_listTitle(listTitle)
    {
    }
    ~XlsxOutput() override
    {
        // An empty m_temp means either nothing was reserved or finish already renamed the file
        // into place.
        if (m_temp.isEmpty()) return;
        QString ignored;
        // The writer is closed before the file is removed, so the file is no longer held open. Any
        // error from closing is ignored here.
        m_writer.close(&ignored);
        QFile::remove(m_temp);
    }

    bool open(QString* error) override
    {
        QString temp;
        if (!reserveBeside(m_path, &temp, error)) return false;
        m_temp = temp;
        QString reason;
        if (!m_writer.open(m_temp, m_titles, m_listTitle, &reason)) {
            *error = openError(m_path, reason);
            return false;
        }
        return true;
    }
    bool write(const QList<Row>& rows, QString*) override
    {
        // The workbook library writes each row itself, so there are no bytes to pass on and this
        // never fails.
        for (const Row& r : rows)
            writeXlsxRow(m_writer, m_defs, r, m_fields);
        return true;
    }
    bool finish(QString* error) override
    {
        QString reason;
        if (!m_writer.close(&reason)) {
            *error = writeError(m_path, reason);
            return false;
        }
        std::error_code failed;
        // The library writes to its own path, which is why the finished file is moved onto the
        // target, replacing any file already there.
        std::filesystem::rename(QFileInfo(m_temp).filesystemAbsoluteFilePath(),
                                QFileInfo(m_path).filesystemAbsoluteFilePath(), failed);
        if (failed) {
            *error = openError(m_path, QString::fromLocal8Bit(failed.message()));
            return false;
        }
        // Clearing the name stops the destructor from deleting the file that now has the chosen
        // name.
        m_temp.clear();
        return true;
    }

private:
    const QString m_path;
    const QStringList m_titles;
    const QList<const FieldDef*> m_defs;
    const QList<int> m_fields;
    const QString m_listTitle;
    QString m_temp; // the workbook under way, removed unless it took the chosen name
    XlsxWriter m_writer;
};

// Written beside the target under a temporary name and renamed only when complete, so a full disk
// or a failed read never leaves half a file under the chosen name. Unbuffered: the rows go out a
// page at a time anyway, and a short write then shows at once instead of vanishing in a buffer
// that the closing flush alone would report.
class SinkOutput : public Output
{
public:
    SinkOutput(std::unique_ptr<Sink> sink, const QString& path, const QStringList& titles,
               const QList<const FieldDef*>& defs, const QList<int>& fields)
        : m_sink(std::move(sink)), m_file(path), m_path(path), m_titles(titles), m_defs(defs), m_fields(fields)
    {
    }
    ~SinkOutput() override
    {
        // commit() closes the file, so the file is still open only when the export did not
        // complete. cancelWriting then discards it, and no file appears under the chosen name.
        if (m_file.isOpen()) m_file.cancelWriting();
    }

    bool open(QString* error) override
    {
        // The sink writes its opening bytes into the buffer, and they go out with the first page's
        // flush.
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            *error = openError(m_path, m_file.errorString());
            return false;
        }
        m_sink->begin(m_titles);
        return true;
    }
    bool write(const QList<Row>& rows, QString* error) override
    {
        for (const Row& r : rows)
            m_sink->row(m_defs, r, m_fields);
        return flush(m_sink->take(), error);
    }
    bool takesCells() const override { return m_sink->takesCells(); }
    bool writeCells(DataSet& dataSet, int offset, int limit, int* rows, QString* error) override
    {
        Sink& sink = *m_sink;
        const QList<const FieldDef*>& defs = m_defs;
        // readCells calls the lambda once per record with that record's cells, in the order of
        // m_fields. It reports the number of records read through rows.
        if (!dataSet.readCells(offset, limit, m_fields, [&](const CellValue* cells) { sink.cells(defs, cells); },
                               rows)) {
            *error = dataSet.lastError();
            return false;
        }
        return flush(m_sink->take(), error);
    }
    bool finish(QString* error) override
    {
        // The last buffered bytes go out before the closing bytes from end(). The file then takes
        // the chosen name only if every write succeeded.
        if (!flush(m_sink->take(), error) || !flush(m_sink->end(), error)) return false;
        if (!m_file.commit()) {
            *error = writeError(m_path, m_file.errorString());
            return false;
        }
        return true;
    }

private:
    bool flush(const QByteArray& bytes, QString* error)
    {
        // The file is unbuffered, so a short write shows up here, on the page that caused it.
        if (!bytes.isEmpty() && m_file.write(bytes) != bytes.size()) {
            *error = writeError(m_path, m_file.errorString());
            return false;
        }
        return true;
    }

    std::unique_ptr<Sink> m_sink;
    QSaveFile m_file;
    const QString m_path;
    const QStringList m_titles;
    const QList<const FieldDef*> m_defs;
    const QList<int> m_fields;
};
} // namespace

ListExport::ListExport(DataSet& dataSet, const QList<ListExporter::Column>& columns, ListExporter::Format format,
                       const QString& path, const QString& listTitle)
    : m_dataSet(dataSet), m_columns(columns), m_format(format), m_path(path), m_listTitle(listTitle)
{
}

ListExport::~ListExport() = default;

bool ListExport::begin(QString* error)
{
    // Any earlier output is dropped first, which removes its partial file, and the counters are
    // reset.
    m_output.reset();
    m_done = 0;
    m_total = 0;
    if (!m_dataSet.isActive()) {
        *error = QStringLiteral("Dataset is not open");
        return false;
    }
    QStringList titles;
    QList<int> widths;
    QList<int> fields;
    QList<const FieldDef*> defs;
    for (const ListExporter::Column& c : m_columns) {
        // Columns whose field index is out of range are skipped. Titles, widths, fields and
        // definitions stay the same length and in matching order.
        if (c.field < 0 || c.field >= m_dataSet.fields().size()) continue;
        titles << c.title;
        widths << c.width;
        fields << c.field;
        defs << &m_dataSet.fields().at(c.field);
    }
    std::unique_ptr<Sink> sink;
    switch (m_format) {
    case ListExporter::Format::Text:
        sink = std::make_unique<DelimitedSink>(false);
        break;
    case ListExporter::Format::Csv:
        sink = std::make_unique<DelimitedSink>(true);
        break;
    case ListExporter::Format::Html:
        sink = std::make_unique<HtmlSink>();
        break;
    case ListExporter::Format::Rtf:
        sink = std::make_unique<RtfSink>(widths);
        break;
    case ListExporter::Format::Xls:
        sink = std::make_unique<XlsSink>(titles, widths, m_listTitle);
        break;
    case ListExporter::Format::Xlsx:
        // No sink is chosen for XLSX, so the workbook output is built in its place below.
        break;
    }
    std::unique_ptr<Output> output;
    if (sink)
        output = std::make_unique<SinkOutput>(std::move(sink), m_path, titles, defs, fields);
    else
        output = std::make_unique<XlsxOutput>(m_path, titles, defs, fields, m_listTitle);
    if (!output->open(error)) return false;
    // The output is stored only after it opens, so a failed begin leaves writePage and finish with
    // nothing to write to.
    m_total = m_dataSet.recordCount();
    m_output = std::move(output);
    return true;
}

bool ListExport::writePage(bool* more, QString* error)
{
    *more = false;
    if (!m_output) {
        *error = QStringLiteral("Dataset is not open");
        return false;
    }
    if (m_done >= m_total) return true;
    int read = 0;
    // The cell path is taken only when both sides support it. Otherwise full rows are fetched and
    // written.
    if (m_output->takesCells() && m_dataSet.canReadCells()) {
        if (!m_output->writeCells(m_dataSet, int(m_done), kPage, &read, error)) {
            // Dropping the output on a failed page discards the partial file at once.
            m_output.reset();
            return false;
        }
    } else {
        QList<Row> rows;
        if (!m_dataSet.fetchRows(int(m_done), kPage, &rows)) {
            *error = m_dataSet.lastError();
            m_output.reset();
            return false;
        }
        if (!m_output->write(rows, error)) {
            m_output.reset();
            return false;
        }
        read = int(rows.size());
    }
    // The page always advances by kPage, capped at the total. Reading stops either at the total or
    // after a short page. For example, 2500 records take pages ending at 1000, 2000 and 2500.
    m_done = qMin(m_total, m_done + kPage);
    *more = m_done < m_total && read == kPage;
    return true;
}

bool ListExport::finish(QString* error)
{
    if (!m_output) {
        *error = QStringLiteral("Dataset is not open");
        return false;
    }
    const bool ok = m_output->finish(error);
    // The output is released whether or not finish succeeded. On failure its destructor removes
    // what was written.
    m_output.reset();
    return ok;
}

void ListExport::discard()
{
    m_output.reset();
}

bool ListExporter::write(DataSet& dataSet, const QList<Column>& columns, Format format, const QString& path,
                         const Progress& progress, QString* error, const QString& listTitle)
{
    ListExport out(dataSet, columns, format, path, listTitle);
    if (!out.begin(error)) return false;
    if (progress) progress(0, out.total());
    // With no records the loop is skipped, and finish still writes a file holding only the header.
    for (bool more = out.total() > 0; more;) {
        if (!out.writePage(&more, error)) return false;
        if (progress) progress(out.done(), out.total());
    }
    return out.finish(error);
}

ListExportJob::ListExportJob(DataSet& dataSet, const QList<ListExporter::Column>& columns, ListExporter::Format format,
                             const QString& path, const QString& listTitle, QObject* parent)
    : Job(Mode::Steps, parent), m_export(dataSet, columns, format, path, listTitle)
{
}

ListExportJob::~ListExportJob() = default;

Job::Outcome ListExportJob::step()
{
    QString error;
    if (!m_begun) {
        m_begun = true;
        // The first step only opens the output, so the job shows 0 of the total before any rows
        // are read.
        if (!m_export.begin(&error)) return fail(error);
        reportProgress(0, m_export.total());
        m_more = m_export.total() > 0;
    } else {
        if (!m_export.writePage(&m_more, &error)) return fail(error);
        reportProgress(m_export.done(), m_export.total());
    }
    if (m_more) return Outcome::Running;
    // The file is finished in the same step that writes the last page. A failure there fails the
    // job.
    return m_export.finish(&error) ? Outcome::Succeeded : fail(error);
}

void ListExportJob::completed()
{
    // Cancelled or failed: nothing takes the chosen name.
    m_export.discard();
}
