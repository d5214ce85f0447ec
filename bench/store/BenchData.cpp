/*
 * Builds and fills the benchmark program folder. useProgramFolder points configuration and the
 * program directory at the folder, resolves the data folder and creates or upgrades its tables.
 * ensure runs that first and then, unless bench.ini already records the same sizes, empties Gomast
 * and InOut and refills them from a fixed-seed generator. Members are numbered by gono and written
 * in one transaction; visits are then spread over 1,400 days in time order and committed every 30
 * days. The marker is written only after the last commit, so a fill that stops partway is redone
 * on the next call, and ensureOrSay wraps ensure for callers that only print the error.
 */
#include "BenchData.h"

#include <cstdio>

#include "AppPaths.h"
#include "DataFolder.h"
#include "Database.h"
#include "IniFile.h"
#include "SchemaUpgrade.h"
#include "TableCreator.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace {
// Pools for generated names and addresses; the counts passed to pick below (15, 20, 8, 8) must
// match these array sizes.
const char* const kFamily[] = {"김", "이", "박", "최", "정", "강", "조", "윤", "장", "임", "한", "오", "서", "신", "권"};
const char* const kGiven[] = {"민준", "서연", "도윤", "지우", "하준", "서윤", "은우", "지민", "시우", "하은",
                              "예준", "수아", "지호", "지유", "주원", "채원", "현우", "다은", "준서", "예린"};
const char* const kGu[] = {"강남구", "서초구", "송파구", "마포구", "노원구", "분당구", "수성구", "해운대구"};
const char* const kDong[] = {"역삼동", "서초동", "잠실동", "합정동", "상계동", "정자동", "범어동", "우동"};

// Picks a uniform index in [0, n), so n must not exceed the list's length.
QString pick(const char* const* list, int n, QRandomGenerator& r)
{
    return QString::fromUtf8(list[r.bounded(n)]);
}
} // namespace

QString BenchData::defaultFolder()
{
    // An empty or unset variable falls back to a fixed folder under the temporary directory.
    const QString env = qEnvironmentVariable("ENTRYLOGIX_BENCH_DATA");
    return env.isEmpty() ? QDir::temp().filePath(QStringLiteral("entrylogix-bench")) : env;
}

bool BenchData::useProgramFolder(const QString& programFolder, QString* error)
{
    // The configuration folder is made and XDG_CONFIG_HOME set before anything else runs, so
    // configuration is read and written inside the program folder.
    QDir().mkpath(programFolder + QStringLiteral("/.config"));
    qputenv("XDG_CONFIG_HOME", (programFolder + QStringLiteral("/.config")).toLocal8Bit());
    // The program directory must be set before DataFolder::resolve, which finds the data folder
    // from it.
    AppPaths::setProgramDir(programFolder);
    if (!DataFolder::resolve(error))
        return false;
    bool setupCreated = false;
    // TableCreator reports whether it created the setup table, and SchemaUpgrade is told so it can
    // treat a fresh folder differently.
    if (!TableCreator::run(DataFolder::path(), &setupCreated, error))
        return false;
    SchemaUpgrade::run(DataFolder::path(), setupCreated);
    return true;
}

QString BenchData::ensure(const QString& programFolder, int customers, qint64 visits, QString* error)
{
    if (!useProgramFolder(programFolder, error))
        return QString();
    // The marker holds both sizes, so asking for different sizes refills the folder, while the
    // same sizes return at once.
    const QString marker = QStringLiteral("%1 customers, %2 visits in time order").arg(customers).arg(visits);
    IniFile info(programFolder + QStringLiteral("/bench.ini"));
    if (info.readString(QStringLiteral("Bench"), QStringLiteral("Filled")) == marker)
        return DataFolder::path();

    Database db;
    if (!db.open(DataFolder::path(), error))
        return QString();
    QTextStream out(stdout);
    // A fixed seed makes every fill produce the same members and visits.
    QRandomGenerator r(20261215);
    QSqlQuery q(db.connection());
    // Durability is switched off on both schemas only for this connection, to speed the bulk fill.
    q.exec(QStringLiteral("PRAGMA main.synchronous=OFF"));
    q.exec(QStringLiteral("PRAGMA InOut.synchronous=OFF"));
    // Old rows are removed first so a refill with other sizes leaves no leftovers.
    q.exec(QStringLiteral("DELETE FROM Gomast"));
    q.exec(QStringLiteral("DELETE FROM InOut"));

    db.begin();
    QSqlQuery ins(db.connection());
    ins.prepare(QStringLiteral(
        "INSERT INTO Gomast (Gono, gName, BirthDay, BEm, YbirthDay, MarryDay, MEm, YMarryDay, Sex, Nai, Zipcode, "
        "Juso1, Juso2, Tel1, HP, Email, Incount, FirstDate, LastDate, Dmyn, Memo, CarNo1, CarNo2) VALUES "
        "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    const QDate today(2026, 12, 15);
    for (int i = 1; i <= customers; ++i) {
        const QDate birth = QDate(1950, 1, 1).addDays(r.bounded(20000));
        // Marriage falls 8,000 to 11,999 days after birth.
        const QDate marry = birth.addDays(8000 + r.bounded(4000));
        const bool lunar = r.bounded(2) == 1;
        const QString gu = pick(kGu, 8, r);
        ins.addBindValue(gono(i));
        ins.addBindValue(pick(kFamily, 15, r) + pick(kGiven, 20, r));
        ins.addBindValue(birth.toString(QStringLiteral("yyyy-MM-dd")));
        ins.addBindValue(lunar ? QStringLiteral("음") : QStringLiteral("양"));
        // The day is capped at 28 so the anniversary date exists in every month; a 31st or a 29th
        // of February would give an invalid QDate.
        ins.addBindValue(QDate(2026, birth.month(), qMin(birth.day(), 28)).toString(QStringLiteral("yyyy-MM-dd")));
        ins.addBindValue(marry.toString(QStringLiteral("yyyy-MM-dd")));
        ins.addBindValue(r.bounded(4) == 0 ? QStringLiteral("음") : QStringLiteral("양"));
        ins.addBindValue(QDate(2026, marry.month(), qMin(marry.day(), 28)).toString(QStringLiteral("yyyy-MM-dd")));
        ins.addBindValue(r.bounded(2) ? QStringLiteral("남") : QStringLiteral("여"));
        // Age counts the birth year as one, e.g. born 1990 gives 2026 - 1990 + 1 = 37.
        ins.addBindValue(2026 - birth.year() + 1);
        ins.addBindValue(QStringLiteral("%1-%2").arg(100 + r.bounded(800)).arg(100 + r.bounded(900)));
        ins.addBindValue(QStringLiteral("서울 ") + gu + QLatin1Char(' ') + pick(kDong, 8, r));
        ins.addBindValue(QStringLiteral("%1동 %2호").arg(101 + r.bounded(20)).arg(101 + r.bounded(1500)));
        ins.addBindValue(QStringLiteral("02-%1-%2").arg(200 + r.bounded(800)).arg(1000 + r.bounded(9000)));
        ins.addBindValue(QStringLiteral("010-%1-%2").arg(1000 + r.bounded(9000)).arg(1000 + r.bounded(9000)));
        ins.addBindValue(QStringLiteral("member%1@example.com").arg(i));
        // Every member gets the same count by integer division, e.g. 5,000,000 / 100,000 = 50;
        // customers must be positive here and for the random member choice below.
        ins.addBindValue(double(visits / customers));
        ins.addBindValue(today.addDays(-r.bounded(1500)).toString(QStringLiteral("yyyy-MM-dd")));
        ins.addBindValue(today.addDays(-r.bounded(30)).toString(QStringLiteral("yyyy-MM-dd")));
        // The first marker is chosen four times in five (bounded(5) is nonzero for 1 to 4).
        ins.addBindValue(r.bounded(5) ? QStringLiteral("허용") : QStringLiteral("거부"));
        ins.addBindValue(QString());
        ins.addBindValue(QStringLiteral("12가"));
        ins.addBindValue(QStringLiteral("%1").arg(1000 + r.bounded(9000)));
        ins.exec();
    }
    db.commit();
    out << "customers: " << customers << Qt::endl;

    // Visits as a desk appends them: day after day, each day's check-ins in the order of their
    // times, so a month's visits sit together in the file. Busier in summer and at weekends.
    QSqlQuery vis(db.connection());
    vis.prepare(QStringLiteral("INSERT INTO InOut (Gono, GWeek, GDate, INTime, OUTTime) VALUES (?,?,?,?,?)"));
    static const char* const week[] = {"월", "화", "수", "목", "금", "토", "일"};
    // 1,400 days ending on today: firstDay is today minus 1,399 days.
    const int days = 1400;
    const QDate firstDay = today.addDays(1 - days);
    QList<double> weight(days);
    double weightSum = 0;
    for (int i = 0; i < days; ++i) {
        const QDate d = firstDay.addDays(i);
        // Seasonal weight from 0.55 near the 20th day of the year to 1.45 half a year later (the
        // cosine running from 1 to -1), times 1.4 on Saturday and Sunday (dayOfWeek 6 and 7).
        weight[i] = (1.0 - 0.45 * std::cos(2 * M_PI * (d.dayOfYear() - 20) / 365.0)) * (d.dayOfWeek() >= 6 ? 1.4 : 1.0);
        weightSum += weight[i];
    }
    qint64 written = 0;
    double owed = 0;
    QList<int> times;
    db.begin();
    for (int i = 0; i < days && written < visits; ++i) {
        const QDate d = firstDay.addDays(i);
        // owed accumulates each day's fractional share, and the day's count is its whole part less
        // what is written, so rounding never drifts: owed 3571.6 with 3,569 written gives 2
        // visits.
        owed += double(visits) * weight[i] / weightSum;
        // The last day takes whatever remains, so the total is exactly visits; the cap against
        // visits - written keeps a day from overshooting.
        const int n = int(qMin<qint64>(i == days - 1 ? visits - written : qint64(owed) - written, visits - written));
        times.resize(n);
        for (int& t : times)
            t = 6 * 3600 + r.bounded(14 * 3600);
        std::sort(times.begin(), times.end());
        const QString date = d.toString(QStringLiteral("yyyy-MM-dd"));
        // dayOfWeek runs 1 for Monday to 7 for Sunday, hence the minus one.
        const QString weekday = QString::fromUtf8(week[d.dayOfWeek() - 1]);
        for (int in : times) {
            // Each visit draws a member at random, so members may repeat and some may get none.
            vis.addBindValue(gono(1 + r.bounded(customers)));
            vis.addBindValue(weekday);
            vis.addBindValue(date);
            vis.addBindValue(QTime(0, 0).addSecs(in).toString(QStringLiteral("hh:mm:ss")));
            // Check-out is one to five hours after check-in, capped at 86399 seconds (23:59:59) so
            // it stays on the same day; a late check-in plus five hours would pass midnight.
            vis.addBindValue(QTime(0, 0).addSecs(qMin(in + 3600 + r.bounded(4 * 3600), 86399)).toString(
                QStringLiteral("hh:mm:ss")));
            vis.exec();
        }
        written += n;
        // Committing every 30 days bounds the transaction's size and prints progress.
        if (i % 30 == 29) {
            db.commit();
            db.begin();
            out << "visits: " << written << Qt::endl;
        }
    }
    db.commit();
    db.close();
    // Written only after the final commit, so an interrupted fill is not taken as finished.
    info.writeString(QStringLiteral("Bench"), QStringLiteral("Filled"), marker);
    return DataFolder::path();
}

QString BenchData::ensureOrSay(const QString& programFolder, int customers, qint64 visits)
{
    QString error;
    const QString folder = ensure(programFolder, customers, visits, &error);
    // An empty folder is the failure signal; the error goes to stderr and the empty folder is
    // still returned.
    if (folder.isEmpty()) std::fprintf(stderr, "bench data: %s\n", qPrintable(error));
    return folder;
}
