#pragma once

#include "DeskLocks.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

#include <memory>

class QSqlQuery;

// The one connection `database` to the tables of the data folder. Every table file is attached
// under its table name, so statements name and join tables freely. Commits are durable
// (synchronous writes) and spanning files stays atomic (rollback journals, not WAL, which also
// keeps shared network folders working for a second desk).
class Database : public QObject
{
    Q_OBJECT
public:
    explicit Database(QObject* parent = nullptr);
    ~Database() override;

    bool open(const QString& dataFolder, QString* error);
    void close();
    bool isOpen() const;
    const QString& dataFolder() const { return m_folder; }
    QSqlDatabase connection() const;
    QString connectionName() const { return m_name; }

    // Runs one statement with named values (keys with or without the colon). out receives the
    // executed query when given.
    bool exec(const QString& sql, const QVariantMap& params = {}, QString* error = nullptr, QSqlQuery* out = nullptr);
    // Write transaction that takes the write lock at once, so two desks queue instead of failing.
    bool begin(QString* error = nullptr);
    bool commit(QString* error = nullptr);
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    static QString errorText(const class QSqlError& e);

    // The other desks on the same data folder; kept across a close and an open of the same
    // folder, so a restore or rebuild holds its locks while it reopens.
    DeskLocks* desks() const { return m_desks.get(); }
    // A helper connection of a desk (a worker reading a list) is not another desk: it neither
    // shows itself to the others nor waits for them.
    void setHelperConnection(bool helper) { m_helper = helper; }

signals:
    void aboutToClose();
    void opened();

private:
    QString m_name;
    QString m_folder;
    bool m_inTransaction = false;
    std::unique_ptr<DeskLocks> m_desks;
    bool m_helper = false;
};
