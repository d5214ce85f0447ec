#include "AnalysisFixture.h"
#include "AppPaths.h"
#include "CheckSound.h"
#include "DataBackup.h"
#include "DataFolder.h"
#include "DataRestore.h"
#include "FileDownloader.h"
#include "FixedClock.h"
#include "IniFile.h"
#include "ListExporter.h"
#include "NetworkModule.h"
#include "ProgramModule.h"
#include "ScriptedDialogs.h"
#include "SystemSettings.h"
#include "TFrmDspWeb.h"
#include "TFrmHelpDown.h"
#include "TFrmVisitStats.h"
#include "TMyCollection.h"
#include "TempProgramDir.h"
#include "ZipExtractor.h"
#include "uQuerySQL.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// A program folder without its modules (a broken installation): this test is built in a folder of
// its own, where none of them lies. Each window that needs one says so; the desk stays silent, a
// download fails saying why and the clock stays as it is; a backup, a restore and an Excel export
// fail saying why and leave no file behind.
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
    void backupRestoreAndExcelExportFailSayingWhy();
};

void WithoutModulesTests::initTestCase()
{
    for (const char* name :
         {"entrylogix_charts", "entrylogix_sound", "entrylogix_webview", "entrylogix_network", "entrylogix_archive"})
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

void WithoutModulesTests::backupRestoreAndExcelExportFailSayingWhy()
{
    AnalysisFixture data;
    data.addMember({{"Gono", "00042"}, {"gName", "홍길동"}});
    const QString zipText = QStringLiteral("압축 부분을 불러오지 못했습니다. 프로그램을 다시 설치하세요.");
    const auto saysWhy = [](const QString& error, const QString& text) {
        return error.startsWith(text) && error.contains(QStringLiteral("entrylogix_archive"));
    };
    QTemporaryDir out;
    QVERIFY(out.isValid());

    // The backup: the table files are there to pack, yet no archive is left, not even empty.
    const QString backups = out.filePath(QStringLiteral("Backup"));
    QVERIFY(!QDir(DataFolder::path()).entryList(QDir::Files).isEmpty());
    DataBackup backup;
    QString archive;
    QString error;
    QCOMPARE(backup.run(DataFolder::path(), backups, DataBackup::Kind::Backup, &archive, &error), -1);
    QVERIFY2(saysWhy(error, zipText), qPrintable(error));
    QVERIFY(!archive.isEmpty());
    QCOMPARE(QDir(backups).entryList(QDir::Files | QDir::Hidden), QStringList());

    // The restore's check of the chosen archive, and the unpacking: the target stays as it was.
    const QString chosen = out.filePath(QStringLiteral("260301_0900.zip"));
    QFile file(chosen);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("PK\x05\x06", 4);
    file.close();
    error.clear();
    QVERIFY(!DataRestore::checkArchive(chosen, &error));
    QVERIFY2(saysWhy(error, zipText), qPrintable(error));
    const QString target = out.filePath(QStringLiteral("target"));
    ZipExtractor extractor;
    error.clear();
    QCOMPARE(extractor.unpack(chosen, target, &error), -1);
    QVERIFY2(saysWhy(error, zipText), qPrintable(error));
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(ZipExtractor::isBareFileName(QStringLiteral("Pass.DB"))); // needs no module

    // The Excel export: nothing under the chosen name, no temporary workbook beside it.
    Query& q = data.store.dm().QrAnalyze;
    QVERIFY(uQuerySQL::OpenMemberList(q, TMyCollection(), QString(), QString(), nullptr, &error));
    QCOMPARE(q.recordCount(), 1);
    const QString sheets = out.filePath(QStringLiteral("sheets"));
    QVERIFY(QDir().mkpath(sheets));
    const QString path = QDir(sheets).filePath(QStringLiteral("members.xlsx"));
    error.clear();
    QVERIFY(!ListExporter::write(q, {{q.fieldIndex(QStringLiteral("Gono")), QStringLiteral("고객번호"), 90}},
                                 ListExporter::Format::Xlsx, path, {}, &error));
    QVERIFY2(error.contains(QStringLiteral("엑셀 저장 부분을 불러오지 못했습니다. 프로그램을 다시 설치하세요.")) &&
                 error.contains(QStringLiteral("entrylogix_archive")),
             qPrintable(error));
    QCOMPARE(QDir(sheets).entryList(QDir::Files | QDir::Hidden), QStringList());
    // The other formats need no module.
    QVERIFY2(ListExporter::write(q, {{q.fieldIndex(QStringLiteral("Gono")), QStringLiteral("고객번호"), 90}},
                                 ListExporter::Format::Csv, path + QStringLiteral(".csv"), {}, &error),
             qPrintable(error));
}

QTEST_MAIN(WithoutModulesTests)
#include "WithoutModulesTests.moc"
