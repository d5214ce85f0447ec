#pragma once

#include <QString>

// The throwaway database server that a second run of the store tests uses: ENTRYLOGIX_TEST_PG
// names the file its start script wrote (host, port, user, password file). Each store made for a
// test is a fresh database of its own on it, dropped when the process ends.
namespace TestServer {
bool wanted();
// Makes a fresh database; returns its location, or an empty text with error set.
QString newDatabase(QString* error);
// Points the program's alias at a fresh database, unless the alias exists already.
bool useForAlias(QString* error);
// A connection to the server's own maintenance database, for what a test does behind the program.
QString adminLocation();
} // namespace TestServer
