#include "TableCheck.h"

#include "Schema.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace {
enum class Outcome
{
    Sound,
    Damaged,
    Unfinished
};

struct Budget
{
    QElapsedTimer clock;
    qint64 ms = 0;
};

int overBudget(void* budget)
{
    const auto* b = static_cast<const Budget*>(budget);
    return b->clock.elapsed() >= b->ms ? 1 : 0;
}

Outcome checkFile(const QString& path, int budgetMs, QString* detail)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        *detail = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return Outcome::Damaged;
    }
    sqlite3_busy_timeout(db, budgetMs);
    Budget budget;
    budget.ms = budgetMs;
    budget.clock.start();
    sqlite3_progress_handler(db, 20000, &overBudget, &budget);
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(3)", -1, &statement, nullptr);
    QStringList problems;
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
            problems << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    }
    Outcome outcome = Outcome::Sound;
    if (rc == SQLITE_INTERRUPT || rc == SQLITE_BUSY) {
        outcome = Outcome::Unfinished;
    } else if (rc != SQLITE_DONE) {
        *detail = QString::fromUtf8(sqlite3_errmsg(db));
        outcome = Outcome::Damaged;
    } else if (problems != QStringList{QStringLiteral("ok")}) {
        *detail = problems.join(QStringLiteral("; "));
        outcome = Outcome::Damaged;
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return outcome;
}
} // namespace

TableCheck::Result TableCheck::run(const QString& dataFolder, int budgetMs)
{
    Result result;
    for (const TableDef* def : Schema::all()) {
        const QString path = QDir(dataFolder).filePath(def->fileName);
        if (!QFileInfo(path).isFile()) continue;
        QString detail;
        switch (checkFile(path, budgetMs, &detail)) {
        case Outcome::Damaged:
            result.damage.append({def->fileName, detail});
            break;
        case Outcome::Unfinished:
            result.unfinished << def->fileName;
            break;
        case Outcome::Sound:
            break;
        }
    }
    return result;
}

bool TableCheck::isDamaged(const QString& path, int budgetMs, QString* detail)
{
    return QFileInfo(path).isFile() && checkFile(path, budgetMs, detail) == Outcome::Damaged;
}

QString TableCheck::message(const QList<Damage>& damage)
{
    QStringList lines;
    for (const Damage& d : damage)
        lines << QStringLiteral("%1: %2").arg(d.fileName, d.detail);
    return QStringLiteral("자료 파일이 손상되었습니다.\r%1\r\r손상이 커지지 않도록 이 파일에는 더 기록하지 않습니다. "
                          "자료관리의 자료복구로 백업에서 복구하세요.")
        .arg(lines.join(QLatin1Char('\r')));
}
