/*
 * Checks the table files of a data folder for damage on read-only SQLite connections of their own.
 * Each step is held to a time budget by a progress handler that interrupts the engine once the
 * budget is spent. run() gives every existing file one quick check. resume() walks the files
 * round-robin from a position saved in the data folder, switches a file to checkPiece() once its
 * quick check has run out of time, and saves the position after every step. checkPiece() reads a
 * file stage by stage, rows by rowid and then each index by its first column, resuming each stage
 * after the last key it read.
 */
#include "TableCheck.h"

#include "Schema.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sqlite3.h>

namespace {
// Unfinished means out of time or blocked by another connection, never damage; callers come back
// to it later.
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

// Progress callback: a non-zero return makes SQLite stop the running statement with
// SQLITE_INTERRUPT, so a step ends soon after its budget is spent, checked every 20000 virtual
// machine instructions.
int overBudget(void* budget)
{
    const auto* b = static_cast<const Budget*>(budget);
    return b->clock.elapsed() >= b->ms ? 1 : 0;
}

Outcome checkFile(const QString& path, int budgetMs, QString* detail)
{
    sqlite3* db = nullptr;
    // On a failed open SQLite may still hand back a handle carrying the message, so it is read and
    // closed; a null handle means allocation failed.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        *detail = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return Outcome::Damaged;
    }
    // Waiting on another desk's lock counts against the same budget and ends in SQLITE_BUSY.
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
    // Tested before the problem rows, so rows gathered before an interruption never count as
    // damage.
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

QString quoted(const QString& name)
{
    // Embedded double quotes are doubled, e.g. my"t becomes "my""t", so any table or index name
    // can stand as an identifier in the built statements.
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// A connection of its own for one step, read-only, that gives up when the budget is spent.
class StepConnection
{
public:
    // The clock starts only after a successful open; the destructor closes the handle either way,
    // including one left by a failed open.
    StepConnection(const QString& path, int budgetMs)
    {
        m_budget.ms = budgetMs;
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            m_openError = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : "out of memory");
            return;
        }
        sqlite3_busy_timeout(m_db, budgetMs);
        m_budget.clock.start();
        sqlite3_progress_handler(m_db, 20000, &overBudget, &m_budget);
    }
    ~StepConnection() { sqlite3_close(m_db); }
    sqlite3* db() const { return m_db; }
    const QString& openError() const { return m_openError; }

private:
    sqlite3* m_db = nullptr;
    Budget m_budget;
    QString m_openError;
};

// What a step ending with rc means: the stage read to its end, out of time (or another desk's
// commit in the way), or damage.
Outcome stepOutcome(int rc)
{
    if (rc == SQLITE_DONE) return Outcome::Sound;
    // Unlike checkFile, SQLITE_LOCKED also counts as unfinished here.
    if (rc == SQLITE_INTERRUPT || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) return Outcome::Unfinished;
    return Outcome::Damaged;
}

// Binds the saved key as ?1 in the storage type it was read with, so the resumed query compares
// against the same value the stage last read; blobs come back from base64, and any other type
// binds as text.
void bindKey(sqlite3_stmt* statement, const TableCheck::Position& at)
{
    if (at.keyType == QLatin1String("int")) {
        sqlite3_bind_int64(statement, 1, at.key.toLongLong());
    } else if (at.keyType == QLatin1String("real")) {
        sqlite3_bind_double(statement, 1, at.key.toDouble());
    } else if (at.keyType == QLatin1String("blob")) {
        const QByteArray bytes = QByteArray::fromBase64(at.key.toLatin1());
        sqlite3_bind_blob(statement, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    } else {
        const QByteArray text = at.key.toUtf8();
        sqlite3_bind_text(statement, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
}

// Inverse of bindKey: keeps the column's value as text together with its type. Reals keep 17
// significant digits so the double reads back exactly; blob bytes go to base64 so they survive as
// a string.
void keepKey(sqlite3_stmt* statement, int column, TableCheck::Position* at)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        at->keyType = QStringLiteral("int");
        at->key = QString::number(sqlite3_column_int64(statement, column));
        break;
    case SQLITE_FLOAT:
        at->keyType = QStringLiteral("real");
        at->key = QString::number(sqlite3_column_double(statement, column), 'g', 17);
        break;
    case SQLITE_BLOB:
        at->keyType = QStringLiteral("blob");
        at->key = QString::fromLatin1(QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, column)),
                                                 sqlite3_column_bytes(statement, column))
                                          .toBase64());
        break;
    case SQLITE_NULL:
        at->keyType = QStringLiteral("null");
        at->key.clear();
        break;
    default:
        at->keyType = QStringLiteral("text");
        at->key = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                                    sqlite3_column_bytes(statement, column));
        break;
    }
}

// The indexes of the table, in a fixed order, with the first column each is ordered by.
bool indexesOf(sqlite3* db, const QString& table, QList<QPair<QString, QString>>* indexes, int* rc)
{
    sqlite3_stmt* list = nullptr;
    *rc = sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 ORDER BY name",
                             -1, &list, nullptr);
    if (*rc != SQLITE_OK) return false;
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(list, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    QStringList names;
    while ((*rc = sqlite3_step(list)) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
    sqlite3_finalize(list);
    if (*rc != SQLITE_DONE) return false;
    // Only index_info's first row is read: its column 2 names the first indexed column, and is
    // null for an expression, which leaves first empty.
    for (const QString& index : std::as_const(names)) {
        sqlite3_stmt* info = nullptr;
        *rc = sqlite3_prepare_v2(db, ("PRAGMA index_info(" + quoted(index).toUtf8() + ")").constData(), -1, &info,
                                 nullptr);
        if (*rc != SQLITE_OK) return false;
        QString first;
        if ((*rc = sqlite3_step(info)) == SQLITE_ROW && sqlite3_column_type(info, 2) != SQLITE_NULL)
            first = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info, 2)));
        sqlite3_finalize(info);
        indexes->append({index, first});
    }
    *rc = SQLITE_DONE;
    return true;
}

// One step of a file read in pieces, at the position; moves the position on. Sound: the whole
// file has been read.
Outcome checkPiece(const QString& path, const QString& table, int budgetMs, TableCheck::Position* at, QString* detail)
{
    // Each step lists the indexes again, so stage n means the n-th index in name order for as long
    // as the set of indexes stays the same.
    StepConnection c(path, budgetMs);
    if (!c.openError().isEmpty()) {
        *detail = c.openError();
        return Outcome::Damaged;
    }
    sqlite3* db = c.db();
    QList<QPair<QString, QString>> indexes;
    int rc = SQLITE_OK;
    if (!indexesOf(db, table, &indexes, &rc)) {
        const Outcome outcome = stepOutcome(rc);
        if (outcome == Outcome::Damaged) *detail = QString::fromUtf8(sqlite3_errmsg(db));
        // A listing that fails is never Sound: out of time stays Unfinished, and anything else is
        // damage.
        return outcome == Outcome::Sound ? Outcome::Damaged : outcome;
    }
    // A stage beyond the last index means the file has been read through.
    if (at->stage > indexes.size()) return Outcome::Sound;

    // The rows by their identity, every column read (long values go on in pages of their own);
    // or an index alone in its order, by its first column.
    QString sql;
    const int keyColumn = 0;
    // A saved key type marks a stage cut short, and its key resumes that stage; an empty type
    // starts the stage at its beginning.
    const bool resuming = !at->keyType.isEmpty();
    if (at->stage == 0) {
        // Rows resume strictly after the last rowid read, since rowids are unique.
        sql = QStringLiteral("SELECT rowid, * FROM %1%2 ORDER BY rowid")
                  .arg(quoted(table), resuming ? QStringLiteral(" WHERE rowid > ?1") : QString());
    } else {
        const auto& [index, column] = indexes.at(at->stage - 1);
        if (column.isEmpty()) {
            // An index on an expression: read whole, in one step.
            sql = QStringLiteral("SELECT count(*) FROM %1 INDEXED BY %2").arg(quoted(table), quoted(index));
        } else {
            QString where;
            if (resuming)
                where = at->keyType == QLatin1String("null")
                            ? QStringLiteral(" WHERE %1 IS NOT NULL").arg(quoted(column))
                            : QStringLiteral(" WHERE %1 %2 ?1").arg(quoted(column), at->strict ? u">" : u">=");
            sql = QStringLiteral("SELECT %1 FROM %2 INDEXED BY %3%4 ORDER BY %1")
                      .arg(quoted(column), quoted(table), quoted(index), where);
        }
    }
    sqlite3_stmt* statement = nullptr;
    rc = sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr);
    if (rc != SQLITE_OK) {
        const Outcome outcome = stepOutcome(rc);
        if (outcome != Outcome::Unfinished) *detail = QString::fromUtf8(sqlite3_errmsg(db));
        return outcome == Outcome::Unfinished ? outcome : Outcome::Damaged;
    }
    // A null key has nothing to bind; its WHERE clause takes no parameter.
    if (resuming && (at->stage == 0 || at->keyType != QLatin1String("null"))) bindKey(statement, *at);
    const TableCheck::Position started = *at;
    bool moved = false;
    qint64 rows = 0;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        ++rows;
        const int columns = sqlite3_column_count(statement);
        // Asking for each value's size makes the engine fetch the value, long ones from their
        // overflow pages, so damage there surfaces as an error from this loop.
        for (int i = 0; i < columns; ++i)
            sqlite3_column_bytes(statement, i);
        keepKey(statement, keyColumn, at);
        // moved stays false while every row read carries the key the step started from.
        moved = moved || at->key != started.key || at->keyType != started.keyType;
    }
    const Outcome outcome = stepOutcome(rc);
    if (outcome == Outcome::Damaged) *detail = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    if (outcome == Outcome::Unfinished) {
        // Rows of one index value beyond a whole step: the next step goes on after them.
        at->strict = at->stage > 0 && rows > 0 && !moved;
        return outcome;
    }
    if (outcome == Outcome::Damaged) return outcome;
    // This stage is read; the next one starts from its beginning.
    ++at->stage;
    at->keyType.clear();
    at->key.clear();
    at->strict = false;
    // Finishing any stage but the last returns Unfinished, so resume() stays on this file and
    // starts the next stage.
    return at->stage > indexes.size() ? Outcome::Sound : Outcome::Unfinished;
}

bool savePosition(const QString& file, const TableCheck::Position& at)
{
    // Creates the .desks folder if needed. QSaveFile writes to a temporary file and renames it on
    // commit, so a reader never sees half a position.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return false;
    QByteArray text;
    text += "file=" + at.file.toUtf8() + '\n';
    text += "stage=" + QByteArray::number(at.stage) + '\n';
    text += "keytype=" + at.keyType.toUtf8() + '\n';
    // Percent-encoding keeps a text key that holds newlines on its own line; savedPosition decodes
    // it.
    text += "key=" + at.key.toUtf8().toPercentEncoding() + '\n';
    text += "strict=" + QByteArray(at.strict ? "1" : "0") + '\n';
    text += "pieces=" + at.inPieces.join(QLatin1Char(',')).toUtf8() + '\n';
    out.write(text);
    return out.commit();
}
} // namespace

// One quick check for each schema file present, each with a full budget; run() neither reads in
// pieces nor touches the saved position.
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

QString TableCheck::positionFile(const QString& dataFolder)
{
    // Beside the desks' locks: shared by every desk on the folder, so they take turns in one round.
    return QDir(dataFolder).filePath(QStringLiteral(".desks/table-check"));
}

TableCheck::Position TableCheck::savedPosition(const QString& dataFolder)
{
    Position at;
    QFile in(positionFile(dataFolder));
    // With no file yet, a default Position is returned, which resume() takes as the start of a new
    // round.
    if (!in.open(QIODevice::ReadOnly)) return at;
    for (const QByteArray& line : in.readAll().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        // Lines without '=' and unknown names are skipped; only the first '=' splits, so a value
        // may contain more.
        if (eq < 0) continue;
        const QByteArray name = line.left(eq), value = line.mid(eq + 1);
        if (name == "file")
            at.file = QString::fromUtf8(value);
        else if (name == "stage")
            at.stage = qMax(0, value.toInt());
        else if (name == "keytype")
            at.keyType = QString::fromUtf8(value);
        else if (name == "key")
            at.key = QString::fromUtf8(QByteArray::fromPercentEncoding(value));
        else if (name == "strict")
            at.strict = value == "1";
        else if (name == "pieces" && !value.isEmpty())
            at.inPieces = QString::fromUtf8(value).split(QLatin1Char(','));
    }
    return at;
}

TableCheck::Result TableCheck::resume(const QString& dataFolder, int budgetMs, int sessionMs)
{
    Result result;
    QList<const TableDef*> files;
    for (const TableDef* def : Schema::all()) {
        if (QFileInfo(QDir(dataFolder).filePath(def->fileName)).isFile()) files << def;
    }
    if (files.isEmpty()) return result;
    Position at = savedPosition(dataFolder);
    qsizetype current = 0;
    // The saved file is looked up among the files present; an empty or vanished name starts a new
    // round at the first file with a fresh position, keeping inPieces.
    while (current < files.size() && files.at(current)->fileName != at.file)
        ++current;
    if (current == files.size()) {
        current = 0;
        at.file = files.first()->fileName;
        at.stage = 0;
        at.keyType.clear();
        at.key.clear();
        at.strict = false;
    }
    const QString stateFile = positionFile(dataFolder);
    QElapsedTimer session;
    session.start();
    int finishedFiles = 0;
    for (;;) {
        const TableDef* def = files.at(current);
        const QString path = QDir(dataFolder).filePath(def->fileName);
        QString detail;
        Outcome outcome = Outcome::Unfinished;
        // A file not yet known as too big gets the whole quick check; once it is in inPieces, it
        // is read stage by stage.
        if (!at.inPieces.contains(def->fileName)) {
            outcome = checkFile(path, budgetMs, &detail);
            // Too big to be checked whole within the budget: read in pieces from now on.
            if (outcome == Outcome::Unfinished && QFileInfo(path).isFile()) at.inPieces << def->fileName;
        } else {
            outcome = checkPiece(path, def->name, budgetMs, &at, &detail);
        }
        // Damaged or Sound ends the file; a finished stage of a file read in pieces comes back
        // Unfinished, and the loop stays on that file.
        const bool fileEnded = outcome != Outcome::Unfinished;
        if (outcome == Outcome::Damaged) result.damage.append({def->fileName, detail});
        if (outcome == Outcome::Sound) result.checked << def->fileName;
        if (fileEnded) {
            ++finishedFiles;
            // Round-robin: after the last file comes the first again. Example: with three files
            // and the position at the second, a round checks the second, third and first, then
            // stops.
            current = (current + 1) % files.size();
            at.file = files.at(current)->fileName;
            at.stage = 0;
            at.keyType.clear();
            at.key.clear();
            at.strict = false;
        }
        // Saved after every step, so a later session or another desk continues from here.
        savePosition(stateFile, at);
        const bool roundDone = finishedFiles >= files.size();
        // A sessionMs of 0 stops after the first step, since elapsed() is already at least 0.
        if (roundDone || session.elapsed() >= sessionMs) {
            // Only a file stopped midway is reported unfinished, including one whose quick check
            // has just run out and been moved to inPieces.
            if (!fileEnded) result.unfinished << def->fileName;
            break;
        }
    }
    return result;
}

bool TableCheck::isDamaged(const QString& path, int budgetMs, QString* detail)
{
    // A missing file or an unfinished check gives false.
    return QFileInfo(path).isFile() && checkFile(path, budgetMs, detail) == Outcome::Damaged;
}

QString TableCheck::message(const QList<Damage>& damage)
{
    QStringList lines;
    // Each file with the engine's finding becomes one line; lines are separated by carriage
    // returns, as in the rest of the text.
    for (const Damage& d : damage)
        lines << QStringLiteral("%1: %2").arg(d.fileName, d.detail);
    return QStringLiteral("자료 파일이 손상되었습니다.\r%1\r\r손상이 커지지 않도록 이 파일에는 더 기록하지 않습니다. "
                          "자료관리의 자료복구로 백업에서 복구하세요.")
        .arg(lines.join(QLatin1Char('\r')));
}
