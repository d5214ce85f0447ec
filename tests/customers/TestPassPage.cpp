// The customer editor's page "이용권", driven through its named controls: sales and renewals,
// changes by right, and bad input that stores nothing.
#include "CustomerEditor.h"
#include "DateBox.h"
#include "FixedClock.h"
#include "LoginState.h"
#include "PassDesk.h"
#include "PassPage.h"
#include "ScriptedDialogs.h"
#include "StoreFixture.h"
#include "TFrmGoInput.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {
// Finds a control by object name anywhere under window; a missing name logs a warning naming the
// control and yields null.
template <typename T> T* child(QWidget* window, const char* name)
{
    T* w = window->findChild<T*>(QString::fromLatin1(name));
    if (!w) qWarning("no control %s", name);
    return w;
}

// Runs a one-value query and returns its first column as an int, or -1 when the query fails or
// returns no row, so a broken query never matches a real count.
int count(TDm& dm, const QString& sql)
{
    QSqlQuery q;
    if (!dm.database.exec(sql, {}, nullptr, &q) || !q.next()) return -1;
    return q.value(0).toInt();
}

// Reads every stored pass in Num order as nine '|'-joined columns, from kind to memo; a null end
// date reads as an empty cell, and a failed query gives the single row 'unreadable' so comparisons
// fail.
QStringList passRows(TDm& dm)
{
    QSqlQuery q;
    QStringList rows;
    if (!dm.database.exec("SELECT Kind, StartDate, EndDate, Visits, VisitsLeft, Amount, SaleDate, Staff, Memo "
                          "FROM Pass ORDER BY Num",
                          {}, nullptr, &q))
        return {"unreadable"};
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < 9; ++i)
            cells << q.value(i).toString();
        rows << cells.join('|');
    }
    return rows;
}

// Reads the first columns cells of each grid row joined by '|', with an empty cell wherever no
// item is set.
QStringList gridRows(QTableWidget* grid, int columns)
{
    QStringList rows;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < columns; ++c)
            cells << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
        rows << cells.join('|');
    }
    return rows;
}

// Replaces a line edit's text through key events, so the edit's key handling and text signals run
// as for a user.
void retype(QLineEdit* box, const QString& text)
{
    // A failed QVERIFY here only leaves retype; the calling test keeps running but is already
    // marked failed.
    QVERIFY(box);
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QString());
    // Removes the text selected above, emptying the box before typing.
    box->del();
    for (const QChar c : text) {
        // ASCII characters go through keyClick's char overload; others, such as Hangul, have no
        // key code, so they are sent as a key event carrying the text.
        if (c.unicode() < 128)
            QTest::keyClick(box, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Selects the item whose text matches exactly and fails the test when none does.
void choose(QComboBox* box, const QString& text)
{
    const int i = box->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    box->setCurrentIndex(i);
    // setCurrentIndex does not emit activated, which Qt emits only for user choices, so it is
    // emitted here for any handler connected to the user's pick.
    emit box->activated(i);
}

// Runs `act` on the modal window named `name` once its exec() is running.
void whenModal(const QString& name, std::function<void(QWidget*)> act, bool* done)
{
    *done = false;
    // A timer is needed because the caller's click blocks inside exec(); the timer still fires
    // from the modal's own event loop. It belongs to qApp so it outlives this call.
    auto* timer = new QTimer(qApp);
    // The lambda captures by value and is not mutable, so the try count lives behind a shared
    // pointer the captured copy can still change.
    auto tries = std::make_shared<int>(0);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget* w = QApplication::activeModalWidget();
        const bool found = w && w->objectName() == name && w->isVisible();
        // Polls every 5 ms for up to 400 tries, about 2 seconds; done stays false if the window
        // never shows.
        if (!found && ++*tries < 400) return;
        timer->stop();
        // Stopped before act runs, so no later tick acts on another modal window opened from act.
        timer->deleteLater();
        if (found) {
            *done = true;
            act(w);
        }
    });
    timer->start();
}
} // namespace

// Drives the pass page inside the customer editor against a fixture store, with a fixed clock and
// scripted dialogs whose messages and questions the tests read back.
class TestPassPage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sellingAKindThenRenewing_data();
    void sellingAKindThenRenewing();
    void passMadeAtTheDesk();
    void changeAndDeleteByRight_data();
    void changeAndDeleteByRight();
    void badInputStoresNothing_data();
    void badInputStoresNothing();
    void newMemberIsSoldNothingUntilSaved();

private:
    TDm& dm() { return m_fx->dm(); }
    void setPasses(bool on, const QString& kinds);
    // The editor on the member's row in edit, shown with its pass page in front.
    std::unique_ptr<TFrmGoInput> openEditor(const LoginState* who);
    // TabSheet3 is the object name of the pass page in the editor's tab control.
    PassPage* page(TFrmGoInput* editor) { return child<PassPage>(editor, "TabSheet3"); }

    // Fixed at 2024-06-01 10:00 by init; every sale, renewal and log date in the expectations
    // comes from it.
    std::unique_ptr<FixedClock> m_clock;
    std::unique_ptr<StoreFixture> m_fx;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    LoginState m_master;
    LoginState m_restricted;
    // Key returned by addCustomer for customer 00001; sellKind takes it as the member.
    int m_member = 0;
};

// Each test starts from a new store holding one customer and two pass kinds, a 30-day month for
// 100000 and ten visits for 50000, with passes on.
void TestPassPage::init()
{
    m_clock = std::make_unique<FixedClock>(QDateTime(QDate(2024, 6, 1), QTime(10, 0)));
    m_fx = std::make_unique<StoreFixture>();
    QVERIFY2(m_fx->isReady(), qPrintable(m_fx->error()));
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_member = m_fx->addCustomer("00001", "김철수");
    QVERIFY(m_member > 0);
    setPasses(true, PassKinds::format({{"1개월", 30, 0, 100000}, {"10회", 0, 10, 50000}}));
    // The two logins differ in what the pass page lets them change; the logged-in name is stored
    // as Staff on each pass sold.
    m_master.logIn("관리자", LoginState::masterLevel());
    m_restricted.logIn("알바", LoginState::restrictedLevel());
}

// Released in the reverse of the order init created them.
void TestPassPage::cleanup()
{
    m_dialogs.reset();
    m_fx.reset();
    m_clock.reset();
}

// Writes the pass switch and the formatted kind list to every Setup row.
void TestPassPage::setPasses(bool on, const QString& kinds)
{
    QVERIFY(dm().database.exec("UPDATE Setup SET PassOn = :on, PassKinds = :k", {{"on", on ? 1 : 0}, {"k", kinds}}));
}

// The table is refreshed and put on its first row, the customer added in init, before startEdit;
// the editor is built only afterwards, on the row already in edit.
std::unique_ptr<TFrmGoInput> TestPassPage::openEditor(const LoginState* who)
{
    Table& customers = dm().DbGomast;
    customers.refresh();
    customers.first();
    QString error;
    // A refused start is only logged here, not failed.
    if (!CustomerEditor::startEdit(customers, &error)) qWarning("%s", qPrintable(error));
    auto editor = std::make_unique<TFrmGoInput>(&dm(), nullptr, who);
    editor->show();
    child<QTabWidget>(editor.get(), "PageControl1")->setCurrentWidget(page(editor.get()));
    return editor;
}

void TestPassPage::sellingAKindThenRenewing_data()
{
    QTest::addColumn<bool>("passesOn");
    QTest::newRow("passes on") << true;
    // Selling goes on while the door does not check: the page says so.
    QTest::newRow("passes off") << false;
}

// A restricted login sells here, so selling needs no master right; the kinds are written again
// together with this row's switch.
void TestPassPage::sellingAKindThenRenewing()
{
    QFETCH(bool, passesOn);
    setPasses(passesOn, PassKinds::format({{"1개월", 30, 0, 100000}, {"10회", 0, 10, 50000}}));
    auto editor = openEditor(&m_restricted);
    PassPage* p = page(editor.get());
    // The notice label is shown only while passes are off.
    QCOMPARE(child<QLabel>(p, "lblPassOff")->isVisibleTo(p), !passesOn);
    QCOMPARE(child<QLabel>(p, "lblPassStanding")->text(), "이용권 없음");

    auto* kind = child<QComboBox>(p, "cmbPassKind");
    QCOMPARE(kind->count(), 3); // the two kinds and a pass made at the desk
    choose(kind, "1개월");
    // Choosing a kind fills the amount from its price and the dates from today, 30 days inclusive:
    // 2024-06-01 to 2024-06-30.
    QCOMPARE(child<QLineEdit>(p, "edtPassAmount")->text(), "100000");
    QCOMPARE(child<DateBox>(p, "edtPassStart")->dateText(), "2024-06-01");
    QCOMPARE(child<DateBox>(p, "edtPassEnd")->dateText(), "2024-06-30");
    // The typed amount with a comma is stored as 90000, overriding the kind's price for this sale.
    retype(child<QLineEdit>(p, "edtPassAmount"), "90,000");
    retype(child<QLineEdit>(p, "edtPassMemo"), "첫 등록 할인");
    child<QPushButton>(p, "btnPassSell")->click();
    // No message means the sale went through; lastMessage shows any refusal in the failure text.
    QVERIFY2(m_dialogs->messages().isEmpty(), qPrintable(m_dialogs->lastMessage()));
    QCOMPARE(passRows(dm()), QStringList{"1개월|2024-06-01|2024-06-30|0|0|90000|2024-06-01|알바|첫 등록 할인"});
    // 2024-06-30 minus 2024-06-01 gives 29 days.
    QCOMPARE(child<QLabel>(p, "lblPassStanding")->text(), "만료 2024-06-30 (29일 남음)");

    // A renewal while the month runs starts the day after it, at the kind's price.
    m_clock->advanceDays(20);
    // 20 days on, today is 2024-06-21, which is stored below as the sale date.
    choose(kind, "1개월");
    QCOMPARE(child<DateBox>(p, "edtPassStart")->dateText(), "2024-07-01");
    // The memo of the previous sale is cleared, so the renewal stores an empty memo.
    QCOMPARE(child<QLineEdit>(p, "edtPassMemo")->text(), QString());
    child<QPushButton>(p, "btnPassSell")->click();
    QVERIFY2(m_dialogs->messages().isEmpty(), qPrintable(m_dialogs->lastMessage()));
    QCOMPARE(passRows(dm()).value(1), "1개월|2024-07-01|2024-07-30|0|0|100000|2024-06-21|알바|");
    // 39 days: 9 left in June after the 21st plus 30 in July.
    QCOMPARE(child<QLabel>(p, "lblPassStanding")->text(), "만료 2024-07-30 (39일 남음)");
    // The grid shows amounts with thousands commas and leaves the two visit columns empty for a
    // period pass; the older sale is listed first.
    QCOMPARE(gridRows(child<QTableWidget>(p, "grdPasses"), 9),
             (QStringList{"1개월|2024-06-01|2024-06-30|||90,000|2024-06-01|알바|첫 등록 할인",
                          "1개월|2024-07-01|2024-07-30|||100,000|2024-06-21|알바|"}));
    auto* log = child<QTableWidget>(p, "grdPassLog");
    // One log entry per sale; the latest, the renewal at 10:00 on the advanced clock, is on top.
    QCOMPARE(log->rowCount(), 2);
    QCOMPARE(log->item(0, 0)->text(), "2024-06-21 10:00:00");
    QCOMPARE(log->item(0, 1)->text(), "판매");

    // The sale stands on its own: the editor given up does not take it back.
    QString error;
    QVERIFY(CustomerEditor::finish(dm().DbGomast, *editor, false, &error));
    QCOMPARE(count(dm(), "SELECT COUNT(*) FROM Pass"), 2);
}

// A master sells a desk-made pass whose dates and visits are all typed; the blank visits-left is
// stored as the full 20, and SaleDate and Staff come from the clock and the login.
void TestPassPage::passMadeAtTheDesk()
{
    auto editor = openEditor(&m_master);
    PassPage* p = page(editor.get());
    choose(child<QComboBox>(p, "cmbPassKind"), PassDesk::deskMadeKind());
    // Choosing the desk-made kind makes the visits box editable.
    QVERIFY(!child<QLineEdit>(p, "edtPassVisits")->isReadOnly());
    child<DateBox>(p, "edtPassStart")->setDateText("2024-06-03");
    child<DateBox>(p, "edtPassEnd")->setDateText("2024-08-31");
    retype(child<QLineEdit>(p, "edtPassVisits"), "20");
    retype(child<QLineEdit>(p, "edtPassAmount"), "150000");
    child<QPushButton>(p, "btnPassSell")->click();
    QVERIFY2(m_dialogs->messages().isEmpty(), qPrintable(m_dialogs->lastMessage()));
    QCOMPARE(passRows(dm()), QStringList{"직접 입력|2024-06-03|2024-08-31|20|20|150000|2024-06-01|관리자|"});
    // The start, 2024-06-03, is after today, so the standing reports when use begins rather than
    // days left.
    QCOMPARE(child<QLabel>(p, "lblPassStanding")->text(), "2024-06-03부터 사용");
}

void TestPassPage::changeAndDeleteByRight_data()
{
    QTest::addColumn<bool>("restricted");
    QTest::newRow("master") << false;
    QTest::newRow("사용제한") << true;
}

// A ten-visit pass is sold straight through PassStore as master, then the page is opened for
// either login to check what each may do with it.
void TestPassPage::changeAndDeleteByRight()
{
    QFETCH(bool, restricted);
    PassStore store(dm().database);
    QString error;
    // The amount -1 stores the kind's price, 50000, as the expected rows below show.
    QVERIFY2(store.sellKind(m_member, "10회", -1, QString(), &m_master, Clock::now(), nullptr, &error),
             qPrintable(error));
    auto editor = openEditor(restricted ? &m_restricted : &m_master);
    PassPage* p = page(editor.get());
    auto* grid = child<QTableWidget>(p, "grdPasses");
    QCOMPARE(grid->rowCount(), 1);
    grid->selectRow(0);
    QVERIFY(p->selectedPass());
    QCOMPARE(child<QPushButton>(p, "btnPassChange")->isEnabled(), !restricted);
    QCOMPARE(child<QPushButton>(p, "btnPassDelete")->isEnabled(), !restricted);
    // Selling and renewing stay open to every level.
    QVERIFY(child<QPushButton>(p, "btnPassSell")->isEnabled());
    if (restricted) {
        // A double-click on the row opens nothing either.
        bool opened = false;
        // Armed before the clicks because an opened window would block in exec(); the callback
        // closes it and sets opened.
        whenModal(
            "FrmPassEdit", [](QWidget* w) { w->close(); }, &opened);
        QSignalSpy clicks(grid, &QTableWidget::cellDoubleClicked);
        const QPoint cell = grid->visualItemRect(grid->item(0, 0)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
        // One double-click signal proves the grid received it, so nothing opening is the page's
        // refusal.
        QCOMPARE(clicks.size(), 1);
        QTest::qWait(2200); // as long as the watch looks
        // By now the watch has given up, so opened can no longer change.
        QVERIFY(!opened);
        QVERIFY(m_dialogs->messages().isEmpty());
        QCOMPARE(passRows(dm()), QStringList{"10회|2024-06-01||10|10|50000|2024-06-01|관리자|"});
        return;
    }

    bool ran = false;
    // Armed before the click, which blocks in exec() until the callback's second OK is accepted.
    whenModal(
        "FrmPassEdit",
        [&](QWidget* w) {
            QCOMPARE(child<QLineEdit>(w, "edtVisitsLeft")->text(), "10");
            retype(child<QLineEdit>(w, "edtVisitsLeft"), "12");
            child<QPushButton>(w, "btnOk")->click();
            // More left than sold is refused and the window stays.
            QCOMPARE(m_dialogs->lastMessage(), "횟수는 0에서 9999 사이로 입력하세요.");
            QVERIFY(w->isVisible());
            retype(child<QLineEdit>(w, "edtVisitsLeft"), "8");
            retype(child<QLineEdit>(w, "edtMemo"), "환불 2회");
            child<QPushButton>(w, "btnOk")->click();
        },
        &ran);
    child<QPushButton>(p, "btnPassChange")->click();
    QVERIFY(ran);
    // Only the refusal of 12 produced a message; the accepted change shows none.
    QCOMPARE(m_dialogs->messages().size(), 1);
    QCOMPARE(passRows(dm()), QStringList{"10회|2024-06-01||10|8|50000|2024-06-01|관리자|환불 2회"});
    QCOMPARE(child<QLabel>(p, "lblPassStanding")->text(), "잔여 8회");

    grid->selectRow(0);
    // The scripted answer to the delete confirmation must be set before the click asks for it.
    m_dialogs->answerQuestion(true);
    child<QPushButton>(p, "btnPassDelete")->click();
    QCOMPARE(m_dialogs->questions().size(), 1);
    QCOMPARE(count(dm(), "SELECT COUNT(*) FROM Pass"), 0);
    // The log outlives the deleted pass and lists the latest action first; all three share 10:00
    // because the clock never moved.
    QCOMPARE(gridRows(child<QTableWidget>(p, "grdPassLog"), 3),
             (QStringList{"2024-06-01 10:00:00|삭제|관리자", "2024-06-01 10:00:00|변경|관리자",
                          "2024-06-01 10:00:00|판매|관리자"}));
    QCOMPARE(child<QLabel>(p, "lblPassStanding")->text(), "이용권 없음");
}

// Each row fills the form, may change the store under the page, and expects exactly one message
// and no stored pass or log.
void TestPassPage::badInputStoresNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("visits");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("meanwhile"); // what another desk does before the sale
    QTest::addColumn<QString>("message");
    const QString desk = PassDesk::deskMadeKind();
    QTest::newRow("ends before it starts") << desk << "2024-06-10"
                                           << "2024-06-05"
                                           << ""
                                           << "1000"
                                           << ""
                                           << "만료일이 시작일보다 앞섭니다.";
    // February has no 30th, so the start is refused even with visits given.
    QTest::newRow("not a date") << desk << "2024-02-30"
                                << ""
                                << "5"
                                << "1000"
                                << ""
                                << "시작일이 올바른 날짜가 아닙니다.";
    QTest::newRow("end not a date") << desk << "2024-06-01"
                                    << "2024-13-01"
                                    << ""
                                    << "1000"
                                    << ""
                                    << "만료일이 올바른 날짜가 아닙니다.";
    QTest::newRow("negative visits") << desk << "2024-06-01"
                                     << ""
                                     << "-3"
                                     << "1000"
                                     << ""
                                     << "횟수는 0에서 9999 사이로 입력하세요.";
    // Beyond 9999 and beyond an int, yet still the range message rather than a bad-number one.
    QTest::newRow("absurd visits") << desk << "2024-06-01"
                                   << ""
                                   << "123456789012"
                                   << "1000"
                                   << ""
                                   << "횟수는 0에서 9999 사이로 입력하세요.";
    QTest::newRow("neither period nor visits") << desk << "2024-06-01"
                                               << ""
                                               << ""
                                               << "1000"
                                               << ""
                                               << "기간이나 횟수 중 하나는 정해야 합니다.";
    // For a listed kind only the amount is typed; 1000000000 is ten times the 100,000,000 limit.
    QTest::newRow("absurd amount") << "1개월"
                                   << ""
                                   << ""
                                   << ""
                                   << "1000000000"
                                   << ""
                                   << "금액은 0에서 100,000,000원 사이로 입력하세요.";
    QTest::newRow("negative amount") << "1개월"
                                     << ""
                                     << ""
                                     << ""
                                     << "-1"
                                     << ""
                                     << "금액은 0에서 100,000,000원 사이로 입력하세요.";
    QTest::newRow("amount in words") << "1개월"
                                     << ""
                                     << ""
                                     << ""
                                     << "만원"
                                     << ""
                                     << "금액 '만원'은(는) 올바른 숫자가 아닙니다.";
    // The kind vanishes from the settings after the page has loaded; the sale checks the settings
    // again rather than the list on screen.
    QTest::newRow("kind deleted at another desk") << "1개월"
                                                  << ""
                                                  << ""
                                                  << ""
                                                  << "100000"
                                                  << "kind"
                                                  << "이용권 종류 '1개월'이(가) 설정에서 삭제되었습니다.";
    // The customer row is deleted under the open editor, so the sale finds no member.
    QTest::newRow("member deleted at another desk") << "10회"
                                                    << ""
                                                    << ""
                                                    << ""
                                                    << "50000"
                                                    << "member"
                                                    << "고객 자료를 찾을 수 없습니다. 다른 곳에서 삭제되었습니다.";
}

void TestPassPage::badInputStoresNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, visits);
    QFETCH(QString, amount);
    QFETCH(QString, meanwhile);
    QFETCH(QString, message);
    auto editor = openEditor(&m_master);
    PassPage* p = page(editor.get());
    choose(child<QComboBox>(p, "cmbPassKind"), kind);
    // Dates and visits are typed only for the desk-made kind; listed kinds keep what choosing
    // filled in.
    if (kind == PassDesk::deskMadeKind()) {
        child<DateBox>(p, "edtPassStart")->setDateText(start);
        child<DateBox>(p, "edtPassEnd")->setDateText(end);
        retype(child<QLineEdit>(p, "edtPassVisits"), visits);
    }
    retype(child<QLineEdit>(p, "edtPassAmount"), amount);
    // The new kind list drops 1개월 and keeps only 10회.
    if (meanwhile == "kind") setPasses(true, PassKinds::format({{"10회", 0, 10, 50000}}));
    if (meanwhile == "member") QVERIFY(dm().database.exec("DELETE FROM Gomast WHERE Gono = '00001'"));
    // The page still shows what was there before.
    QCOMPARE(child<QComboBox>(p, "cmbPassKind")->currentText(), kind);
    child<QPushButton>(p, "btnPassSell")->click();
    // Exactly one message, the expected one, and no pass or log row written.
    QCOMPARE(m_dialogs->messages(), QStringList{message});
    QCOMPARE(count(dm(), "SELECT COUNT(*) FROM Pass"), 0);
    QCOMPARE(count(dm(), "SELECT COUNT(*) FROM PassLog"), 0);
    // After the refusal the page drops the deleted kind from its list.
    if (meanwhile == "kind") QCOMPARE(child<QComboBox>(p, "cmbPassKind")->findText("1개월"), -1);
}

// A customer still being appended has no stored row, so the page shows notSavedYet and refuses to
// sell.
void TestPassPage::newMemberIsSoldNothingUntilSaved()
{
    Table& customers = dm().DbGomast;
    customers.refresh();
    QString error;
    QVERIFY(CustomerEditor::startAppend(customers, "00002", "이영희", &error));
    QCOMPARE(customers.state(), DataSet::State::Insert);
    // Built on the stack after startAppend, so the editor opens on the pending insert.
    TFrmGoInput editor(&dm(), nullptr, &m_master);
    editor.show();
    child<QTabWidget>(&editor, "PageControl1")->setCurrentWidget(page(&editor));
    PassPage* p = page(&editor);
    QCOMPARE(child<QLabel>(p, "lblPassStanding")->text(), PassDesk::notSavedYet());
    choose(child<QComboBox>(p, "cmbPassKind"), "1개월");
    child<QPushButton>(p, "btnPassSell")->click();
    QCOMPARE(m_dialogs->messages(), QStringList{PassDesk::notSavedYet()});
    QCOMPARE(count(dm(), "SELECT COUNT(*) FROM Pass"), 0);
    // Closes the pending append without saving it, as the renewal test does with its edit.
    QVERIFY(CustomerEditor::finish(customers, editor, false, &error));
}

QTEST_MAIN(TestPassPage)
#include "TestPassPage.moc"
