// Times the Surem window on a mailing list of 10,000 members against the library simulator:
// filling the recipient grid, building the send table, and a whole send, the latter compared
// with the same messages handed to the library with no window at all. While the window sends, a
// 10 ms timer measures how long the window goes without handling its events.

#include "SuremFixture.h"
#include "SuremRecipientModel.h"
#include "SuremSendJob.h"
#include "SuremSendTable.h"
#include "TFrmSurem.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QProgressBar>
#include <QSqlQuery>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kMembers = 10000;
constexpr int kRounds = 5;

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

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    SuremFixture fx;
    if (!fx.isReady()) {
        std::fprintf(stderr, "no data folder: %s\n", qPrintable(fx.store.error()));
        return 1;
    }
    fx.setScenario(QStringLiteral("[account]\nbalance = 100000000\nprice = 20\n"));
    addMembers(fx);
    const QString memo = QStringLiteral("{{성명}}님, {{생일}} 생일을 축하드립니다. 이번 달 할인 안내");

    TFrmSurem window;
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
    std::printf("LoadRecipients, %d members: %.1f ms (median of %d; target under 1000 ms)\n", kMembers, median(load),
                kRounds);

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
    std::printf("send table, %d messages: %.1f ms (median of %d; target under 1000 ms)\n", rows, median(build),
                kRounds);

    // The library alone, given the same messages: the window's own library, with nothing shown.
    double bare = 0;
    {
        SuremLibrary& lib = window.library();
        SuremLibrary::Account account;
        lib.userLogin(QStringLiteral("demo"), QStringLiteral("pw"), &account);
        const SuremLibrary::SendHeader header =
            SuremLibrary::header(QStringLiteral("demo"), account.senderName, account.reply1, account.reply2,
                                 account.reply3, QStringLiteral("20240305"), QStringLiteral("102800"));
        NoWindow none;
        SuremSendJob job(lib, header, table, &none);
        QEventLoop wait;
        QObject::connect(&job, &SendJob::finished, &wait, &QEventLoop::quit);
        QElapsedTimer t;
        t.start();
        job.start();
        wait.exec();
        bare = t.nsecsElapsed() / 1e6;
    }

    // The same through the window, with a timer that should fire every 10 ms throughout.
    SuremFixture::login(window);
    SuremFixture::setMemo(window, memo);
    PaintCounter paints;
    window.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"))->installEventFilter(&paints);
    QElapsedTimer gapClock;
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = gapClock.elapsed();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
    });
    QElapsedTimer t;
    gapClock.start();
    ticker.start();
    t.start();
    SuremFixture::send(window);
    const double windowed = t.nsecsElapsed() / 1e6;
    ticker.stop();

    std::printf("send of %d messages: library alone %.0f ms, through the window %.0f ms (window's own part %.0f ms; "
                "target: a few seconds at most)\n",
                rows, bare, windowed, windowed - bare);
    std::printf("while sending: longest time without handling events %lld ms, progress bar painted %d times\n",
                static_cast<long long>(longestGap), paints.paints);
    std::printf("sent: %d messages in the outbox, last message: %s\n", int(fx.outbox().size()),
                qPrintable(fx.dialogs.lastMessage()));
    return 0;
}
