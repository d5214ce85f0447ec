// The customer editor, the search, the number change and the postal code windows, driven through
// their named controls.
#include "AppPaths.h"
#include "CustomerEditor.h"
#include "DateBox.h"
#include "FixedClock.h"
#include "IniFile.h"
#include "ScriptedDialogs.h"
#include "StoreFixture.h"
#include "TFrmGoFind.h"
#include "TFrmGoInput.h"
#include "TFrmZipcode.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {
// Text of a date box with nothing typed: the mask's dashes with blanks between them. The tests
// expect untouched dates to be stored as exactly this text.
const QString kEmptyDateBox = QStringLiteral("    -  -  ");

// Runs `act` on the modal window named `name` once its exec() is running; `done` tells whether it ran.
void whenModal(const QString& name, std::function<void(QWidget*)> act, bool* done)
{
    *done = false;
    // The timer is started before the caller enters a blocking exec() and then fires inside that
    // modal loop. It is parented to qApp and freed with deleteLater once finished.
    auto* timer = new QTimer(qApp);
    // The lambda copies what it captures and is not mutable, so the try counter lives in a shared
    // int. 400 tries at 5 ms give the window about two seconds to appear.
    auto tries = std::make_shared<int>(0);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget* w = QApplication::activeModalWidget();
        const bool found = w && w->objectName() == name && w->isVisible();
        // Keeps polling while the window is not up. After the last try it stops anyway, leaving
        // *done false so the caller's QVERIFY(ran) reports it.
        if (!found && ++*tries < 400) return;
        // The timer is stopped before act runs, so a nested event loop opened by act cannot
        // trigger it again.
        timer->stop();
        timer->deleteLater();
        if (found) {
            *done = true;
            act(w);
        }
    });
    timer->start();
}

template <typename T> T* child(QWidget* window, const char* name)
{
    // Logs the missing name, so a renamed control shows up in the test output; the result is then
    // null.
    T* w = window->findChild<T*>(QString::fromLatin1(name));
    if (!w) qWarning("no control %s", name);
    return w;
}

QVariantMap storedCustomer(TDm& dm, const QString& gono)
{
    QSqlQuery q;
    QVariantMap out;
    // Reads the row straight from the database, past every cursor, keyed by column name. The map
    // is empty when the statement fails or no row matches, and value() then gives an invalid
    // QVariant that reads as an empty string.
    if (!dm.database.exec("SELECT * FROM Gomast WHERE Gono = :g", {{"g", gono}}, nullptr, &q) || !q.next()) return out;
    for (int i = 0; i < q.record().count(); ++i)
        out.insert(q.record().fieldName(i), q.value(i));
    return out;
}

int count(TDm& dm, const QString& sql)
{
    QSqlQuery q;
    // Like countWhere: returns -1 when the statement fails or returns no row.
    if (!dm.database.exec(sql, {}, nullptr, &q) || !q.next()) return -1;
    return q.value(0).toInt();
}

// Key by key, as typed; Hangul arrives as committed text, the way an input method delivers it.
void typeText(QWidget* w, const QString& text)
{
    // ASCII goes through keyClick so controls see real key codes; any other character arrives as a
    // key event carrying only its text.
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(w, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void typeDate(DateBox* box, const QString& digits)
{
    box->setFocus();
    // With the cursor at 0, the digits fill the mask from the year onward and overwrite whatever
    // was there.
    box->setCursorPosition(0);
    typeText(box, digits);
}

// A click on the round mark: a wide radio button takes clicks only on its mark and its text.
void chooseCriterion(QWidget* window, const char* name)
{
    auto* b = child<QRadioButton>(window, name);
    // Clicks six pixels from the left edge at half height, where the mark is drawn.
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(6, b->height() / 2));
}

QString focusName(QWidget* window)
{
    // Empty when nothing in the window has focus.
    return window->focusWidget() ? window->focusWidget()->objectName() : QString();
}
} // namespace

// Each test builds its own fixed clock, store and scripted dialogs in init and drops them in
// cleanup in reverse order, so no window state or rows carry over.
class TestCustomerWindows : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newCustomerWithUntouchedDates();
    void editorThroughItsCaller_data();
    void editorThroughItsCaller();
    void editLoadsAndKeepsTheStoredDates();
    void calendarKind_data();
    void calendarKind();
    void lunarDateInAMonthThatMoved();
    void calendarKindIsAppliedOnlyWhenChosen();
    void keys_data();
    void keys();
    void saveAndCancelKeys_data();
    void saveAndCancelKeys();
    void okKeepsTheWindowOpenOnAnAgeThatIsNotANumber();
    void postalLookupPick_data();
    void postalLookupPick();
    void postalLookupWithoutRowsReactivates();
    void postalCodeIsKeptAsTyped();
    void numberChangeFromTheEditor();
    void numberChangeRefusesATakenNumber();

    void searchListsAndTitles();
    void searchCleansTheTextAndEnterEmptiesIt();
    void searchByCustomerNumber_data();
    void searchByCustomerNumber();
    void selectMakesTheCustomerCurrent();
    void rememberedCriterion_data();
    void rememberedCriterion();

    void directoryAddWithInsertKey();
    void directoryEditCancelKeepsTheRow();
    void directoryDeleteAsks_data();
    void directoryDeleteAsks();
    void directorySearchMovesToTheNearest_data();
    void directorySearchMovesToTheNearest();

private:
    TDm& dm() { return m_fx->dm(); }
    // An editor on a new customer row, shown and active.
    std::unique_ptr<TFrmGoInput> openNewCustomer();
    void addZip(const QString& code, const QString& gugun, const QString& dong, const QString& ri = QString(),
                const QString& abulk = QString());
    void addSearchMembers();

    // FixedClock sets the current time to 2024-06-01 10:00. The dates and ages the editor
    // computes, and FirstDate, follow from it.
    std::unique_ptr<FixedClock> m_clock;
    std::unique_ptr<StoreFixture> m_fx;
    // ScriptedDialogs records each message, question and input box shown, and gives the answers
    // set beforehand with answerQuestion and answerInput.
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

void TestCustomerWindows::init()
{
    // The clock is made first, so the store and the windows built after it read the fixed time.
    m_clock = std::make_unique<FixedClock>(QDateTime(QDate(2024, 6, 1), QTime(10, 0)));
    m_fx = std::make_unique<StoreFixture>();
    QVERIFY2(m_fx->isReady(), qPrintable(m_fx->error()));
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void TestCustomerWindows::cleanup()
{
    m_dialogs.reset();
    m_fx.reset();
    m_clock.reset();
}

std::unique_ptr<TFrmGoInput> TestCustomerWindows::openNewCustomer()
{
    // The editor is built on the data module. startAppend then opens a new DbGomast row numbered
    // 00042, which the editor shows in edtGono.
    auto editor = std::make_unique<TFrmGoInput>(&m_fx->dm());
    QString error;
    if (!CustomerEditor::startAppend(dm().DbGomast, "00042", QString(), &error)) qWarning("%s", qPrintable(error));
    editor->show();
    QApplication::setActiveWindow(editor.get());
    // The window must be active for key clicks to reach its focus widget.
    if (!QTest::qWaitForWindowActive(editor.get())) qWarning("editor not active");
    return editor;
}

void TestCustomerWindows::addZip(const QString& code, const QString& gugun, const QString& dong, const QString& ri,
                                 const QString& abulk)
{
    // Bunji and iland are always empty; Ri and abulk default to empty text.
    QVERIFY(dm().database.exec("INSERT INTO Zipcode (Zipcode, Sido, Gugun, Dong, Ri, Bunji, iland, abulk) "
                               "VALUES (:z, '서울', :g, :d, :r, '', '', :a)",
                               {{"z", code}, {"g", gugun}, {"d", dong}, {"r", ri}, {"a", abulk}}));
}

void TestCustomerWindows::addSearchMembers()
{
    // "4500" gives 00003 a car tail holding "45" beside 00001's 3456. "5" is stored without zeros
    // for searchByCustomerNumber. "5678" is in the home phone of 00001 and 00003 only.
    const QList<QStringList> rows = {{"00001", "김철수", "02-555-5678", "010-1111-2222", "12가", "3456"},
                                     {"00002", "Kims", "031-123-4567", "010-5678-0000", "34나", "7890"},
                                     {"00003", "박민수", "02-5678-0001", "", "", "4500"},
                                     {"00007", "칠번", "", "", "", ""},
                                     {"5", "짧은번호", "", "", "", ""}};
    for (const QStringList& r : rows) {
        QVERIFY(dm().database.exec(
            "INSERT INTO Gomast (Gono, gName, Tel1, HP, CarNo1, CarNo2) VALUES (:g, :n, :t, :h, :c1, :c2)",
            {{"g", r[0]}, {"n", r[1]}, {"t", r[2]}, {"h", r[3]}, {"c1", r[4]}, {"c2", r[5]}}));
    }
    dm().DbGomast.refresh();
}

// ---- Customer editor ----

void TestCustomerWindows::newCustomerWithUntouchedDates()
{
    auto editor = openNewCustomer();
    QCOMPARE(child<QLineEdit>(editor.get(), "edtGono")->text(), QStringLiteral("00042"));
    QCOMPARE(editor->birthDayText(), kEmptyDateBox);
    QCOMPARE(focusName(editor.get()), QStringLiteral("edtName"));
    QString error;
    // finish with true posts the new row with nothing typed.
    QVERIFY2(CustomerEditor::finish(dm().DbGomast, *editor, true, &error), qPrintable(error));

    const QVariantMap row = storedCustomer(dm(), "00042");
    // Untouched dates are stored as the empty mask text, the this-year dates as empty text, and
    // the age and visit count as zero.
    QCOMPARE(row.value("BirthDay").toString(), kEmptyDateBox);
    QCOMPARE(row.value("MarryDay").toString(), kEmptyDateBox);
    QCOMPARE(row.value("YbirthDay").toString(), QString());
    QCOMPARE(row.value("YMarryDay").toString(), QString());
    QCOMPARE(row.value("Nai").toInt(), 0);
    QCOMPARE(row.value("Incount").toDouble(), 0.0);
    // FirstDate and LastDate both come from the fixed clock's date.
    QCOMPARE(row.value("FirstDate").toString(), QStringLiteral("2024-06-01"));
    QCOMPARE(row.value("LastDate").toString(), QStringLiteral("2024-06-01"));
    QCOMPARE(row.value("Dmyn").toString(), QStringLiteral("허용"));
    // After posting, the cursor is back in Browse.
    QCOMPARE(dm().DbGomast.state(), DataSet::State::Browse);
}

void TestCustomerWindows::editorThroughItsCaller_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // null: no row

    // F9 posts what was typed. Esc drops the new row, so nothing is stored and appendNew returns
    // false.
    QTest::newRow("F9 saves") << int(Qt::Key_F9) << "홍길동"
                              << "홍길동";
    // The name holds 20 bytes: ten Hangul syllables.
    QTest::newRow("a name longer than its field is cut in bytes") << int(Qt::Key_F9) << "가나다라마바사아자차카"
                                                                  << "가나다라마바사아자차";
    QTest::newRow("Esc cancels the new row") << int(Qt::Key_Escape) << "홍길동" << QString();
}

void TestCustomerWindows::editorThroughItsCaller()
{
    QFETCH(int, key);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    bool ran = false;
    // The handler is set up before appendNew, which blocks in the editor's exec() until a key
    // closes it.
    whenModal(
        "FrmGoInput",
        [&](QWidget* w) {
            auto* name = child<QLineEdit>(w, "edtName");
            typeText(name, typed);
            QTest::keyClick(name, Qt::Key(key));
        },
        &ran);
    const bool posted = CustomerEditor::appendNew(nullptr, &m_fx->dm(), "00042", QString());
    QVERIFY(ran);
    QCOMPARE(posted, !stored.isNull());
    QCOMPARE(count(dm(), "SELECT COUNT(*) FROM Gomast"), stored.isNull() ? 0 : 1);
    if (!stored.isNull()) QCOMPARE(storedCustomer(dm(), "00042").value("gName").toString(), stored);
    QCOMPARE(dm().DbGomast.state(), DataSet::State::Browse);
    // No message box is shown on either path.
    QVERIFY(m_dialogs->messages().isEmpty());
}

void TestCustomerWindows::editLoadsAndKeepsTheStoredDates()
{
    // Dates are stored as text; editing only the phone must show and save them back unchanged.
    QVERIFY(dm().database.exec("INSERT INTO Gomast (Gono, gName, BirthDay, MarryDay, Tel1) VALUES "
                               "('00012', '홍길동', '1970-03-15', '1995-10-01', '02-111-2222')"));
    dm().DbGomast.refresh();
    bool ran = false;
    whenModal(
        "FrmGoInput",
        [&](QWidget* w) {
            // editCurrent opens the editor on the current row, which after refresh is the only
            // one.
            auto* editor = static_cast<TFrmGoInput*>(w);
            QCOMPARE(editor->birthDayText(), QStringLiteral("1970-03-15"));
            QCOMPARE(editor->eventDayText(), QStringLiteral("1995-10-01"));
            auto* tel = child<QLineEdit>(w, "edtTel1");
            tel->setFocus();
            tel->selectAll();
            typeText(tel, "02-333-4444");
            QTest::keyClick(tel, Qt::Key_F9);
        },
        &ran);
    QVERIFY(CustomerEditor::editCurrent(nullptr, &m_fx->dm()));
    QVERIFY(ran);
    const QVariantMap row = storedCustomer(dm(), "00012");
    QCOMPARE(row.value("Tel1").toString(), QStringLiteral("02-333-4444"));
    QCOMPARE(row.value("BirthDay").toString(), QStringLiteral("1970-03-15"));
    QCOMPARE(row.value("MarryDay").toString(), QStringLiteral("1995-10-01"));
}

void TestCustomerWindows::calendarKind_data()
{
    QTest::addColumn<bool>("anniversary");
    QTest::addColumn<QString>("digits"); // typed into the date box
    QTest::addColumn<QString>("how");    // "list", "typed" or "arrow"
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("thisYear");
    QTest::addColumn<int>("age");

    // With the clock in 2024, the age is the year minus the birth year plus one: 2024 − 1970 + 1 =
    // 55, and 2024 − 1990 + 1 = 35.
    QTest::newRow("solar chosen from the list") << false << "19700315"
                                                << "list"
                                                << "양"
                                                << "2024-03-15" << 55;
    // The lunar 12-20 of 1990 falls on 2024-01-30 this year.
    QTest::newRow("lunar late in the year comes from the year before") << false << "19901220"
                                                                       << "list"
                                                                       << "음"
                                                                       << "2024-01-30" << 35;
    QTest::newRow("kind typed") << false << "19901220"
                                << "typed"
                                << "음"
                                << "2024-01-30" << 35;
    QTest::newRow("arrow key changes the choice") << false << "19700315"
                                                  << "arrow"
                                                  << "양"
                                                  << "2024-03-15" << 55;
    // A kind that is in neither list entry still sets the age but no this-year date.
    QTest::newRow("other kind text sets only the age") << false << "19700315"
                                                       << "typed"
                                                       << "x"
                                                       << "" << 55;
    // An empty date or a seven-digit date leaves both this year's date and the age unset.
    QTest::newRow("empty date box changes nothing") << false << ""
                                                    << "list"
                                                    << "양"
                                                    << "" << 0;
    QTest::newRow("partial date changes nothing") << false << "1990122"
                                                  << "list"
                                                  << "음"
                                                  << "" << 0;
    // An anniversary fills this year's anniversary but never the age.
    QTest::newRow("anniversary has no age") << true << "20100505"
                                            << "list"
                                            << "음"
                                            << "2024-06-10" << 0;
}

void TestCustomerWindows::calendarKind()
{
    QFETCH(bool, anniversary);
    QFETCH(QString, digits);
    QFETCH(QString, how);
    QFETCH(QString, kind);
    QFETCH(QString, thisYear);
    QFETCH(int, age);
    auto editor = openNewCustomer();
    // The same steps run on either the birthday controls or the anniversary controls.
    auto* date = child<DateBox>(editor.get(), anniversary ? "edtEventDay" : "edtBirthDay");
    auto* kindBox = child<QComboBox>(editor.get(), anniversary ? "cmbMEm" : "cmbBEm");
    auto* thisYearBox = child<QLineEdit>(editor.get(), anniversary ? "edtYMarryDay" : "edtYbirthDay");
    typeDate(date, digits);

    kindBox->setFocus();
    if (how == "list") {
        const int i = kindBox->findText(kind);
        // setCurrentIndex does not emit activated, which Qt sends only for user choices, so it is
        // emitted by hand as a pick from the list would.
        kindBox->setCurrentIndex(i);
        emit kindBox->activated(i);
    } else if (how == "typed") {
        typeText(kindBox, kind);
    } else {
        // Down on a closed combo box moves to the next item and emits activated; focus must stay
        // in the box.
        QTest::keyClick(kindBox, Qt::Key_Down);
        QCOMPARE(focusName(editor.get()), kindBox->objectName());
    }
    QCOMPARE(kindBox->currentText(), kind);

    Table& t = dm().DbGomast;
    // The row field and its box must both show the computed date, and the age is mirrored in
    // edtNai.
    QCOMPARE(t.field(anniversary ? "YMarryDay" : "YbirthDay").asString(), thisYear);
    QCOMPARE(thisYearBox->text(), thisYear);
    QCOMPARE(t.field("Nai").asInteger(), age);
    QCOMPARE(child<QLineEdit>(editor.get(), "edtNai")->text(), QString::number(age));

    // What the caller stores: the kind as the box holds it and the date box as it reads.
    QString error;
    QVERIFY2(CustomerEditor::finish(t, *editor, true, &error), qPrintable(error));
    const QVariantMap row = storedCustomer(dm(), "00042");
    QCOMPARE(row.value(anniversary ? "MEm" : "BEm").toString(), kind);
    QCOMPARE(row.value(anniversary ? "MarryDay" : "BirthDay").toString(), date->dateText());
}

void TestCustomerWindows::lunarDateInAMonthThatMoved()
{
    // 2033 has its leap month after the eleventh month, so the lunar 11-15 is 2033-12-06 and 08-15 is 2033-09-08.
    m_clock->set(QDateTime(QDate(2033, 6, 1), QTime(10, 0)));
    // The clock is moved before the editor opens, so both dates are computed for 2033.
    auto editor = openNewCustomer();
    Table& t = dm().DbGomast;
    const struct
    {
        const char* date;
        const char* kind;
        const char* digits;
        const char* thisYearField;
        QString thisYear;
    } cases[] = {{"edtBirthDay", "cmbBEm", "19901115", "YbirthDay", QStringLiteral("2033-12-06")},
                 {"edtEventDay", "cmbMEm", "20000815", "YMarryDay", QStringLiteral("2033-09-08")}};
    for (const auto& c : cases) {
        typeDate(child<DateBox>(editor.get(), c.date), c.digits);
        auto* kindBox = child<QComboBox>(editor.get(), c.kind);
        const int i = kindBox->findText(QStringLiteral("음"));
        kindBox->setCurrentIndex(i);
        emit kindBox->activated(i);
        // Each kind box sets only its own this-year field.
        QCOMPARE(t.field(c.thisYearField).asString(), c.thisYear);
    }
    // Only the birthday sets the age: 2033 − 1990 + 1 = 44.
    QCOMPARE(t.field("Nai").asInteger(), 44);
}

void TestCustomerWindows::calendarKindIsAppliedOnlyWhenChosen()
{
    auto editor = openNewCustomer();
    auto* date = child<DateBox>(editor.get(), "edtBirthDay");
    auto* kindBox = child<QComboBox>(editor.get(), "cmbBEm");
    Table& t = dm().DbGomast;
    typeDate(date, "19901220");
    // Index 1 is the kind that gave 2024-01-30 for 1990-12-20 in calendarKind.
    kindBox->setCurrentIndex(1);
    emit kindBox->activated(1);
    QCOMPARE(t.field("YbirthDay").asString(), QStringLiteral("2024-01-30"));

    // Retyping the date alone leaves both the this-year birthday and the age from the earlier
    // date.
    typeDate(date, "19700315");
    QCOMPARE(date->dateText(), QStringLiteral("1970-03-15"));
    QCOMPARE(t.field("YbirthDay").asString(), QStringLiteral("2024-01-30"));
    QCOMPARE(t.field("Nai").asInteger(), 35);

    // Choosing the same kind again applies it to the new date.
    emit kindBox->activated(1);
    // 1970-03-15 under the same kind gives 2024-04-23 and an age of 2024 − 1970 + 1 = 55.
    QCOMPARE(t.field("YbirthDay").asString(), QStringLiteral("2024-04-23"));
    QCOMPARE(t.field("Nai").asInteger(), 55);
}

void TestCustomerWindows::keys_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("to");

    // Enter and Down move to the next box and Up to the previous one, passing over the this-year
    // boxes and Juso1 in both directions.
    QTest::newRow("Enter to the next box") << "edtName" << int(Qt::Key_Return) << "edtTel1";
    QTest::newRow("Enter from a date box") << "edtBirthDay" << int(Qt::Key_Return) << "cmbBEm";
    QTest::newRow("this year's birthday is passed over") << "cmbBEm" << int(Qt::Key_Return) << "edtNai";
    QTest::newRow("this year's anniversary is passed over") << "cmbMEm" << int(Qt::Key_Return) << "cmbSex";
    QTest::newRow("first address line is passed over") << "edtZipcode" << int(Qt::Key_Down) << "edtJuso2";
    QTest::newRow("Down to the next box") << "edtNai" << int(Qt::Key_Down) << "edtEventDay";
    QTest::newRow("Up to the previous box") << "edtEventDay" << int(Qt::Key_Up) << "edtNai";
    QTest::newRow("Up passes over skipped boxes too") << "edtJuso2" << int(Qt::Key_Up) << "edtZipcode";
    // In a drop-down, Up and Down stay with the box. Enter in the last box wraps around to
    // edtGono.
    QTest::newRow("drop-down keeps Down") << "cmbSex" << int(Qt::Key_Down) << "cmbSex";
    QTest::newRow("drop-down keeps Up") << "cmbDmyn" << int(Qt::Key_Up) << "cmbDmyn";
    QTest::newRow("last box wraps to the first") << "cmbDmyn" << int(Qt::Key_Return) << "edtGono";
}

void TestCustomerWindows::keys()
{
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(QString, to);
    auto editor = openNewCustomer();
    auto* start = editor->findChild<QWidget*>(from);
    QVERIFY(start);
    start->setFocus();
    QTest::keyClick(start, Qt::Key(key));
    QCOMPARE(focusName(editor.get()), to);
    // Moving focus never closes the editor.
    QVERIFY(editor->isVisible());
}

void TestCustomerWindows::saveAndCancelKeys_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");

    // F9 accepts and Esc rejects from every kind of control, including one on the second page.
    QTest::newRow("F9 in a text box") << "edtTel1" << int(Qt::Key_F9) << int(QDialog::Accepted);
    QTest::newRow("Esc in a text box") << "edtEmail" << int(Qt::Key_Escape) << int(QDialog::Rejected);
    QTest::newRow("F9 in a date box") << "edtEventDay" << int(Qt::Key_F9) << int(QDialog::Accepted);
    QTest::newRow("F9 in a drop-down box") << "cmbSex" << int(Qt::Key_F9) << int(QDialog::Accepted);
    QTest::newRow("Esc in a drop-down box") << "cmbDmyn" << int(Qt::Key_Escape) << int(QDialog::Rejected);
    QTest::newRow("F9 on the second page") << "edtIncount" << int(Qt::Key_F9) << int(QDialog::Accepted);
}

void TestCustomerWindows::saveAndCancelKeys()
{
    QFETCH(QString, box);
    QFETCH(int, key);
    QFETCH(int, result);
    auto editor = openNewCustomer();
    auto* w = editor->findChild<QWidget*>(box);
    QVERIFY(w);
    // edtIncount sits on the second tab, which has to be shown before the box can take focus.
    if (box == "edtIncount") child<QTabWidget>(editor.get(), "PageControl1")->setCurrentIndex(1);
    w->setFocus();
    QTest::keyClick(w, Qt::Key(key));
    // Either key closes the window with the expected dialog result.
    QVERIFY(!editor->isVisible());
    QCOMPARE(editor->result(), result);
}

void TestCustomerWindows::okKeepsTheWindowOpenOnAnAgeThatIsNotANumber()
{
    auto editor = openNewCustomer();
    auto* age = child<QLineEdit>(editor.get(), "edtNai");
    age->setFocus();
    age->selectAll();
    typeText(age, "abc");
    // An age that is not a number shows one message naming the text, keeps the window open and
    // puts focus on edtName.
    QTest::keyClick(age, Qt::Key_F9);
    QVERIFY(editor->isVisible());
    QCOMPARE(m_dialogs->messages().size(), 1);
    QVERIFY(m_dialogs->lastMessage().contains("abc"));
    QCOMPARE(focusName(editor.get()), QStringLiteral("edtName"));

    age->setFocus();
    age->selectAll();
    typeText(age, "40");
    QTest::keyClick(age, Qt::Key_F9);
    QVERIFY(!editor->isVisible());
    QString error;
    // A number closes the window on F9, and posting stores it as the age.
    QVERIFY2(CustomerEditor::finish(dm().DbGomast, *editor, true, &error), qPrintable(error));
    QCOMPARE(storedCustomer(dm(), "00042").value("Nai").toInt(), 40);
}

void TestCustomerWindows::postalLookupPick_data()
{
    QTest::addColumn<bool>("choose");
    QTest::newRow("third row chosen") << true;
    QTest::newRow("pick list cancelled") << false;
}

void TestCustomerWindows::postalLookupPick()
{
    QFETCH(bool, choose);
    // Three towns contain 역삼 and 명동 does not, so the pick list holds three rows.
    addZip("135-080", "강남구", "역삼1동", "", "");
    addZip("100-100", "중구", "명동", "", "");
    addZip("135-081", "강남구", "역삼2동", "", "");
    addZip("135-082", "강남구", "역삼3동", "", "역삼빌딩");
    // The third row gets an iland and a bulk name, so the address it fills shows both.
    QVERIFY(dm().database.exec("UPDATE Zipcode SET iland = '섬' WHERE Zipcode = '135-082'"));
    auto editor = openNewCustomer();
    auto* zip = child<QLineEdit>(editor.get(), "edtZipcode");
    auto* birth = child<DateBox>(editor.get(), "edtBirthDay");
    typeDate(birth, "19700315"); // not saved: the activation after the pick list reloads it

    zip->setFocus();
    typeText(zip, "역삼");
    bool ran = false;
    int rows = 0;
    whenModal(
        "FrmPostFind",
        [&](QWidget* w) {
            auto* grid = child<QTableView>(w, "DBGrid1");
            rows = grid->model()->rowCount();
            if (!choose) {
                QTest::mouseClick(child<QPushButton>(w, "btnCancel"), Qt::LeftButton);
                return;
            }
            // Row 2 is chosen with Enter in the grid; in the other case Cancel closes the list
            // with nothing picked.
            grid->setCurrentIndex(grid->model()->index(2, 0));
            QTest::keyClick(grid, Qt::Key_Return);
        },
        &ran);
    // Enter in the postal box with text that is not a code opens the pick list, which whenModal
    // handles.
    QTest::keyClick(zip, Qt::Key_Return);
    QVERIFY(ran);
    QCOMPARE(rows, 3);
    // Either way the lookup query is closed afterwards.
    QVERIFY(!dm().QrAnalyze.isActive());
    QCOMPARE(birth->dateText(), kEmptyDateBox);
    Table& t = dm().DbGomast;
    if (choose) {
        // The pick fills Zipcode, Juso1 from Sido through iland, and Juso2 from abulk, in both the
        // row and the boxes.
        QCOMPARE(t.field("Zipcode").asString(), QStringLiteral("135-082"));
        QCOMPARE(t.field("Juso1").asString(), QStringLiteral("서울 강남구 역삼3동  섬"));
        QCOMPARE(t.field("Juso2").asString(), QStringLiteral("역삼빌딩"));
        QCOMPARE(zip->text(), QStringLiteral("135-082"));
        QCOMPARE(child<QLineEdit>(editor.get(), "edtJuso1")->text(), QStringLiteral("서울 강남구 역삼3동  섬"));
        auto* juso2 = child<QLineEdit>(editor.get(), "edtJuso2");
        // Focus ends in Juso2 with the cursor after its text, so typing continues the address.
        QCOMPARE(focusName(editor.get()), QStringLiteral("edtJuso2"));
        QCOMPARE(juso2->cursorPosition(), int(juso2->text().size()));
    } else {
        // Cancelling leaves the typed text in the box, Juso1 empty and focus on edtName.
        QCOMPARE(zip->text(), QStringLiteral("역삼"));
        QCOMPARE(t.field("Juso1").asString(), QString());
        QCOMPARE(focusName(editor.get()), QStringLiteral("edtName"));
    }
    // What the box shows is what is saved.
    QString error;
    QVERIFY2(CustomerEditor::finish(t, *editor, true, &error), qPrintable(error));
    // The stored Zipcode is whatever the box shows when the row is posted, even town text.
    QCOMPARE(storedCustomer(dm(), "00042").value("Zipcode").toString(), choose ? "135-082" : "역삼");
}

void TestCustomerWindows::postalLookupWithoutRowsReactivates()
{
    addZip("135-080", "강남구", "역삼1동");
    auto editor = openNewCustomer();
    auto* zip = child<QLineEdit>(editor.get(), "edtZipcode");
    typeDate(child<DateBox>(editor.get(), "edtEventDay"), "20000101");
    child<QTabWidget>(editor.get(), "PageControl1")->setCurrentIndex(1);
    child<QTabWidget>(editor.get(), "PageControl1")->setCurrentIndex(0);
    zip->setFocus();
    typeText(zip, "없는동");
    // No town matches, so one message is shown and no list opens.
    QTest::keyClick(zip, Qt::Key_Return);
    QCOMPARE(m_dialogs->messages(), QStringList{"자료가 없습니다."});
    // The editor is reloaded: focus is on edtName, the typed anniversary is gone, Juso1 stays
    // empty and the query is closed.
    QCOMPARE(focusName(editor.get()), QStringLiteral("edtName"));
    QCOMPARE(editor->eventDayText(), kEmptyDateBox);
    QCOMPARE(dm().DbGomast.field("Juso1").asString(), QString());
    QVERIFY(!dm().QrAnalyze.isActive());
}

void TestCustomerWindows::postalCodeIsKeptAsTyped()
{
    // A town whose name holds the typed digits exists, yet digits alone count as a postal code, so
    // no search runs.
    addZip("067-890", "강남구", "06789동");
    auto editor = openNewCustomer();
    auto* zip = child<QLineEdit>(editor.get(), "edtZipcode");
    zip->setFocus();
    typeText(zip, "06789");
    QTest::keyClick(zip, Qt::Key_Return);
    // Enter keeps the text as the code and moves on to Juso2 without any message.
    QCOMPARE(focusName(editor.get()), QStringLiteral("edtJuso2"));
    QCOMPARE(zip->text(), QStringLiteral("06789"));
    QCOMPARE(dm().DbGomast.field("Zipcode").asString(), QStringLiteral("06789"));
    QVERIFY(m_dialogs->messages().isEmpty());
}

void TestCustomerWindows::numberChangeFromTheEditor()
{
    // Neighbour 00013 exists so the checks can show that only 00012's rows move.
    m_fx->addCustomer("00013", "이웃");
    m_fx->addCustomer("00012", "홍길동");
    for (int i = 1; i <= 5; ++i)
        m_fx->addVisit("00012", QStringLiteral("2024-05-0%1").arg(i), "10:00:00");
    Table& t = dm().DbGomast;
    QVERIFY(t.locate("Gono", "00012", false));
    QString error;
    // startEdit puts the customer's row into Edit before the editor opens, as its caller would.
    QVERIFY(CustomerEditor::startEdit(t, &error));
    TFrmGoInput editor(&m_fx->dm());
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    auto* name = child<QLineEdit>(&editor, "edtName");
    name->setFocus();
    name->selectAll();
    // The name is changed before the number change, to show whether the change posts pending
    // edits.
    typeText(name, "홍길순");

    bool ran = false;
    QString oldShown;
    whenModal(
        "FrmGonoEdit",
        [&](QWidget* w) {
            oldShown = child<QLineEdit>(w, "edtOldGono")->text();
            typeText(child<QLineEdit>(w, "edtNewGono"), "00099");
            // Enter in the new-number box moves focus to btnChange instead of changing at once.
            QTest::keyClick(child<QLineEdit>(w, "edtNewGono"), Qt::Key_Return);
            QCOMPARE(w->focusWidget()->objectName(), QStringLiteral("btnChange"));
            QTest::mouseClick(child<QPushButton>(w, "btnChange"), Qt::LeftButton);
        },
        &ran);
    // btnGonoEdit opens the number window modally; the click returns once that window closes.
    QTest::mouseClick(child<QToolButton>(&editor, "btnGonoEdit"), Qt::LeftButton);
    QVERIFY(ran);
    QCOMPARE(oldShown, QStringLiteral("00012"));
    QVERIFY(m_dialogs->messages().isEmpty());
    // After the change the row stays in Edit under 00099, edtGono shows it, and DbVisit follows
    // with the five visits.
    QCOMPARE(t.state(), DataSet::State::Edit);
    QCOMPARE(t.field("Gono").asString(), QStringLiteral("00099"));
    QCOMPARE(child<QLineEdit>(&editor, "edtGono")->text(), QStringLiteral("00099"));
    QCOMPARE(dm().DbVisit.recordCount(), 5);
    QCOMPARE(dm().DbVisit.field("Gono").asString(), QStringLiteral("00099"));
    QCOMPARE(count(dm(), "SELECT COUNT(*) FROM InOut WHERE Gono = '00099'"), 5);
    // The name typed before was posted with the row.
    QCOMPARE(storedCustomer(dm(), "00099").value("gName").toString(), QStringLiteral("홍길순"));

    // Posting leaves no row under 00012 and only two customers in all.
    QVERIFY2(CustomerEditor::finish(t, editor, true, &error), qPrintable(error));
    QCOMPARE(count(dm(), "SELECT COUNT(*) FROM Gomast WHERE Gono = '00012'"), 0);
    QCOMPARE(count(dm(), "SELECT COUNT(*) FROM Gomast"), 2);
}

void TestCustomerWindows::numberChangeRefusesATakenNumber()
{
    m_fx->addCustomer("00013", "이웃");
    m_fx->addCustomer("00012", "홍길동");
    m_fx->addVisit("00012", "2024-05-01", "10:00:00");
    Table& t = dm().DbGomast;
    QVERIFY(t.locate("Gono", "00012", false));
    QString error;
    QVERIFY(CustomerEditor::startEdit(t, &error));
    TFrmGoInput editor(&m_fx->dm());
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));

    bool ran = false;
    bool stayedOpen = false;
    whenModal(
        "FrmGonoEdit",
        [&](QWidget* w) {
            // A taken number, and then empty text, are each refused with a message. The window
            // stays open with focus on the number box until it is cancelled.
            auto* number = child<QLineEdit>(w, "edtNewGono");
            typeText(number, "00013");
            QTest::mouseClick(child<QPushButton>(w, "btnChange"), Qt::LeftButton);
            number->clear();
            QTest::mouseClick(child<QPushButton>(w, "btnChange"), Qt::LeftButton);
            stayedOpen = w->isVisible() && w->focusWidget() == number;
            QTest::mouseClick(child<QPushButton>(w, "btnCancel"), Qt::LeftButton);
        },
        &ran);
    QTest::mouseClick(child<QToolButton>(&editor, "btnGonoEdit"), Qt::LeftButton);
    QVERIFY(ran);
    QVERIFY(stayedOpen);
    // The two messages appear in that order, each with its own text.
    QCOMPARE(m_dialogs->messages(),
             (QStringList{"이미 있는 번호입니다.\r\r다른 번호를 입력하세요", "새번호를 입력하세요."}));
    // Cancelling changes nothing: the row is still 00012 in Edit, with its visit, and the
    // neighbour is untouched.
    QCOMPARE(t.field("Gono").asString(), QStringLiteral("00012"));
    QCOMPARE(t.state(), DataSet::State::Edit);
    QCOMPARE(count(dm(), "SELECT COUNT(*) FROM InOut WHERE Gono = '00012'"), 1);
    QCOMPARE(count(dm(), "SELECT COUNT(*) FROM Gomast WHERE Gono = '00013'"), 1);
    QCOMPARE(dm().DbVisit.recordCount(), 1);
}

// ---- Customer search ----

void TestCustomerWindows::searchListsAndTitles()
{
    addSearchMembers();
    TFrmGoFind find(&m_fx->dm());
    find.show();
    QVERIFY(QTest::qWaitForWindowExposed(&find));
    // rbCriterion3 searches the car number, and choosing it puts focus in edtFind.
    chooseCriterion(&find, "rbCriterion3");
    QCOMPARE(find.itemIndex(), 3);
    auto* text = child<QLineEdit>(&find, "edtFind");
    QCOMPARE(find.focusWidget(), text);
    // "45" matches 00001's 3456 and 00003's 4500.
    typeText(text, "45");
    QTest::mouseClick(child<QPushButton>(&find, "btnSearch"), Qt::LeftButton);

    auto* grid = child<QTableView>(&find, "DBGrid1");
    QAbstractItemModel* model = grid->model();
    QStringList titles, gonos;
    for (int c = 0; c < model->columnCount(); ++c)
        titles << model->headerData(c, Qt::Horizontal).toString();
    for (int r = 0; r < model->rowCount(); ++r)
        gonos << model->index(r, 0).data().toString();
    gonos.sort();
    QCOMPARE(titles, (QStringList{"고객번호", "성명", "자택전화", "이동전화", "차량번호"}));
    QCOMPARE(gonos, (QStringList{"00001", "00003"}));
    // A search that finds rows moves focus to the grid and keeps the typed text.
    QCOMPARE(find.focusWidget(), grid);
    QCOMPARE(text->text(), QStringLiteral("45"));
}

void TestCustomerWindows::searchCleansTheTextAndEnterEmptiesIt()
{
    addSearchMembers();
    TFrmGoFind find(&m_fx->dm());
    find.show();
    QVERIFY(QTest::qWaitForWindowExposed(&find));
    chooseCriterion(&find, "rbCriterion2");
    QCOMPARE(find.itemIndex(), 2);
    auto* text = child<QLineEdit>(&find, "edtFind");
    // The search text is cleaned and written back to the box before the search runs.
    typeText(text, "  Ki'ms ");
    QTest::mouseClick(child<QPushButton>(&find, "btnSearch"), Qt::LeftButton);
    QCOMPARE(text->text(), QStringLiteral("Kims"));
    QCOMPARE(dm().QrAnalyze.recordCount(), 1);

    text->setFocus();
    text->clear();
    typeText(text, "박");
    // Enter also searches and then empties the box; the result is the single 박 row.
    QTest::keyClick(text, Qt::Key_Return);
    QCOMPARE(text->text(), QString());
    QCOMPARE(dm().QrAnalyze.recordCount(), 1);
    QCOMPARE(dm().QrAnalyze.field("Gono").asString(), QStringLiteral("00003"));

    // Only quotes and blanks: nothing is searched, the list stays.
    text->setText(" ' ");
    // Text of only quotes and blanks is emptied and no search runs, so the earlier result stays.
    QTest::mouseClick(child<QPushButton>(&find, "btnSearch"), Qt::LeftButton);
    QCOMPARE(text->text(), QString());
    QCOMPARE(dm().QrAnalyze.recordCount(), 1);
}

void TestCustomerWindows::searchByCustomerNumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("found"); // null: the window stays
    QTest::addColumn<QString>("message");

    // The number criterion pads typed text to five digits, so "5" is looked for as "00005", which
    // is not stored.
    QTest::newRow("filled with zeros") << "7"
                                       << "00007" << QString();
    QTest::newRow("zeros typed") << "007"
                                 << "00007" << QString();
    QTest::newRow("not a number") << "7a" << QString() << "고객번호를 잘못 입력하였습니다.";
    QTest::newRow("stored without zeros is not found") << "5" << QString() << "등록된 고객번호가 없습니다";
}

void TestCustomerWindows::searchByCustomerNumber()
{
    QFETCH(QString, typed);
    QFETCH(QString, found);
    QFETCH(QString, message);
    addSearchMembers();
    Table& t = dm().DbGomast;
    // The cursor starts on 00002, so a miss can be seen to leave it there.
    QVERIFY(t.locate("Gono", "00002", false));
    TFrmGoFind find(&m_fx->dm());
    find.show();
    QVERIFY(QTest::qWaitForWindowExposed(&find));
    chooseCriterion(&find, "rbCriterion4");
    typeText(child<QLineEdit>(&find, "edtFind"), typed);
    QTest::mouseClick(child<QPushButton>(&find, "btnSearch"), Qt::LeftButton);
    // A hit closes the window as accepted; a miss or bad text keeps it open with one message.
    QCOMPARE(find.isVisible(), found.isNull());
    QCOMPARE(t.field("Gono").asString(), found.isNull() ? QStringLiteral("00002") : found);
    QCOMPARE(m_dialogs->messages(), message.isNull() ? QStringList() : QStringList{message});
    if (!found.isNull()) {
        QCOMPARE(find.result(), int(QDialog::Accepted));
        // On a hit, DbGomast is ordered by the Gono field with no named index, so the next row has
        // a larger number.
        QCOMPARE(t.indexName(), QString());
        QVERIFY(t.next());
        QVERIFY(t.field("Gono").asString() > found); // ordered by number
    }
}

void TestCustomerWindows::selectMakesTheCustomerCurrent()
{
    addSearchMembers();
    Table& t = dm().DbGomast;
    QVERIFY(t.locate("Gono", "00007", false));
    TFrmGoFind find(&m_fx->dm());
    find.show();
    QVERIFY(QTest::qWaitForWindowExposed(&find));
    chooseCriterion(&find, "rbCriterion0");
    // "5678" finds 00001 and 00003 by home phone.
    typeText(child<QLineEdit>(&find, "edtFind"), "5678");
    QTest::mouseClick(child<QPushButton>(&find, "btnSearch"), Qt::LeftButton);
    auto* grid = child<QTableView>(&find, "DBGrid1");
    QCOMPARE(grid->model()->rowCount(), 2);
    int row = -1;
    // The grid order is not assumed; the row holding 00003 is looked up.
    for (int r = 0; r < 2; ++r) {
        if (grid->model()->index(r, 0).data().toString() == "00003") row = r;
    }
    // Selecting any column of that row picks the customer.
    grid->setCurrentIndex(grid->model()->index(row, 1));
    QTest::keyClick(grid, Qt::Key_Return);
    QVERIFY(!find.isVisible());
    QCOMPARE(find.result(), int(QDialog::Accepted));
    QCOMPARE(t.field("Gono").asString(), QStringLiteral("00003"));
    // Closing the window closes the search query.
    QVERIFY(!dm().QrAnalyze.isActive());
}

void TestCustomerWindows::rememberedCriterion_data()
{
    QTest::addColumn<QString>("stored"); // null: no ini file
    QTest::addColumn<int>("selected");

    // The value stored under GoFind/0: a missing or unreadable value gives 0, one above the last
    // is held to 4, and -1 selects no criterion.
    QTest::newRow("no ini file") << QString() << 0;
    QTest::newRow("mobile") << "1" << 1;
    QTest::newRow("above the last") << "9" << 4;
    QTest::newRow("below the first selects none") << "-1" << -1;
    QTest::newRow("unreadable") << "x" << 0;
}

void TestCustomerWindows::rememberedCriterion()
{
    QFETCH(QString, stored);
    QFETCH(int, selected);
    addSearchMembers();
    const QString ini = AppPaths::programFile("Entrylogix.ini");
    // Removing the ini lets each data row start from the state it describes.
    QFile::remove(ini);
    if (!stored.isNull()) QVERIFY(IniFile(ini).writeString("GoFind", "0", stored));
    {
        TFrmGoFind find(&m_fx->dm());
        find.show();
        QVERIFY(QTest::qWaitForWindowExposed(&find));
        QVERIFY(QTest::qWaitForWindowExposed(&find));
        QCOMPARE(find.itemIndex(), selected);
        // With no criterion selected, a search does nothing and the query stays closed.
        if (selected < 0) {
            typeText(child<QLineEdit>(&find, "edtFind"), "5678");
            QTest::mouseClick(child<QPushButton>(&find, "btnSearch"), Qt::LeftButton);
            QVERIFY(!dm().QrAnalyze.isActive());
        }
        // Criterion 1 is chosen and the window is closed with Escape. The block ends the window
        // before the ini is read, so anything it writes when closing or being destroyed is on
        // disk.
        chooseCriterion(&find, "rbCriterion1");
        QTest::keyClick(child<QLineEdit>(&find, "edtFind"), Qt::Key_Escape);
        QVERIFY(!find.isVisible());
    }
    // The last criterion chosen is written even though the window closed with Escape, and the next
    // window opens with it.
    QCOMPARE(IniFile(ini).readInteger("GoFind", "0", -99), 1);
    TFrmGoFind again(&m_fx->dm());
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QCOMPARE(again.itemIndex(), 1);
}

// ---- Postal code directory ----

void TestCustomerWindows::directoryAddWithInsertKey()
{
    TFrmZipcode dir(&m_fx->dm());
    dir.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dir));
    // The title ends in a blank.
    QCOMPARE(dir.windowTitle(), QStringLiteral("우편번호 "));
    auto* grid = child<QTableView>(&dir, "DBGrid1");
    bool ran = false;
    whenModal(
        "FrmZipcodeInput",
        [&](QWidget* w) {
            // Insert opens the input form with focus on edtSido. Enter moves to Gugun and Down
            // moves on to Dong.
            QCOMPARE(w->focusWidget()->objectName(), QStringLiteral("edtSido"));
            typeText(child<QLineEdit>(w, "edtSido"), "서울");
            QTest::keyClick(child<QLineEdit>(w, "edtSido"), Qt::Key_Return);
            typeText(w->focusWidget(), "강남구"); // Gugun, reached by Enter
            QTest::keyClick(w->focusWidget(), Qt::Key_Down);
            // Dong holds 25 bytes: twelve Hangul syllables.
            typeText(w->focusWidget(), "가나다라마바사아자차카타파");
            auto* zip = child<QLineEdit>(w, "edtZipcode");
            typeText(zip, "135-080");
            // Enter from the last box goes on to "적용", and Enter there applies.
            QTest::keyClick(zip, Qt::Key_Return);
            QCOMPARE(w->focusWidget()->objectName(), QStringLiteral("btnOk"));
            QTest::keyClick(w->focusWidget(), Qt::Key_Return);
        },
        &ran);
    QTest::keyClick(grid, Qt::Key_Insert);
    QVERIFY(ran);
    // One row is stored and the cursor is in Browse on it. Dong lost its thirteenth syllable.
    QCOMPARE(count(dm(), "SELECT COUNT(*) FROM Zipcode"), 1);
    Table& t = dir.table();
    QCOMPARE(t.state(), DataSet::State::Browse);
    QCOMPARE(t.field("Sido").asString(), QStringLiteral("서울"));
    QCOMPARE(t.field("Gugun").asString(), QStringLiteral("강남구"));
    QCOMPARE(t.field("Dong").asString(), QStringLiteral("가나다라마바사아자차카타"));
    QCOMPARE(t.field("Zipcode").asString(), QStringLiteral("135-080"));
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(grid->model()->headerData(7, Qt::Horizontal).toString(), QStringLiteral("대량"));
}

void TestCustomerWindows::directoryEditCancelKeepsTheRow()
{
    addZip("135-080", "강남구", "역삼1동");
    TFrmZipcode dir(&m_fx->dm());
    dir.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dir));
    auto* grid = child<QTableView>(&dir, "DBGrid1");
    bool ran = false;
    whenModal(
        "FrmZipcodeInput",
        [&](QWidget* w) {
            // Enter on a grid row opens the form loaded with that row.
            auto* dong = child<QLineEdit>(w, "edtDong");
            QCOMPARE(dong->text(), QStringLiteral("역삼1동"));
            dong->setFocus();
            dong->selectAll();
            typeText(dong, "바뀐동");
            QTest::keyClick(dong, Qt::Key_Return);
            // Enter after the edit does not apply it, and Cancel afterwards drops it, so the row
            // stays as stored.
            QTest::mouseClick(child<QPushButton>(w, "btnCancel"), Qt::LeftButton);
        },
        &ran);
    QTest::keyClick(grid, Qt::Key_Return);
    QVERIFY(ran);
    QCOMPARE(dir.table().state(), DataSet::State::Browse);
    QCOMPARE(dir.table().field("Dong").asString(), QStringLiteral("역삼1동"));
    QCOMPARE(count(dm(), "SELECT COUNT(*) FROM Zipcode WHERE Dong = '역삼1동'"), 1);
}

void TestCustomerWindows::directoryDeleteAsks_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes deletes") << true;
    QTest::newRow("no keeps") << false;
}

void TestCustomerWindows::directoryDeleteAsks()
{
    QFETCH(bool, yes);
    addZip("135-080", "강남구", "역삼1동");
    addZip("135-081", "강남구", "역삼2동");
    TFrmZipcode dir(&m_fx->dm());
    dir.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dir));
    // The answer is set before Delete, and the question is asked exactly once.
    m_dialogs->answerQuestion(yes);
    QTest::keyClick(child<QTableView>(&dir, "DBGrid1"), Qt::Key_Delete);
    QCOMPARE(m_dialogs->questions(), QStringList{"선택된 우편번호가 삭제됩니다.\r\r우편번호를 삭제할까요?"});
    // Yes removes the current row, 역삼1동, which was entered first; No keeps both rows.
    QCOMPARE(count(dm(), "SELECT COUNT(*) FROM Zipcode"), yes ? 1 : 2);
    QCOMPARE(count(dm(), "SELECT COUNT(*) FROM Zipcode WHERE Dong = '역삼1동'"), yes ? 0 : 1);
}

void TestCustomerWindows::directorySearchMovesToTheNearest_data()
{
    QTest::addColumn<QString>("typed"); // null: the input box is cancelled
    QTest::addColumn<QString>("dong");
    QTest::addColumn<int>("row");

    // Index order is 가락동, 상계동, 역삼1동, 역삼2동, 합정동, so "역삼" lands on row 2 and "힣" on the last, row 4.
    QTest::newRow("prefix") << "역삼"
                            << "역삼1동" << 2;
    QTest::newRow("after every town") << "힣"
                                      << "합정동" << 4;
    // Cancelling the input box leaves the cursor where it was, still in entry order.
    QTest::newRow("cancelled") << QString() << "합정동" << -1;
}

void TestCustomerWindows::directorySearchMovesToTheNearest()
{
    QFETCH(QString, typed);
    QFETCH(QString, dong);
    QFETCH(int, row);
    for (const char* d : {"합정동", "역삼2동", "역삼1동", "가락동", "상계동"})
        addZip("100-100", "구", QString::fromUtf8(d));
    TFrmZipcode dir(&m_fx->dm());
    dir.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dir));
    auto* grid = child<QTableView>(&dir, "DBGrid1");
    QCOMPARE(dir.table().field("Dong").asString(), QStringLiteral("합정동")); // first in entry order
    if (typed.isNull())
        m_dialogs->answerInput(QString(), false);
    else
        m_dialogs->answerInput(typed);
    // Space opens the input box asking for a town.
    QTest::keyClick(grid, Qt::Key_Space);
    QCOMPARE(m_dialogs->shown().last().caption, QStringLiteral("우편번호 찾기"));
    QCOMPARE(m_dialogs->shown().last().text, QStringLiteral("읍면동을 입력하세요"));
    QCOMPARE(dir.table().field("Dong").asString(), dong);
    if (row >= 0) {
        // The grid now shows index order with 가락동 first, and the current row is the town found.
        QCOMPARE(grid->currentIndex().row(), row);
        QCOMPARE(grid->model()->index(0, 3).data().toString(), QStringLiteral("가락동"));
    } else {
        // A cancelled search sets no index.
        QCOMPARE(dir.table().indexName(), QString());
    }
}

QTEST_MAIN(TestCustomerWindows)
#include "TestCustomerWindows.moc"
