#include "TableCheck.h"

#include "Schema.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <atomic>

namespace {
QString readOnlyUri(const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('%'), QLatin1String("%25"));
    p.replace(QLatin1Char('?'), QLatin1String("%3f"));
    p.replace(QLatin1Char('#'), QLatin1String("%23"));
    return QStringLiteral("file:") + p + QStringLiteral("?mode=ro");
}

QString engineText(const QSqlError& e)
{
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}

// Empty when the file is sound.
QString checkFile(const QString& path)
{
    static std::atomic_int serial = 0;
    const QString name = QStringLiteral("tablecheck_%1").arg(++serial);
    QString detail;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(readOnlyUri(path));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=10000"));
        if (!db.open()) {
            detail = engineText(db.lastError());
        } else {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("PRAGMA quick_check(3)"))) {
                detail = engineText(q.lastError());
            } else {
                QStringList problems;
                while (q.next())
                    problems << q.value(0).toString();
                if (problems != QStringList{QStringLiteral("ok")}) detail = problems.join(QStringLiteral("; "));
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return detail;
}
} // namespace

QList<TableCheck::Damage> TableCheck::run(const QString& dataFolder)
{
    QList<Damage> damage;
    for (const TableDef* def : Schema::all()) {
        const QString path = QDir(dataFolder).filePath(def->fileName);
        if (!QFileInfo(path).isFile()) continue;
        const QString detail = checkFile(path);
        if (!detail.isEmpty()) damage.append({def->fileName, detail});
    }
    return damage;
}

QString TableCheck::message(const QList<Damage>& damage)
{
    QStringList lines;
    for (const Damage& d : damage)
        lines << QStringLiteral("%1: %2").arg(d.fileName, d.detail);
    return QStringLiteral("자료 파일이 손상되었습니다.\r%1\r\r이대로 쓰면 손상이 커질 수 있습니다. 프로그램을 끝내고 "
                          "자료관리의 자료복구로 백업에서 복구하세요.")
        .arg(lines.join(QLatin1Char('\r')));
}
