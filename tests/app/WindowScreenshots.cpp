// Takes pictures of the main windows for the README: window_screenshots <output folder>
// Run under a real X server (scripts/screenshots.sh uses Xvfb) with a Korean font installed.
#include "AppPaths.h"
#include "Clock.h"
#include "CustomerEditor.h"
#include "DataFolder.h"
#include "FileListTexts.h"
#include "KoreanUi.h"
#include "LoginState.h"
#include "PassStore.h"
#include "SetupSnapshot.h"
#include "PassPage.h"
#include "StoreFixture.h"
#include "TFrmGoInput.h"
#include "TFrmAnalyze.h"
#include "TFrmInside.h"
#include "TFrmLogIn.h"
#include "TFrmMain.h"
#include "TFrmSetup.h"
#include "TFrmVisit.h"
#include "TFrmVisitStats.h"
#include "VisitRecorder.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
// The 300 ms wait lets pending layout and paint events run before the widget's own pixels are
// grabbed into a PNG in the output folder.
void save(QWidget* w, const QString& folder, const QString& name)
{
    QTest::qWait(300);
    w->grab().save(QDir(folder).filePath(name));
}
} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    KoreanUi::install(&app);
    // The output folder is the first argument, falling back to the current folder; mkpath creates
    // it along with any missing parents.
    const QString out = app.arguments().value(1, QStringLiteral("."));
    QDir().mkpath(out);
    QTemporaryDir program;
    // Settings go under the temporary folder's .config. This is set before anything reads
    // settings, and the whole folder is removed at exit.
    qputenv("XDG_CONFIG_HOME", program.filePath(QStringLiteral(".config")).toLocal8Bit());
    AppPaths::setProgramDir(program.path());
    QString error;
    // Prepares the store in the temporary program folder. A failed start returns 1 and a failed
    // database open returns 2.
    if (!runStoreStartup(&error))
        return 1;
    TDm dm;
    if (!dm.open(DataFolder::path(), &error))
        return 2;
    const QStringList names = {"김민준", "이서연", "박도윤", "최지우", "정하준", "강서윤", "조은우", "윤지민"};
    QSqlQuery q(dm.database.connection());
    // Adds eight members numbered 00001 to 00008. The number is i+1 zero-padded to five digits, so
    // i = 0 gives "00001". Sex alternates and counts rise with i, so the lists look varied.
    for (int i = 0; i < names.size(); ++i) {
        q.prepare("INSERT INTO Gomast (Gono, gName, YbirthDay, Sex, Nai, Zipcode, Juso1, Juso2, Tel1, HP, Incount, "
                  "FirstDate, LastDate, Dmyn, Email) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        for (const QVariant& v : QVariantList{QString("%1").arg(i + 1, 5, 10, QChar('0')), names[i], "2026-05-1" + QString::number(i),
                                              i % 2 ? "여" : "남", 30 + i, "135-080", "서울 강남구 역삼동", QString("%1동 %2호").arg(101 + i).arg(1203),
                                              "02-555-12" + QString::number(10 + i), "010-1234-56" + QString::number(10 + i), 12 + i,
                                              "2025-03-02", "2026-12-1" + QString::number(i % 5), "허용",
                                              QString("member%1@example.com").arg(i)})
            q.addBindValue(v);
        q.exec();
    }
    // Nine visits for member 00001, where the digit d fills in the day, the in-minute and the
    // out-minute. For example, d = 3 gives day 03, in at 09:13 and out at 18:03.
    for (int d = 1; d <= 9; ++d)
        q.exec(QString("INSERT INTO InOut (Gono, GWeek, GDate, INTime, OUTTime) VALUES ('00001','월','2026-12-0%1','09:1%1:00','18:0%1:00')").arg(d));
    // A year of visits up to today for the charts; today five members came and three are still in.
    const QDate today = Clock::today();
    // One transaction around the year of inserts keeps thousands of rows fast and all-or-nothing.
    dm.database.begin();
    for (int back = 364; back >= 0; --back) {
        const QDate day = today.addDays(-back);
        // Gives 3 to 8 visits a day, plus 4 on weekends. For example, a Saturday (dayOfWeek 6)
        // with back = 1 gives 3 + (42 + 1) % 6 + 4 = 3 + 1 + 4 = 8.
        const int count = 3 + (day.dayOfWeek() * 7 + back) % 6 + (day.dayOfWeek() >= 6 ? 4 : 0);
        for (int k = 0; k < count; ++k) {
            // In-times fall between 7 and 19 o'clock, and the minutes step by 17.
            const QTime in(7 + (k * 5 + back) % 13, (k * 17) % 60);
            // Only today's even-numbered visits stay open with no out-time; every other visit
            // leaves 5400 s (90 minutes) after coming in.
            const bool open = back == 0 && k % 2 == 0;
            q.prepare("INSERT INTO InOut (Gono, GWeek, GDate, INTime, OUTTime) VALUES (?,'',?,?,?)");
            // k cycles over the eight members, so each day's first visit is member 00001.
            q.addBindValue(QString("%1").arg(k % names.size() + 1, 5, 10, QChar('0')));
            q.addBindValue(day.toString("yyyy-MM-dd"));
            q.addBindValue(in.toString("hh:mm:ss"));
            q.addBindValue(open ? QString() : in.addSecs(5400).toString("hh:mm:ss"));
            q.exec();
        }
    }
    dm.database.commit();
    // Refreshed so that the windows below see the rows inserted through the raw query.
    dm.DbGomast.refresh();

    {
        // The login window shows with nobody logged in and is destroyed at the end of this block,
        // before the main window is built.
        LoginState nobody;
        TFrmLogIn login(dm.DbDamdang, nobody);
        login.show();
        save(&login, out, QStringLiteral("login.png"));
    }
    LoginState master;
    master.logIn(QStringLiteral("마스터"), LoginState::masterLevel());
    TFrmMain main(&dm, master);
    main.show();
    main.activate();
    // showNormal leaves any maximised or minimised state, so the resize gives the picture a fixed
    // 1180 by 720 size.
    main.showNormal();
    main.resize(1180, 720);
    save(&main, out, QStringLiteral("main.png"));
    {
        TFrmInside inside(&dm.database, {}, &main);
        inside.show();
        save(&inside, out, QStringLiteral("inside.png"));
    }
    {
        TFrmVisitStats stats(&dm.database, &main);
        // 27 days back plus today makes four weeks.
        stats.setPeriod(today.addDays(-27), today);
        stats.setCurrentChart(VisitStatistics::PerHour);
        stats.show();
        save(&stats, out, QStringLiteral("visitstats.png"));
        stats.setCurrentChart(VisitStatistics::PerDay);
        save(&stats, out, QStringLiteral("visitstats-day.png"));
        // A year: the day chart names months, the counts step by round numbers.
        stats.setPeriod(today.addDays(-364), today);
        save(&stats, out, QStringLiteral("visitstats-year.png"));
        // Its print preview, over the whole screen with every button.
        QTimer::singleShot(800, &app, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* preview = qobject_cast<QPrintPreviewDialog*>(w); preview && preview->isVisible()) {
                    preview->grab().save(QDir(out).filePath(QStringLiteral("visitstats-print.png")));
                    preview->reject();
                }
        });
        stats.findChild<QPushButton*>(QStringLiteral("btnPrint"))->click();
    }
    {
        TFrmSetup setup(&dm, &main);
        setup.show();
        save(&setup, out, QStringLiteral("settings.png"));
        // Closed with reject followed by finish(…, false); the same pair closes the pass settings
        // window below.
        setup.reject();
        TFrmSetup::finish(&dm, false, &main);
    }
    {
        // Passes switched on with a few kinds; the first member holds a month and ten visits.
        const QString kinds = PassKinds::format({{QStringLiteral("1개월"), 30, 0, 100000},
                                                 {QStringLiteral("3개월"), 90, 0, 270000},
                                                 {QStringLiteral("10회권"), 0, 10, 50000},
                                                 {QStringLiteral("방학 특가"), 60, 40, 150000}});
        // The formatted pass kinds are bound as :k into Setup, and DbSetUp is refreshed so the
        // next setup window reads them.
        dm.database.exec(QStringLiteral("UPDATE Setup SET PassOn = 1, PassGrace = 3, PassKinds = :k"),
                         {{QStringLiteral("k"), kinds}});
        dm.DbSetUp.refresh();
        TFrmSetup setup(&dm, &main);
        setup.show();
        QTest::qWait(300);
        // Only the pass group box is grabbed, not the whole dialog.
        setup.findChild<QGroupBox*>(QStringLiteral("grpPass"))
            ->grab()
            .save(QDir(out).filePath(QStringLiteral("settings-pass.png")));
        setup.reject();
        TFrmSetup::finish(&dm, false, &main);

        PassStore passes(dm.database);
        dm.DbGomast.first();
        const QVariant member = dm.DbGomast.rowKey();
        // Sells two passes to the first member: the month kind for 90000 with a memo, dated 20
        // days back, and the visit kind with -1 as the amount argument, dated 3 days back.
        passes.sellKind(member, QStringLiteral("1개월"), 90000, QStringLiteral("첫 등록 할인"), &master,
                        Clock::now().addDays(-20), nullptr, &error);
        passes.sellKind(member, QStringLiteral("10회권"), -1, QString(), &master, Clock::now().addDays(-3), nullptr,
                        &error);
        // Opens the member row for editing before the editor is built; finish with false ends that
        // edit after the picture is taken.
        CustomerEditor::startEdit(dm.DbGomast, &error);
        TFrmGoInput editor(&dm, &main, &master);
        editor.show();
        auto* page = editor.findChild<PassPage*>(QStringLiteral("TabSheet3"));
        // The pass tab and its controls are found by object name.
        editor.findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentWidget(page);
        auto* kind = page->findChild<QComboBox*>(QStringLiteral("cmbPassKind"));
        kind->setCurrentIndex(kind->findText(QStringLiteral("1개월")));
        // activated is emitted by hand because setCurrentIndex does not emit it, so the page
        // reacts as if a user had made the choice.
        emit kind->activated(kind->currentIndex());
        page->findChild<QLineEdit*>(QStringLiteral("edtPassMemo"))->setText(QStringLiteral("연장"));
        save(&editor, out, QStringLiteral("passpage.png"));
        CustomerEditor::finish(dm.DbGomast, editor, false, &error);
        // The pictures after these show the desk as without passes.
        dm.database.exec(QStringLiteral("UPDATE Setup SET PassOn = 0"));
    }
    {
        TFrmVisit notice(VisitRecorder(&dm).check(true, Clock::now()), [] { return 3; }, &main);
        notice.show();
        save(&notice, out, QStringLiteral("visit.png"));
        notice.accept();
    }
    {
        // With passes on: a member with few visits left, and one whose pass has ended (refused).
        const QString today = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
        const QString ended = Clock::today().addDays(-3).toString(QStringLiteral("yyyy-MM-dd"));
        dm.database.exec(QStringLiteral("UPDATE Setup SET PassOn = 1, PassRefuse = 1"));
        // Member 00004 gets a visit pass with 3 of 10 visits left and no end date.
        dm.database.exec(QStringLiteral("INSERT INTO Pass (Gono, Kind, StartDate, EndDate, Visits, VisitsLeft, Amount, "
                                        "SaleDate) VALUES ('00004', '10회권', :d, '', 10, 3, 100000, :d)"),
                         {{QStringLiteral("d"), today}});
        // Member 00005 gets a month pass that began 33 days ago and ended 3 days ago; with
        // PassRefuse on, that member's notice is a refusal.
        dm.database.exec(QStringLiteral("INSERT INTO Pass (Gono, Kind, StartDate, EndDate, Visits, VisitsLeft, Amount, "
                                        "SaleDate) VALUES ('00005', '1개월', :s, :e, 0, 0, 120000, :s)"),
                         {{QStringLiteral("s"), Clock::today().addDays(-33).toString(QStringLiteral("yyyy-MM-dd"))},
                          {QStringLiteral("e"), ended}});
        // Read after the UPDATE above, so the policy handed to check has passes on and refusal on.
        SetupSnapshot settings;
        SetupSnapshot::read(dm.database, &settings, &error);
        // Looks up the row key Num for a member number, giving an empty QVariant when no row
        // matches.
        const auto keyOf = [&](const QString& gono) {
            QSqlQuery k;
            dm.database.exec(QStringLiteral("SELECT Num FROM Gomast WHERE Gono = :g"), {{QStringLiteral("g"), gono}},
                             nullptr, &k);
            return k.next() ? k.value(0) : QVariant();
        };
        for (const auto& [gono, file] :
             {std::pair{QStringLiteral("00004"), QStringLiteral("visit-pass-few.png")},
              std::pair{QStringLiteral("00005"), QStringLiteral("visit-pass-refused.png")}}) {
            TFrmVisit notice(
                VisitRecorder(&dm).check(keyOf(gono), true, true, Clock::now(), PassStore::policyOf(settings)),
                [] { return 3; }, &main);
            notice.show();
            save(&notice, out, file);
            notice.accept();
        }
        dm.database.exec(QStringLiteral("UPDATE Setup SET PassOn = 0"));
    }
    {
        // Qt's own boxes speak Korean like the rest of the program.
        QMessageBox question(QMessageBox::Question, QStringLiteral("출입 체크"),
                             QStringLiteral("선택된 고객을 삭제합니다.\n\n삭제 할까요?"), QMessageBox::Yes | QMessageBox::No,
                             &main);
        question.show();
        save(&question, out, QStringLiteral("question.png"));
        // FileListTexts is attached and the native dialog is switched off, so Qt's own widget
        // dialog is shown and the grab captures it.
        QFileDialog files(&main, QStringLiteral("자료 복구"), program.path(), QStringLiteral("*.ZIP (*.zip *.ZIP)"));
        FileListTexts::attach(&files);
        files.setOption(QFileDialog::DontUseNativeDialog);
        files.resize(640, 400);
        files.show();
        save(&files, out, QStringLiteral("filedialog.png"));
    }
    {
        // Passes: a year of month passes per member, the last ones ending around today; the expiring
        // list (7 days or 3 visits) and the takings chart.
        dm.database.begin();
        // Days from today to each member's last pass end, in member order. The values 1, 2, 4, 5
        // and 6 fall inside the seven-day window. The values 20 and 60 fall outside it, and -10
        // has already ended.
        const int endIn[] = {2, 5, 20, 6, 60, 1, 4, -10};
        for (int m = 0; m < names.size(); ++m) {
            const QString gono = QString("%1").arg(m + 1, 5, 10, QChar('0'));
            const QDate lastEnd = today.addDays(endIn[m]);
            for (int k = 11; k >= 0; --k) {
                // Twelve back-to-back passes per member. Each runs 30 days inclusive (start = end
                // − 29), and k counts back from the latest. For example, with endIn 2 the pass at
                // k = 1 ends 28 days before today.
                const QDate end = lastEnd.addDays(-30 * k), start = end.addDays(-29);
                // Only the third member's latest pass is a visit pass: 2 of 10 visits left and an
                // empty end date.
                const bool visits = m == 2 && k == 0;
                q.prepare("INSERT INTO Pass (Gono, Kind, StartDate, EndDate, Visits, VisitsLeft, Amount, SaleDate, "
                          "Staff, Memo) VALUES (?,?,?,?,?,?,?,?,?,'')");
                for (const QVariant& v :
                     QVariantList{gono, visits ? "10회" : "1개월", start.toString("yyyy-MM-dd"),
                                  visits ? QString("") : end.toString("yyyy-MM-dd"), visits ? 10 : 0, visits ? 2 : 0,
                                  visits ? 90000 : 60000 + 10000 * (m % 3), start.toString("yyyy-MM-dd"),
                                  m % 2 ? "이직원" : "김직원"})
                    q.addBindValue(v);
                q.exec();
            }
        }
        // The fourth member renewed already: not running out.
        q.exec(QString("INSERT INTO Pass (Gono, Kind, StartDate, EndDate, Visits, VisitsLeft, Amount, SaleDate, Staff, "
                       "Memo) VALUES ('00004','1개월','%1','%2',0,0,60000,'%3','김직원','')")
                   .arg(today.addDays(7).toString("yyyy-MM-dd"), today.addDays(36).toString("yyyy-MM-dd"),
                        today.toString("yyyy-MM-dd")));
        dm.database.commit();
        TFrmAnalyze analyze(dm, &main);
        analyze.show();
        // Armed before the steps below, so that any input dialog they bring up is answered with 7
        // and accepted.
        QTimer::singleShot(300, &app, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* input = qobject_cast<QInputDialog*>(w); input && input->isVisible()) {
                    input->setTextValue(QStringLiteral("7"));
                    input->accept();
                }
        });
        analyze.findChild<QComboBox*>(QStringLiteral("ComboBox1"))->setCurrentIndex(uQuerySQL::ExpiringKind);
        analyze.showNormal();
        analyze.resize(1180, 560);
        save(&analyze, out, QStringLiteral("passes-expiring.png"));
        analyze.reject();
        TFrmVisitStats stats(&dm.database, &main);
        stats.setPeriod(today.addDays(-364), today);
        stats.setCurrentChart(VisitStatistics::TakingsPerMonth);
        stats.show();
        save(&stats, out, QStringLiteral("passes-takings.png"));
    }
    // The application's event loop is never entered; closing the main window is the last step, and
    // main returns 0.
    main.close();
    return 0;
}
