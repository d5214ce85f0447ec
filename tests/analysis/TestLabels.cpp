/*
 * Tests the mailing-label path from label list to printed page. LabelList collects blank and
 * member labels. LabelSheet::print lays them out into a PDF, whose words are read back and checked
 * against the millimetre origins from LabelSheet::labelOrigin. TFrmLabelPrint runs a LabelFillJob
 * over the mailing query, which is opened before the window is built. The fill is asynchronous, so
 * every test starts it and waits on its finished signal before reading the list, the progress bars
 * or the outcome.
 */
#include "AnalysisFixture.h"
#include "LabelSheet.h"
#include "ScriptedDialogs.h"
#include "TFrmLabelPrint.h"
#include "uQuerySQL.h"

#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Points per millimetre: 72 points per inch over 25.4 mm per inch, so a 10 mm offset is about
// 28.35 points on the page.
constexpr double kPt = 72.0 / 25.4;

// Builds a distinct member for index i. The card number is zero-padded to four digits, so
// member(7) has card number C0007 and postal code 107-100, and every text is unique enough for
// findWord to locate.
LabelList::Label member(int i)
{
    return {QStringLiteral("C%1").arg(i, 4, 10, QChar('0')), QStringLiteral("서울 강남구 역삼동 %1").arg(i),
            QStringLiteral("%1동 %2호").arg(100 + i).arg(200 + i), QStringLiteral("회원%1").arg(i),
            QStringLiteral("%1-100").arg(100 + i)};
}

// Returns the first word on the given one-based page whose text matches exactly, or null when none
// does; callers must check before dereferencing.
const PdfWord* findWord(const QList<PdfWord>& words, int page, const QString& text)
{
    for (const PdfWord& w : words) {
        if (w.page == page && w.text == text) return &w;
    }
    return nullptr;
}
// Fills the window's labels and waits for the fill's end; true when it succeeded.
bool fill(TFrmLabelPrint& w)
{
    // A null job means the window refused to start a fill, which counts as failure without any
    // waiting.
    Job* job = w.fillLabels();
    if (!job) return false;
    QSignalSpy finished(job, &Job::finished);
    // The ten-second wait bounds a stuck job; a job that finishes without succeeding still returns
    // false.
    return finished.wait(10000) && job->succeeded();
}

} // namespace

// Each private slot is a test function run by QTEST_MAIN; a slot ending in _data supplies the rows
// for the slot of the same name.
class TestLabels : public QObject
{
    Q_OBJECT
private slots:
    void labelsFillColumnsAfterTheBlanks_data();
    void labelsFillColumnsAfterTheBlanks();
    void windowListsBlanksThenMembersAndAppendsAgain();
    void missingFieldStopsBeforeThePreview();
    void printShowsThePreview();
    void fillJobEndsDoneCancelledOrFailed_data();
    void fillJobEndsDoneCancelledOrFailed();
};

void TestLabels::labelsFillColumnsAfterTheBlanks_data()
{
    QTest::addColumn<int>("blanks");
    QTest::addColumn<int>("members");
    QTest::newRow("three blanks, five members") << 3 << 5;
    QTest::newRow("no blanks") << 0 << 5;
    QTest::newRow("seventeen members") << 0 << 17;
    // Ten blanks fill the first column of eight and two slots of the second, so the first member
    // lands at position 10.
    QTest::newRow("blanks run into the second column") << 10 << 8;
}

void TestLabels::labelsFillColumnsAfterTheBlanks()
{
    QFETCH(int, blanks);
    QFETCH(int, members);
    LabelList list;
    for (int i = 0; i < blanks; ++i)
        list.appendBlank();
    for (int i = 1; i <= members; ++i)
        list.append(member(i));
    // A member whose number is the single letter N is printed empty as well.
    LabelList::Label n = member(99);
    n.cardno = "N";
    list.append(n);

    QTemporaryDir dir;
    const QString pdf = dir.filePath("labels.pdf");
    int pages = 0;
    {
        QPdfWriter writer(pdf);
        writer.setResolution(300);
        pages = LabelSheet::print(&writer, list.labels());
    }
    // Every label, blank or not, takes a slot, sixteen to a page. For 10 blanks, 8 members and the
    // N label that is 19 slots, and (19 + 15) / 16 gives 2 pages.
    QCOMPARE(pages, (blanks + members + 1 + 15) / 16);
    QList<PdfWord> words;
    double height = 0;
    QVERIFY(readPdfWords(pdf, &words, &height));
    // About 842 points tall, the height of an A4 page, which is the default page size of
    // QPdfWriter.
    QVERIFY(height > 840 && height < 843);
    // Blanks and the N label add no words, so only members count.
    QCOMPARE(words.size(), members * 6); // address 1 and 2, number, name, honorific, postal code

    for (int i = 1; i <= members; ++i) {
        // Positions count from zero across pages, blanks first: with 3 blanks, member 1 sits at
        // position 3, and position 16 starts page 2.
        const int position = blanks + i - 1;
        const int page = position / 16 + 1;
        const QPointF origin = LabelSheet::labelOrigin(position);
        const LabelList::Label m = member(i);
        const PdfWord* name = findWord(words, page, m.gname);
        const PdfWord* number = findWord(words, page, m.cardno);
        const PdfWord* address = findWord(words, page, m.juso1);
        const PdfWord* zip = findWord(words, page, m.zipcode);
        // The honorific is found by position and not by text alone, because every label carries
        // the same words. It must share the name's line and start 74.8 mm into the label.
        const PdfWord* honorific = nullptr;
        for (const PdfWord& w : words) {
            if (w.page == page && w.text.startsWith("님 귀하") && qAbs(w.yMin - name->yMin) < 3 &&
                qAbs(w.xMin - (origin.x() + 74.8) * kPt) < 2)
                honorific = &w;
        }
        // The failure message is the member's name, so it shows which label lost a word.
        QVERIFY2(name && number && address && zip && honorific, qPrintable(m.gname));
        // Left-aligned items start at their left edge, right-aligned ones end at their right edge.
        QVERIFY(qAbs(address->xMin - (origin.x() + 10.0) * kPt) < 2);
        QVERIFY(qAbs(number->xMin - (origin.x() + 10.1) * kPt) < 2);
        QVERIFY(qAbs(name->xMax - (origin.x() + 39.5 + 34.0) * kPt) < 2);
        QVERIFY(qAbs(zip->xMax - (origin.x() + 52.0 + 35.6) * kPt) < 2);
        QVERIFY(name->xMax < honorific->xMin);
        // Tops of the lines, within the leading of their fonts.
        QVERIFY(qAbs(address->yMin - (origin.y() + 3.4) * kPt) < 3);
        QVERIFY(qAbs(findWord(words, page, m.juso2)->yMin - (origin.y() + 9.9) * kPt) < 3);
        QVERIFY(qAbs(name->yMin - (origin.y() + 17.0) * kPt) < 3);
        QVERIFY(qAbs(zip->yMin - (origin.y() + 23.0) * kPt) < 3);
        // The postal code must end inside the band, or it would run into the label below.
        QVERIFY(zip->yMax < (origin.y() + LabelSheet::BandHeight) * kPt);
    }
    QVERIFY(!findWord(words, 1, "회원99"));
    // Eight labels down the first column, then the second beside it.
    QCOMPARE(LabelSheet::labelOrigin(7), QPointF(5.0, 16.0 + 7 * 33.9));
    QCOMPARE(LabelSheet::labelOrigin(8), QPointF(5.0 + 101.5, 16.0));
    // Position 16 is the first slot of page 2, so its origin repeats that of position 0.
    QCOMPARE(LabelSheet::labelOrigin(16), QPointF(5.0, 16.0));
}

void TestLabels::windowListsBlanksThenMembersAndAppendsAgain()
{
    AnalysisFixture f;
    ScriptedDialogs dialogs;
    // In the Zipcode order of the mailing query these three come out as 00002, 00003, 00001. The
    // third has no Juso1, and all three allow mail.
    f.addMember({{"Gono", "00001"}, {"gName", "가"}, {"Zipcode", "300-000"}, {"Juso1", "주소 가"}, {"Dmyn", "허용"}});
    f.addMember({{"Gono", "00002"}, {"gName", "나"}, {"Zipcode", "100-000"}, {"Juso1", "주소 나"}, {"Dmyn", "허용"}});
    f.addMember({{"Gono", "00003"}, {"gName", "다"}, {"Zipcode", "200-000"}, {"Dmyn", "허용"}});
    QString error;
    // The window reads the query as it is left open here, so the query is opened before the window
    // is built.
    QVERIFY(uQuerySQL::OpenMailingMembers(f.store.dm().DmQuery, TMyCollection(), "Zipcode", &error));
    {
        TFrmLabelPrint w(f.store.dm().DmQuery);
        // Asks for three blank labels ahead of the members.
        w.findChild<QSpinBox*>("SpinEdit1")->setValue(3);
        QVERIFY(fill(w));
        QStringList cards, names;
        for (const LabelList::Label& l : w.labels().labels()) {
            cards << l.cardno;
            names << l.gname;
        }
        // Blanks come first with card number N, then the members in the query's Zipcode order:
        // 100-000, 200-000, 300-000.
        QCOMPARE(cards, QStringList({"N", "N", "N", "00002", "00003", "00001"}));
        QCOMPARE(names.mid(3), QStringList({"나", "다", "가"}));
        QCOMPARE(w.labels().labels().at(3).juso1, "주소 나");
        auto* bar1 = w.findChild<QProgressBar*>("Bar1");
        auto* bar2 = w.findChild<QProgressBar*>("Bar2");
        // Both bars end full. Bar1's maximum of 4 equals the member count plus one, the same total
        // the fill job reports in its own test.
        QCOMPARE(bar1->maximum(), 4);
        QCOMPARE(bar1->value(), 4);
        QCOMPARE(bar2->maximum(), 3);
        QCOMPARE(bar2->value(), 3);
        // A second print in the same window appends after the first.
        QVERIFY(fill(w));
        QCOMPARE(w.labels().count(), 12);
        // Index 6 is the first label of the second fill, so each fill starts again with its three
        // blanks: 6 + 6 = 12.
        QCOMPARE(w.labels().labels().at(6).cardno, "N");
    }
    // Leaving the window's scope leaves the query it was given closed.
    QVERIFY(!f.store.dm().DmQuery.isActive());
    // An empty message list shows that neither fill raised a dialog.
    QCOMPARE(dialogs.messages(), QStringList());
}

void TestLabels::missingFieldStopsBeforeThePreview()
{
    AnalysisFixture f;
    ScriptedDialogs dialogs;
    f.addMember({{"Gono", "00001"}, {"gName", "가"}});
    Query& dm = f.store.dm().DmQuery;
    // This hand-written statement has Juso1 but lacks Juso2, a field the label fill reads.
    dm.setSql("SELECT Gono, gName, Zipcode, Juso1 FROM Gomast");
    QVERIFY(dm.open());
    TFrmLabelPrint w(f.store.dm().DmQuery);
    // Rejects any preview that opens, so a wrongly shown dialog cannot block the test.
    ModalWatch<QPrintPreviewDialog> preview([](QPrintPreviewDialog* d) { d->reject(); });
    w.findChild<QPushButton*>("btnPrint")->click();
    // QTRY_COMPARE polls because the message comes after the click returns. Juso1 exists here, so
    // the report names Juso2.
    QTRY_COMPARE(dialogs.messages(), QStringList({"Field 'Juso2' not found"}));
    // The fill stopped at the field check and is not left running, and no preview followed.
    QVERIFY(!w.fillJob()->isRunning());
    QVERIFY(!preview.ran());
}

void TestLabels::printShowsThePreview()
{
    AnalysisFixture f;
    ScriptedDialogs dialogs;
    f.addMember({{"Gono", "00001"}, {"gName", "가"}, {"Dmyn", "허용"}});
    QString error;
    QVERIFY(uQuerySQL::OpenMailingMembers(f.store.dm().DmQuery, TMyCollection(), "Zipcode", &error));
    TFrmLabelPrint w(f.store.dm().DmQuery);
    QCOMPARE(w.windowTitle(), "DM 라벨 출력");
    ModalWatch<QPrintPreviewDialog> preview([](QPrintPreviewDialog* d) { d->reject(); });
    w.findChild<QPushButton*>("btnPrint")->click();
    QTRY_VERIFY(preview.ran());
    // With the spin box untouched no blanks are added, so the one label is the member's.
    QCOMPARE(w.labels().count(), 1);
}

void TestLabels::fillJobEndsDoneCancelledOrFailed_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("labels");
    // The members fill two full steps and a partial one of 10, so the job reports several times
    // and a cancel can land partway through the list.
    const int members = 2 * LabelFillJob::RowsPerStep + 10;
    // An empty how runs to the end: 2 blanks plus every member.
    QTest::newRow("to the end") << "" << int(Job::Outcome::Succeeded) << 2 + members;
    // The cancel comes with the report of the first members' step.
    QTest::newRow("cancelled after one step") << "cancel" << int(Job::Outcome::Cancelled)
                                              << 2 + LabelFillJob::RowsPerStep;
    // Without Juso1 the job fails after its two blanks are in, but before any member is read.
    QTest::newRow("a list without the address") << "fail" << int(Job::Outcome::Failed) << 2;
}

void TestLabels::fillJobEndsDoneCancelledOrFailed()
{
    QFETCH(QString, how);
    QFETCH(int, outcome);
    QFETCH(int, labels);
    AnalysisFixture f;
    const int members = 2 * LabelFillJob::RowsPerStep + 10;
    for (int i = 1; i <= members; ++i)
        f.addMember({{"Gono", QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'))}, {"gName", "회원"}});
    Query& mailing = f.store.dm().DmQuery;
    // The failing variant lacks both Juso1 and Juso2.
    mailing.setSql(how == QLatin1String("fail") ? "SELECT Gono, gName, Zipcode FROM Gomast ORDER BY Gono"
                                                : "SELECT Gono, gName, Zipcode, Juso1, Juso2 FROM Gomast ORDER BY Gono");
    QVERIFY(mailing.open());
    // The whole list is in, as when the label window opens over it. (A page read while the rest of a
    // fresh list is still being copied can fail on the file engine; that is the store's to mend.)
    QTRY_VERIFY(mailing.isComplete());

    LabelList list;
    // Two blank labels go ahead of the members.
    LabelFillJob job(mailing, list, 2);
    QList<qint64> done;
    connect(&job, &Job::progress, this, [&](qint64 d, qint64 total) {
        // The reported total is always the member count plus one.
        QCOMPARE(total, members + 1);
        done << d;
        // The first report above 1 comes after the first step of members, so cancelling there
        // leaves exactly RowsPerStep members in.
        if (how == QLatin1String("cancel") && d > 1) job.cancel();
    });
    QSignalSpy finished(&job, &Job::finished);
    job.start();
    QVERIFY(finished.wait(10000));

    QVERIFY2(int(job.outcome()) == outcome, qPrintable(job.failure()));
    QCOMPARE(list.count(), labels);
    if (how == QLatin1String("fail")) {
        QCOMPARE(job.failure(), QStringLiteral("Field 'Juso1' not found"));
        // A job that fails on a missing field reports no progress at all.
        QVERIFY(done.isEmpty());
        return;
    }
    QVERIFY(job.failure().isEmpty());
    QCOMPARE(done.first(), 1);
    // Steps of a page of members, in order, up to the end or up to the cancel.
    QVERIFY(std::is_sorted(done.begin(), done.end()));
    // A full run ends on the whole total. A cancel ends on RowsPerStep + 1, the report that
    // triggered it.
    QCOMPARE(done.last(), how.isEmpty() ? qint64(members + 1) : qint64(LabelFillJob::RowsPerStep + 1));
    QCOMPARE(list.labels().at(2).cardno, QStringLiteral("00001"));
    // Members are numbered from 1 in Gono order after the two blanks, so the last card number is
    // labels - 2. After a cancel that is RowsPerStep, padded to five digits.
    QCOMPARE(list.labels().last().cardno, QStringLiteral("%1").arg(labels - 2, 5, 10, QLatin1Char('0')));
}

// QTEST_MAIN builds the application and runs every slot. The moc include is needed because the
// Q_OBJECT class is declared in this file.
QTEST_MAIN(TestLabels)
#include "TestLabels.moc"
