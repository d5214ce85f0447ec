#include "AnalysisFixture.h"
#include "CheckSound.h"
#include "FixedClock.h"
#include "ProgramModule.h"
#include "ScriptedDialogs.h"
#include "TFrmDspWeb.h"
#include "TFrmVisitStats.h"

#include <QFileInfo>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTest>

// A program folder without its modules (a broken installation): this test is built in a folder of
// its own, where none of them lies. Each window that needs one says so; the desk stays silent.
class WithoutModulesTests : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void chartsWindowSaysItCannotDraw();
    void speakerStaysSilent();
    void webWindowSaysItCannotShowPages();
};

void WithoutModulesTests::initTestCase()
{
    for (const char* name : {"entrylogix_charts", "entrylogix_sound", "entrylogix_webview"})
        QVERIFY2(!QFileInfo::exists(ProgramModule::path(QLatin1String(name))), name);
}

void WithoutModulesTests::chartsWindowSaysItCannotDraw()
{
    AnalysisFixture data;
    data.store.addVisit("00001", "2024-01-03", "09:30:00");
    ScriptedDialogs dialogs;
    FixedClock clock(QDateTime(QDate(2024, 1, 8), QTime(12, 0)));

    // Opened from the menu: a message instead of a window.
    ModalWatch<TFrmVisitStats> opened([](TFrmVisitStats* w) { w->reject(); });
    TFrmVisitStats::execute(nullptr, &data.store.dm().database);
    QVERIFY(!opened.ran());
    QCOMPARE(dialogs.messages().size(), 1);
    QCOMPARE(dialogs.shown().first().kind, QStringLiteral("error"));
    QVERIFY2(dialogs.lastMessage().contains(QStringLiteral("entrylogix_charts")) &&
                 dialogs.lastMessage().contains(QStringLiteral("다시 설치하세요")),
             qPrintable(dialogs.lastMessage()));

    // The window itself still counts; in place of each chart it says why there is none, and
    // saving or printing says so too instead of asking for a file or showing an empty page.
    dialogs.clear();
    TFrmVisitStats window(&data.store.dm().database);
    window.setPeriod(QDate(2024, 1, 1), QDate(2024, 1, 7));
    QCOMPARE(window.series(VisitStatistics::PerDay).total(), 1);
    QVERIFY2(window.message().contains(QStringLiteral("방문 1")), qPrintable(window.message()));
    auto* page = window.findChild<QLabel*>(QStringLiteral("chtHour"));
    QVERIFY(page);
    QVERIFY2(page->text().contains(QStringLiteral("다시 설치하세요")), qPrintable(page->text()));
    QVERIFY(window.chartImage(VisitStatistics::PerHour).isNull());
    ModalWatch<QPrintPreviewDialog> preview([](QPrintPreviewDialog* p) { p->reject(); });
    window.findChild<QPushButton*>(QStringLiteral("btnSave"))->click();
    window.findChild<QPushButton*>(QStringLiteral("btnPrint"))->click();
    QVERIFY(!preview.ran());
    QCOMPARE(dialogs.messages().size(), 2);
    for (const ScriptedDialogs::Shown& shown : dialogs.shown())
        QCOMPARE(shown.kind, QStringLiteral("error"));
    QCOMPARE(dialogs.unexpected(), 0);
}

void WithoutModulesTests::speakerStaysSilent()
{
    SpeakerSound speaker;
    QString error;
    QVERIFY(!speaker.prepare(&error));
    QVERIFY2(error.contains(QStringLiteral("entrylogix_sound")), qPrintable(error));
    speaker.play(CheckSound::Kind::Recorded);
    speaker.play(CheckSound::Kind::Refused);
}

void WithoutModulesTests::webWindowSaysItCannotShowPages()
{
    TFrmDspWeb window;
    auto* page = window.findChild<QLabel*>(QStringLiteral("WebBrowser1"));
    QVERIFY(page);
    QVERIFY2(page->text().contains(QStringLiteral("다시 설치하세요")), qPrintable(page->text()));
}

QTEST_MAIN(WithoutModulesTests)
#include "WithoutModulesTests.moc"
