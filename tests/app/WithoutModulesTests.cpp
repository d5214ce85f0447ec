#include "AnalysisFixture.h"
#include "AppPaths.h"
#include "CheckSound.h"
#include "FileDownloader.h"
#include "FixedClock.h"
#include "IniFile.h"
#include "NetworkModule.h"
#include "ProgramModule.h"
#include "ScriptedDialogs.h"
#include "SystemSettings.h"
#include "TFrmDspWeb.h"
#include "TFrmHelpDown.h"
#include "TFrmVisitStats.h"
#include "TempProgramDir.h"

#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// A program folder without its modules (a broken installation): this test is built in a folder of
// its own, where none of them lies. Each window that needs one says so; the desk stays silent, a
// download fails saying why and the clock stays as it is.
class WithoutModulesTests : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void chartsWindowSaysItCannotDraw();
    void speakerStaysSilent();
    void webWindowSaysItCannotShowPages();
    void downloadFailsSayingWhy();
    void helpWindowSaysItCouldNotDownload();
    void clockIsLeftAlone();
};

void WithoutModulesTests::initTestCase()
{
    for (const char* name : {"entrylogix_charts", "entrylogix_sound", "entrylogix_webview", "entrylogix_network"})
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

void WithoutModulesTests::downloadFailsSayingWhy()
{
    FileDownloader downloader;
    QSignalSpy finished(&downloader, &FileDownloader::finished);
    QSignalSpy statuses(&downloader, &FileDownloader::status);
    QSignalSpy begins(&downloader, &FileDownloader::workBegin);
    // Twice: a window's "try again" gets the same answer.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        downloader.start(QUrl(QStringLiteral("http://127.0.0.1:9/help/Entrylogix.chm")));
        // At once, as a transfer that could not connect; nothing is left running.
        QCOMPARE(finished.size(), attempt);
        QCOMPARE(finished.last().at(0).toBool(), false);
        QVERIFY(!downloader.isRunning());
        QVERIFY(!downloader.succeeded());
        const QString error = downloader.errorString();
        QVERIFY2(error.contains(QStringLiteral("다시 설치하세요")) &&
                     error.contains(QStringLiteral("entrylogix_network")),
                 qPrintable(error));
        QCOMPARE(statuses.last().at(0).toString(), error);
    }
    QCOMPARE(begins.size(), 0);
    QVERIFY(downloader.data().isEmpty());
    downloader.abort(); // nothing to abort: no second finished
    QCOMPARE(finished.size(), 2);

    TempProgramDir dir;
    QString error;
    QVERIFY(!downloader.saveTo(dir.filePath(QStringLiteral("Entrylogix.chm")), &error));
    QCOMPARE(error, downloader.errorString());
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("Entrylogix.chm"))));
}

void WithoutModulesTests::helpWindowSaysItCouldNotDownload()
{
    TempProgramDir dir;
    ScriptedDialogs dialogs;
    TFrmHelpDown window;
    window.show();
    auto* button = window.findChild<QPushButton*>(QStringLiteral("btnDownload"));
    auto* status = window.findChild<QListWidget*>(QStringLiteral("lstStatus"));
    QVERIFY(button && status);
    QTest::mouseClick(button, Qt::LeftButton);

    // The window's own failure message, the reason in its status lines, and another try possible.
    QCOMPARE(dialogs.messages().size(), 1);
    QCOMPARE(dialogs.shown().first().kind, QStringLiteral("warning"));
    QVERIFY(status->count() > 0);
    QVERIFY2(status->item(status->count() - 1)->text().contains(QStringLiteral("다시 설치하세요")),
             qPrintable(status->item(status->count() - 1)->text()));
    QVERIFY(button->isEnabled());
    QVERIFY(window.isVisible());
    QVERIFY(!QFileInfo::exists(AppPaths::dataFile(TFrmHelpDown::fileName())));
    QCOMPARE(dialogs.unexpected(), 0);
}

void WithoutModulesTests::clockIsLeftAlone()
{
    TempProgramDir dir;
    QVERIFY(IniFile(dir.filePath(SystemSettings::fileName()))
                .writeString(QStringLiteral("System"), QStringLiteral("SntpServer"), QStringLiteral("127.0.0.1")));
    QString reason;
    QVERIFY(!NetworkModule::factory(&reason));
    QVERIFY2(reason.contains(QStringLiteral("entrylogix_network")), qPrintable(reason));
    NetworkModule::synchronizeClock(); // the start goes on
}

QTEST_MAIN(WithoutModulesTests)
#include "WithoutModulesTests.moc"
