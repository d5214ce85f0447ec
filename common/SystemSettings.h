#pragma once

#include <QString>

// Values an administrator may change without rebuilding: "System.ini" beside the executable,
// section [System]. A missing file or key gives the built-in default. Every key is listed,
// with its default, in defaultValue() and in the README.
class SystemSettings
{
public:
    static QString fileName() { return QStringLiteral("System.ini"); }
    static QString value(const QString& key);
    static int intValue(const QString& key);
    static QString defaultValue(const QString& key);
};
