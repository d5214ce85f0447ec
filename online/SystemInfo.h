#pragma once

#include <QString>

// Facts about this computer for the about box: the operating system, its registered owner and
// organisation, and the memory. Tests install fixed facts.
class SystemInfo
{
public:
    QString osName;
    QString version;
    QString owner;
    QString organisation;
    qint64 totalMemoryKb = 0;

    // This computer's facts, or the fixed ones a test installed.
    static SystemInfo gather();
    // Installs fixed facts (not owned); nullptr goes back to this computer.
    static void setFixed(const SystemInfo* facts);

    // Name immediately followed by the version text.
    QString osLine() const { return osName + version; }
    // Whole megabytes, grouped by thousands, then " MB" ("2,047 MB").
    QString memoryLine() const;
    static QString groupThousands(qint64 value);

private:
    static SystemInfo fromPlatform();
};
