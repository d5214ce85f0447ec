/*
 * Exercises the analysis window TFrmAnalyze the way a user would: choosing a report kind in
 * ComboBox1, picking a cell, firing named actions and answering the dialogs they open.
 * WindowFixture gives each test a fresh data folder with five members and a few visits, a clock
 * fixed at 10:00 on 5 March 2026, and an open window; its optional callback alters the data before
 * the window first reads it. ModalWatch answers modal dialogs from inside their own loops, while
 * ScriptedDialogs records messages and supplies queued file names and typed answers. Results are
 * read back from the grid's model, the shared queries of the data module, the layout ini file and
 * the files the window writes.
 */
#include "AnalysisFixture.h"
#include "AnalysisGridLayout.h"
#include "AnalysisModel.h"
#include "FixedClock.h"
#include "IniFile.h"
#include "ListExporter.h"
#include "ScriptedDialogs.h"
#include "TFrmAnalyze.h"
#include "TFrmDspSum.h"
#include "TFrmFillter.h"
#include "TFrmLabelPrint.h"
#include "uQuerySQL.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The window over five members and their visits in March 2026, on 5 March 2026.
struct WindowFixture
{
    AnalysisFixture data;
    // Collects the messages the window shows and hands out the answers queued with answerFileName
    // and answerInput.
    ScriptedDialogs dialogs;
    // The date boxes default to this clock's month, so tests expect 2026-03-01 to 2026-03-31, and
    // the quick lists count their days back from 5 March.
    FixedClock clock{QDateTime(QDate(2026, 3, 5), QTime(10, 0))};
    // Declared last, so it is destroyed first, while the clock and the data module it was given
    // still exist.
    std::unique_ptr<TFrmAnalyze> window;

    // beforeOpening runs on the filled data folder before the window is made.
    explicit WindowFixture(const std::function<void(AnalysisFixture&)>& beforeOpening = {})
    {
        // Ages 19, 20, 30, 31 and 25 and visit counts 3, 5, 7, 1100 and none feed the sort,
        // condition and sum checks; Dmyn 허용 on 00001, 00002 and 00005 decides who gets messages,
        // 00003 refuses and 00004 has no value.
        data.addMember({{"Gono", "00001"},
                        {"gName", "가영"},
                        {"Nai", 19},
                        {"Incount", 3},
                        {"Zipcode", "300-100"},
                        {"Dmyn", "허용"}});
        data.addMember({{"Gono", "00002"},
                        {"gName", "나래"},
                        {"Nai", 20},
                        {"Incount", 5},
                        {"Zipcode", "100-200"},
                        {"Dmyn", "허용"}});
        data.addMember({{"Gono", "00003"}, {"gName", "다솜"}, {"Nai", 30}, {"Incount", 7}, {"Dmyn", "거부"}});
        data.addMember({{"Gono", "00004"}, {"gName", "가을"}, {"Nai", 31}, {"Incount", 1100}});
        data.addMember({{"Gono", "00005"}, {"gName", "나비"}, {"Nai", 25}, {"Dmyn", "허용"}});
        // Two visits fall inside March and one on 27 February falls outside the default period, so
        // the period-visit list (kind 1) shows two rows.
        data.addVisit("00001", "2026-03-02");
        data.addVisit("00003", "2026-03-04");
        data.addVisit("00003", "2026-02-27");
        // Runs after the defaults, so a callback can change or add to them, and before the
        // window's constructor reads the database.
        if (beforeOpening) beforeOpening(data);
        window = std::make_unique<TFrmAnalyze>(data.store.dm());
        window->show();
    }

    // Looks widgets up by object name; the helpers below dereference the result, so the names must
    // match the window's own.
    template <typename T> T* child(const char* name) { return window->findChild<T*>(name); }
    QTableView* grid() { return child<QTableView>("DBGrid"); }
    QString count() { return child<QLabel>("dspcnt")->text(); }
    // The combo index is the report kind (0 the member list, 1 the period visits, further kinds
    // from uQuerySQL); setting it runs the list just as a pick by the user does.
    void choose(int kind) { child<QComboBox>("ComboBox1")->setCurrentIndex(kind); }
    // Makes the column of this field (and the row) current, as a click on the cell would.
    void select(const QString& field, int row = 0)
    {
        // columnOfField gives a negative index for a field the list lacks, hence the check before
        // building the model index.
        const int column = window->model()->columnOfField(field);
        QVERIFY(column >= 0);
        grid()->setCurrentIndex(window->model()->index(row, column));
    }
    void trigger(const char* action) { child<QAction>(action)->trigger(); }
    // Reads display texts in the model's row order, so after a sort it returns the sorted order.
    QStringList shownColumn(const QString& field)
    {
        QStringList out;
        const int column = window->model()->columnOfField(field);
        for (int r = 0; r < window->model()->rowCount(); ++r)
            out << window->model()->index(r, column).data().toString();
        return out;
    }
    QStringList conditionLines()
    {
        QStringList out;
        auto* list = child<QListWidget>("ListBox1");
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    // Answers the condition dialog with these boxes.
    void setCondition(const QString& field, const QString& start, const QString& end, QString* caption = nullptr,
                      QString* preset = nullptr)
    {
        // The filter dialog works on the current column and presets its start box from the current
        // cell, so the column is made current first.
        select(field);
        // Armed before the trigger because the dialog runs its own modal loop inside trigger();
        // the watch's timer fires within that loop, reads caption and preset before typing, then
        // presses OK.
        ModalWatch<TFrmFillter> watch([&](TFrmFillter* d) {
            if (caption) *caption = d->windowTitle();
            if (preset) *preset = d->edtStart->text();
            d->edtStart->setText(start);
            d->edtEnd->setText(end);
            d->btnOk->click();
        });
        trigger("menuFilter");
        // ran() stays false when no dialog of that type appeared within the watch's two seconds.
        QVERIFY(watch.ran());
    }
};

QString ini(const QString& section, const QString& key)
{
    // Sections are named "A" plus the list's title or the text typed into the combo, keys
    // "DBGrid." plus the field; in the checks below the second item is the width and the fourth is
    // 1 for a shown column and 0 for a hidden one.
    return IniFile(AnalysisGridLayout::iniPath()).readString(section, key);
}
} // namespace

class TestAnalyzeWindow : public QObject
{
    Q_OBJECT
private slots:
    void openingRunsNothingAndChoosingAKindShowsTheList();
    void conditionFromTheDialogNarrowsTheList();
    void refusedOrHostileConditionsLeaveTheWindowUsable_data();
    void refusedOrHostileConditionsLeaveTheWindowUsable();
    void sortingShowsHiddenColumnsAgain();
    void sumWindowShowsSumAndAverage();
    void layoutOfTheListGoesToTheNewlyChosenKind();
    void typingInTheKindListRunsNothing();
    void openingAfterACustomerSearchShowsNoColumns();
    void exportWritesTheTypeChosenInTheDialog_data();
    void exportWritesTheTypeChosenInTheDialog();
    void exportFailureSaysWhyAndKeepsTheList();
    void refusedStatementEmptiesTheGridAndKeepsTheCount();
    void handOffsRunTheMailingList();
    void printTitleCarriesThePeriod();
    void closingSavesTheLayoutAndClosesTheList();
    void quickListsShowTheirMembers_data();
    void quickListsShowTheirMembers();
    void quickListsKeepTheirFilterWhenSortedAndMailed();
    void passListsTakeTheirDaysAndGoToMessagesAndSums();
};

void TestAnalyzeWindow::openingRunsNothingAndChoosingAKindShowsTheList()
{
    WindowFixture f;
    QCOMPARE(f.window->windowTitle(), "분석");
    // Opening shows "..." as the count and runs no query until a kind is chosen.
    QCOMPARE(f.count(), "...");
    QCOMPARE(f.child<QComboBox>("ComboBox1")->currentText(), "선택하세요");
    QCOMPARE(f.window->reportKind(), -1);
    QVERIFY(!f.data.store.dm().QrAnalyze.isActive());
    // The period boxes start on the first and last day of the clock's month.
    QCOMPARE(f.child<QDateEdit>("Edit1")->text(), "2026-03-01");
    QCOMPARE(f.child<QDateEdit>("Edit2")->text(), "2026-03-31");
    f.choose(0);
    QCOMPARE(f.count(), "5");
    QCOMPARE(f.window->model()->rowCount(), 5);
    QCOMPARE(f.window->sortField(), QString());
    QStringList titles;
    for (int c = 0; c < f.window->model()->columnCount(); ++c)
        titles << f.window->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles.mid(0, 3), QStringList({"고객번호", "성명", "생년월일"}));
    // Two columns share the title 차량번호, so tests find columns by field name, never by title.
    QCOMPARE(titles.count("차량번호"), 2);
    // Num and Memo are not among the member list's columns.
    QVERIFY(f.window->model()->columnOfField("Num") < 0 && f.window->model()->columnOfField("Memo") < 0);
    f.choose(1);
    QCOMPARE(f.count(), "2");
    // Only the two visits inside the period show, in date order; the one on 27 February is left
    // out.
    QCOMPARE(f.shownColumn("GDate"), QStringList({"2026-03-02", "2026-03-04"}));
    QVERIFY(f.dialogs.messages().isEmpty());
}

void TestAnalyzeWindow::conditionFromTheDialogNarrowsTheList()
{
    WindowFixture f;
    f.choose(0);
    f.child<QDateEdit>("Edit1")->setDate(QDate(2025, 1, 1));
    QString caption, preset;
    // "3-0" in the end box becomes 30, as the condition line shows; the preset 19 is the age in
    // row 0, and ages 20 to 30 leave 00002, 00003 and 00005, hence a count of 3.
    f.setCondition("Nai", "20", "3-0", &caption, &preset);
    QCOMPARE(caption, "조건지정 [ 나이 ]");
    QCOMPARE(preset, "19");
    QCOMPARE(f.conditionLines(), QStringList({"나이  :  (\"20 <= 조건 <= 30\")"}));
    QCOMPARE(f.count(), "3");
    // Every window opened from here brings the period back to this month.
    QCOMPARE(f.child<QDateEdit>("Edit1")->text(), "2026-03-01");
    f.setCondition("gName", "나", "다");
    // A second condition on Nai replaces the first: the new line follows the name line and the old
    // 20-to-30 line is gone.
    f.setCondition("Nai", "0", "100");
    QCOMPARE(f.conditionLines(), QStringList({"성명  :  (\"나 <= 조건 <= 다\")", "나이  :  (\"0 <= 조건 <= 100\")"}));
    // 나래 and 나비 sort between 나 and 다, while 다솜 sorts after 다 and 가영 and 가을 before 나.
    QCOMPARE(f.shownColumn("gName"), QStringList({"나래", "나비"}));
    // A list that came out empty still takes a condition on the column last selected.
    f.setCondition("gName", "하", "힣");
    QCOMPARE(f.count(), "0");
    // Even with the list empty the dialog opens for gName; 가 to 힣 replaces the name condition and,
    // with ages 0 to 100 still applied, brings back all five.
    ModalWatch<TFrmFillter> again([](TFrmFillter* d) {
        d->edtStart->setText("가");
        d->edtEnd->setText("힣");
        d->btnOk->click();
    });
    f.trigger("menuFilter");
    QVERIFY(again.ran());
    QCOMPARE(f.count(), "5");
    // Clearing drops every line and runs the list unfiltered again.
    f.trigger("menuFilterClear");
    QCOMPARE(f.conditionLines(), QStringList());
    QCOMPARE(f.count(), "5");
}

void TestAnalyzeWindow::refusedOrHostileConditionsLeaveTheWindowUsable_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("count");
    // A Nai condition without digits is refused with a message, adds no line and leaves all five
    // rows.
    QTest::newRow("numeric box without digits") << "Nai"
                                                << "스물"
                                                << "숫자 필드의 조건에는 숫자를 입력하십시오."
                                                << "5";
    // Statement text is taken as a plain value: no message, no match, and the table keeps its five
    // rows, as the count after clearing shows.
    QTest::newRow("quotes and statements") << "gName"
                                           << "'); DELETE FROM Gomast; --"
                                           << ""
                                           << "0";
    // A 1000-character value is accepted as a condition and simply matches nobody.
    QTest::newRow("1000 characters") << "gName" << QString(1000, 'x') << ""
                                     << "0";
}

void TestAnalyzeWindow::refusedOrHostileConditionsLeaveTheWindowUsable()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    QFETCH(QString, count);
    WindowFixture f;
    f.choose(0);
    f.setCondition(field, value, value);
    QCOMPARE(f.dialogs.messages(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(f.count(), count);
    // Each accepted condition adds one line; a refused one adds none.
    QCOMPARE(f.conditionLines().size(), message.isEmpty() ? 1 : 0);
    f.trigger("menuFilterClear");
    QCOMPARE(f.count(), "5");
    // Counts Gomast directly, past the window, to prove nothing in the typed value ran as a
    // statement.
    QCOMPARE(f.data.scalar("SELECT COUNT(*) FROM Gomast").toInt(), 5);
}

void TestAnalyzeWindow::sortingShowsHiddenColumnsAgain()
{
    WindowFixture f;
    f.choose(0);
    f.select("gName");
    f.trigger("menuHide");
    const int nameColumn = f.window->model()->columnOfField("gName");
    QVERIFY(f.grid()->horizontalHeader()->isSectionHidden(nameColumn));
    f.select("Nai");
    // Sorting runs the list again, which brings the hidden gName column back.
    f.trigger("menuDownSort");
    QCOMPARE(f.window->sortDirection(), "DESC");
    QCOMPARE(f.shownColumn("Nai"), QStringList({"31", "30", "25", "20", "19"}));
    QVERIFY(!f.grid()->horizontalHeader()->isSectionHidden(nameColumn));
    f.select("gName");
    f.trigger("menuUpSort");
    // The ascending names follow the string order of their syllables.
    QCOMPARE(f.shownColumn("gName"), QStringList({"가영", "가을", "나래", "나비", "다솜"}));
    f.select("Nai");
    f.trigger("menuHide");
    f.select("Gono");
    f.trigger("menuHide");
    // menuView shows every column hidden by the two menuHide steps.
    f.trigger("menuView");
    for (int c = 0; c < f.window->model()->columnCount(); ++c)
        QVERIFY(!f.grid()->horizontalHeader()->isSectionHidden(c));
}

void TestAnalyzeWindow::sumWindowShowsSumAndAverage()
{
    WindowFixture f;
    // Emits the menu's aboutToShow directly so the window updates its actions without a popup;
    // with no list open, the sum is off.
    f.child<QMenu>("PopupMenu")->aboutToShow();
    QVERIFY(!f.child<QAction>("menuSum")->isEnabled());
    f.choose(0);
    f.select("gName");
    f.child<QMenu>("PopupMenu")->aboutToShow();
    // A text column cannot be summed.
    QVERIFY(!f.child<QAction>("menuSum")->isEnabled());
    f.select("Incount");
    f.child<QMenu>("PopupMenu")->aboutToShow();
    QVERIFY(f.child<QAction>("menuSum")->isEnabled());
    QString caption, sum, average;
    ModalWatch<TFrmDspSum> watch([&](TFrmDspSum* w) {
        caption = w->windowTitle();
        sum = w->edtSum->text();
        average = w->edtAvg->text();
        w->close();
    });
    f.trigger("menuSum");
    QVERIFY(watch.ran());
    QCOMPARE(caption, "필드명[방문횟수]");
    QCOMPARE(sum, "       1,115"); // the member without a count adds nothing
    // The sum 3 + 5 + 7 + 1100 = 1115 is divided by all five rows, 1115 / 5 = 223; both texts are
    // right-aligned to 12 characters.
    QCOMPARE(average, "         223");
    QCOMPARE(f.data.store.dm().QrAnalyze.recNo(), 4);
}

void TestAnalyzeWindow::layoutOfTheListGoesToTheNewlyChosenKind()
{
    WindowFixture f;
    f.choose(0);
    const int gono = f.window->model()->columnOfField("Gono");
    // Widening under kind 0, then switching to kind 1, is what writes the width under the new
    // kind's section.
    f.grid()->horizontalHeader()->resizeSection(gono, 222);
    f.choose(1);
    // Saved under the section of the kind just chosen, then read back by that kind's list.
    QCOMPARE(ini("A기간 출입 현황", "DBGrid.Gono"), "0,222,0,1,0,0,0");
    QCOMPARE(ini("A고객 등록 현황", "DBGrid.Gono"), QString());
    QCOMPARE(f.grid()->horizontalHeader()->sectionSize(f.window->model()->columnOfField("Gono")), 222);
    // A hidden column is saved hidden by a search and stays hidden.
    f.select("GDate");
    f.trigger("menuHide");
    f.child<QPushButton>("btnFind")->click();
    // The fourth item 0 marks GDate hidden, and the list rebuilt by the search reads it back and
    // hides the column again.
    QCOMPARE(ini("A기간 출입 현황", "DBGrid.GDate").split(',').at(3), "0");
    QVERIFY(f.grid()->horizontalHeader()->isSectionHidden(f.window->model()->columnOfField("GDate")));
}

void TestAnalyzeWindow::typingInTheKindListRunsNothing()
{
    WindowFixture f;
    f.choose(0);
    f.setCondition("Nai", "20", "30");
    // Typing into the combo's editor changes its text with every key without picking an item.
    QLineEdit* edit = f.child<QComboBox>("ComboBox1")->lineEdit();
    edit->selectAll();
    QTest::keyClicks(edit, "ab");
    // No kind is chosen, so the conditions are cleared but no list runs.
    QCOMPARE(f.window->reportKind(), -1);
    QCOMPARE(f.child<QComboBox>("ComboBox1")->currentText(), "ab");
    QCOMPARE(f.conditionLines(), QStringList());
    // A layout section is written for each text the combo held, "a" and then "ab".
    QVERIFY(!ini("Aa", "DBGrid.Gono").isEmpty());
    QVERIFY(!ini("Aab", "DBGrid.Gono").isEmpty());
    QCOMPARE(f.count(), "3"); // the list on screen stays as it was
    f.choose(1);
    QCOMPARE(f.window->reportKind(), 1);
    QCOMPARE(f.count(), "2");
}

// The customer search runs on the same shared query and leaves its fields behind when it closes.
void TestAnalyzeWindow::openingAfterACustomerSearchShowsNoColumns()
{
    // Opens and closes the shared QrAnalyze before the window exists, so the query still carries
    // five field definitions when the window starts.
    WindowFixture f([](AnalysisFixture& data) {
        Query& shared = data.store.dm().QrAnalyze;
        shared.setSql("SELECT Gono, gName, Tel1, HP, CarNo1 FROM Gomast");
        QVERIFY2(shared.open(), qPrintable(shared.lastError()));
        shared.close();
        QCOMPARE(shared.fields().size(), 5);
    });
    // The window shows none of those fields: no columns, no header sections, no rows.
    QCOMPARE(f.window->model()->columnCount(), 0);
    QCOMPARE(f.grid()->horizontalHeader()->count(), 0);
    QCOMPARE(f.window->model()->rowCount(), 0);
    QCOMPARE(f.count(), "...");
    f.choose(0);
    QCOMPARE(f.window->model()->headerData(0, Qt::Horizontal).toString(), "고객번호");
    f.child<QPushButton>("btnQuit")->click();
    // Quitting empties the model's columns again.
    QCOMPARE(f.window->model()->columnCount(), 0);
}

void TestAnalyzeWindow::exportWritesTheTypeChosenInTheDialog_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("chosen"); // 0: the type left as the dialog preselects it
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("start"); // the first bytes of the file's format
    // Each expected start is either the UTF-8 byte-order mark followed by the first heading and
    // its separator, tab for the text type and comma for csv, or the signature that xls and xlsx
    // files begin with.
    QTest::newRow("type left alone") << "members" << 0 << "members.txt" << QByteArray("\xEF\xBB\xBF고객번호\t");
    QTest::newRow("csv chosen") << "members" << int(ListExporter::Format::Csv) << "members.csv"
                                << QByteArray("\xEF\xBB\xBF고객번호,");
    QTest::newRow("xls chosen") << "members" << int(ListExporter::Format::Xls) << "members.xls"
                                << QByteArray("\xD0\xCF\x11\xE0");
    QTest::newRow("xlsx chosen") << "members" << int(ListExporter::Format::Xlsx) << "members.xlsx"
                                 << QByteArray("PK\x03\x04");
    // A typed extension overrides the chosen html filter and keeps its upper case.
    QTest::newRow("typed csv wins") << "members.CSV" << int(ListExporter::Format::Html) << "members.CSV"
                                    << QByteArray("\xEF\xBB\xBF고객번호,");
}

void TestAnalyzeWindow::exportWritesTheTypeChosenInTheDialog()
{
    QFETCH(QString, typed);
    QFETCH(int, chosen);
    QFETCH(QString, written);
    QFETCH(QByteArray, start);
    WindowFixture f;
    f.child<QPushButton>("btnSave")->click(); // nothing open: no dialog
    QVERIFY(f.dialogs.shown().isEmpty());
    f.choose(0);
    f.select("Juso1");
    // Juso1 is hidden so the file must leave it out.
    f.trigger("menuHide");
    QTemporaryDir dir;
    // Format n is entry n - 1 of dialogFilter(); chosen 0 answers the dialog with no type at all.
    const QString type = chosen ? ListExporter::dialogFilter().split(";;").at(chosen - 1) : QString();
    f.dialogs.answerFileName(dir.filePath(typed), type);
    f.child<QPushButton>("btnSave")->click();
    // The copy runs as a job in steps; the grid takes no input meanwhile.
    QVERIFY(f.window->isExporting());
    QVERIFY(!f.grid()->isEnabled());
    QTRY_VERIFY(!f.window->isExporting());
    QVERIFY(f.grid()->isEnabled());
    QCOMPARE(f.dialogs.messages(), QStringList());
    // Hidden entries are listed too, so a temporary file left behind would fail this.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({written}));
    QFile file(dir.filePath(written));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    QVERIFY2(data.startsWith(start), data.left(16).toHex().constData());
    if (start.startsWith("\xEF\xBB\xBF")) {
        const QString header = QString::fromUtf8(data).section("\r\n", 0, 0);
        // The header and the five members end in one CRLF each, 6 in all, and the hidden 주소1 is
        // absent from the header.
        QVERIFY(header.contains("성명") && !header.contains("주소1"));
        QCOMPARE(QString::fromUtf8(data).count("\r\n"), 6);
    }
}

void TestAnalyzeWindow::exportFailureSaysWhyAndKeepsTheList()
{
    WindowFixture f;
    f.choose(0);
    QTemporaryDir dir;
    // Entry 5 of the filter is the xlsx type, and the folder "missing" does not exist, so the file
    // cannot be created; the message names the file with its extension added.
    f.dialogs.answerFileName(dir.filePath("missing/members"), ListExporter::dialogFilter().split(";;").at(5));
    f.child<QPushButton>("btnSave")->click();
    QTRY_VERIFY(!f.window->isExporting());
    QCOMPARE(f.dialogs.messages().size(), 1);
    // The reason follows on its own line after the message and "\r".
    QVERIFY2(f.dialogs.lastMessage().startsWith("파일을 만들 수 없습니다.\r"), qPrintable(f.dialogs.lastMessage()));
    QVERIFY(f.dialogs.lastMessage().contains("members.xlsx"));
    // No file or folder is left, and the list, its count and the hidden progress frame are as
    // before.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(f.count(), "5");
    QVERIFY(f.data.store.dm().QrAnalyze.isActive());
    QVERIFY(!f.child<QFrame>("pnProgress")->isVisible());
}

void TestAnalyzeWindow::refusedStatementEmptiesTheGridAndKeepsTheCount()
{
    WindowFixture f;
    f.choose(0);
    QString error;
    // Dropping InOut makes the period-visit statement fail when kind 1 is chosen.
    QVERIFY(f.data.store.dm().database.exec("DROP TABLE InOut", {}, &error));
    f.choose(1);
    QCOMPARE(f.dialogs.messages().size(), 1);
    // One message names the missing table; the grid empties but the count label keeps the last
    // good count, 5.
    QVERIFY(f.dialogs.messages().first().contains("InOut", Qt::CaseInsensitive));
    QCOMPARE(f.window->model()->rowCount(), 0);
    QCOMPARE(f.count(), "5");
    // The member list does not read InOut and runs again.
    f.choose(0);
    QCOMPARE(f.window->model()->rowCount(), 5);
}

void TestAnalyzeWindow::handOffsRunTheMailingList()
{
    WindowFixture f;
    Query& dm = f.data.store.dm().DmQuery;
    f.choose(0);
    // Without the message windows their commands do nothing.
    f.window->setMessageOpeners({});
    f.trigger("menuXroshot");
    f.child<QPushButton>("btnMessage")->click();
    QVERIFY(!dm.isActive());

    QStringList xroshot;
    bool progressShown = false;
    QProgressBar* bar = nullptr;
    TFrmAnalyze::MessageOpeners openers;
    // Each opener is handed the window and the data module; DmQuery holds the recipients while it
    // runs.
    openers.xroshot = [&](QWidget*, TDm& handed) {
        QCOMPARE(&handed, &f.data.store.dm());
        for (bool more = dm.first(); more; more = dm.next())
            xroshot << dm.field("Gono").asString();
    };
    openers.surem = [&](QWidget*, TDm&, QProgressBar* progress) {
        bar = progress;
        progressShown = f.child<QFrame>("pnProgress")->isVisible();
    };
    f.window->setMessageOpeners(openers);
    // Ages 19 to 25 leave 00001, 00002 and 00005, all of whom allow mail.
    f.setCondition("Nai", "19", "25");
    f.trigger("menuXroshot");
    QCOMPARE(xroshot, QStringList({"00001", "00002", "00005"}));
    // The surem opener gets the window's progress bar while pnProgress is shown, and the frame is
    // hidden again afterwards.
    f.child<QPushButton>("btnMessage")->click();
    QCOMPARE(bar, f.child<QProgressBar>("ProgressBar"));
    QVERIFY(progressShown);
    QVERIFY(!f.child<QFrame>("pnProgress")->isVisible());

    // Nobody in the list allows mail: nothing opens and nothing is said.
    f.setCondition("Nai", "30", "31");
    xroshot.clear();
    bar = nullptr;
    f.trigger("menuXroshot");
    f.trigger("MenuSurem");
    QVERIFY(xroshot.isEmpty() && !bar);

    // All five members qualify; the label window receives the three who allow mail, and 00005,
    // without a zip code, sorts first with an empty one.
    f.setCondition("Nai", "0", "99");
    QStringList zipcodes;
    ModalWatch<TFrmLabelPrint> labels([&](TFrmLabelPrint* w) {
        for (bool more = dm.first(); more; more = dm.next())
            zipcodes << dm.field("Zipcode").asString();
        w->reject();
    });
    // Moved away from March so the check below shows the label command resets the period.
    f.child<QDateEdit>("Edit1")->setDate(QDate(2025, 1, 1));
    f.trigger("menuDm");
    QVERIFY(labels.ran());
    QCOMPARE(zipcodes, QStringList({"", "100-200", "300-100"}));
    QVERIFY(!dm.isActive()); // the label window closes it
    QCOMPARE(f.child<QDateEdit>("Edit1")->text(), "2026-03-01");
    QVERIFY(f.dialogs.messages().isEmpty());
}

void TestAnalyzeWindow::printTitleCarriesThePeriod()
{
    WindowFixture f;
    f.child<QPushButton>("BtnPrint")->click(); // nothing open: no preview
    f.choose(1);
    // printLayout gives the page layout of the list on screen; printing it to a PDF writer returns
    // the page count, 1 for two rows.
    GridPrintLayout layout = f.window->printLayout();
    QTemporaryDir dir;
    const QString pdf = dir.filePath("list.pdf");
    {
        QPdfWriter writer(pdf);
        QCOMPARE(layout.print(&writer), 1);
    }
    QList<PdfWord> words;
    QVERIFY(readPdfWords(pdf, &words));
    QStringList texts;
    for (const PdfWord& w : words)
        texts << w.text;
    // The title carries the period from the date boxes, and the print date comes from the fixed
    // clock.
    QVERIFY(texts.contains("기간 출입 현황[2026-03-01~2026-03-31]"));
    QVERIFY(texts.contains("출력일 : 2026-03-05"));
    QVERIFY(texts.contains("Page. 1"));
    QVERIFY(texts.contains("거래일"));
    // Once a list is open the print button opens a preview, which the watch rejects.
    ModalWatch<QPrintPreviewDialog> preview([](QPrintPreviewDialog* d) { d->reject(); });
    f.child<QPushButton>("BtnPrint")->click();
    QVERIFY(preview.ran());
}

void TestAnalyzeWindow::closingSavesTheLayoutAndClosesTheList()
{
    WindowFixture f;
    f.choose(0);
    f.grid()->horizontalHeader()->resizeSection(f.window->model()->columnOfField("gName"), 123);
    // Quitting saves the widened gName width and closes QrAnalyze.
    f.child<QPushButton>("btnQuit")->click();
    QVERIFY(!f.window->isVisible());
    QVERIFY(!f.data.store.dm().QrAnalyze.isActive());
    // The first item 1 matches gName's place as the second column, and 123 is the new width.
    QCOMPARE(ini("A고객 등록 현황", "DBGrid.gName"), "1,123,0,1,0,0,0");
}

namespace {
// This year's dates, registration and last visit of the five members, and two visits today
// (5 March 2026).
void quickListData(AnalysisFixture& data)
{
    // Columns are Gono, birthday, anniversary, registration and last visit; empty texts leave no
    // date, 00005's birthday lies in March 2027 and 00003's in February.
    const QList<QStringList> rows{{"00001", "2026-03-15", "2026-04-01", "2025-01-01", "2026-03-02"},
                                  {"00002", "2026-03-01", "2026-03-20", "2025-06-01", "2026-01-10"},
                                  {"00003", "2026-02-28", "", "2024-01-01", "2026-03-04"},
                                  {"00004", "", "2026-03-31", "2026-03-01", ""},
                                  {"00005", "2027-03-03", "", "2025-12-01", ""}};
    for (const QStringList& r : rows)
        QVERIFY(data.store.dm().database.exec(
            "UPDATE Gomast SET yBirthday = :b, yMarryday = :m, FirstDate = :f, LastDate = :l WHERE Gono = :g",
            {{"b", r[1]}, {"m", r[2]}, {"f", r[3]}, {"l", r[4]}, {"g", r[0]}}));
    // Two visits on 5 March make today's list; 00001's on 6 March is a day later and must not
    // count.
    data.addVisit("00002", "2026-03-05", "08:00:00");
    data.addVisit("00005", "2026-03-05", "09:30:00");
    data.addVisit("00001", "2026-03-06", "09:30:00");
}
} // namespace

void TestAnalyzeWindow::quickListsShowTheirMembers_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("days"); // the answer to the question of the lapsed list
    QTest::addColumn<QStringList>("members");
    // 00001 (15 March) and 00002 (1 March) have birthdays this month; 00005's March date belongs
    // to another year.
    QTest::newRow("birthdays this month") << int(uQuerySQL::BirthdayKind) << QString() << QStringList{"00001", "00002"};
    // 00002 (20 March) and 00004 (31 March) have March anniversaries; 00001's is in April.
    QTest::newRow("anniversaries this month")
        << int(uQuerySQL::AnniversaryKind) << QString() << QStringList{"00002", "00004"};
    // Not seen since 3 February; a member who never came counts from the registration.
    QTest::newRow("not seen for 30 days") << int(uQuerySQL::LapsedKind) << "30" << QStringList{"00002", "00005"};
    // With 60 days the cut moves to 4 January, so 00002's visit on 10 January counts as recent.
    QTest::newRow("not seen for 60 days") << int(uQuerySQL::LapsedKind) << "60" << QStringList{"00005"};
    // An answer that is not a number falls back to 30 days and gives the same members.
    QTest::newRow("not a number keeps 30 days")
        << int(uQuerySQL::LapsedKind) << "한 달" << QStringList{"00002", "00005"};
    // Members with a visit dated 5 March.
    QTest::newRow("today's visitors") << int(uQuerySQL::TodayVisitKind) << QString() << QStringList{"00002", "00005"};
}

void TestAnalyzeWindow::quickListsShowTheirMembers()
{
    QFETCH(int, kind);
    QFETCH(QString, days);
    QFETCH(QStringList, members);
    WindowFixture f(quickListData);
    // The combo lists the titles in the order of the report kinds, so a kind's value is also its
    // index.
    QCOMPARE(f.child<QComboBox>("ComboBox1")->itemText(kind), uQuerySQL::reportTitles().at(kind));
    // Queued before choose() because the lapsed list asks for its number of days while it is being
    // chosen.
    if (!days.isEmpty()) f.dialogs.answerInput(days);
    f.choose(kind);
    QCOMPARE(f.dialogs.unexpected(), 0);
    QStringList shown = f.shownColumn("Gono");
    // Sorted here since the list's own order is not part of the check.
    shown.sort();
    QCOMPARE(shown, members);
    QCOMPARE(f.count(), QString::number(members.size()));
}

void TestAnalyzeWindow::quickListsKeepTheirFilterWhenSortedAndMailed()
{
    WindowFixture f(quickListData);
    Query& dm = f.data.store.dm().DmQuery;
    QStringList mailed;
    TFrmAnalyze::MessageOpeners openers;
    openers.xroshot = [&](QWidget*, TDm& handed) {
        QCOMPARE(&handed, &f.data.store.dm());
        for (bool more = dm.first(); more; more = dm.next())
            mailed << dm.field("Gono").asString();
    };
    f.window->setMessageOpeners(openers);
    f.choose(uQuerySQL::BirthdayKind);
    f.select("Gono");
    f.trigger("menuDownSort");
    QCOMPARE(f.shownColumn("Gono"), QStringList({"00002", "00001"}));
    // Messages go to the members of the list who allow them, not to every such member (00005).
    f.trigger("menuXroshot");
    // The mail list comes in Gono order 00001, 00002 although the grid is sorted the other way.
    QCOMPARE(mailed, QStringList({"00001", "00002"}));
    // A condition narrows the quick list further.
    f.setCondition("gName", "나래", "나래");
    // The name condition applies on top of the birthday filter.
    QCOMPARE(f.shownColumn("Gono"), QStringList({"00002"}));
    QVERIFY(f.dialogs.messages().isEmpty());
}

void TestAnalyzeWindow::passListsTakeTheirDaysAndGoToMessagesAndSums()
{
    WindowFixture f([](AnalysisFixture& data) {
        // 00001 and 00002 hold passes ending 8 and 14 March, 00003 a visit pass with 2 of 10
        // visits left and no end, 00005 one that ended 19 February; the last arguments are amount,
        // sale date and staff.
        data.addPass("00001", "1개월", "2026-02-08", "2026-03-08", 0, 0, 50000, "2026-02-08", "김직원");
        data.addPass("00002", "1개월", "2026-02-15", "2026-03-14", 0, 0, 50000, "2026-02-15", "이직원");
        data.addPass("00003", "10회", "2026-02-01", "", 10, 2, 80000, "2026-03-02", "김직원");
        data.addPass("00005", "1개월", "2026-01-20", "2026-02-19", 0, 0, 45000, "2026-01-20", "김직원");
    });
    Query& dm = f.data.store.dm().DmQuery;
    QStringList mailed;
    TFrmAnalyze::MessageOpeners openers;
    openers.xroshot = [&](QWidget*, TDm&) {
        for (bool more = dm.first(); more; more = dm.next())
            mailed << dm.field("Gono").asString() + '|' + dm.field("EndDate").asString();
    };
    f.window->setMessageOpeners(openers);

    // Passes that end within 10 days, or with 3 visits or fewer (the settings' default).
    f.dialogs.answerInput("10");
    // Ten days from 5 March reach 15 March: 00001 and 00002 qualify by date, 00003 by its 2
    // remaining visits, and 00005's pass has already ended.
    f.choose(uQuerySQL::ExpiringKind);
    QCOMPARE(f.dialogs.unexpected(), 0);
    QStringList shown = f.shownColumn("Gono");
    shown.sort();
    QCOMPARE(shown, QStringList({"00001", "00002", "00003"}));
    // The title carries the days answered and the visit limit.
    QCOMPARE(f.window->listTitle(), QStringLiteral("만료 예정 고객[10일·3회]"));
    QCOMPARE(f.window->model()->columnTitle(f.window->model()->columnOfField("EndDate")), QStringLiteral("종료일"));
    // Messages go to those who allow them (not 00003), each with the end date of the list.
    f.select("Gono");
    f.trigger("menuUpSort");
    // 00003 refuses mail, so only two go, each with the end date of its pass.
    f.trigger("menuXroshot");
    QCOMPARE(mailed, QStringList({"00001|2026-03-08", "00002|2026-03-14"}));
    // A condition narrows the list and its messages alike.
    f.setCondition("gName", "가영", "가영");
    QCOMPARE(f.shownColumn("Gono"), QStringList({"00001"}));
    mailed.clear();
    f.trigger("menuXroshot");
    QCOMPARE(mailed, QStringList({"00001|2026-03-08"}));

    f.dialogs.answerInput("30");
    // 00005's pass ended on 19 February, 14 days back, which lies within the 30 answered.
    f.choose(uQuerySQL::ExpiredKind);
    QCOMPARE(f.shownColumn("Gono"), QStringList({"00005"}));
    QCOMPARE(f.window->listTitle(), QStringLiteral("만료된 고객[30일]"));

    // The sales of the period in the date boxes (March 2026), with sums by kind and by staff.
    f.choose(uQuerySQL::PassSalesKind);
    // With the March period only the sale dated 2 March shows.
    shown = f.shownColumn("Gono");
    shown.sort();
    QCOMPARE(shown, QStringList({"00003"}));
    f.child<QDateEdit>("Edit1")->setDate(QDate(2026, 1, 1));
    f.child<QPushButton>("btnFind")->click();
    // From 1 January all four sales fall in the period.
    QCOMPARE(f.count(), "4");
    QCOMPARE(f.window->listTitle(), QStringLiteral("이용권 판매 현황[2026-01-01~2026-03-31]"));
    // Popping up the menu runs its show logic, which makes the pass-sums action visible for this
    // kind; the menu is hidden before the action is triggered.
    f.child<QMenu>("PopupMenu")->popup(QPoint(0, 0));
    QVERIFY(f.child<QAction>("menuPassSums")->isVisible());
    f.child<QMenu>("PopupMenu")->hide();
    f.trigger("menuPassSums");
    QCOMPARE(f.dialogs.messages().size(), 1);
    // 50,000 + 50,000 + 80,000 + 45,000 = 225,000 for four sales; the staff member with three
    // sales has 50,000 + 80,000 + 45,000 = 175,000.
    QVERIFY2(f.dialogs.messages().constFirst().contains("합계 : 4건  225,000원"),
             qPrintable(f.dialogs.messages().constFirst()));
    QVERIFY(f.dialogs.messages().constFirst().contains("김직원 : 3건  175,000원"));
}

QTEST_MAIN(TestAnalyzeWindow)
#include "TestAnalyzeWindow.moc"
