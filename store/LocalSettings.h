#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

class Database;

// Settings that name this desk's own folders. A restore keeps them from the desk's settings and
// never takes them from an archive, which may come from another computer.
namespace LocalSettings {
// The fields of the settings row: BackupPath.
QStringList fields();
// Their values in the settings row the connection sees; the defaults of a new settings row when
// there is no row or it cannot be read.
QVariantMap read(Database& db);
// The same from a settings table file, read-only; the defaults when the file cannot be read.
QVariantMap readFile(const QString& setupFile);
// Writes the values into every settings row; a table without a row gets the default row first.
bool apply(Database& db, const QVariantMap& values, QString* error);
bool applyToFile(const QString& setupFile, const QVariantMap& values, QString* error);
} // namespace LocalSettings
