#pragma once

#include <QString>

// Where the tables live: a data folder of table files (the default), or a database on a
// PostgreSQL server that several desks share. Either is carried as one text, so everything
// that hands the data's place around stays the same; only the store looks inside.
struct ServerAddress
{
    QString host;
    int port = 5432;
    QString database;
    QString user;
    // A connection service from the user's service file; the other fields may then be empty.
    QString service;
};

namespace StoreLocation {
// "postgresql://user@host:port/database" (or "postgresql:///?service=name") for a server.
bool isServer(const QString& location);
QString fromServer(const ServerAddress& address);
bool parse(const QString& location, ServerAddress* address);
// What a message names: the folder, or "database on host:port".
QString describe(const QString& location);
// A server named by a file of KEY=VALUE lines (host, port, user, database, passfile), as the
// throwaway server's start script writes it for the tests and benchmarks. passFile gets the
// password file to hand to PostgreSQL (PGPASSFILE). False when the file names no server.
bool readServerFile(const QString& path, ServerAddress* address, QString* passFile);
// The URI that opens a table file, with the characters that mean something in a URI escaped;
// query is what follows "?" ("mode=rw", "mode=ro&immutable=1").
QString fileUri(const QString& path, const QString& query = QStringLiteral("mode=rw"));
} // namespace StoreLocation
