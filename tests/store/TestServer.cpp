/*
 * Creates throwaway PostgreSQL databases for the store tests on the server named by the file in
 * the test environment variable, and drops them when the process ends. env() reads that file once
 * and exports its password file. newDatabase() creates a uniquely named database through the
 * maintenance connection from adminLocation() and records the name in the list behind made(). A
 * post routine registered with that list drops every recorded name. useForAlias() points the
 * program's alias at such a database unless an alias of that name already exists.
 */
#include "TestServer.h"

#include "AliasConfig.h"
#include "DataFolder.h"
#include "Database.h"
#include "StoreLocation.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>

namespace {
struct ServerEnv
{
    bool read = false;
    ServerAddress address;
};

const ServerEnv& env()
{
    // Initialised on first use only; read stays false when the variable is unset or its file
    // cannot be read, and newDatabase() then refuses.
    static const ServerEnv e = [] {
        ServerEnv out;
        QString passFile;
        out.read = StoreLocation::readServerFile(qEnvironmentVariable("ENTRYLOGIX_TEST_PG"), &out.address, &passFile);
        // PGPASSFILE is the libpq variable naming a password file; it is set here, before
        // adminLocation() or newDatabase() open any connection.
        if (!passFile.isEmpty()) qputenv("PGPASSFILE", passFile.toLocal8Bit());
        return out;
    }();
    return e;
}

// Databases made by this process, dropped at its end.
struct Made
{
    QMutex lock;
    QStringList names;
    void dropAll()
    {
        if (names.isEmpty()) return;
        Database admin;
        QString error;
        if (!admin.open(TestServer::adminLocation(), &error)) return;
        // WITH (FORCE) has the server end sessions still connected to a database instead of
        // refusing the drop; IF EXISTS keeps a database already gone from raising an error.
        for (const QString& n : names) admin.exec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(n));
        admin.close();
        names.clear();
    }
};

Made& made()
{
    static Made m;
    // Registering inside made() puts the drop routine in place before any name can be recorded,
    // because newDatabase() calls made() before creating anything.
    static const bool registered = [] {
        // Before the application and its drivers go.
        qAddPostRoutine([] { made().dropAll(); });
        return true;
    }();
    Q_UNUSED(registered);
    return m;
}
} // namespace

bool TestServer::wanted()
{
    return !qgetenv("ENTRYLOGIX_TEST_PG").isEmpty();
}

QString TestServer::adminLocation()
{
    ServerAddress a = env().address;
    if (a.database.isEmpty()) a.database = QStringLiteral("postgres");
    return StoreLocation::fromServer(a);
}

QString TestServer::newDatabase(QString* error)
{
    if (!env().read) {
        *error = QStringLiteral("ENTRYLOGIX_TEST_PG names no readable server file");
        return QString();
    }
    made();
    // Id128 gives 32 hex digits without braces or dashes, so the name is 34 characters; the SQL
    // quotes it, which keeps its case.
    const QString name = QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128);
    {
        Database admin;
        if (!admin.open(adminLocation(), error)) return QString();
        // template0 is needed when encoding or collation differ from template1's; the C collation
        // and type give byte-order sorting.
        if (!admin.exec(QStringLiteral("CREATE DATABASE \"%1\" TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'").arg(name),
                        {}, error))
            return QString();
        admin.close();
    }
    {
        // Only a database whose CREATE succeeded is recorded, so the post routine drops only what
        // this process made.
        QMutexLocker locker(&made().lock);
        made().names << name;
    }
    ServerAddress a = env().address;
    a.database = name;
    return StoreLocation::fromServer(a);
}

bool TestServer::useForAlias(QString* error)
{
    AliasConfig config;
    if (!config.load(error)) return false;
    for (const QString& n : config.aliasNames()) {
        // A name matching in any case counts as the alias existing, and then nothing is created or
        // saved.
        if (n.compare(DataFolder::aliasName(), Qt::CaseInsensitive) == 0) return true;
    }
    const QString location = newDatabase(error);
    if (location.isEmpty()) return false;
    ServerAddress a;
    // The location is parsed back into its parts to fill the alias parameters; no password is
    // written among them.
    StoreLocation::parse(location, &a);
    config.addAlias(DataFolder::aliasName(), QStringLiteral("POSTGRESQL"),
                    {QStringLiteral("SERVER NAME=") + a.host, QStringLiteral("PORT=%1").arg(a.port),
                     QStringLiteral("DATABASE NAME=") + a.database, QStringLiteral("USER NAME=") + a.user});
    return config.save(error);
}
