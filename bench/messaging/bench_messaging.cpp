// Times both message windows on mailing lists of 10,000 members against the library simulators.
// Surem: filling the recipient grid, building the send table, and a whole send, the latter compared
// with the same messages handed to the library with no window at all. Xroshot: a text send of
// 10,000 recipients in 100 batches with the pauses between batches cut to nothing. While either
// window sends, a 5 ms timer measures how long the window goes without handling its events.

#include "SuremFixture.h"
#include "SuremRecipientModel.h"
#include "SuremSendJob.h"
#include "SuremSendTable.h"
#include "TFrmSurem.h"
#include "TFrmXroshot.h"
#include "XroshotFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kMembers = 10000;
constexpr int kRounds = 5;
constexpr int kGapTargetMs = 50;

void addMembers(SuremFixture& fx)
{
    Database& db = fx.store.dm().database;
    db.begin();
    QSqlQuery q(db.connection());
    q.prepare(QStringLiteral("INSERT INTO Gomast (Gono, gName, HP, YbirthDay, YMarryDay, Dmyn) VALUES (?,?,?,?,?,?)"));
    for (int i = 0; i < kMembers; ++i) {
        q.addBindValue(QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("회원%1").arg(i));
        q.addBindValue(QStringLiteral("010-%1-%2").arg(1000 + i / 10000).arg(i % 10000, 4, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("2024-%1-%2")
                           .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                           .arg(1 + i % 28, 2, 10, QLatin1Char('0')));
        q.addBindValue(i % 3 ? QString() : QStringLiteral("2024-06-15"));
        q.addBindValue(QStringLiteral("허용"));
        q.exec();
    }
    db.commit();
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

// Says No to every question: the library's own time with the messages it must be given.
class NoWindow : public SendQuery
{
public:
    bool askContinue(const QString&) override { return false; }
};

class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// A timer that should fire every 5 ms; the longest time between two of its turns is the longest
// time the window's thread went without handling its events.
class GapMeter
{
public:
    GapMeter()
    {
        m_ticker.setInterval(5);
        m_ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            const qint64 now = m_clock.elapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        m_clock.start();
        m_ticker.start();
    }
    qint64 longest() const { return m_longest; }

private:
    QTimer m_ticker;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

int benchSurem()
{
    SuremFixture fx;
    if (!fx.isReady()) {
        std::fprintf(stderr, "no data folder: %s\n", qPrintable(fx.store.error()));
        return 1;
    }
    fx.setScenario(QStringLiteral("[account]\nbalance = 100000000\nprice = 20\n"));
    addMembers(fx);
    const QString memo = QStringLiteral("{{성명}}님, {{생일}} 생일을 축하드립니다. 이번 달 할인 안내");

    TFrmSurem window(fx.store.dm().database);
    window.show();
    QProgressBar progress;
    QList<double> load;
    for (int i = 0; i < kRounds; ++i) {
        Query& list = fx.mailingList();
        QElapsedTimer t;
        t.start();
        window.LoadRecipients(list, &progress);
        load << t.nsecsElapsed() / 1e6;
    }
    std::printf("Surem LoadRecipients, %d members: %.1f ms (median of %d; target under 1000 ms)\n", kMembers,
                median(load), kRounds);

    QList<double> build;
    SuremSendTable table;
    QString error;
    int rows = 0;
    for (int i = 0; i < kRounds; ++i) {
        QElapsedTimer t;
        t.start();
        rows = table.build(window.recipients()->recipients(), memo, &error);
        build << t.nsecsElapsed() / 1e6;
    }
    std::printf("Surem send table, %d messages: %.1f ms (median of %d; target under 1000 ms)\n", rows, median(build),
                kRounds);

    // The job alone, building the same messages and handing them to the window's own library, with
    // nothing shown.
    QList<double> bareRounds;
    for (int i = 0; i < kRounds; ++i) {
        SuremLibrary& lib = window.library();
        SuremLibrary::Account account;
        lib.userLogin(QStringLiteral("demo"), QStringLiteral("pw"), &account);
        const SuremLibrary::SendHeader header =
            SuremLibrary::header(QStringLiteral("demo"), account.senderName, account.reply1, account.reply2,
                                 account.reply3, QStringLiteral("20240305"), QStringLiteral("102800"));
        NoWindow none;
        SuremSendJob job(lib, header, window.recipients()->recipients(), memo, rows, &none);
        QEventLoop wait;
        QObject::connect(&job, &SendJob::finished, &wait, &QEventLoop::quit);
        QElapsedTimer t;
        t.start();
        job.start();
        wait.exec();
        bareRounds << t.nsecsElapsed() / 1e6;
    }
    const double bare = median(bareRounds);

    // The same through the window, from the click to the end of the send; the click itself is what the
    // window does before the job starts.
    SuremFixture::login(window);
    SuremFixture::setMemo(window, memo);
    PaintCounter paints;
    window.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"))->installEventFilter(&paints);
    QList<double> windowedRounds;
    QList<double> clicks;
    qint64 gap = 0;
    for (int i = 0; i < kRounds; ++i) {
        // A send clears the check boxes of the rows it sent.
        window.recipients()->checkAll();
        GapMeter meter;
        QElapsedTimer t;
        t.start();
        window.findChild<QPushButton*>(QStringLiteral("btnSend"))->click();
        clicks << t.nsecsElapsed() / 1e6;
        SuremFixture::waitForSend(window);
        windowedRounds << t.nsecsElapsed() / 1e6;
        gap = std::max(gap, meter.longest());
    }
    const double windowed = median(windowedRounds);

    std::printf("Surem send of %d messages (medians of %d): job alone %.0f ms, through the window %.0f ms "
                "(window's own part %.0f ms, of which the click %.0f ms; target: a few seconds at most)\n",
                rows, kRounds, bare, windowed, windowed - bare, median(clicks));
    std::printf("Surem while sending: longest time without handling events %lld ms (target %d ms), progress bar "
                "painted %d times\n",
                static_cast<long long>(gap), kGapTargetMs, paints.paints);
    std::printf("Surem sent: %d messages in the outbox over %d rounds, last message: %s\n", int(fx.outbox().size()),
                2 * kRounds, qPrintable(fx.dialogs.lastMessage()));
    return 0;
}

int benchXroshot()
{
    XroshotFixture fx;
    if (!fx.isReady()) {
        std::fprintf(stderr, "no data folder: %s\n", qPrintable(fx.store.error()));
        return 1;
    }
    fx.setScenario(QStringLiteral("[callback]\ndelay_ms = 1\ncharge = 20\n"));
    fx.addMobileMembers(kMembers);
    auto window = fx.readyWindow();
    // The service's 2 s between batches would only make the run long.
    window->setPauseHook([](int) { return 0; });
    window->show();
    window->findChild<QLineEdit*>(QStringLiteral("edtSmsSubject"))->setText(QStringLiteral("안내"));
    window->findChild<QLineEdit*>(QStringLiteral("edtSmsReply"))->setText(QStringLiteral("0215881234"));
    window->findChild<QPlainTextEdit*>(QStringLiteral("edtSms"))->setPlainText(QStringLiteral("이번 달 할인 안내"));

    double windowed = 0;
    double click = 0;
    qint64 gap = 0;
    {
        GapMeter meter;
        QElapsedTimer t;
        t.start();
        window->findChild<QPushButton*>(QStringLiteral("btnSmsSend"))->click();
        click = t.nsecsElapsed() / 1e6;
        XroshotFixture::waitForSend(*window);
        // The reports of all 100 batches, too, reach the window before the count stops.
        QTest::qWaitFor([&] { return window->successCount() + window->failureCount() == kMembers; }, 30000);
        windowed = t.nsecsElapsed() / 1e6;
        gap = meter.longest();
    }
    std::printf("Xroshot text send of %d recipients in %d batches, no pauses: %.0f ms through the window, reports "
                "included (the click %.0f ms)\n",
                kMembers, int(fx.acceptedCounts().size()), windowed, click);
    std::printf("Xroshot while sending: longest time without handling events %lld ms (target %d ms); %d recipients "
                "reported sent\n",
                static_cast<long long>(gap), kGapTargetMs, window->successCount());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    if (const int failed = benchSurem()) return failed;
    return benchXroshot();
}
