#pragma once

#include "DeskLocks.h"
#include "StoreEngine.h"

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <unordered_map>

struct TableDef;

// The one connection `database` to the tables: those of a data folder, or a database on a server
// that several desks share (see StoreLocation). What differs between the two lives in the engine
// (StoreEngine: FileEngine, ServerEngine); this class keeps what they share: statements with named
// values, transactions, and a lost server connection made again. In a folder every table file is
// attached under its table name, so statements name and join tables freely. Commits are durable
// (synchronous writes) and spanning files stays atomic (rollback journals, not WAL, which also
// keeps shared network folders working for a second desk).
class Database : public QObject
{
    Q_OBJECT
public:
    explicit Database(QObject* parent = nullptr);
    ~Database() override;

    // A folder path or a server location (StoreLocation). openedAhead: a connection to the same
    // folder that FileEngine::openAhead() opened and handed to this thread; it is taken over.
    bool open(const QString& dataFolder, QString* error, const QString& openedAhead = QString());
    void close();
    bool isOpen() const;
    const QString& dataFolder() const { return m_folder; }
    QSqlDatabase connection() const;
    QString connectionName() const { return m_name; }
    // What differs between the engines; the engine of the location last opened.
    StoreEngine& engine() const { return *m_engine; }
    // Tests that must know which engine they run on.
    bool isServer() const { return m_engine->isServer(); }
    // The statement as this engine spells it.
    QString sql(const QString& statement) const;
    // The engine's own spelling of a statement that differs between the engines.
    QString sql(const EngineSql& statement) const { return m_engine->pick(statement); }
    bool prepare(QSqlQuery& q, const QString& statement) const;
    // A value as this engine takes it: yes/no fields are 0 and 1 on both.
    QVariant bindable(const QVariant& value) const;
    // The row identity given by the last insert through this connection.
    QVariant lastInsertId(const QSqlQuery& insert) const;
    // After a failed statement: whether the server went away. The connection is then made again
    // at the next statement outside a transaction.
    void noteFailure();
    bool connectionLost() const { return m_lost; }
    // How often the connection was found dead: a step that sees this grow lost its connection
    // on the way (rather than finding the server still gone).
    int connectionsLost() const { return m_lostCount; }
    // Whether the connection died while a commit or a single write was on its way: the server
    // may or may not have done it. Set until the next transaction begins.
    bool lostOutcomeUnknown() const { return m_outcomeUnknown; }
    // Outside a transaction, makes a lost connection again; true when the connection is usable.
    // The work of a transaction cut off stays undone; it was never committed.
    bool reconnectIfLost(QString* error = nullptr);
    // The text to show for a failed statement: the engine's own, or a Korean one when the server
    // went away (the engine's text then goes to the log). Notes the failure as noteFailure() does.
    QString failureText(const QSqlError& e, const QString& statement = QString());
    // Whether a statement only reads (or only starts a transaction), so that one that found the
    // connection dead can be asked again on a new connection without doing anything twice.
    static bool isRepeatable(const QString& statement);

    // Korean texts of a lost server connection.
    static QString lostNothingWritten();
    static QString lostOutcomeUnknownText();
    static QString lostUnreachable();

    // Runs one statement with named values (keys with or without the colon). out receives the
    // executed query when given.
    // A statement with values and no result asked for (a write) is prepared once on this connection
    // and kept, as readRow() does.
    bool exec(const QString& sql, const QVariantMap& params = {}, QString* error = nullptr, QSqlQuery* out = nullptr);
    // Runs a statement and puts its first row into row (left empty when there is none). The
    // statement is prepared once on this connection and kept for the next time (look-ups run at
    // every card); it is reset after each run, so it holds no lock on a table file meanwhile.
    bool readRow(const QString& sql, const QVariantMap& params, QVariantList* row, QString* error = nullptr);
    // The same for every row: a short list read again and again (who is inside, a chart's counts).
    bool readRows(const QString& sql, const QVariantMap& params, QList<QVariantList>* rows, QString* error = nullptr);
    // How many statements are kept prepared on this connection.
    int preparedStatements() const { return int(m_prepared.size()); }
    // At most this many are kept; the one unused longest goes first.
    static constexpr int PreparedLimit = 64;
    // Write transaction that takes the write lock at once, so two desks queue instead of failing.
    bool begin(QString* error = nullptr);
    bool commit(QString* error = nullptr);
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    // The engine's text, or the refusal of a write into a damaged table file.
    static QString errorText(const class QSqlError& e);

    // A table file found damaged (by the start-up check, a rebuild, or the engine's "malformed"):
    // every statement that would write into it is refused with damagedMessage() from now on, so
    // the damage does not spread; reading goes on. The mark holds for that very file: a restore
    // that puts a new file in its place ends it. Files of a folder only; a server keeps its own.
    void markDamaged(const QString& fileName);
    // The marked files still in place.
    QStringList damagedFiles() const;
    static QString damagedMessage(const TableDef& def);
    // After a failed statement: the engine's "malformed" or "not a database" marks the files of
    // the tables the statement names that a quick check finds damaged.
    void noteEngineError(const class QSqlError& e, const QString& statement);
    // The Korean message for a server that cannot be reached or refuses the desk.
    static QString serverConnectError(const QString& location, const QString& engineText);

    // The other desks on the same data folder; kept across a close and an open of the same
    // folder, so a restore or rebuild holds its locks while it reopens.
    // None on a server, whose transactions queue the desks.
    DeskLocks* desks() const { return m_engine->desks(); }
    // The other desks with the data open: a restore or rebuild asks before it shuts them out.
    int otherDesks() const;
    // A restore or rebuild: no other desk writes or keeps the data open until endMaintenance().
    // Nothing to wait for on a server.
    bool beginMaintenance(QString* error);
    void endMaintenance();
    // A helper connection of a desk (a worker reading a list) is not another desk: it neither
    // shows itself to the others nor waits for them.
    void setHelperConnection(bool helper) { m_helper = helper; }

signals:
    void aboutToClose();
    void opened();
    // The server's connection was found dead and is made anew: statements prepared on the old one
    // are gone with it. Rows already copied from the server stay.
    void connectionReplaced();

private:
    bool run(const QString& sql, const QVariantMap& params, QString* error, QSqlQuery* out, QVariantList* row,
             QList<QVariantList>* rows);
    bool execOnce(const QString& sql, const QVariantMap& params, QString* error, QSqlQuery* out, QVariantList* row,
                  QList<QVariantList>* rows);
    bool execPrepared(const QString& sql, const QVariantMap& params, QString* error, QVariantList* row,
                      QList<QVariantList>* rows);
    void bindAll(QSqlQuery& q, const QVariantMap& params) const;
    // Drops every kept statement: the connection closes or is replaced, or the statements must be
    // checked again (a file found damaged refuses writes when a statement is prepared).
    void forgetPrepared();
    void useDriver(const QString& driver);
    // Takes over the connection opened ahead in place of this one's own (never opened).
    void adopt(const QString& openedAhead);

    QString m_name;
    std::unique_ptr<StoreEngine> m_engine;
    bool m_lost = false;
    int m_lostCount = 0;
    bool m_outcomeUnknown = false;
    QString m_folder;
    bool m_inTransaction = false;
    bool m_commitFailed = false;
    bool m_helper = false;
    struct Prepared
    {
        QSqlQuery query;
        quint64 used = 0;
    };
    std::unordered_map<QString, Prepared> m_prepared;
    quint64 m_useTick = 0;
};
