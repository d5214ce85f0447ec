#include "TableRebuild.h"

#include "DeskLocks.h"
#include "Schema.h"
#include "ServerTransfer.h"
#include "StoreLocation.h"
#include "TDm.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

namespace {
constexpr const char* kPackStatements[] = {
    "PRAGMA synchronous=FULL",
    "VACUUM",
    "REINDEX",
};

QString engineText(const QSqlError& e)
{
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}

// SQLITE_CORRUPT and SQLITE_NOTADB: the bytes are not a sound table file.
bool saysDamaged(const QSqlError& e)
{
    const int code = e.nativeErrorCode().toInt() & 0xff;
    return code == 11 || code == 26;
}

QString failureText(const QString& path, const QSqlError& e, bool* damaged)
{
    const QString name = QFileInfo(path).fileName();
    if (saysDamaged(e) && damaged) *damaged = true;
    return saysDamaged(e) ? TableRebuild::damagedMessage(name, engineText(e))
                          : TableRebuild::failedMessage(name, engineText(e));
}
} // namespace

QString TableRebuild::damagedMessage(const QString& fileName, const QString& detail)
{
    return QStringLiteral("%1 파일이 손상되었습니다.\r%2\r\r"
                          "이 파일은 다시 만들지 않았습니다. 백업에서 자료를 복구하세요.")
        .arg(fileName, detail);
}

QString TableRebuild::failedMessage(const QString& fileName, const QString& detail)
{
    return QStringLiteral("%1 파일을 정리하지 못했습니다.\r%2").arg(fileName, detail);
}

QStringList TableRebuild::workList(const QString& dataFolder)
{
    QStringList list;
    if (dataFolder.isEmpty()) return list;
    if (StoreLocation::isServer(dataFolder)) {
        for (const TableDef* def : Schema::all()) list << def->name;
        return list;
    }
    // Name filters match without regard to case unless told otherwise.
    const QDir dir(dataFolder, QStringLiteral("*.db"), QDir::Unsorted, QDir::Files | QDir::Hidden);
    for (const QFileInfo& info : dir.entryInfoList())
        list << info.absoluteFilePath();
    return list;
}

bool TableRebuild::packTable(const QString& path, QString* error, bool* damaged)
{
    if (damaged) *damaged = false;
    static std::atomic_int serial = 0;
    const QString name = QStringLiteral("tablerebuild_%1").arg(++serial);
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(StoreLocation::fileUri(path));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=10000"));
        if (!db.open()) {
            ok = false;
            if (error) *error = failureText(path, db.lastError(), damaged);
        }
        // Packing a damaged file would copy the damage into a file that then looks sound.
        if (ok) {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("PRAGMA integrity_check(3)"))) {
                ok = false;
                if (error) *error = failureText(path, q.lastError(), damaged);
            } else {
                QStringList problems;
                while (q.next())
                    problems << q.value(0).toString();
                if (problems != QStringList{QStringLiteral("ok")}) {
                    ok = false;
                    if (error) *error = damagedMessage(QFileInfo(path).fileName(), problems.join(QStringLiteral("; ")));
                    if (damaged) *damaged = true;
                }
            }
        }
        for (const char* statement : kPackStatements) {
            if (!ok) break;
            QSqlQuery q(db);
            if (!q.exec(QLatin1String(statement))) {
                ok = false;
                if (error) *error = failureText(path, q.lastError(), damaged);
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool TableRebuild::begin(const QString& dataFolder, QStringList* files, QString* error)
{
    files->clear();
    if (StoreLocation::isServer(dataFolder)) {
        Database own;
        Database* db = m_dm && m_dm->database.isOpen() ? &m_dm->database : &own;
        QString text;
        const bool ok =
            (db != &own || own.open(dataFolder, &text)) && ServerTransfer::maintainTables(*db, m_handler, &text);
        if (!ok && error) *error = text;
        return ok;
    }
    const QStringList list = workList(dataFolder);
    if (list.isEmpty()) return true;
    DeskLocks* desks = m_dm ? m_dm->database.desks() : nullptr;
    const bool held = desks && desks->holdsMaintenance();
    // Packing rewrites whole files: no other desk may write or keep them open meanwhile.
    if (desks && !held && !desks->beginMaintenance(DeskLocks::WritesWaitMs, DeskLocks::DesksWaitMs, error))
        return false;
    m_desks = desks;
    m_heldBefore = held;
    if (m_dm) {
        m_dm->closeAll();
        m_dm->closeDatabase();
    }
    m_closed = true;
    *files = list;
    return true;
}

bool TableRebuild::end(const QString& damagedFile, QString* error)
{
    if (!m_closed) return true;
    m_closed = false;
    QString reopenError;
    const bool reopened = !m_dm || (m_dm->openDatabase(&reopenError) && m_dm->openAll(&reopenError));
    // The desk reads on, but writes nothing more into it until it is restored.
    if (m_dm && !damagedFile.isEmpty()) m_dm->database.markDamaged(damagedFile);
    if (m_desks && !m_heldBefore) m_desks->end();
    m_desks = nullptr;
    if (!reopened && error) *error = reopenError;
    return reopened;
}

bool TableRebuild::run(const QString& dataFolder, QString* error)
{
    QStringList list;
    if (!begin(dataFolder, &list, error)) return false;
    QString failure;
    QString damagedFile;
    for (int i = 0; i < list.size(); ++i) {
        bool damaged = false;
        if (!packTable(list.at(i), &failure, &damaged)) {
            if (damaged) damagedFile = QFileInfo(list.at(i)).fileName();
            break;
        }
        if (m_handler) m_handler(i, int(list.size()));
    }
    QString reopenError;
    const bool reopened = end(damagedFile, &reopenError);
    if (error) *error = !failure.isEmpty() ? failure : reopenError;
    return failure.isEmpty() && reopened;
}
