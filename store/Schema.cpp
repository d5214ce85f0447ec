/*
 * Builds the definitions of the nine tables in the data folder, each only once. Each definition
 * holds the table's fields with sizes, labels, visibility and display widths, the order the module
 * declares them in, the fields added in later versions, and the table's indexes. Small helpers in
 * the anonymous namespace fill FieldDef and IndexDef values with defaults, so each make function
 * lists only what differs from them. Each Schema accessor keeps its table in a function-local
 * static built on the first call, so the reference it returns stays valid for the rest of the
 * program. all() gathers those addresses in a fixed order, byName and isDateField search that
 * list, and dateValueSql gives the SQL form in which date columns are compared.
 */
#include "Schema.h"

namespace {

// Makes a text field of the given size. By default it has no label, is hidden and has display
// width 0, and every other FieldDef member keeps its default value.
FieldDef text(const QString& name, int size, const QString& label = QString(), bool visible = false, int width = 0)
{
    FieldDef f;
    f.name = name;
    f.type = FieldType::Text;
    f.size = size;
    f.label = label;
    f.visible = visible;
    f.displayWidth = width;
    return f;
}

// The visible form of text. The label must be passed, though it may be empty, as every field of
// Zipcode, User and Setup passes it.
FieldDef shown(const QString& name, int size, const QString& label, int width = 0)
{
    return text(name, size, label, true, width);
}

// Makes a field of any other type. Size and display width are not set here, so the caller sets
// them when needed, as makeGomast does for the width of Nai and the size of Memo.
FieldDef typed(const QString& name, FieldType type, const QString& label = QString(), bool visible = false)
{
    FieldDef f;
    f.name = name;
    f.type = type;
    f.label = label;
    f.visible = visible;
    return f;
}

// Every table here starts with this Num field, and primaryIndex keys on it.
FieldDef autoInc()
{
    return typed(QStringLiteral("Num"), FieldType::AutoInc);
}

// Makes the unique primary index on Num. It gets no name, unlike the secondary indexes. User and
// Setup are built without it, so their index list stays empty.
IndexDef primaryIndex()
{
    IndexDef ix;
    ix.fields = QStringList{QStringLiteral("Num")};
    ix.primary = true;
    ix.unique = true;
    return ix;
}

// Every secondary index is case-insensitive and not unique. desc is stored as descFields and names
// some of the fields: iGono_Gdate keys on Gono, GDate and Num and passes GDate and Num there.
IndexDef secondary(const QString& name, const QStringList& fields, const QStringList& desc = {})
{
    IndexDef ix;
    ix.name = name;
    ix.fields = fields;
    ix.descFields = desc;
    ix.caseInsensitive = true;
    return ix;
}

// Sets dateText on the named fields; isDateField later reports this flag. A name the table lacks
// is skipped without error, because the negative index is filtered out.
void markDates(TableDef& t, const QStringList& names)
{
    // Call this only after t.fields is final, since the lookup works on the fields already
    // present.
    for (const QString& n : names) {
        const int i = t.fieldIndex(n);
        if (i >= 0)
            t.fields[i].dateText = true;
    }
}

// Returns the field names in definition order, used as moduleOrder wherever the module declares
// the fields in the same order as the file.
QStringList namesOf(const QList<FieldDef>& fields)
{
    QStringList out;
    for (const FieldDef& f : fields)
        out << f.name;
    return out;
}

TableDef makeDamdang()
{
    TableDef t;
    t.name = QStringLiteral("Damdang");
    t.title = QStringLiteral("직원 계정");
    t.fileName = QStringLiteral("Damdang.DB");
    // A salted hash as text; rows of older versions hold a scramble of up to 20 bytes, any bytes,
    // kept one character a byte.
    FieldDef passwd = text(QStringLiteral("Passwd"), 128);
    passwd.byteText = true;
    t.fields = {autoInc(), shown(QStringLiteral("dName"), 20, QStringLiteral("성명")), passwd,
                shown(QStringLiteral("Level"), 10, QStringLiteral("권한"))};
    // The module order is taken from the fields, so it follows Num, dName, Passwd, Level exactly.
    t.moduleOrder = namesOf(t.fields);
    t.indexes = {primaryIndex()};
    return t;
}

TableDef makeGomast()
{
    TableDef t;
    t.name = QStringLiteral("Gomast");
    t.title = QStringLiteral("고객 자료");
    t.fileName = QStringLiteral("Gomast.DB");
    FieldDef nai = typed(QStringLiteral("Nai"), FieldType::Integer, QStringLiteral("나이"), true);
    // Nai is visible and 4 wide; typed leaves its width unset, so it is set here.
    nai.displayWidth = 4;
    FieldDef incount = typed(QStringLiteral("Incount"), FieldType::Number, QStringLiteral("방문횟수"), true);
    // Uses the same format string as Amount in Pass.
    incount.displayFormat = QStringLiteral(",0;-,0");
    FieldDef memo = typed(QStringLiteral("Memo"), FieldType::Memo);
    // typed sets no size, so the Memo field is given one here.
    memo.size = 10;
    t.fields = {autoInc(),
                shown(QStringLiteral("Gono"), 10, QStringLiteral("고객번호")),
                shown(QStringLiteral("gName"), 20, QStringLiteral("성명"), 10),
                text(QStringLiteral("BirthDay"), 10),
                text(QStringLiteral("BEm"), 2),
                shown(QStringLiteral("YbirthDay"), 10, QStringLiteral("금년생일")),
                text(QStringLiteral("MarryDay"), 10),
                text(QStringLiteral("MEm"), 2),
                shown(QStringLiteral("YMarryDay"), 10, QStringLiteral("금년기념")),
                shown(QStringLiteral("Sex"), 2, QStringLiteral("성별"), 4),
                nai,
                shown(QStringLiteral("Zipcode"), 7, QStringLiteral("우편번호")),
                shown(QStringLiteral("Juso1"), 40, QStringLiteral("주소1"), 20),
                shown(QStringLiteral("Juso2"), 40, QStringLiteral("주소2"), 20),
                shown(QStringLiteral("Tel1"), 15, QStringLiteral("전화번호")),
                shown(QStringLiteral("HP"), 13, QStringLiteral("이동전화")),
                shown(QStringLiteral("Email"), 50, QStringLiteral("이메일")),
                incount,
                shown(QStringLiteral("FirstDate"), 10, QStringLiteral("최초등록")),
                shown(QStringLiteral("LastDate"), 10, QStringLiteral("최종방문")),
                shown(QStringLiteral("Dmyn"), 8, QStringLiteral("DM")),
                memo,
                text(QStringLiteral("CarNo1"), 10),
                text(QStringLiteral("CarNo2"), 4)};
    // The module declares Email after Memo, unlike the file.
    t.moduleOrder = QStringList{"Num",     "Gono",   "gName", "BirthDay", "BEm",       "YbirthDay", "MarryDay", "MEm",
                                "YMarryDay", "Sex",  "Nai",   "Zipcode",  "Juso1",     "Juso2",     "Tel1",     "HP",
                                "Incount", "FirstDate", "LastDate", "Dmyn", "Memo", "Email", "CarNo1", "CarNo2"};
    // The member's dates are typed or picked in the editor; the visit's are written by the program.
    markDates(t, {"BirthDay", "YbirthDay", "MarryDay", "YMarryDay", "FirstDate", "LastDate"});
    // The searches by name and by member number use these case-insensitive indexes. Comparisons in
    // plain binary order on Gono need the separate Gomast_Gono index that SchemaUpgrade adds at
    // start-up.
    t.indexes = {primaryIndex(), secondary(QStringLiteral("IgName"), {QStringLiteral("gName")}),
                 secondary(QStringLiteral("IGono"), {QStringLiteral("Gono")})};
    return t;
}

TableDef makeInOut()
{
    TableDef t;
    t.name = QStringLiteral("InOut");
    t.title = QStringLiteral("방문 기록");
    t.fileName = QStringLiteral("InOut.DB");
    // Gono stays hidden here; visits are listed by weekday, date and times.
    t.fields = {autoInc(),
                text(QStringLiteral("Gono"), 10),
                shown(QStringLiteral("GWeek"), 2, QStringLiteral("요일"), 4),
                shown(QStringLiteral("GDate"), 10, QStringLiteral("날짜")),
                shown(QStringLiteral("INTime"), 10, QStringLiteral("입장시간")),
                shown(QStringLiteral("OUTTime"), 10, QStringLiteral("퇴장시간"))};
    t.moduleOrder = namesOf(t.fields);
    // The index keys visits on the member number, then the date, then Num. Num comes last to tell
    // apart several visits on one day.
    t.indexes = {primaryIndex(),
                 secondary(QStringLiteral("iGono_Gdate"),
                           {QStringLiteral("Gono"), QStringLiteral("GDate"), QStringLiteral("Num")},
                           {QStringLiteral("GDate"), QStringLiteral("Num")})};
    return t;
}

TableDef makeZipcode()
{
    TableDef t;
    t.name = QStringLiteral("Zipcode");
    t.title = QStringLiteral("우편번호");
    // The file name is used exactly as written, including its lower-case extension, unlike the
    // other tables.
    t.fileName = QStringLiteral("Zipcode.db");
    t.fields = {autoInc(),
                shown(QStringLiteral("Zipcode"), 7, QString()),
                shown(QStringLiteral("Sido"), 4, QString()),
                shown(QStringLiteral("Gugun"), 15, QString()),
                shown(QStringLiteral("Dong"), 25, QString()),
                shown(QStringLiteral("Ri"), 30, QString()),
                shown(QStringLiteral("Bunji"), 20, QString()),
                shown(QStringLiteral("iland"), 30, QString()),
                shown(QStringLiteral("abulk"), 30, QString())};
    t.moduleOrder = namesOf(t.fields);
    // Addresses are looked up by Dong; the zip code itself has no secondary index.
    t.indexes = {primaryIndex(), secondary(QStringLiteral("Idong"), {QStringLiteral("Dong")})};
    return t;
}

TableDef makeEmoticon()
{
    TableDef t;
    t.name = QStringLiteral("Emoticon");
    t.title = QStringLiteral("문구");
    t.fileName = QStringLiteral("Emoticon.DB");
    t.fields = {autoInc(), typed(QStringLiteral("Gubun"), FieldType::Integer, QString(), true),
                shown(QStringLiteral("aText"), 80, QString())};
    t.moduleOrder = namesOf(t.fields);
    t.indexes = {primaryIndex()};
    return t;
}

TableDef makeUser()
{
    TableDef t;
    t.name = QStringLiteral("User");
    t.title = QStringLiteral("사업장 정보");
    t.fileName = QStringLiteral("User.DB");
    // The table has no index list at all, only its fields.
    t.fields = {autoInc(),
                shown(QStringLiteral("Sangho"), 40, QString()),
                shown(QStringLiteral("SaNo"), 12, QString()),
                shown(QStringLiteral("Uptae"), 30, QString()),
                shown(QStringLiteral("Jongmok"), 30, QString()),
                shown(QStringLiteral("Name"), 10, QString()),
                shown(QStringLiteral("Post"), 7, QString()),
                shown(QStringLiteral("Juso1"), 40, QString()),
                shown(QStringLiteral("Juso2"), 40, QString()),
                shown(QStringLiteral("Juso"), 26, QString()),
                shown(QStringLiteral("Tel"), 14, QString()),
                shown(QStringLiteral("Fax"), 14, QString())};
    t.moduleOrder = namesOf(t.fields);
    return t;
}

TableDef makeSetup()
{
    TableDef t;
    t.name = QStringLiteral("Setup");
    t.title = QStringLiteral("설정");
    t.fileName = QStringLiteral("Setup.DB");
    t.fields = {autoInc(),
                shown(QStringLiteral("Reader"), 10, QString()),
                shown(QStringLiteral("Port"), 4, QString()),
                typed(QStringLiteral("ReadStart"), FieldType::Number, QString(), true),
                typed(QStringLiteral("ReadEnd"), FieldType::Number, QString(), true),
                typed(QStringLiteral("CashRate"), FieldType::Number, QString(), true),
                typed(QStringLiteral("CreditRate"), FieldType::Number, QString(), true),
                typed(QStringLiteral("EventChk"), FieldType::Integer, QString(), true),
                shown(QStringLiteral("BackupDate"), 10, QString()),
                typed(QStringLiteral("BackupChk"), FieldType::Integer, QString(), true),
                typed(QStringLiteral("VisitChk"), FieldType::Logical, QString(), true),
                shown(QStringLiteral("Title"), 64, QString()),
                shown(QStringLiteral("BackupPath"), 200, QString()),
                // Added later (the start-up upgrade adds it): how many automatic backups to keep.
                typed(QStringLiteral("BackupKeep"), FieldType::Integer, QString(), true),
                // Added later: how the door treats passes, and the kinds the business sells (one
                // kind a line: name, days, visits, price, tab-separated).
                typed(QStringLiteral("PassOn"), FieldType::Logical, QString(), true),
                typed(QStringLiteral("PassRefuse"), FieldType::Logical, QString(), true),
                typed(QStringLiteral("PassGrace"), FieldType::Integer, QString(), true),
                typed(QStringLiteral("PassWarnDays"), FieldType::Integer, QString(), true),
                typed(QStringLiteral("PassWarnVisits"), FieldType::Integer, QString(), true),
                typed(QStringLiteral("PassKinds"), FieldType::Memo, QString(), true)};
    t.moduleOrder = namesOf(t.fields);
    // These are the Setup fields that files from older versions may lack. SchemaUpgrade adds
    // VisitChk by its own ALTER step, and the rest from its list of later columns, each with its
    // default value.
    t.laterFields = {QStringLiteral("VisitChk"),     QStringLiteral("BackupKeep"),   QStringLiteral("PassOn"),
                     QStringLiteral("PassRefuse"),   QStringLiteral("PassGrace"),    QStringLiteral("PassWarnDays"),
                     QStringLiteral("PassWarnVisits"), QStringLiteral("PassKinds")};
    return t;
}

TableDef makePass()
{
    TableDef t;
    t.name = QStringLiteral("Pass");
    t.title = QStringLiteral("이용권 자료");
    t.fileName = QStringLiteral("Pass.DB");
    FieldDef visits = typed(QStringLiteral("Visits"), FieldType::Integer, QStringLiteral("횟수"), true);
    FieldDef left = typed(QStringLiteral("VisitsLeft"), FieldType::Integer, QStringLiteral("잔여횟수"), true);
    FieldDef amount = typed(QStringLiteral("Amount"), FieldType::Integer, QStringLiteral("금액"), true);
    amount.displayFormat = QStringLiteral(",0;-,0");
    t.fields = {autoInc(),
                shown(QStringLiteral("Gono"), 10, QStringLiteral("고객번호")),
                shown(QStringLiteral("Kind"), 30, QStringLiteral("이용권")),
                shown(QStringLiteral("StartDate"), 10, QStringLiteral("시작일")),
                shown(QStringLiteral("EndDate"), 10, QStringLiteral("종료일")),
                visits,
                left,
                amount,
                shown(QStringLiteral("SaleDate"), 10, QStringLiteral("판매일")),
                shown(QStringLiteral("Staff"), 20, QStringLiteral("판매직원")),
                shown(QStringLiteral("Memo"), 100, QStringLiteral("메모"))};
    t.moduleOrder = namesOf(t.fields);
    // The three dates of a pass are marked as date text, so isDateField reports them too.
    markDates(t, {"StartDate", "EndDate", "SaleDate"});
    // The passes of a member are found by Gono ordered by StartDate. Lists by end date or by sale
    // date each have an index of their own.
    t.indexes = {primaryIndex(),
                 secondary(QStringLiteral("IPass_Gono"), {QStringLiteral("Gono"), QStringLiteral("StartDate")}),
                 secondary(QStringLiteral("IPass_End"), {QStringLiteral("EndDate")}),
                 secondary(QStringLiteral("IPass_Sale"), {QStringLiteral("SaleDate")})};
    return t;
}

// Every sale, change and deletion of a pass: who and when, with the pass as it was made.
TableDef makePassLog()
{
    TableDef t;
    t.name = QStringLiteral("PassLog");
    t.title = QStringLiteral("이용권 변경 기록");
    t.fileName = QStringLiteral("PassLog.DB");
    t.fields = {autoInc(),
                typed(QStringLiteral("PassNum"), FieldType::Integer, QStringLiteral("이용권번호"), true),
                shown(QStringLiteral("Gono"), 10, QStringLiteral("고객번호")),
                shown(QStringLiteral("Action"), 10, QStringLiteral("구분")),
                shown(QStringLiteral("Stamp"), 19, QStringLiteral("일시")),
                shown(QStringLiteral("Staff"), 20, QStringLiteral("직원")),
                shown(QStringLiteral("Detail"), 200, QStringLiteral("내용"))};
    t.moduleOrder = namesOf(t.fields);
    // The log is looked up by member number; PassNum has no index of its own.
    t.indexes = {primaryIndex(), secondary(QStringLiteral("IPassLog_Gono"), {QStringLiteral("Gono")})};
    return t;
}

} // namespace

// The table is built once on the first call; the language guarantees that this happens only once
// even when threads call at the same time. Each accessor below follows the same pattern, so a
// reference or pointer to its table stays valid until exit.
const TableDef& Schema::pass()
{
    static const TableDef t = makePass();
    return t;
}

const TableDef& Schema::passLog()
{
    static const TableDef t = makePassLog();
    return t;
}

const TableDef& Schema::damdang()
{
    static const TableDef t = makeDamdang();
    return t;
}

const TableDef& Schema::gomast()
{
    static const TableDef t = makeGomast();
    return t;
}

const TableDef& Schema::inOut()
{
    static const TableDef t = makeInOut();
    return t;
}

const TableDef& Schema::zipcode()
{
    static const TableDef t = makeZipcode();
    return t;
}

const TableDef& Schema::emoticon()
{
    static const TableDef t = makeEmoticon();
    return t;
}

const TableDef& Schema::user()
{
    static const TableDef t = makeUser();
    return t;
}

const TableDef& Schema::setup()
{
    static const TableDef t = makeSetup();
    return t;
}

QList<const TableDef*> Schema::all()
{
    // A new list is made on each call, but its pointers address the same statics every time. This
    // means they can be compared with each other and kept.
    return {&damdang(), &gomast(), &inOut(), &zipcode(), &emoticon(), &user(), &setup(), &pass(), &passLog()};
}

const TableDef* Schema::byName(const QString& tableName)
{
    // Only name is matched, never title or fileName, and case is ignored: "gomast" finds Gomast,
    // while "Gomast.DB" finds nothing and gives null.
    for (const TableDef* t : all()) {
        if (t->name.compare(tableName, Qt::CaseInsensitive) == 0)
            return t;
    }
    return nullptr;
}

bool Schema::isDateField(const QString& fieldName)
{
    // All tables are searched, so the answer does not depend on which table a list shows. GDate
    // gives false, because InOut marks no dates, while StartDate gives true through Pass.
    for (const TableDef* t : all()) {
        const FieldDef* f = t->field(fieldName);
        if (f && f->dateText)
            return true;
    }
    return false;
}

QString Schema::dateValueSql(const QString& column)
{
    // Blanks and dashes alone compare as the empty text; other values (and NULL) stay as stored.
    return QStringLiteral("(CASE WHEN TRIM(REPLACE(%1, '-', '')) = '' THEN '' ELSE %1 END)").arg(column);
}
