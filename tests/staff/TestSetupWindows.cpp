#include "AppPaths.h"
#include "StaffWindowTest.h"
#include "TFrmSetup.h"
#include "TFrmUser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
// Reads the tables from their files again, so a test sees what was written, not the cursor.
void reopen(StoreFixture& store)
{
    store.dm().closeAll();
    QString error;
    QVERIFY2(store.dm().openAll(&error), qPrintable(error));
}

void retype(QLineEdit* box, const QString& text)
{
    QVERIFY(box);
    box->selectAll();
    typeText(box, text);
}

QStringList profileValues(Table& profile)
{
    QStringList values;
    for (const char* field : {"Sangho", "SaNo", "Uptae", "Jongmok", "Name", "Tel", "Fax", "Post", "Juso1", "Juso2"})
        values << profile.field(field).asString();
    return values;
}
} // namespace

class TestSetupWindows : public QObject
{
    Q_OBJECT
private slots:
    void settingsShowTheDefaultsOfAFreshFolder();
    void settingsArePostedOnlyOnOk_data();
    void settingsArePostedOnlyOnOk();
    void nonNumericNumberBoxIsRefused_data();
    void nonNumericNumberBoxIsRefused();
    void profileIsCreatedOnFirstApplyThenEdited();
    void profileClosedWithoutApplyIsCancelled_data();
    void profileClosedWithoutApplyIsCancelled();
    void enterMovesThroughProfileBoxes();
};

void TestSetupWindows::settingsShowTheDefaultsOfAFreshFolder()
{
    StaffWindowFixture f;
    QVERIFY(f.store.isReady());
    TFrmSetup w(&f.store.dm());
    w.show();
    QCOMPARE(f.store.dm().DbSetUp.state(), DataSet::State::Edit);
    QCOMPARE(w.findChild<QComboBox*>("cbReader")->currentText(), "KBTYPE");
    QCOMPARE(w.findChild<QComboBox*>("cbPort")->currentText(), "NONE");
    QCOMPARE(w.findChild<QLineEdit*>("edtReadStart")->text(), "1");
    QCOMPARE(w.findChild<QLineEdit*>("edtReadEnd")->text(), "5");
    QCOMPARE(w.findChild<QLineEdit*>("edtEventChk")->text(), "1");
    QCOMPARE(w.findChild<QLineEdit*>("edtBackupChk")->text(), "0");
    QCOMPARE(w.findChild<QLineEdit*>("edtBackupPath")->text(), AppPaths::programFile("Backup"));
    QVERIFY(!w.findChild<QCheckBox*>("chkVisitChk")->isChecked());
    w.close();
    QVERIFY(!TFrmSetup::finish(&f.store.dm(), w.result() == QDialog::Accepted, nullptr));
    QCOMPARE(f.store.dm().DbSetUp.state(), DataSet::State::Browse);
}

void TestSetupWindows::settingsArePostedOnlyOnOk_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("확인 posts") << true;
    QTest::newRow("frame close discards") << false;
}

void TestSetupWindows::settingsArePostedOnlyOnOk()
{
    QFETCH(bool, ok);
    StaffWindowFixture f;
    QVERIFY(f.store.isReady());
    const QString backup = QStringLiteral("/자료/백업");
    ModalWatch<TFrmSetup> watch([ok, &backup](TFrmSetup* w) {
        w->findChild<QComboBox*>("cbPort")->setCurrentIndex(2);
        w->findChild<QComboBox*>("cbReader")->setEditText("RD-9");
        retype(w->findChild<QLineEdit*>("edtReadStart"), "3");
        retype(w->findChild<QLineEdit*>("edtReadEnd"), "8");
        retype(w->findChild<QLineEdit*>("edtEventChk"), "-2");
        retype(w->findChild<QLineEdit*>("edtBackupChk"), "7");
        retype(w->findChild<QLineEdit*>("edtBackupPath"), backup);
        w->findChild<QCheckBox*>("chkVisitChk")->click();
        if (ok)
            w->findChild<QPushButton*>("btnOk")->click();
        else
            w->close();
    });
    QCOMPARE(TFrmSetup::execute(nullptr, &f.store.dm()), ok);
    QVERIFY(watch.ran());
    QVERIFY(f.dialogs.messages().isEmpty());
    Table& setup = f.store.dm().DbSetUp;
    QCOMPARE(setup.state(), DataSet::State::Browse);

    reopen(f.store);
    setup.first();
    QCOMPARE(setup.recordCount(), 1);
    QCOMPARE(setup.field("Port").asString(), ok ? "COM3" : "NONE");
    QCOMPARE(setup.field("Reader").asString(), ok ? "RD-9" : "KBTYPE");
    QCOMPARE(setup.field("ReadStart").asFloat(), ok ? 3.0 : 1.0);
    QCOMPARE(setup.field("ReadEnd").asFloat(), ok ? 8.0 : 5.0);
    QCOMPARE(setup.field("EventChk").asInteger(), ok ? -2 : 1);
    QCOMPARE(setup.field("BackupChk").asInteger(), ok ? 7 : 0);
    QCOMPARE(setup.field("BackupPath").asString(), ok ? backup : AppPaths::programFile("Backup"));
    QCOMPARE(setup.field("VisitChk").asBoolean(), ok);
}

void TestSetupWindows::nonNumericNumberBoxIsRefused_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("number field") << "edtReadStart"
                                  << "ReadStart"
                                  << "abc"
                                  << "'abc'은(는) 올바른 숫자가 아닙니다.";
    QTest::newRow("count of digits") << "edtReadEnd"
                                     << "ReadEnd"
                                     << "5자리"
                                     << "'5자리'은(는) 올바른 숫자가 아닙니다.";
    QTest::newRow("integer field") << "edtEventChk"
                                   << "EventChk"
                                   << "1.5"
                                   << "'1.5'은(는) 올바른 정수가 아닙니다.";
    QTest::newRow("backup interval") << "edtBackupChk"
                                     << "BackupChk"
                                     << "x"
                                     << "'x'은(는) 올바른 정수가 아닙니다.";
}

void TestSetupWindows::nonNumericNumberBoxIsRefused()
{
    QFETCH(QString, box);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, error);
    StaffWindowFixture f;
    QVERIFY(f.store.isReady());
    Table& setup = f.store.dm().DbSetUp;

    TFrmSetup w(&f.store.dm());
    w.show();
    auto* edit = w.findChild<QLineEdit*>(box);
    retype(edit, text);
    w.findChild<QPushButton*>("btnOk")->click();
    QCOMPARE(f.dialogs.messages(), QStringList{error});
    QVERIFY(w.isVisible());
    QCOMPARE(setup.state(), DataSet::State::Edit);
    QCOMPARE(edit->text(), text);

    // Put right, the same window goes through.
    retype(edit, "9");
    w.findChild<QPushButton*>("btnOk")->click();
    QCOMPARE(f.dialogs.messages().size(), 1);
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QVERIFY(TFrmSetup::finish(&f.store.dm(), true, nullptr));
    reopen(f.store);
    setup.first();
    QCOMPARE(setup.field(field).asFloat(), 9.0);
}

void TestSetupWindows::profileIsCreatedOnFirstApplyThenEdited()
{
    StaffWindowFixture f;
    QVERIFY(f.store.isReady());
    Table& profile = f.store.dm().DbUser;
    QCOMPARE(profile.recordCount(), 0);
    const QStringList first = {"한빛독서실",  "123-45-67890", "서비스",  "독서실",      "홍길동",
                               "02-123-4567", "02-123-4568",  "123-456", "서울시 중구", "2층"};
    {
        TFrmUser w(&f.store.dm());
        w.show();
        QCOMPARE(profile.state(), DataSet::State::Insert);
        const QStringList boxes = {"edtSangho", "edtSaNo", "edtUptae", "edtJongmok", "edtName",
                                   "edtTel",    "edtFax",  "edtPost",  "edtJuso1",   "edtJuso2"};
        for (int i = 0; i < boxes.size(); ++i)
            retype(w.findChild<QLineEdit*>(boxes[i]), first[i]);
        w.findChild<QPushButton*>("btnApply")->click();
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }
    reopen(f.store);
    QCOMPARE(profile.recordCount(), 1);
    profile.first();
    QCOMPARE(profileValues(profile), first);

    // Opened again: the same row, edited.
    ModalWatch<TFrmUser> watch([&profile](TFrmUser* w) {
        QVERIFY(profile.state() == DataSet::State::Edit);
        QCOMPARE(w->findChild<QLineEdit*>("edtSangho")->text(), "한빛독서실");
        retype(w->findChild<QLineEdit*>("edtTel"), "031-999-0000");
        w->findChild<QPushButton*>("btnApply")->click();
    });
    QVERIFY(TFrmUser::execute(nullptr, &f.store.dm()));
    QVERIFY(watch.ran());
    QVERIFY(f.dialogs.messages().isEmpty());
    reopen(f.store);
    QCOMPARE(profile.recordCount(), 1);
    profile.first();
    QStringList second = first;
    second[5] = "031-999-0000";
    QCOMPARE(profileValues(profile), second);
}

void TestSetupWindows::profileClosedWithoutApplyIsCancelled_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<bool>("esc");
    QTest::newRow("no profile yet, frame close") << false << false;
    QTest::newRow("no profile yet, Esc") << false << true;
    QTest::newRow("profile, frame close") << true << false;
    QTest::newRow("profile, Esc") << true << true;
}

void TestSetupWindows::profileClosedWithoutApplyIsCancelled()
{
    QFETCH(bool, existing);
    QFETCH(bool, esc);
    StaffWindowFixture f;
    QVERIFY(f.store.isReady());
    Table& profile = f.store.dm().DbUser;
    if (existing) {
        QVERIFY(profile.append());
        profile.field("Sangho").setAsString("한빛독서실");
        QVERIFY(profile.post());
    }
    {
        TFrmUser w(&f.store.dm());
        w.show();
        retype(w.findChild<QLineEdit*>("edtSangho"), "바뀐상호");
        if (esc)
            QTest::keyClick(&w, Qt::Key_Escape);
        else
            w.close();
        QVERIFY(!w.isVisible());
        QCOMPARE(profile.state(), DataSet::State::Browse);
    }
    reopen(f.store);
    QCOMPARE(profile.recordCount(), existing ? 1 : 0);
    if (existing) {
        profile.first();
        QCOMPARE(profile.field("Sangho").asString(), "한빛독서실");
    }
}

void TestSetupWindows::enterMovesThroughProfileBoxes()
{
    StaffWindowFixture f;
    QVERIFY(f.store.isReady());
    TFrmUser w(&f.store.dm());
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    const QStringList order = {"edtSangho", "edtSaNo", "edtUptae", "edtJongmok", "edtName", "edtTel",
                               "edtFax",    "edtPost", "edtJuso1", "edtJuso2",   "btnApply"};
    w.findChild<QWidget*>(order.first())->setFocus();
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), order.first());
    for (int i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), order[i]);
    }
    // Enter brought the focus to "적용" without pressing it.
    QVERIFY(w.isVisible());
    QCOMPARE(f.store.dm().DbUser.recordCount(), 0);

    w.findChild<QWidget*>("edtJuso2")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget()->objectName(), "edtJuso1");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget()->objectName(), "edtJuso2");
}

std::unique_ptr<QObject> makeSetupWindowsTest()
{
    return std::make_unique<TestSetupWindows>();
}

#include "TestSetupWindows.moc"
