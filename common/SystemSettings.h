#pragma once

#include <QString>

#include <climits>

// Values an administrator may change without rebuilding: "System.ini" in AppPaths::configDir(),
// section [System]. A missing file or key gives the built-in default. Every key is listed,
// with its default, in defaultValue() and in the README.
class SystemSettings
{
public:
    static QString fileName() { return QStringLiteral("System.ini"); }
    static QString value(const QString& key);
    // A whole number within [min, max]; anything else gives the built-in default.
    static int intValue(const QString& key, int min = INT_MIN, int max = INT_MAX);
    static QString defaultValue(const QString& key);
};
