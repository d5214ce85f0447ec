#include "BirthdayBatch.h"

#include "Clock.h"
#include "Database.h"
#include "EventDates.h"
#include "SolarLunar.h"
#include "SolarLunarCache.h"
#include "Table.h"

#include <QSqlError>
#include <QSqlQuery>

#include <limits>

namespace {
// Rows are taken in the order of their identity; the order is not part of the result, and a chunk is then one
// index range that an interrupted chunk can be read again from.
const QString kSelectChunk =
    QStringLiteral("SELECT Num, BirthDay, BEm, MarryDay, MEm, YbirthDay, YMarryDay, Nai FROM Gomast "
                   "WHERE Num > :after ORDER BY Num LIMIT :limit");
const QString kUpdateRow =
    QStringLiteral("UPDATE Gomast SET YbirthDay = :ybirth, YMarryDay = :ymarry, Nai = :nai WHERE Num = :num");

// recompute() leaves these untouched when a date is not valid; the row then keeps what it had, empty values too.
constexpr int kAgeUnset = std::numeric_limits<int>::min();

struct StoredRow
{
    qint64 num = 0;
    EventDates::Fields fields;
    QVariant yBirthDay;
    QVariant yMarryDay;
    QVariant age;
};

bool failWith(const QString& message, QString* error)
{
    if (error) *error = message;
    return false;
}
} // namespace

struct BirthdayBatch::Pass
{
    QSqlQuery select;
    QSqlQuery update;
    const FieldDef* yBirthDef = nullptr;
    const FieldDef* yMarryDef = nullptr;
    const FieldDef* ageDef = nullptr;
    qint64 after = std::numeric_limits<qint64>::min();
    int year = 0;
    int written = 0; // rows written by the last writeRows()
};

BirthdayBatch::BirthdayBatch(Table& customers, TSolarLunar& converter, QObject* parent)
    : QObject(parent), m_customers(customers), m_converter(converter)
{
}

BirthdayBatch::~BirthdayBatch()
{
    finish();
}

bool BirthdayBatch::run(QString* error)
{
    bool ok = begin(error);
    for (bool more = ok; more;)
        ok = writeChunk(&more, error);
    finish();
    return ok;
}

bool BirthdayBatch::begin(QString* error)
{
    finish();
    m_total = 0;
    m_done = 0;
    if (!m_customers.isActive())
        return failWith(QStringLiteral("Cannot perform this operation on a closed dataset"), error);
    if (!m_customers.checkBrowseMode()) return failWith(m_customers.lastError(), error);
    Database& db = *m_customers.database();

    auto pass = std::make_unique<Pass>(Pass{QSqlQuery(db.connection()), QSqlQuery(db.connection())});
    pass->select.setForwardOnly(true);
    pass->yBirthDef = m_customers.def().field(QStringLiteral("YbirthDay"));
    pass->yMarryDef = m_customers.def().field(QStringLiteral("YMarryDay"));
    pass->ageDef = m_customers.def().field(QStringLiteral("Nai"));
    pass->year = Clock::today().year();
    if (!db.prepare(pass->select, kSelectChunk)) return failWith(Database::errorText(pass->select.lastError()), error);
    if (!db.prepare(pass->update, kUpdateRow)) return failWith(Database::errorText(pass->update.lastError()), error);

    if (!m_customers.countRecords(&m_total)) return failWith(m_customers.lastError(), error);
    m_pass = std::move(pass);
    if (m_total > 0) {
        // The grids and boxes on the customer table would otherwise follow every row.
        m_customers.disableControls();
        emit progress(0, m_total);
    }

    // Customers share a few hundred lunar month-days, so each conversion is searched once per run.
    m_cache = std::make_unique<SolarLunarCache>();
    m_savedCache = m_converter.cache();
    m_converter.setCache(m_cache.get());
    if (m_converter.intercalaryMoon()) m_converter.assignIntercalaryMoon(false);

    // A transaction the caller already holds cannot be cut into chunks: every row then belongs to it.
    m_ownTransactions = !db.inTransaction();
    return true;
}

bool BirthdayBatch::writeChunk(bool* more, QString* error)
{
    *more = false;
    if (!m_pass) return failWith(QStringLiteral("Cannot perform this operation on a closed dataset"), error);
    Pass& pass = *m_pass;
    Database& db = *m_customers.database();
    if (!m_ownTransactions) {
        const bool ok = writeRows(pass, m_chunkSize, error);
        m_done += pass.written;
        if (pass.written > 0) emit progress(m_done, m_total);
        *more = ok && pass.written == m_chunkSize;
        return ok;
    }

    const qint64 chunkStart = pass.after;
    QString chunkError;
    if (!db.begin(&chunkError)) return failWith(chunkError, error);
    bool chunkOk = writeRows(pass, m_chunkSize, &chunkError);
    const int chunkRows = pass.written;
    if (chunkOk && !db.commit(&chunkError)) chunkOk = false;
    if (chunkOk) {
        if (chunkRows == 0) return true;
        m_done += chunkRows;
        emit progress(m_done, m_total);
        *more = chunkRows == m_chunkSize;
        return true;
    }

    // Some errors take the whole transaction with them, so the rows before the failing one are written again
    // one by one; the row that fails then ends the run, after all the rows before it are saved.
    db.rollback();
    pass.after = chunkStart;
    const int retry = chunkRows < m_chunkSize ? chunkRows + 1 : chunkRows;
    bool ok = true;
    for (int i = 0; i < retry && ok; ++i) {
        ok = writeRows(pass, 1, error);
        m_done += pass.written;
        if (pass.written > 0) emit progress(m_done, m_total);
        if (ok && pass.written == 0) break;
    }
    // A chunk that failed as a whole but whose rows all went singly goes on with the next chunk.
    *more = ok;
    return ok;
}

void BirthdayBatch::finish()
{
    if (!m_pass) return;
    m_pass.reset();
    m_converter.setCache(m_savedCache);
    m_savedCache = nullptr;
    m_cache.reset();
    if (m_total > 0) {
        // Grids read the new values again; the cursor ends past the last row, as after a walk through the table.
        m_customers.refresh();
        m_customers.last();
        m_customers.next();
        m_customers.enableControls();
    }
}

bool BirthdayBatch::writeRows(Pass& pass, int limit, QString* error)
{
    pass.written = 0;
    pass.select.bindValue(QStringLiteral(":after"), pass.after);
    pass.select.bindValue(QStringLiteral(":limit"), limit);
    if (!pass.select.exec()) return failWith(Database::errorText(pass.select.lastError()), error);
    QList<StoredRow> rows;
    rows.reserve(limit);
    while (pass.select.next()) {
        StoredRow row;
        row.num = pass.select.value(0).toLongLong();
        row.fields.birthDay = pass.select.value(1).toString();
        row.fields.birthKind = pass.select.value(2).toString();
        row.fields.marryDay = pass.select.value(3).toString();
        row.fields.marryKind = pass.select.value(4).toString();
        row.yBirthDay = pass.select.value(5);
        row.yMarryDay = pass.select.value(6);
        row.age = pass.select.value(7);
        rows.append(row);
    }
    // The statement lets go of the table before the rows are written.
    pass.select.finish();

    for (StoredRow& row : rows) {
        EventDates::Fields& f = row.fields;
        f.age = kAgeUnset;
        EventDates::recompute(f, pass.year, m_converter);

        QVariant yBirthDay = row.yBirthDay;
        QVariant yMarryDay = row.yMarryDay;
        QVariant age = row.age;
        QString conversionError;
        if ((!f.yBirthDay.isNull() &&
             !DataSet::toFieldValue(*pass.yBirthDef, f.yBirthDay, &yBirthDay, &conversionError)) ||
            (!f.yMarryDay.isNull() &&
             !DataSet::toFieldValue(*pass.yMarryDef, f.yMarryDay, &yMarryDay, &conversionError)) ||
            (f.age != kAgeUnset && !DataSet::toFieldValue(*pass.ageDef, f.age, &age, &conversionError)))
            return failWith(conversionError, error);

        // Every row is written, changed or not, as a post of the row would.
        pass.update.bindValue(QStringLiteral(":ybirth"), yBirthDay);
        pass.update.bindValue(QStringLiteral(":ymarry"), yMarryDay);
        pass.update.bindValue(QStringLiteral(":nai"), age);
        pass.update.bindValue(QStringLiteral(":num"), row.num);
        if (!pass.update.exec()) {
            const QString message = Database::errorText(pass.update.lastError());
            pass.update.finish();
            return failWith(message, error);
        }
        pass.update.finish();
        pass.after = row.num;
        ++pass.written;
    }
    return true;
}

BirthdayJob::BirthdayJob(Table& customers, TSolarLunar& converter, QObject* parent)
    : Job(Mode::Steps, parent), m_batch(customers, converter)
{
    connect(&m_batch, &BirthdayBatch::progress, this, [this](int done, int total) { reportProgress(done, total); });
}

BirthdayJob::~BirthdayJob() = default;

Job::Outcome BirthdayJob::step()
{
    QString error;
    if (!m_begun) {
        m_begun = true;
        if (!m_batch.begin(&error)) return fail(error);
        return Outcome::Running;
    }
    bool more = false;
    if (!m_batch.writeChunk(&more, &error)) return fail(error);
    return more ? Outcome::Running : Outcome::Succeeded;
}

void BirthdayJob::completed()
{
    // Also after a failure or a cancel: the table's grids come back and the converter gets its cache back.
    m_batch.finish();
    m_begun = false;
}
