/*
 * Browses one table through SQL without holding a result set: only the current row is kept. Each
 * move asks for the single nearest row in the current order beyond that row's key values (seekSql,
 * ORDER BY, LIMIT 1). The order comes from an index definition or a field list, always ending in
 * Num so that ties never occur. A detail table adds a filter on its master's current value and
 * refetches whenever the master scrolls or closes. Edits go into a buffer with a bit per changed
 * field; post() writes the buffer as an INSERT or an UPDATE keyed on Num, then rereads the row.
 * Prepared statements are cached per text and dropped whenever the connection closes or is
 * replaced.
 */
#include "Table.h"

#include "Database.h"
#include "ScopedTransaction.h"
#include "SqlDialect.h"

#include <memory>

#include <QSqlError>
#include <QSqlRecord>

namespace {
using SqlDialect::quoted;

// An invalid QVariant and a null one both count as an empty value, written as IS NULL rather than
// bound.
bool isNullValue(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}
} // namespace

Table::Table(Database* db, const TableDef& def, QObject* parent) : DataSet(db, parent), m_def(def)
{
    setObjectName(def.name);
    // Row positions follow moduleOrder; names the definition does not know are skipped, and
    // selectSql lists columns in this same order, so readRow's index i matches m_fields[i].
    for (const QString& name : def.moduleOrder) {
        if (const FieldDef* f = def.field(name))
            m_fields << *f;
    }
    // -1 when the table has no Num field; rowKey() then returns an invalid value.
    m_numIndex = fieldIndex(QStringLiteral("Num"));
    clearCurrent();
    // An empty key list still leaves the order as Num alone.
    setOrder({});
    // Prepared statements die with the connection.
    const auto forget = [this] {
        qDeleteAll(m_statements);
        m_statements.clear();
    };
    connect(db, &Database::aboutToClose, this, forget);
    connect(db, &Database::connectionReplaced, this, forget);
}

QString Table::expr(const OrderKey& k) const
{
    QString e = quoted(k.field);
    if (k.nocase)
        e += QStringLiteral(" COLLATE NOCASE");
    return e;
}

// Example: keys [Gono, Gdate desc] become [Gono, Gdate desc, Num asc]; a key already named Num (in
// any case) gets nothing appended.
void Table::setOrder(const QList<OrderKey>& keys)
{
    m_order = keys;
    bool hasNum = false;
    for (const OrderKey& k : keys)
        hasNum = hasNum || k.field.compare(QStringLiteral("Num"), Qt::CaseInsensitive) == 0;
    // The row identity settles ties so that every row has one place in the order.
    if (!hasNum)
        m_order.append({QStringLiteral("Num"), false, false});
}

// An empty name orders by Num alone. Each index field takes the definition's spelling where the
// field is known. Its direction comes from descFields, and NOCASE applies only to text fields of a
// case-insensitive index.
bool Table::setIndexName(const QString& name)
{
    if (!checkBrowseMode())
        return false;
    QList<OrderKey> keys;
    if (!name.isEmpty()) {
        const IndexDef* ix = m_def.index(name);
        if (!ix)
            return fail(QStringLiteral("Index '%1' not found").arg(name));
        for (const QString& f : ix->fields) {
            const FieldDef* fd = m_def.field(f);
            keys.append({fd ? fd->name : f, ix->descFields.contains(f, Qt::CaseInsensitive),
                         ix->caseInsensitive && fd && fd->isText()});
        }
    }
    m_indexName = name;
    setOrder(keys);
    // The record number is reset because the row's position in the new order is not known until it
    // is computed.
    if (isActive()) {
        // The current row stays current in the new order.
        m_recNo = -1;
        emitModified();
        emitScroll();
    }
    return true;
}

// Fields are given as "a;b". Direction and NOCASE are borrowed from the first index whose leading
// fields equal these names; with no such index, every key is ascending and case-sensitive. An
// unknown field fails before the order is changed.
bool Table::setIndexFieldNames(const QString& fields)
{
    if (!checkBrowseMode())
        return false;
    const QStringList names = fields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const IndexDef* match = nullptr;
    for (const IndexDef& ix : m_def.indexes) {
        if (ix.fields.size() >= names.size()) {
            bool same = true;
            for (int i = 0; i < names.size(); ++i)
                same = same && ix.fields[i].compare(names[i].trimmed(), Qt::CaseInsensitive) == 0;
            if (same) {
                match = &ix;
                break;
            }
        }
    }
    QList<OrderKey> keys;
    for (const QString& n : names) {
        const FieldDef* fd = m_def.field(n.trimmed());
        if (!fd)
            return fail(QStringLiteral("Field '%1' not found").arg(n.trimmed()));
        const bool desc = match && match->descFields.contains(fd->name, Qt::CaseInsensitive);
        keys.append({fd->name, desc, match && match->caseInsensitive && fd->isText()});
    }
    m_indexName.clear();
    setOrder(keys);
    if (isActive()) {
        m_recNo = -1;
        emitModified();
        emitScroll();
    }
    return true;
}

bool Table::open()
{
    if (isActive())
        return true;
    m_columns.clear();
    m_numIsRowid = false;
    QString error;
    // Fills the columns the stored table really has and whether Num is its rowid; post() picks its
    // insert form from the latter.
    if (!m_db->engine().tableColumns(m_db->connection(), m_def, &m_columns, &m_numIsRowid, &error)) return fail(error);
    // No columns means the table does not exist on this connection.
    if (m_columns.isEmpty())
        return fail(QStringLiteral("no such table: ") + m_def.name);
    setState(State::Browse);
    emit afterOpen();
    first();
    return true;
}

void Table::close()
{
    if (!isActive())
        return;
    checkBrowseMode();
    if (isEditing())
        cancel();
    // Statements prepared for this table are dropped on close, so a reopen prepares them again.
    qDeleteAll(m_statements);
    m_statements.clear();
    clearCurrent();
    m_eof = m_bof = true;
    setState(State::Inactive);
    emit afterClose();
    emit dataModified();
}

// A defined field the stored table lacks is selected as NULL under its own name, so every row
// still has one value per field in m_fields.
QString Table::selectSql() const
{
    QStringList cols;
    for (const FieldDef& f : m_fields) {
        if (m_columns.contains(f.name, Qt::CaseInsensitive))
            cols << quoted(f.name);
        else
            cols << QStringLiteral("NULL AS ") + quoted(f.name);
    }
    return QStringLiteral("SELECT ") + cols.join(QLatin1Char(',')) + QStringLiteral(" FROM ") + quoted(m_def.name);
}

bool Table::masterValue(QVariant* value) const
{
    if (!m_master || !m_master->isActive())
        return false;
    // A master that is inserting still gives its value even while it has no rows, so its new
    // detail rows can be linked.
    if (m_master->isEmpty() && m_master->state() != State::Insert)
        return false;
    const int i = m_master->fieldIndex(m_masterField);
    *value = m_master->value(i);
    return true;
}

// With no master every row is visible; a master without a usable value gives 1=0, an empty detail.
// The link takes its NOCASE from its order key when the link field is in the order.
QString Table::filterSql(QVariantList* binds) const
{
    if (!m_master)
        return QStringLiteral("1=1");
    QVariant v;
    if (!masterValue(&v))
        return QStringLiteral("1=0");
    OrderKey link{m_linkField, false, false};
    for (const OrderKey& k : m_order) {
        if (k.field == m_linkField)
            link = k;
    }
    if (isNullValue(v))
        return expr(link) + QStringLiteral(" IS NULL");
    binds->append(v);
    return expr(link) + QStringLiteral(" = ?");
}

// reverse flips each key's direction, and the engine supplies the empty-first clause per
// direction. last() and backward steps use it to read the nearest row from the other end with
// LIMIT 1.
QString Table::orderSql(bool reverse) const
{
    QStringList parts;
    // Empty values sort first, as on files.
    const StoreEngine& engine = m_db->engine();
    for (const OrderKey& k : m_order) {
        const bool desc = k.desc != reverse;
        parts << expr(k) + (desc ? QStringLiteral(" DESC") : QStringLiteral(" ASC")) + engine.emptyFirst(desc);
    }
    return QStringLiteral(" ORDER BY ") + parts.join(QLatin1Char(','));
}

// Builds a condition for the rows strictly after (forward) or strictly before the given row in the
// current order; binds receives the values in placeholder order.
QString Table::seekSql(const Row& row, bool forward, QVariantList* binds) const
{
    // Keys fixed by the master link are the same for every visible row.
    QList<OrderKey> keys;
    for (const OrderKey& k : m_order) {
        if (!m_master || k.field != m_linkField)
            keys << k;
    }
    QList<QVariant> values;
    bool anyNull = false;
    bool uniform = true;
    for (const OrderKey& k : keys) {
        const QVariant v = row.value(fieldIndex(k.field));
        anyNull = anyNull || isNullValue(v);
        uniform = uniform && (k.desc == keys.first().desc);
        values << v;
    }
    // For all-descending keys "after" means smaller, so forward on a desc order compares with "<".
    const bool greater = forward != keys.first().desc;
    int nullable = 0; // keys other than the row identity may hold empty values
    for (const OrderKey& k : keys)
        nullable += k.field.compare(QStringLiteral("Num"), Qt::CaseInsensitive) != 0 ? 1 : 0;
    const bool firstNullable = keys.first().field.compare(QStringLiteral("Num"), Qt::CaseInsensitive) != 0;
    // A single row-value comparison serves only when no key value is empty and all keys share one
    // direction. Going "greater" it always serves; going "less" only if at most one key can be
    // empty and that key comes first. Example: order [Name, Num], forward, Name "Kim", Num 7 gives
    // (Name,Num) > (?,?) with binds Kim, 7.
    if (!anyNull && uniform && (greater || nullable <= 1) && (greater || nullable == 0 || firstNullable)) {
        // A row value comparison walks the index as a range.
        QStringList lhs, rhs;
        for (int i = 0; i < keys.size(); ++i) {
            lhs << expr(keys[i]);
            rhs << QStringLiteral("?");
            binds->append(values[i]);
        }
        // Backward from the same row gives ((Name,Num) < (?,?) OR Name IS NULL), because empty
        // Names sort first.
        QString cmp = keys.size() == 1 ? lhs.first() + (greater ? QStringLiteral(" > ?") : QStringLiteral(" < ?"))
                                       : QLatin1Char('(') + lhs.join(QLatin1Char(',')) + QStringLiteral(")") +
                                             (greater ? " > " : " < ") + QLatin1Char('(') +
                                             rhs.join(QLatin1Char(',')) + QLatin1Char(')');
        // Empty values sort before every value, so they lie on the lower side too.
        if (!greater && nullable == 1)
            cmp = QLatin1Char('(') + cmp + QStringLiteral(" OR ") + quoted(keys.first().field) + QStringLiteral(" IS NULL)");
        return cmp;
    }
    // Empty values sort first: spell the order out key by key.
    QString sql;
    int open = 0;
    // Nested form: (after0 OR (eq0 AND (after1 OR (eq1 AND after2)))). Example: [Name, Num]
    // forward, Name empty, Num 7 gives ("Name" IS NOT NULL OR ("Name" IS NULL AND "Num" > ?)) with
    // bind 7.
    for (int i = 0; i < keys.size(); ++i) {
        const OrderKey& k = keys[i];
        const bool gt = forward != k.desc;
        const QString e = expr(k);
        QString after;
        // Nothing sorts below an empty value, so seeking lower from one matches nothing (1=0).
        if (isNullValue(values[i])) {
            after = gt ? e + QStringLiteral(" IS NOT NULL") : QStringLiteral("1=0");
        } else {
            after = gt ? e + QStringLiteral(" > ?") : QLatin1Char('(') + e + QStringLiteral(" < ? OR ") + e +
                                                            QStringLiteral(" IS NULL)");
            binds->append(values[i]);
        }
        if (i == keys.size() - 1) {
            sql += after;
            break;
        }
        QString eq;
        if (isNullValue(values[i])) {
            eq = e + QStringLiteral(" IS NULL");
        } else {
            eq = e + QStringLiteral(" = ?");
        }
        // The bind for "after" was appended before the one for "eq", which is the order their
        // placeholders appear in.
        sql += QLatin1Char('(') + after + QStringLiteral(" OR (") + eq + QStringLiteral(" AND ");
        if (!isNullValue(values[i]))
            binds->append(values[i]);
        open += 2;
    }
    // Each key but the last opened two parentheses.
    sql += QString(open, QLatin1Char(')'));
    return sql;
}

// Loops at most twice. A retry happens only on the first attempt, outside a transaction, and when
// the failure came with a new lost connection.
bool Table::runQuery(const QString& sql, const QVariantList& binds, QSqlQuery** out)
{
    // Only reads come here: one that finds the server's connection dead is asked once more on a
    // new connection, without a word.
    for (int attempt = 0;; ++attempt) {
        QString lost;
        if (!m_db->reconnectIfLost(&lost)) return fail(lost);
        const int lostBefore = m_db->connectionsLost();
        QString err;
        if (runQueryOnce(sql, binds, out, &err)) return true;
        if (attempt > 0 || m_db->inTransaction() || m_db->connectionsLost() == lostBefore) return fail(err);
    }
}

// The returned statement stays owned by the cache; callers read it, then call finish() and never
// delete it.
bool Table::runQueryOnce(const QString& sql, const QVariantList& binds, QSqlQuery** out, QString* error)
{
    // Prepared statements are kept per text; finish() after each use releases the file locks.
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        // Beyond 64 texts the whole cache is dropped before the new statement is added.
        if (m_statements.size() > 64) {
            qDeleteAll(m_statements);
            m_statements.clear();
        }
        auto* fresh = new QSqlQuery(m_db->connection());
        fresh->setForwardOnly(true);
        if (!m_db->prepare(*fresh, sql)) {
            *error = m_db->failureText(fresh->lastError(), sql);
            delete fresh;
            return false;
        }
        it = m_statements.insert(sql, fresh);
    }
    *out = it.value();
    for (int i = 0; i < binds.size(); ++i)
        (*out)->bindValue(i, m_db->bindable(binds[i]));
    if (!(*out)->exec()) {
        const QSqlError e = (*out)->lastError();
        (*out)->finish();
        *error = m_db->failureText(e, sql);
        return false;
    }
    return true;
}

Row Table::readRow(const QSqlQuery& q) const
{
    Row row(m_fields.size());
    for (int i = 0; i < m_fields.size(); ++i)
        row[i] = fromStorage(m_fields[i], q.value(i));
    return row;
}

bool Table::fetchOne(const QString& where, const QVariantList& binds, bool reverse, int offset, Row* out)
{
    QVariantList all;
    const QString filter = filterSql(&all);
    // The filter's binds come first, then the caller's, then the offset, in the order their
    // placeholders appear in the text.
    all << binds;
    QString sql = selectSql() + QStringLiteral(" WHERE ") + filter + QStringLiteral(" AND (") + where +
                  QLatin1Char(')') + orderSql(reverse) + QStringLiteral(" LIMIT 1");
    if (offset > 0) {
        sql += QStringLiteral(" OFFSET ?");
        all << offset;
    }
    QSqlQuery* q = nullptr;
    if (!runQuery(sql, all, &q))
        return false;
    // The result is false both for no row and for a failed query; m_error is cleared only when the
    // query ran.
    const bool found = q->next();
    if (found)
        *out = readRow(*q);
    q->finish();
    m_error.clear();
    return found;
}

// Looks up by Num alone, without the master filter.
bool Table::loadByKey(const QVariant& num, Row* out)
{
    QSqlQuery* q = nullptr;
    if (!runQuery(selectSql() + QStringLiteral(" WHERE \"Num\" = ?"), {num}, &q))
        return false;
    const bool found = q->next();
    if (found)
        *out = readRow(*q);
    q->finish();
    return found;
}

// While controls are disabled, the signal is only noted and sent by enableControls().
void Table::emitScroll()
{
    if (m_disabled > 0) {
        m_pendingScroll = true;
        return;
    }
    emit afterScroll();
}

void Table::emitModified()
{
    if (m_disabled > 0) {
        m_pendingModified = true;
        return;
    }
    emit dataModified();
}

void Table::disableControls()
{
    ++m_disabled;
}

void Table::enableControls()
{
    // An extra call at zero is ignored. When the count returns to zero, each pending signal is
    // sent once, data before scroll.
    if (m_disabled == 0 || --m_disabled > 0)
        return;
    if (m_pendingModified) {
        m_pendingModified = false;
        emit dataModified();
    }
    if (m_pendingScroll) {
        m_pendingScroll = false;
        emit afterScroll();
    }
}

// The first or last row comes from the ordered query with LIMIT 1. At the last row the record
// number is -1, since no count was made.
bool Table::toEnd(bool last)
{
    if (!isActive())
        return fail(QStringLiteral("Cannot perform this operation on a closed dataset"));
    if (!checkBrowseMode())
        return false;
    Row row;
    if (fetchOne(QStringLiteral("1=1"), {}, last, 0, &row)) {
        setCurrent(row, last ? -1 : 0);
        m_bof = !last;
        m_eof = last;
    } else {
        clearCurrent();
        m_bof = m_eof = true;
    }
    emitScroll();
    return m_hasRow;
}

bool Table::first()
{
    return toEnd(false);
}

bool Table::last()
{
    return toEnd(true);
}

bool Table::step(bool forward)
{
    if (!isActive() || !checkBrowseMode())
        return false;
    // A step beyond either end, or on an empty table, sets only the flag of that end and leaves
    // the row unchanged.
    bool& edge = forward ? m_eof : m_bof;
    if (!m_hasRow) {
        edge = true;
        return false;
    }
    QVariantList binds;
    const QString where = seekSql(m_current, forward, &binds);
    Row row;
    if (!fetchOne(where, binds, !forward, 0, &row)) {
        edge = true;
        return false;
    }
    // The record number is carried only when known. Example: 4 becomes 5 forward and 3 backward;
    // -1 stays -1.
    int rec = -1;
    if (forward && m_recNo >= 0)
        rec = m_recNo + 1;
    else if (!forward && m_recNo > 0)
        rec = m_recNo - 1;
    setCurrent(row, rec);
    m_bof = m_eof = false;
    emitScroll();
    return true;
}

bool Table::next()
{
    return step(true);
}

bool Table::prior()
{
    return step(false);
}

bool Table::moveTo(int rowNo)
{
    if (!isActive() || !checkBrowseMode())
        return false;
    if (rowNo < 0)
        return false;
    Row row;
    // rowNo is zero-based in forward order. Past the end, the method fails without moving and
    // without setting eof.
    if (!fetchOne(QStringLiteral("1=1"), {}, false, rowNo, &row))
        return false;
    setCurrent(row, rowNo);
    m_bof = rowNo == 0;
    m_eof = false;
    emitScroll();
    return true;
}

int Table::recordCount()
{
    int n = 0;
    return countRecords(&n) ? n : 0;
}

// The count respects the master filter, so a detail counts only its master's rows.
bool Table::countRecords(int* count)
{
    *count = 0;
    if (!isActive()) return fail(QStringLiteral("Cannot perform this operation on a closed dataset"));
    QVariantList binds;
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + quoted(m_def.name) + QStringLiteral(" WHERE ") +
                        filterSql(&binds);
    QSqlQuery* q = nullptr;
    if (!runQuery(sql, binds, &q)) return false;
    if (!q->next()) {
        const QString err = Database::errorText(q->lastError());
        q->finish();
        return fail(err.isEmpty() ? QStringLiteral("COUNT returned no row") : err);
    }
    *count = q->value(0).toInt();
    q->finish();
    return true;
}

// Counts the visible rows that come before the current one, which is its zero-based position.
// Example: three rows before it give 3. Returns -1 with no row or when the query fails.
int Table::computeRecNo()
{
    if (!m_hasRow)
        return -1;
    QVariantList binds;
    const QString filter = filterSql(&binds);
    // The filter's binds are appended before the seek's, matching the order in the text.
    const QString seek = seekSql(m_current, false, &binds);
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + quoted(m_def.name) + QStringLiteral(" WHERE ") +
                        filter + QStringLiteral(" AND (") + seek + QLatin1Char(')');
    QSqlQuery* q = nullptr;
    if (!runQuery(sql, binds, &q))
        return -1;
    const int n = q->next() ? q->value(0).toInt() : -1;
    q->finish();
    return n;
}

bool Table::fetchRows(int offset, int limit, QList<Row>* rows)
{
    rows->clear();
    if (!isActive())
        return false;
    QVariantList binds;
    const QString sql = selectSql() + QStringLiteral(" WHERE ") + filterSql(&binds) + orderSql(false) +
                        QStringLiteral(" LIMIT ? OFFSET ?");
    // LIMIT and OFFSET are bound after the filter's values.
    binds << limit << offset;
    QSqlQuery* q = nullptr;
    if (!runQuery(sql, binds, &q))
        return false;
    while (q->next())
        rows->append(readRow(*q));
    q->finish();
    return true;
}

QVariant Table::rowKey() const
{
    return m_hasRow && m_numIndex >= 0 ? m_current.value(m_numIndex) : QVariant();
}

// Matches the first keys.size() keys of the current order and moves to the first such row.
// Example: order [Gono, Num] with {12} looks for Gono = 12.
bool Table::findKey(const QVariantList& keys)
{
    if (!isActive() || !checkBrowseMode())
        return false;
    if (keys.isEmpty() || keys.size() > m_order.size())
        return fail(QStringLiteral("Key count does not match the index"));
    QStringList parts;
    QVariantList binds;
    for (int i = 0; i < keys.size(); ++i) {
        if (isNullValue(keys[i])) {
            parts << expr(m_order[i]) + QStringLiteral(" IS NULL");
        } else {
            parts << expr(m_order[i]) + QStringLiteral(" = ?");
            QVariant v;
            QString err;
            const FieldDef* fd = m_def.field(m_order[i].field);
            // A value that converts to the field's type is bound converted; otherwise it is bound
            // as given.
            if (fd && toFieldValue(*fd, keys[i], &v, &err))
                binds << v;
            else
                binds << keys[i];
        }
    }
    Row row;
    if (!fetchOne(parts.join(QStringLiteral(" AND ")), binds, false, 0, &row))
        return false;
    setCurrent(row, -1);
    m_bof = m_eof = false;
    emitScroll();
    return true;
}

// Moves to the first row in the current order whose field equals the value; an empty value matches
// empty fields.
bool Table::locate(const QString& fieldName, const QVariant& value, bool caseInsensitive)
{
    if (!isActive() || !checkBrowseMode())
        return false;
    const FieldDef* fd = m_def.field(fieldName);
    if (!fd)
        return fail(QStringLiteral("Field '%1' not found").arg(fieldName));
    QString where = quoted(fd->name);
    QVariantList binds;
    if (isNullValue(value)) {
        where += QStringLiteral(" IS NULL");
    } else {
        if (caseInsensitive && fd->isText())
            where += QStringLiteral(" COLLATE NOCASE");
        where += QStringLiteral(" = ?");
        QVariant v;
        QString err;
        binds << (toFieldValue(*fd, value, &v, &err) ? v : value);
    }
    Row row;
    if (!fetchOne(where, binds, false, 0, &row))
        return false;
    setCurrent(row, -1);
    m_bof = m_eof = false;
    emitScroll();
    return true;
}

void Table::setMasterSource(Table* master, const QString& masterField)
{
    if (m_master)
        disconnect(m_master, nullptr, this, nullptr);
    m_master = master;
    m_masterField = masterField;
    // The order is never empty after construction, so the link is the first order key: the
    // detail's order must lead with its link field before this call.
    m_linkField = m_order.isEmpty() ? masterField : m_order.first().field;
    if (!m_master)
        return;
    // Both a master scroll and a master close make the detail refetch.
    connect(m_master, &DataSet::afterScroll, this, &Table::followMaster);
    connect(m_master, &DataSet::afterClose, this, &Table::followMaster);
    if (isActive())
        followMaster();
}

// Unsaved edits of the detail are dropped, and the detail moves to its first row for the master's
// new row.
void Table::followMaster()
{
    if (!isActive())
        return;
    if (isEditing())
        cancel();
    m_recNo = -1;
    emitModified();
    first();
}

// Rereads the current row by Num. If it has gone, moves to the next row after its old values, then
// to the previous one, else to no row. With no current row, moves to the first.
bool Table::refresh()
{
    if (!isActive() || !checkBrowseMode())
        return false;
    if (m_hasRow) {
        Row row;
        const Row old = m_current;
        if (loadByKey(rowKey(), &row)) {
            setCurrent(row, -1);
        } else {
            QVariantList binds;
            const QString where = seekSql(old, true, &binds);
            if (fetchOne(where, binds, false, 0, &row)) {
                setCurrent(row, -1);
            } else {
                binds.clear();
                const QString back = seekSql(old, false, &binds);
                if (fetchOne(back, binds, true, 0, &row))
                    setCurrent(row, -1);
                else
                    clearCurrent();
            }
        }
    } else {
        Row row;
        if (fetchOne(QStringLiteral("1=1"), {}, false, 0, &row))
            setCurrent(row, 0);
    }
    m_eof = m_bof = !m_hasRow;
    emitModified();
    emitScroll();
    return true;
}

bool Table::edit()
{
    if (!isActive())
        return fail(QStringLiteral("Cannot perform this operation on a closed dataset"));
    if (isEditing())
        return true;
    // Editing an empty table starts an insert instead.
    if (!m_hasRow)
        return append();
    m_buffer = m_current;
    m_modified = QBitArray(m_fields.size());
    setState(State::Edit);
    return true;
}

bool Table::append()
{
    if (!isActive())
        return fail(QStringLiteral("Cannot perform this operation on a closed dataset"));
    if (!checkBrowseMode())
        return false;
    // Kept so that cancel() can return to the row that was current before the insert.
    m_savedRow = m_current;
    m_savedHasRow = m_hasRow;
    m_savedRecNo = m_recNo;
    m_buffer = Row(m_fields.size());
    m_modified = QBitArray(m_fields.size());
    setState(State::Insert);
    // The link field is marked modified so that post() writes it even though the user never set
    // it.
    if (m_master) {
        // A new detail row belongs to the master's current row.
        QVariant v;
        const int i = fieldIndex(m_linkField);
        if (i >= 0 && masterValue(&v)) {
            m_buffer[i] = v;
            m_modified.setBit(i);
        }
    }
    emitScroll();
    return true;
}

bool Table::post()
{
    if (!isEditing())
        return fail(QStringLiteral("Dataset not in edit or insert mode"));
    // Values are checked field by field on assignment; the statement writes them all or none.
    QStringList cols;
    QVariantList binds;
    QVariant key;
    if (m_state == State::Insert) {
        std::unique_ptr<ScopedTransaction> tx;
        // When Num is not the rowid, the new Num is read as MAX+1 inside the INSERT. A transaction
        // is opened unless one already runs, and only such a transaction is committed below.
        if (!m_numIsRowid && !m_db->inTransaction()) {
            QString err;
            tx = std::make_unique<ScopedTransaction>(*m_db, &err);
            if (!tx->isActive())
                return fail(err);
        }
        for (int i = 0; i < m_fields.size(); ++i) {
            const FieldDef& f = m_fields[i];
            // AutoInc fields and fields the stored table lacks are never written.
            if (f.type == FieldType::AutoInc || !m_columns.contains(f.name, Qt::CaseInsensitive))
                continue;
            QVariant v = m_buffer[i];
            // An empty text field is written as an empty string, never as NULL.
            if (isNullValue(v) && f.isText())
                v = QString(QLatin1String(""));
            // Other empty values are left out unless set, so the column's default applies.
            if (isNullValue(v) && !m_modified.testBit(i))
                continue;
            cols << quoted(f.name);
            binds << v;
        }
        QString sql;
        if (!m_numIsRowid && m_numIndex >= 0) {
            cols.prepend(QStringLiteral("\"Num\""));
            // Example: the largest Num is 41, so the new row gets 42; in an empty table COALESCE
            // gives 1.
            sql = QStringLiteral("INSERT INTO %1 (%2) SELECT COALESCE(MAX(\"Num\"),0)+1%3 FROM %1")
                      .arg(quoted(m_def.name), cols.join(QLatin1Char(',')),
                           binds.isEmpty() ? QString() : QStringLiteral(",") + QStringList(binds.size(), "?").join(','));
        } else {
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(quoted(m_def.name), cols.join(QLatin1Char(',')), QStringList(binds.size(), "?").join(','));
            // With no column to write, the row is inserted with defaults only.
            if (cols.isEmpty())
                sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(m_def.name));
        }
        QSqlQuery q(m_db->connection());
        if (!m_db->prepare(q, sql))
            return fail(Database::errorText(q.lastError()));
        for (int i = 0; i < binds.size(); ++i)
            q.bindValue(i, m_db->bindable(binds[i]));
        if (!q.exec()) {
            m_db->noteEngineError(q.lastError(), sql);
            return fail(m_db->failureText(q.lastError(), sql));
        }
        // The engine gives the new rowid; when Num is a separate column, the row's Num is read
        // back through that rowid.
        key = m_db->lastInsertId(q);
        if (!m_numIsRowid) {
            QSqlQuery k(m_db->connection());
            k.exec(QStringLiteral("SELECT \"Num\" FROM %1 WHERE rowid = %2").arg(quoted(m_def.name)).arg(key.toLongLong()));
            key = k.next() ? k.value(0) : QVariant();
        }
        q.finish();
        if (tx) {
            QString err;
            if (!tx->commit(&err))
                return fail(err);
        }
    } else {
        // Only modified fields that the table really has are written; with none, no statement
        // runs, but the row is still reread.
        key = m_current.value(m_numIndex);
        for (int i = 0; i < m_fields.size(); ++i) {
            if (!m_modified.testBit(i) || !m_columns.contains(m_fields[i].name, Qt::CaseInsensitive))
                continue;
            cols << quoted(m_fields[i].name) + QStringLiteral(" = ?");
            binds << m_buffer[i];
        }
        if (!cols.isEmpty()) {
            QSqlQuery q(m_db->connection());
            const QString update = QStringLiteral("UPDATE %1 SET %2 WHERE \"Num\" = ?")
                                       .arg(quoted(m_def.name), cols.join(QLatin1Char(',')));
            // A refused statement (a damaged file) fails here already.
            if (!m_db->prepare(q, update)) return fail(m_db->failureText(q.lastError(), update));
            for (int i = 0; i < binds.size(); ++i)
                q.bindValue(i, m_db->bindable(binds[i]));
            // The key binds after the SET values, at the position of the last placeholder.
            q.bindValue(binds.size(), key);
            if (!q.exec()) {
                m_db->noteEngineError(q.lastError(), update);
                return fail(m_db->failureText(q.lastError(), update));
            }
            // No row changed means another desk deleted this row after it was read.
            if (q.numRowsAffected() == 0)
                return fail(QStringLiteral("Record/Key deleted."));
        }
    }
    // The row is reread to show what the store holds; if that fails, the buffer is shown. The
    // record number becomes -1.
    Row row;
    if (loadByKey(key, &row))
        setCurrent(row, -1);
    else
        setCurrent(m_buffer, -1);
    m_bof = m_eof = false;
    m_error.clear();
    setState(State::Browse);
    emitModified();
    emit afterPost();
    emitScroll();
    return true;
}

void Table::cancel()
{
    if (!isEditing())
        return;
    // A cancelled insert restores the saved row and its record number; a cancelled edit keeps the
    // current row and drops only the buffer.
    if (m_state == State::Insert) {
        if (m_savedHasRow)
            setCurrent(m_savedRow, m_savedRecNo);
        else
            clearCurrent();
    }
    m_buffer.clear();
    setState(State::Browse);
    emitScroll();
}

bool Table::remove()
{
    if (!isActive())
        return fail(QStringLiteral("Cannot perform this operation on a closed dataset"));
    // Deleting during an insert only discards the new row; an edit in progress is discarded before
    // deleting.
    if (m_state == State::Insert) {
        cancel();
        return true;
    }
    if (m_state == State::Edit)
        cancel();
    if (!m_hasRow)
        return fail(QStringLiteral("Cannot perform this operation on an empty dataset"));
    QSqlQuery q(m_db->connection());
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE \"Num\" = ?").arg(quoted(m_def.name));
    if (!m_db->prepare(q, sql)) return fail(m_db->failureText(q.lastError(), sql));
    q.bindValue(0, rowKey());
    if (!q.exec()) {
        m_db->noteEngineError(q.lastError(), sql);
        return fail(m_db->failureText(q.lastError(), sql));
    }
    const Row old = m_current;
    const int oldRec = m_recNo;
    Row row;
    QVariantList binds;
    // After a delete, the row that followed takes the same number. Example: deleting row 3 of 5
    // makes the old row 4 current as 3; deleting the last row moves to the one before it.
    const QString where = seekSql(old, true, &binds);
    if (fetchOne(where, binds, false, 0, &row)) {
        setCurrent(row, oldRec);
    } else {
        binds.clear();
        const QString back = seekSql(old, false, &binds);
        if (fetchOne(back, binds, true, 0, &row))
            setCurrent(row, oldRec > 0 ? oldRec - 1 : -1);
        else
            clearCurrent();
    }
    m_eof = m_bof = !m_hasRow;
    emitModified();
    emit afterDelete();
    emitScroll();
    return true;
}
