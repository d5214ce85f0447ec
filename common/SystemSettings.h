#pragma once

#include <QString>

#include <climits>

// Values an administrator may change without rebuilding: "System.ini" in AppPaths::configDir(),
// section [System]. A missing file or key gives the built-in default. Every key is listed,
// with its default, in defaultValue() and in docs/settings.md.
// The file is parsed once and again only when it changes on disk (another path, size or time; a
// file changed in the last two seconds is parsed at every use), so a card checked at the desk
// costs a look at the file's date, not a parse.
class SystemSettings
{
public:
    static QString fileName() { return QStringLiteral("System.ini"); }
    static QString value(const QString& key);
    // A whole number within [min, max]; anything else gives the built-in default.
    static int intValue(const QString& key, int min = INT_MIN, int max = INT_MAX);
    static QString defaultValue(const QString& key);

    // False with a message for the user when the file is there but cannot be read; its values are
    // then the built-in ones (or those of the last good read). The start-up shows it and stops.
    static bool check(QString* error);

    // The keys the desk reads, typed.
    static int doubleScanSeconds() { return intValue(QStringLiteral("DoubleScanSeconds"), 0, 3600); }
    static bool checkSound() { return intValue(QStringLiteral("CheckSound"), 0, 1) == 1; }
    static QString sntpServer() { return value(QStringLiteral("SntpServer")).trimmed(); }
    static QString scrambleKey() { return value(QStringLiteral("ScrambleKey")); }
    static QString initialPassword() { return value(QStringLiteral("InitialPassword")); }

    static QString unreadableMessage(const QString& path, const QString& reason);
};
