/*
 * Checks that member lists written by ListExporter read back correctly in every format, and covers
 * the parts around it: XlsWriter for large workbooks, GridPrintLayout for printed pages, SheetName
 * for sheet names and ListExport's step-by-step writing. Most tests fill a fresh AnalysisFixture,
 * open the member list into the shared QrAnalyze with uQuerySQL::OpenMemberList, pick columns
 * through columnsOf and write a file. That file is then read by a Python reader that prints its
 * cells as JSON, by pdftotext word boxes for printed pages, or compared byte for byte. Failure
 * cases check that a message is given and that the earlier file and the open list are kept.
 */
#include "AnalysisFixture.h"
#include "GridPrintLayout.h"
#include "ListExporter.h"
#include "SheetName.h"
#include "ValuesOnlyDataSet.h"
#include "XlsWriter.h"
#include "uQuerySQL.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {
using Table2 = QList<QStringList>;

// Every reader prints the cells it found as JSON: a list of rows of texts.
const char* const kReadCsv = R"(
import csv, json, sys
with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:
    print(json.dumps(list(csv.reader(f))))
)";
// Requires the UTF-8 byte-order mark, a CRLF after every line including the last, and tabs between
// cells; a tab inside a value therefore cannot come back as a tab.
const char* const kReadTxt = R"(
import json, sys
data = open(sys.argv[1], 'rb').read()
assert data.startswith(b'\xef\xbb\xbf')
lines = data.decode('utf-8-sig').split('\r\n')
assert lines[-1] == ''
print(json.dumps([l.split('\t') for l in lines[:-1]]))
)";
// Skips meta and br, which have no end tag, asserts that every other tag closes in order, and
// drops non-breaking spaces so a cell holding only one reads as empty.
const char* const kReadHtml = R"(
import json, sys
from html.parser import HTMLParser
class P(HTMLParser):
    def __init__(self):
        super().__init__(); self.rows = []; self.cell = None; self.stack = []
    def handle_starttag(self, tag, attrs):
        if tag in ('meta', 'br'): return
        self.stack.append(tag)
        if tag == 'tr': self.rows.append([])
        if tag in ('td', 'th'): self.cell = ''
    def handle_endtag(self, tag):
        assert self.stack.pop() == tag, tag
        if tag in ('td', 'th'): self.rows[-1].append(self.cell.replace('\xa0', '')); self.cell = None
    def handle_data(self, d):
        if self.cell is not None: self.cell += d
p = P(); p.feed(open(sys.argv[1], encoding='utf-8').read()); p.close()
assert p.stack == [], p.stack
print(json.dumps(p.rows))
)";
// Checks the braces and the control words, then reads the table's cells back.
const char* const kReadRtf = R"(
import json, re, sys
s = open(sys.argv[1], 'rb').read().decode('ascii')
assert s.startswith('{\\rtf1'), s[:20]
depth = 0
i = 0
while i < len(s):
    c = s[i]
    if c == '\\': i += 2; continue
    if c == '{': depth += 1
    if c == '}':
        depth -= 1
        assert depth >= 0 or i == len(s) - 1
    i += 1
assert depth == 0, depth
body = s[s.index('\\trowd'):]
rows = []
for row in re.split(r'\\row(?![a-z])', body)[:-1]:
    cells = []
    for cell in re.split(r'\\cell(?![a-z])', row)[:-1]:
        text = cell[cell.rindex('\\intbl'):] if '\\intbl' in cell else cell
        text = re.sub(r'\\u(-?\d+)\?', lambda m: chr(int(m.group(1)) % 65536), text)
        text = re.sub(r'\\([{}\\])', r'\1', text)
        text = re.sub(r'\\[a-z]+-?\d* ?', '', text)
        cells.append(text.strip('\r\n'))
    rows.append(cells)
print(json.dumps(rows))
)";
// Number cells come back through %.15g, so 1234.0 reads "1234", while text cells keep their value.
const char* const kReadXls = R"(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1])
out = []
for sheet in book.sheets():
    for r in range(sheet.nrows):
        row = []
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_NUMBER:
                row.append('%.15g' % cell.value)
            else:
                row.append(cell.value)
        out.append(row)
print(json.dumps(out))
)";
// Empty cells become '', numbers go through %.15g and other values such as dates through str(),
// which is why dates read as "2001-10-09 00:00:00".
const char* const kReadXlsx = R"(
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
out = []
for sheet in book.worksheets:
    for row in sheet.iter_rows(values_only=True):
        out.append(['' if v is None else ('%.15g' % v if isinstance(v, (int, float)) else str(v)) for v in row])
print(json.dumps(out))
)";

// An output that is not a JSON array gives an empty table, so a reader's error text fails the
// comparison rather than the parse.
Table2 parseJson(const QString& json)
{
    Table2 out;
    for (const QJsonValue& row : QJsonDocument::fromJson(json.toUtf8()).array()) {
        QStringList cells;
        for (const QJsonValue& c : row.toArray())
            cells << c.toString();
        out << cells;
    }
    return out;
}

// Values that test each format's escaping: a comma for CSV, double quotes, HTML markup with an
// ampersand, RTF braces and a backslash, and a tab; 00002 lacks a visit count and 00003 an age, so
// each gives one empty cell.
void fillMembers(AnalysisFixture& f)
{
    f.addMember(
        {{"Gono", "00001"}, {"gName", "홍길동"}, {"Nai", 42}, {"Incount", 1234}, {"Juso1", "서울 강남구, 역삼동"}});
    f.addMember({{"Gono", "00002"}, {"gName", "김 \"철수\""}, {"Nai", 7}, {"Juso1", "<b>부산</b> & {중구}\\"}});
    f.addMember({{"Gono", "00003"}, {"gName", "이영희"}, {"Incount", 1234567}, {"Juso1", "대구\t수성구"}});
}

// A list whose fields can be given other kinds than its statement's, as a table's fields have.
class RetypedQuery : public Query
{
public:
    using Query::Query;
    // Exposes the field definitions so a test can change a field's type or format after the list
    // is open; the name must be one of the list's fields.
    FieldDef& def(const QString& name) { return m_fields[fieldIndex(name)]; }
};

// Titles come from the member list's column titles and every column is 90 pixels wide; a field the
// list lacks gets a negative index.
QList<ListExporter::Column> columnsOf(Query& q, const QStringList& fields)
{
    const ColumnTitles titles = uQuerySQL::TitleMemberColumns();
    QList<ListExporter::Column> out;
    for (const QString& f : fields)
        out.append({q.fieldIndex(f), titles.title(f), 90});
    return out;
}
} // namespace

class TestExport : public QObject
{
    Q_OBJECT
private slots:
    void eachFileReadsBackInItsOwnReader_data();
    void eachFileReadsBackInItsOwnReader();
    void largeWorkbookSpansSheetsAndRecords();
    void unwritablePathReportsAndKeepsTheList();
    void typedExtensionOrChosenTypeDecides_data();
    void typedExtensionOrChosenTypeDecides();
    void fullDiskKeepsTheOldFileAndLeavesNoTemporary_data();
    void fullDiskKeepsTheOldFileAndLeavesNoTemporary();
    void workbookKeepsTypesFreezesTitlesAndSizesColumns();
    void workbookTakesOnlyRealDatesAndTimes();
    void rtfTableFitsItsPage_data();
    void rtfTableFitsItsPage();
    void printedPagesCarryTitleDateAndPageNumbers();
    void widePrintKeepsEveryValueWhole();
    void blankDatesExportAsEmptyCells_data();
    void blankDatesExportAsEmptyCells();
    void everyFileTakesTheUmaskPermissions_data();
    void everyFileTakesTheUmaskPermissions();
    void sheetNameComesFromTheListTitle_data();
    void sheetNameComesFromTheListTitle();
    void workbookSheetsAreNamedAfterTheList_data();
    void workbookSheetsAreNamedAfterTheList();
    void cellsWriteTheSameBytesAsValues_data();
    void cellsWriteTheSameBytesAsValues();
    void listClosedDuringTheExportLeavesNoFile();
};

void TestExport::eachFileReadsBackInItsOwnReader_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QStringList>("expected"); // rows joined by '|'
    const QString head = "고객번호|성명|주소1|나이|방문횟수";
    // txt, like rtf, turns the tab in 00003's address into a space because tab separates its
    // cells; txt, htm and rtf group thousands as 1,234, while csv, xls and xlsx keep raw numbers
    // and the tab.
    QTest::newRow("txt") << int(ListExporter::Format::Text) << kReadTxt
                         << QStringList{head, "00001|홍길동|서울 강남구, 역삼동|42|1,234",
                                        "00002|김 \"철수\"|<b>부산</b> & {중구}\\|7|",
                                        "00003|이영희|대구 수성구||1,234,567"};
    QTest::newRow("csv") << int(ListExporter::Format::Csv) << kReadCsv
                         << QStringList{head, "00001|홍길동|서울 강남구, 역삼동|42|1234",
                                        "00002|김 \"철수\"|<b>부산</b> & {중구}\\|7|",
                                        "00003|이영희|대구\t수성구||1234567"};
    QTest::newRow("htm") << int(ListExporter::Format::Html) << kReadHtml
                         << QStringList{head, "00001|홍길동|서울 강남구, 역삼동|42|1,234",
                                        "00002|김 \"철수\"|<b>부산</b> & {중구}\\|7|",
                                        "00003|이영희|대구\t수성구||1,234,567"};
    QTest::newRow("rtf") << int(ListExporter::Format::Rtf) << kReadRtf
                         << QStringList{head, "00001|홍길동|서울 강남구, 역삼동|42|1,234",
                                        "00002|김 \"철수\"|<b>부산</b> & {중구}\\|7|",
                                        "00003|이영희|대구 수성구||1,234,567"};
    QTest::newRow("xls") << int(ListExporter::Format::Xls) << kReadXls
                         << QStringList{head, "00001|홍길동|서울 강남구, 역삼동|42|1234",
                                        "00002|김 \"철수\"|<b>부산</b> & {중구}\\|7|",
                                        "00003|이영희|대구\t수성구||1234567"};
    QTest::newRow("xlsx") << int(ListExporter::Format::Xlsx) << kReadXlsx
                          << QStringList{head, "00001|홍길동|서울 강남구, 역삼동|42|1234",
                                         "00002|김 \"철수\"|<b>부산</b> & {중구}\\|7|",
                                         "00003|이영희|대구\t수성구||1234567"};
}

void TestExport::eachFileReadsBackInItsOwnReader()
{
    QFETCH(int, format);
    QFETCH(QString, reader);
    QFETCH(QStringList, expected);
    AnalysisFixture f;
    fillMembers(f);
    Query& q = f.store.dm().QrAnalyze;
    QString error;
    // Sorted by Gono so the rows come in member order.
    QVERIFY(uQuerySQL::OpenMemberList(q, TMyCollection(), "Gono", "ASC", nullptr, &error));
    // The row made current before writing must be current again afterwards.
    q.moveTo(1);
    const QString path = f.store.dir().filePath("list." + ListExporter::extension(ListExporter::Format(format)));
    QFile::remove(path);
    QList<qint64> progress;
    QVERIFY2(ListExporter::write(
                 q, columnsOf(q, {"Gono", "gName", "Juso1", "Nai", "Incount"}), ListExporter::Format(format), path,
                 [&](qint64 done, qint64 total) { progress << done << total; }, &error),
             qPrintable(error));
    QCOMPARE(q.recNo(), 1); // the list's current row stays
    // The last progress report is (3, 3): all three of three rows done.
    QCOMPARE(progress.mid(progress.size() - 2), QList<qint64>({3, 3}));
    QString out;
    QVERIFY2(runPython(reader, {path}, &out), qPrintable(out));
    QStringList rows;
    for (const QStringList& r : parseJson(out))
        rows << r.join('|');
    QCOMPARE(rows, expected);
}

// More rows than a sheet takes, strings that cross record boundaries, and a file beyond the
// 109 allocation sectors that the container's header lists.
void TestExport::largeWorkbookSpansSheetsAndRecords()
{
    QTemporaryDir dir;
    // The readback expects 65535 data rows under the headings of sheet one and the remaining 4001
    // on sheet two, whose first data row is member 65535 and row 4000 member 69534.
    const int rows = XlsWriter::MaxRowsPerSheet + 4000;
    XlsWriter xls({"번호", "이름", "긴 글"}, {8, 10, 40});
    // 5001 characters, longer than one record holds; it lands on rows 0 and 9000, read back at
    // sheet rows 1 and 9001.
    const QString longText = QString(5000, QChar(0xD55C)) + "끝";
    for (int i = 0; i < rows; ++i)
        xls.addRow({i, QStringLiteral("회원%1 가나다라마바사아자차카타파하").arg(i),
                    i % 9000 == 0 ? longText : QString("x%1").arg(i)});
    QCOMPARE(xls.sheetCount(), 2);
    const QByteArray data = xls.fileData();
    // 109 allocation sectors, each listing 128 sectors of 512 bytes, map 7,143,424 bytes, so the
    // file must go beyond what the header's list alone can reach.
    QVERIFY(data.size() > 109 * 128 * 512);
    const QString path = dir.filePath("big.xls");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
    file.close();
    const char* const script = R"(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1])
a, b = book.sheets()
print(a.nrows, b.nrows, a.cell_value(0, 1), a.cell_value(65535, 0), a.cell_value(65535, 1))
print(b.cell_value(0, 2), b.cell_value(1, 0), b.cell_value(4000, 1))
print(len(a.cell_value(1, 2)), a.cell_value(1, 2)[-2:], a.cell_value(9001, 2) == a.cell_value(1, 2))
)";
    QString out;
    QVERIFY2(runPython(script, {path}, &out), qPrintable(out));
    const QStringList lines = out.trimmed().split('\n');
    QCOMPARE(lines.size(), 3);
    // Number cells print as 65534.0 because xlrd reads them as floats.
    QCOMPARE(lines[0], "65536 4002 이름 65534.0 회원65534 가나다라마바사아자차카타파하");
    QCOMPARE(lines[1], "긴 글 65535.0 회원69534 가나다라마바사아자차카타파하");
    QCOMPARE(lines[2], "5001 한끝 True");
    QCOMPARE(lines.size(), 3);
    QString names;
    QVERIFY(
        runPython("import sys, xlrd\nprint('|'.join(xlrd.open_workbook(sys.argv[1]).sheet_names()))", {path}, &names));
    QCOMPARE(names.trimmed(), "목록|목록 (2)"); // no title given
}

void TestExport::unwritablePathReportsAndKeepsTheList()
{
    AnalysisFixture f;
    fillMembers(f);
    Query& q = f.store.dm().QrAnalyze;
    QString error;
    QVERIFY(uQuerySQL::OpenMemberList(q, TMyCollection(), QString(), QString(), nullptr, &error));
    // A plain file used as a folder makes every path below it impossible to create.
    const QString blocker = f.store.dir().filePath("plain.txt");
    QFile b(blocker);
    QVERIFY(b.open(QIODevice::WriteOnly));
    b.close();
    // Every format must fail with the same message, whatever extension the path carries.
    for (int format = 1; format <= int(ListExporter::Format::Xlsx); ++format) {
        error.clear();
        QVERIFY(!ListExporter::write(q, columnsOf(q, {"Gono"}), ListExporter::Format(format), blocker + "/out.csv", {},
                                     &error));
        QVERIFY2(error.startsWith("파일을 만들 수 없습니다."), qPrintable(error));
    }
    // The failed writes leave the list open with all three rows.
    QVERIFY(q.isActive());
    QCOMPARE(q.recordCount(), 3);
}

void TestExport::typedExtensionOrChosenTypeDecides_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("chosen"); // file type chosen in the dialog, as a format
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("format");
    using F = ListExporter::Format;
    // A bare name gets the chosen type's extension.
    QTest::newRow("bare name, csv chosen") << "list" << int(F::Csv) << "list.csv" << int(F::Csv);
    QTest::newRow("bare name, xls chosen") << "list" << int(F::Xls) << "list.xls" << int(F::Xls);
    QTest::newRow("bare name, xlsx chosen") << "list" << int(F::Xlsx) << "list.xlsx" << int(F::Xlsx);
    // A typed known extension wins over the chosen type, in any case, and keeps its letters as
    // typed.
    QTest::newRow("typed csv beats txt") << "list.CsV" << int(F::Text) << "list.CsV" << int(F::Csv);
    QTest::newRow("typed xlsx beats xls") << "list.xlsx" << int(F::Xls) << "list.xlsx" << int(F::Xlsx);
    QTest::newRow("typed xls beats xlsx") << "list.xls" << int(F::Xlsx) << "list.xls" << int(F::Xls);
    // Without a dot the name is left alone when it already ends in the chosen extension's letters.
    QTest::newRow("ends in the letters") << "mylistcsv" << int(F::Csv) << "mylistcsv" << int(F::Csv);
    // An unknown extension stays and the chosen one is added after it.
    QTest::newRow("unknown extension") << "list.doc" << int(F::Html) << "list.doc.htm" << int(F::Html);
    // A dot in a folder name is not taken as the file's extension.
    QTest::newRow("point in a folder") << "/tmp/a.b/list" << int(F::Rtf) << "/tmp/a.b/list.rtf" << int(F::Rtf);
}

void TestExport::typedExtensionOrChosenTypeDecides()
{
    QFETCH(QString, typed);
    QFETCH(int, chosen);
    QFETCH(QString, expected);
    QFETCH(int, format);
    // Filter entry chosen - 1 belongs to format chosen, which formatOfFilter confirms on the next
    // line.
    const QString filter = ListExporter::dialogFilter().split(";;").at(chosen - 1);
    ListExporter::Format check;
    QVERIFY(ListExporter::formatOfFilter(filter, &check) && int(check) == chosen);
    QString name;
    QCOMPARE(int(ListExporter::resolve(typed, filter, &name)), format);
    QCOMPARE(name, expected);
}

// A file that does not fit on the disk fails with a message, keeps the file already under that
// name as it was and leaves no temporary file behind. The size limit stands in for a full disk.
void TestExport::fullDiskKeepsTheOldFileAndLeavesNoTemporary_data()
{
    QTest::addColumn<int>("format");
    for (int f = int(ListExporter::Format::Text); f <= int(ListExporter::Format::Xlsx); ++f)
        QTest::newRow(qPrintable(ListExporter::extension(ListExporter::Format(f)))) << f;
}

void TestExport::fullDiskKeepsTheOldFileAndLeavesNoTemporary()
{
    QFETCH(int, format);
    AnalysisFixture f;
    // 300 members make every format larger than the 2048-byte limit below, which the unlimited
    // write confirms.
    for (int i = 0; i < 300; ++i)
        f.addMember(
            {{"Gono", QString("%1").arg(i, 5, 10, QChar('0'))}, {"gName", "가나다라마바사"}, {"Juso1", "서울"}});
    Query& q = f.store.dm().QrAnalyze;
    QString error;
    QVERIFY(uQuerySQL::OpenMemberList(q, TMyCollection(), QString(), QString(), nullptr, &error));
    QTemporaryDir dir;
    const QString path = dir.filePath("list." + ListExporter::extension(ListExporter::Format(format)));
    const QByteArray old = "the list of yesterday";
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    const QList<ListExporter::Column> columns = columnsOf(q, {"Gono", "gName", "Juso1"});
    // Unlimited, the list is larger than the limit below.
    QVERIFY2(ListExporter::write(q, columns, ListExporter::Format(format), dir.filePath("whole"), {}, &error),
             qPrintable(error));
    // write takes the path as given, without adding an extension.
    QVERIFY(QFileInfo(dir.filePath("whole")).size() > 2048);
    QFile::remove(dir.filePath("whole"));

    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Past the limit the kernel sends SIGXFSZ, which would end the test process; ignored, the
    // write just fails.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 2048;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    error.clear();
    const bool written = ListExporter::write(q, columns, ListExporter::Format(format), path, {}, &error);
    // Limit and signal are restored straight after the write, before any check can return early.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    QVERIFY(!written);
    QVERIFY2(error.startsWith("파일을 끝까지 쓰지 못해 저장하지 않았습니다."), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), old);
    // Hidden entries are listed, so a temporary file left next to the target would show up here.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({QFileInfo(path).fileName()}));
    QVERIFY(q.isActive());
}

void TestExport::workbookKeepsTypesFreezesTitlesAndSizesColumns()
{
    AnalysisFixture f;
    f.addMember({{"Gono", "00042"},
                 {"gName", "홍길동"},
                 {"FirstDate", "2026-03-02"},
                 {"Incount", 1234567},
                 {"Juso1", "서울특별시 강남구 테헤란로 123 가나빌딩 4층"}});
    Query& q = f.store.dm().QrAnalyze;
    QString error;
    QVERIFY(uQuerySQL::OpenMemberList(q, TMyCollection(), QString(), QString(), nullptr, &error));
    QCOMPARE(q.recordCount(), 1);
    const QList<ListExporter::Column> columns = columnsOf(q, {"Gono", "FirstDate", "Incount", "Juso1"});
    // Every chosen field must exist in the member list.
    for (const ListExporter::Column& c : columns)
        QVERIFY2(c.field >= 0, qPrintable(c.title));
    QTemporaryDir dir;
    const QString path = dir.filePath("members.xlsx");
    QVERIFY2(ListExporter::write(q, columns, ListExporter::Format::Xlsx, path, {}, &error), qPrintable(error));
    const char* const script = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print(ws.freeze_panes, ws.max_row, ws['A1'].value, ws['A1'].font.b)
for cell in ws[2]:
    print(type(cell.value).__name__, cell.value, cell.number_format)
w = [ws.column_dimensions[c].width for c in 'ABCD']
print(w[0] >= 6, w[1] >= 10, w[3] >= 40, w[3] > w[0])
)";
    QString out;
    QVERIFY2(runPython(script, {path}, &out), qPrintable(out));
    // The heading row is frozen (panes at A2) and bold; 00042 stays text with its zeros, FirstDate
    // becomes a date shown as yyyy-mm-dd, Incount a whole number; column widths follow their
    // contents, the address widest.
    QCOMPARE(out.trimmed().split('\n'),
             QStringList({"A2 2 고객번호 True", "str 00042 General", "datetime 2026-03-02 00:00:00 yyyy-mm-dd",
                          "int 1234567 General", "str 서울특별시 강남구 테헤란로 123 가나빌딩 4층 General",
                          "True True True True"}));
}

void TestExport::workbookTakesOnlyRealDatesAndTimes()
{
    // A text column whose values look like dates or times: only real ones become dates and times.
    const QList<QPair<QString, QString>> cases{
        {"2026-03-02", "datetime 2026-03-02 00:00:00"}, {"2026-02-30", "str 2026-02-30"},
        {"2026-3-02", "str 2026-3-02"},                 {"2026-03-0x", "str 2026-03-0x"},
        {"13:42:05", "time 13:42:05"},                  {"24:00:00", "str 24:00:00"},
        {"23:59:59", "time 23:59:59"},                  {"1:42:05", "str 1:42:05"},
    };
    // Each case goes into Juso2 of its own member, numbered in case order so sorting by Gono keeps
    // that order.
    AnalysisFixture f;
    for (int i = 0; i < cases.size(); ++i)
        f.addMember({{"Gono", QString("%1").arg(i + 1, 5, 10, QChar('0'))}, {"Juso2", cases[i].first}});
    Query& q = f.store.dm().QrAnalyze;
    QString error;
    QVERIFY(uQuerySQL::OpenMemberList(q, TMyCollection(), "Gono", QString(), nullptr, &error));
    QCOMPARE(q.recordCount(), int(cases.size()));
    const QList<ListExporter::Column> columns = columnsOf(q, {"Juso2"});
    QVERIFY(columns.first().field >= 0);
    QTemporaryDir dir;
    const QString path = dir.filePath("cells.xlsx");
    QVERIFY2(ListExporter::write(q, columns, ListExporter::Format::Xlsx, path, {}, &error), qPrintable(error));
    const char* const script = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
for (cell,) in ws.iter_rows(min_row=2):
    print(type(cell.value).__name__, cell.value)
)";
    QString out;
    QVERIFY2(runPython(script, {path}, &out), qPrintable(out));
    QStringList expected;
    for (const auto& c : cases)
        expected << c.second;
    // 30 February, a one-digit month, a letter, hour 24 and a one-digit hour all stay text.
    QCOMPARE(out.split('\n', Qt::SkipEmptyParts), expected);
}

void TestExport::rtfTableFitsItsPage_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("width"); // on screen, pixels
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<int>("lastEdge"); // twips
    // Narrow lists stay as they are on screen; wide ones turn the page, then shrink to its width.
    QTest::newRow("narrow") << 3 << 90 << false << 3 * 90 * 15;
    // 9 × 1350 = 12150 exceeds 10772, so the page turns; 12150 fits 16838 - 1134 = 15704 and stays
    // unshrunk.
    QTest::newRow("wider than portrait") << 9 << 90 << true << 9 * 90 * 15;
    // 22 × 80 × 15 = 26400 exceeds even 15704, so the columns shrink until the last edge sits
    // exactly on it.
    QTest::newRow("member list") << 22 << 80 << true << 16838 - 2 * 567;
}

void TestExport::rtfTableFitsItsPage()
{
    QFETCH(int, columns);
    QFETCH(int, width);
    QFETCH(bool, landscape);
    QFETCH(int, lastEdge);
    AnalysisFixture f;
    fillMembers(f);
    Query& q = f.store.dm().QrAnalyze;
    QString error;
    QVERIFY(uQuerySQL::OpenMemberList(q, TMyCollection(), QString(), QString(), nullptr, &error));
    QList<ListExporter::Column> list;
    for (int i = 0; i < columns; ++i)
        list.append({q.fieldIndex("Gono"), QString("c%1").arg(i), width});
    QTemporaryDir dir;
    const QString path = dir.filePath("list.rtf");
    QVERIFY2(ListExporter::write(q, list, ListExporter::Format::Rtf, path, {}, &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString rtf = QString::fromLatin1(file.readAll());
    const int paperWidth = landscape ? 16838 : 11906;
    QCOMPARE(rtf.contains("\\landscape"), landscape);
    QVERIFY(rtf.contains(QString("\\paperw%1").arg(paperWidth)));
    QList<int> edges;
    // Takes the first row definition up to its line end and reads the number after each \cellx as
    // one cell's right edge.
    const QString rowDef = rtf.section("\\trowd", 1, 1).section("\r\n", 0, 0);
    for (const QString& part : rowDef.split("\\cellx").mid(1))
        edges << part.section(QRegularExpression("[^0-9]"), 0, 0).toInt();
    QCOMPARE(edges.size(), columns);
    QCOMPARE(edges.last(), lastEdge);
    QVERIFY(edges.last() <= paperWidth - 2 * 567);
    // Edges must rise strictly, so every column keeps a width above zero.
    for (int i = 1; i < edges.size(); ++i)
        QVERIFY(edges[i] > edges[i - 1]);
}

void TestExport::printedPagesCarryTitleDateAndPageNumbers()
{
    QTemporaryDir dir;
    GridPrintLayout layout;
    layout.setTitle("기간 출입 현황[2026-03-01~2026-03-31]");
    layout.setTextBeforeGrid("출력일 : 2026-03-05");
    layout.setColumns({{"고객번호", false}, {"성명", false}, {"주소1", false}, {"방문횟수", true}});
    const int rows = 150;
    // Row 3, member 00004, carries an address of 30 repeats that cannot fit on one line.
    layout.setRows(rows, [](int offset, int limit, QList<QStringList>* out) {
        out->clear();
        for (int i = offset; i < offset + limit; ++i)
            out->append({QStringLiteral("%1").arg(i + 1, 5, 10, QChar('0')), QStringLiteral("회원%1").arg(i + 1),
                         i == 3 ? QString("아주 긴 주소 ").repeated(30) : QStringLiteral("서울 강남구 역삼동"),
                         QString::number(i * 100)});
        return true;
    });
    const QString pdf = dir.filePath("grid.pdf");
    int pages = 0;
    {
        QPdfWriter writer(pdf);
        writer.setResolution(300);
        pages = layout.print(&writer);
    }
    QVERIFY(pages >= 3);
    QList<PdfWord> words;
    double height = 0;
    QVERIFY(readPdfWords(pdf, &words, &height));
    QVERIFY(height > 840 && height < 843); // A4 portrait in points
    const double width = 595.3;
    // Five millimetres in points, about 14.17.
    const double margin = 5 * 72 / 25.4;

    auto find = [&](int page, const QString& text) -> const PdfWord* {
        for (const PdfWord& w : words) {
            if (w.page == page && w.text == text) return &w;
        }
        return nullptr;
    };
    const PdfWord* title = find(1, "기간 출입 현황[2026-03-01~2026-03-31]");
    const PdfWord* date = find(1, "출력일 : 2026-03-05");
    const PdfWord* heading = find(1, "고객번호");
    QVERIFY(title && date && heading);
    // Title, print date and headings stack top to bottom in that order.
    QVERIFY(title->yMax <= date->yMin && date->yMax <= heading->yMin);
    QVERIFY(date->xMin < margin + 2);
    // The title's centre lies within 5 points of the page's centre.
    QVERIFY(qAbs((title->xMin + title->xMax) / 2 - width / 2) < 5);
    // The print date appears only on the first page.
    QVERIFY(!find(2, "출력일 : 2026-03-05"));
    for (int page = 1; page <= pages; ++page) {
        const PdfWord* number = find(page, "Page. " + QString::number(page));
        QVERIFY2(number, qPrintable(QString::number(page)));
        // Each page number sits in the bottom tenth of its page, centred.
        QVERIFY(number->yMin > height * 0.9);
        QVERIFY(qAbs((number->xMin + number->xMax) / 2 - width / 2) < 5);
        QVERIFY(find(page, "방문횟수")); // the headings again on every page
    }
    for (const PdfWord& w : words) {
        // No word crosses a margin, allowing a point for rounding.
        QVERIFY2(w.xMin >= margin - 1 && w.xMax <= width - margin + 1, qPrintable(w.text));
        QVERIFY2(w.yMax <= height - margin + 1, qPrintable(w.text));
    }
    // The last member reaches the last page, so no row is lost at a page break.
    QVERIFY(find(pages, "회원150"));
    // The long address wraps inside its cell instead of running over the next column.
    const PdfWord* name = find(1, "회원4");
    const PdfWord* count = find(1, "300");
    QString wrapped;
    // The address words lie between row 00003's bottom and row 00005's top and between the name
    // and the count of member 4, whose count is 3 × 100 = 300.
    const double rowTop = find(1, "00003")->yMax;
    const double rowBottom = find(1, "00005")->yMin;
    for (const PdfWord& w : words) {
        if (w.page == 1 && w.yMin > rowTop && w.yMax < rowBottom && w.xMin > name->xMax && w.xMax < count->xMin)
            wrapped += w.text;
    }
    QCOMPARE(wrapped.remove(' '), QString("아주긴주소").repeated(30));
}

// The member list's 22 columns: numbers, dates and times print unbroken on a turned page, and
// only the addresses wrap.
void TestExport::widePrintKeepsEveryValueWhole()
{
    GridPrintLayout layout;
    layout.setTitle("고객 등록 현황");
    const QStringList titles = {"고객번호", "성명",   "생년월일", "양/음",    "결혼기념일", "우편번호",
                                "주소1",    "주소2",  "전화",     "휴대폰",   "이메일",     "차량번호",
                                "가입일",   "만료일", "입장시간", "퇴장시간", "나이",       "방문횟수",
                                "잔여횟수", "금액",   "발송",     "비고"};
    QList<GridPrintLayout::Column> columns;
    for (int c = 0; c < titles.size(); ++c)
        columns.append({titles[c], c >= 16 && c <= 19});
    layout.setColumns(columns);
    const int rows = 60;
    // One member's values: a zero-padded number, dates, a zip code, phones, times, counts and an
    // amount with separators; every seventh has a memo.
    auto row = [](int i) {
        const QString n = QString::number(i + 1);
        return QStringList{QStringLiteral("%1").arg(i + 1, 5, 10, QChar('0')),
                           "홍길동" + n,
                           QStringLiteral("19%1-0%2-1%3").arg(50 + i % 40).arg(1 + i % 9).arg(i % 10),
                           "양력",
                           "2001-05-19",
                           "135-080",
                           "서울특별시 강남구 테헤란로 " + n + "길 가나다빌딩 12층",
                           "역삼동 " + n + "번지",
                           "02-555-" + QString::number(1000 + i),
                           "010-1234-" + QString::number(5000 + i),
                           QStringLiteral("member%1@example.co.kr").arg(i + 1),
                           "12가" + QString::number(3400 + i),
                           "2026-01-02",
                           "2026-12-31",
                           QStringLiteral("13:%1:45").arg(10 + i % 50),
                           QStringLiteral("21:%1:05").arg(10 + i % 50),
                           QString::number(20 + i % 50),
                           QString::number(i * 37),
                           QString::number(i % 30),
                           QString("1,234,%1").arg(100 + i),
                           "허용",
                           i % 7 == 0 ? QString("운동 시간은 주로 저녁이고 주말에는 오지 않음") : QString()};
    };
    layout.setRows(rows, [&](int offset, int limit, QList<QStringList>* out) {
        out->clear();
        for (int i = offset; i < offset + limit && i < rows; ++i)
            out->append(row(i));
        return true;
    });
    QTemporaryDir dir;
    const QString pdf = dir.filePath("wide.pdf");
    int pages = 0;
    {
        QPdfWriter writer(pdf);
        writer.setResolution(300);
        pages = layout.print(&writer);
    }
    QVERIFY(pages >= 1);
    // Too wide for portrait, the layout turns the page and keeps its point size at or above the
    // minimum.
    QVERIFY(layout.landscape());
    QVERIFY(layout.pointSize() >= GridPrintLayout::MinPointSize);
    QList<PdfWord> words;
    double height = 0;
    QVERIFY(readPdfWords(pdf, &words, &height));
    QVERIFY(height > 594 && height < 597); // A4 turned, in points
    const double width = 841.9;
    QSet<QString> printed;
    for (const PdfWord& w : words) {
        printed << w.text;
        // Words stay on the turned page, 841.9 points wide.
        QVERIFY2(w.xMin >= 0 && w.xMax <= width, qPrintable(w.text));
    }
    for (int i = 0; i < rows; ++i) {
        const QStringList values = row(i);
        // Each value of these columns must come back as one whole pdftotext word, so none was
        // wrapped or cut.
        for (int c : {0, 2, 4, 5, 8, 9, 12, 13, 14, 15, 17, 19})
            QVERIFY2(printed.contains(values[c]), qPrintable(QString("row %1: %2").arg(i).arg(values[c])));
    }
    // The headings also print whole.
    for (const QString& t : titles)
        QVERIFY2(printed.contains(t), qPrintable(t));
}

void TestExport::blankDatesExportAsEmptyCells_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("reader");
    QTest::newRow("txt") << int(ListExporter::Format::Text) << QString(kReadTxt);
    QTest::newRow("csv") << int(ListExporter::Format::Csv) << QString(kReadCsv);
    QTest::newRow("htm") << int(ListExporter::Format::Html) << QString(kReadHtml);
    QTest::newRow("rtf") << int(ListExporter::Format::Rtf) << QString(kReadRtf);
    QTest::newRow("xls") << int(ListExporter::Format::Xls) << QString(kReadXls);
    QTest::newRow("xlsx") << int(ListExporter::Format::Xlsx) << QString(kReadXlsx);
}

// Empty date boxes are stored as blanks and two dashes; a file shows them as empty cells, and a
// workbook leaves the cell out instead of writing a text cell.
void TestExport::blankDatesExportAsEmptyCells()
{
    QFETCH(int, format);
    QFETCH(QString, reader);
    AnalysisFixture f;
    // 00001's BirthDay and 00002's MarryDay hold the blank date text.
    f.addMember({{"Gono", "00001"}, {"BirthDay", "    -  -  "}, {"MarryDay", "2001-10-09"}, {"gName", "가"}});
    f.addMember({{"Gono", "00002"}, {"BirthDay", "1980-05-17"}, {"MarryDay", "    -  -  "}, {"gName", "나"}});
    Query& q = f.store.dm().QrAnalyze;
    QString error;
    QVERIFY(uQuerySQL::OpenMemberList(q, TMyCollection(), "Gono", "ASC", nullptr, &error));
    const QString path = f.store.dir().filePath("dates." + ListExporter::extension(ListExporter::Format(format)));
    QVERIFY2(ListExporter::write(q, columnsOf(q, {"Gono", "BirthDay", "MarryDay", "gName"}),
                                 ListExporter::Format(format), path, {}, &error),
             qPrintable(error));
    QString out;
    QVERIFY2(runPython(reader, {path}, &out), qPrintable(out));
    QStringList rows;
    for (const QStringList& r : parseJson(out))
        rows << r.join('|');
    const bool workbook = format == int(ListExporter::Format::Xlsx);
    // MarryDay's heading is 기념일, and a workbook reads its dates back as datetimes.
    QCOMPARE(rows, QStringList({"고객번호|생년월일|기념일|성명",
                                workbook ? "00001||2001-10-09 00:00:00|가" : "00001||2001-10-09|가",
                                workbook ? "00002|1980-05-17 00:00:00||나" : "00002|1980-05-17||나"}));
    // B2 and C3 are the two blank dates; None means the workbook wrote no cell there.
    if (workbook) {
        const char* const script = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print(ws['B2'].value is None, ws['C3'].value is None)
)";
        QVERIFY2(runPython(script, {path}, &out), qPrintable(out));
        QCOMPARE(out.trimmed(), "True True");
    }
}

// A shared office folder: an export must be readable by whoever may read a file newly made there,
// whatever the format, and a file written over keeps the permissions it had.
void TestExport::everyFileTakesTheUmaskPermissions_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("mask");
    // Octal masks 022 and 007, one per format.
    for (int f = int(ListExporter::Format::Text); f <= int(ListExporter::Format::Xlsx); ++f)
        for (const int mask : {022, 007})
            QTest::addRow("%s, umask %03o", qPrintable(ListExporter::extension(ListExporter::Format(f))), mask)
                << f << mask;
}

void TestExport::everyFileTakesTheUmaskPermissions()
{
    QFETCH(int, format);
    QFETCH(int, mask);
    AnalysisFixture f;
    fillMembers(f);
    Query& q = f.store.dm().QrAnalyze;
    QString error;
    QVERIFY(uQuerySQL::OpenMemberList(q, TMyCollection(), QString(), QString(), nullptr, &error));
    QTemporaryDir dir;
    const QString fresh = dir.filePath("new." + ListExporter::extension(ListExporter::Format(format)));
    const QString kept = dir.filePath("old." + ListExporter::extension(ListExporter::Format(format)));
    // Set before the old file is made and restored before the checks, so a failure leaves the
    // process mask as it was.
    const mode_t saved = ::umask(mode_t(mask));
    {
        QFile old(kept);
        QVERIFY(old.open(QIODevice::WriteOnly));
    }
    // The old file gets 0640, which neither mask here would give, so keeping it is visible.
    QCOMPARE(::chmod(QFile::encodeName(kept).constData(), 0640), 0);
    const bool written =
        ListExporter::write(q, columnsOf(q, {"Gono", "gName"}), ListExporter::Format(format), fresh, {}, &error) &&
        ListExporter::write(q, columnsOf(q, {"Gono", "gName"}), ListExporter::Format(format), kept, {}, &error);
    ::umask(saved);
    QVERIFY2(written, qPrintable(error));
    struct stat made = {};
    QCOMPARE(::stat(QFile::encodeName(fresh).constData(), &made), 0);
    // 0666 less the mask: 022 gives 0644 and 007 gives 0660.
    QCOMPARE(made.st_mode & 0777, 0666u & ~unsigned(mask));
    QCOMPARE(::stat(QFile::encodeName(kept).constData(), &made), 0);
    // Writing over an existing file keeps its 0640 and fills it.
    QCOMPARE(made.st_mode & 0777, 0640u);
    QVERIFY(QFileInfo(kept).size() > 0);
}

void TestExport::sheetNameComesFromTheListTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("sheet");
    QTest::addColumn<QString>("name");
    QTest::newRow("member list") << "고객 등록 현황" << 1 << "고객 등록 현황";
    // Brackets become parentheses; the result is exactly 31 characters, the longest name allowed.
    QTest::newRow("a period fits exactly")
        << "기간 출입 현황[2024-03-01~2024-03-31]" << 1 << "기간 출입 현황(2024-03-01~2024-03-31)";
    QTest::newRow("second sheet is cut for its number")
        << "기간 출입 현황[2024-03-01~2024-03-31]" << 2 << "기간 출입 현황(2024-03-01~2024-03 (2)";
    QTest::newRow("characters a sheet may not hold") << "a/b\\c?d*e:f" << 1 << "abcdef";
    QTest::newRow("long title") << QString(40, QChar(u'가')) << 1 << QString(31, QChar(u'가'));
    // 30 syllables and one emoji make 32 UTF-16 units; cutting at 31 would split the pair, so the
    // whole emoji goes.
    QTest::newRow("surrogate pair at the cut")
        << QString(30, QChar(u'가')) + QString::fromUcs4(U"\U0001F600") << 1 << QString(30, QChar(u'가'));
    // Apostrophes are stripped at both ends.
    QTest::newRow("apostrophes at the ends") << "'목록 A'" << 1 << "목록 A";
    QTest::newRow("brackets only") << "[]" << 1 << "()";
    // An empty title falls back to 목록 with the sheet number; the reserved name history falls back
    // to 목록 as well.
    QTest::newRow("empty") << "" << 3 << "목록 (3)";
    QTest::newRow("reserved") << "history" << 1 << "목록";
}

void TestExport::sheetNameComesFromTheListTitle()
{
    QFETCH(QString, title);
    QFETCH(int, sheet);
    QFETCH(QString, name);
    const QString made = SheetName::of(title, sheet);
    QCOMPARE(made, name);
    // size() counts UTF-16 units, the measure the 31 limit is checked in.
    QVERIFY(made.size() <= 31);
}

// The names reach the files: Excel shows the list's title on the sheet's tab, not "Sheet1".
void TestExport::workbookSheetsAreNamedAfterTheList_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("script");
    QTest::newRow("xls") << int(ListExporter::Format::Xls)
                         << "import sys, xlrd\nprint('|'.join(xlrd.open_workbook(sys.argv[1]).sheet_names()))";
    QTest::newRow("xlsx") << int(ListExporter::Format::Xlsx)
                          << "import sys, openpyxl\nprint('|'.join(openpyxl.load_workbook(sys.argv[1]).sheetnames))";
}

void TestExport::workbookSheetsAreNamedAfterTheList()
{
    QFETCH(int, format);
    QFETCH(QString, script);
    AnalysisFixture f;
    fillMembers(f);
    Query& q = f.store.dm().QrAnalyze;
    QString error;
    QVERIFY(uQuerySQL::OpenMemberList(q, TMyCollection(), QString(), QString(), nullptr, &error));
    QTemporaryDir dir;
    const QString path = dir.filePath("list." + ListExporter::extension(ListExporter::Format(format)));
    // The list's title goes in as the last argument and becomes the sheet name.
    QVERIFY2(ListExporter::write(q, columnsOf(q, {"Gono", "gName"}), ListExporter::Format(format), path, {}, &error,
                                 "기간 출입 현황[2024-03-01~2024-03-31]"),
             qPrintable(error));
    QString out;
    QVERIFY2(runPython(script, {path}, &out), qPrintable(out));
    // The sheet name read back equals SheetName's result for the same title.
    QCOMPARE(out.trimmed(), "기간 출입 현황(2024-03-01~2024-03-31)");
}

QTEST_MAIN(TestExport)
#include "TestExport.moc"

void TestExport::cellsWriteTheSameBytesAsValues_data()
{
    QTest::addColumn<int>("members");
    QTest::addColumn<QString>("numberFormat");
    QTest::addColumn<bool>("retyped");
    // Rows cover no, grouped and whole number formats, with or without retyped fields, and lists
    // longer than Query::FirstRows so rows past the first read are compared too.
    QTest::newRow("few, numbers as they are") << 40 << QString() << false;
    QTest::newRow("few, numbers grouped") << 40 << QStringLiteral("###,0;-###,0") << false;
    QTest::newRow("few, numbers whole") << 40 << QStringLiteral("0") << false;
    QTest::newRow("few, logical and formatted texts") << 40 << QStringLiteral("###,0;-###,0") << true;
    QTest::newRow("more than the first rows, grouped") << Query::FirstRows + 90 << QStringLiteral("###,0;-###,0")
                                                      << false;
    QTest::newRow("more than the first rows, retyped") << Query::FirstRows + 90 << QString() << true;
}

// The delimited formats write from the engine's cells; the file must be the one that the values
// of the same rows give, for every kind of value and field.
void TestExport::cellsWriteTheSameBytesAsValues()
{
    QFETCH(int, members);
    QFETCH(QString, numberFormat);
    QFETCH(bool, retyped);
    // 14 texts, 6 dates, 7 flags, 7 number texts, 11 wholes and 14 reals cycle with index i, so
    // the combinations vary across rows; null entries leave Nai or Incount unset.
    const QStringList texts{"plain",        "서울 강남구, 역삼동", "김 \"철수\"",    "line\r\nbreak", "lf\nonly",
                            "cr\ronly",      "tab\there",         "",               "   ",             "한글만",
                            "섞임 a,\"b\"\t\n", "-",                "\"",             "a,b"};
    const QStringList dates{"    -  -  ", "2001-10-09", "", "--", " - ", "1980-05-17"};
    const QStringList flags{"0", "1", "false", "true", "abc", "", " "};
    const QStringList numberTexts{"1234.5", "abc", "", "-7", "1e3", "00012", "한"};
    // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly.
    const QList<QVariant> wholes{0, 7, -3, 1234567, qint64(123456789012345), qint64(-99999999999999),
                                 qint64(9007199254740993), qint64(-9007199254740993), QVariant(), 999, 1000};
    const QList<QVariant> reals{1234.0, 0.5,  -2.25,    1e20,         1234567.891, 0.1,       QVariant(),
                                123456789012345678.0, -1234.0, -0.5, 99999999999999.0, 1e14, 2.5, -0.0};
    AnalysisFixture f;
    for (int i = 0; i < members; ++i) {
        QVariantMap m{{"Gono", QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0'))},
                      {"gName", texts[i % texts.size()]},
                      {"BirthDay", dates[i % dates.size()]},
                      {"MarryDay", dates[(i + 1) % dates.size()]},
                      {"Sex", flags[i % flags.size()]},
                      {"Juso1", texts[(i + 3) % texts.size()]},
                      {"Juso2", numberTexts[i % numberTexts.size()]},
                      {"HP", texts[(i + 5) % texts.size()]},
                      {"Memo", "메모 " + texts[(i + 7) % texts.size()] + "\r\n둘째 줄"}};
        if (!wholes[i % wholes.size()].isNull()) m.insert("Nai", wholes[i % wholes.size()]);
        if (!reals[i % reals.size()].isNull()) m.insert("Incount", reals[i % reals.size()]);
        f.addMember(m);
    }
    // A query of its own on the data module's database, so its field definitions can be changed.
    RetypedQuery q(&f.store.dm().database);
    q.setNumericDisplayFormat(numberFormat);
    QString error;
    QVERIFY2(uQuerySQL::OpenMemberList(q, TMyCollection(), "Gono", "ASC", nullptr, &error), qPrintable(error));
    QCOMPARE(q.recordCount(), members);
    // Changed after opening, so the field kinds no longer match what the statement gave.
    if (retyped) {
        q.def("Sex").type = FieldType::Logical;  // texts read as logical
        q.def("Nai").type = FieldType::Logical;  // numbers read as logical
        q.def("Juso2").displayFormat = ",0";     // a text shown by a number pattern
        q.def("Gono").type = FieldType::Integer; // a number held as text
        q.def("Email").dateText = true;
    }
    // Every field of the list, titled by its name.
    QList<ListExporter::Column> columns;
    for (int i = 0; i < q.fields().size(); ++i)
        columns.append({i, q.fields()[i].name, 90});
    // ValuesOnlyDataSet reports no cell reading, so this export goes through values while q's goes
    // through cells.
    ValuesOnlyDataSet values(q);
    QVERIFY(q.canReadCells());
    QVERIFY(!values.canReadCells());
    for (const ListExporter::Format format : {ListExporter::Format::Csv, ListExporter::Format::Text}) {
        const QString ext = ListExporter::extension(format);
        const QString fromCells = f.store.dir().filePath("cells." + ext);
        const QString fromValues = f.store.dir().filePath("values." + ext);
        QVERIFY2(ListExporter::write(q, columns, format, fromCells, {}, &error), qPrintable(error));
        QVERIFY2(ListExporter::write(values, columns, format, fromValues, {}, &error), qPrintable(error));
        QFile a(fromCells), b(fromValues);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        const QByteArray cells = a.readAll(), expected = b.readAll();
        // Every kind shows in the file: quoted or flattened breaks, Korean, whole and fractional numbers.
        QVERIFY(expected.count("\r\n") > members);
        QVERIFY(expected.contains("서울 강남구"));
        // CSV doubles the quotes inside a quoted field; text turns a CRLF inside a value into two
        // spaces.
        QVERIFY(expected.contains(format == ListExporter::Format::Csv ? "\"김 \"\"철수\"\"\"" : "line  break"));
        // -2.25 appears raw in CSV, and in text only when no number format applies.
        if (format == ListExporter::Format::Csv || numberFormat.isEmpty()) QVERIFY(expected.contains("-2.25"));
        if (retyped) QVERIFY(expected.contains("True") && expected.contains("False"));
        if (numberFormat.contains(',') && format == ListExporter::Format::Text && !retyped)
            QVERIFY(expected.contains("1,234,567"));
        QCOMPARE(cells.size(), expected.size());
        // Sizes come first so a length mismatch is reported plainly before the byte comparison.
        QCOMPARE(cells, expected);
    }
}

// The rows are read a page at a time: a list that cannot be read any more between two pages
// fails the export with a reason, and nothing takes the chosen name.
void TestExport::listClosedDuringTheExportLeavesNoFile()
{
    AnalysisFixture f;
    fillMembers(f);
    Query& q = f.store.dm().QrAnalyze;
    QString error;
    QVERIFY(uQuerySQL::OpenMemberList(q, TMyCollection(), "Gono", "ASC", nullptr, &error));
    QTemporaryDir dir;
    const QString path = dir.filePath("members.csv");
    {
        // ListExport splits write into begin, writePage and finish; begin counts the three rows.
        ListExport out(q, columnsOf(q, {"Gono", "gName"}), ListExporter::Format::Csv, path);
        QVERIFY2(out.begin(&error), qPrintable(error));
        QCOMPARE(out.total(), 3);
        // Closing the list between pages makes the next page fail with a reason, and finish fails
        // after it.
        q.close();
        bool more = true;
        QVERIFY(!out.writePage(&more, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!out.finish(&error));
    }
    // Checked after out is destroyed: neither the chosen name nor any hidden temporary file is
    // left.
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}
