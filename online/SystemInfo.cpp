/*
 * Collects the operating system's name and version, the registered owner and organisation, and
 * total memory. gather() returns a copy of the facts installed by setFixed() when there are any,
 * otherwise it reads the platform afresh on each call. On Windows the values come from
 * RtlGetVersion, the registry and GlobalMemoryStatusEx; elsewhere they come from QSysInfo, the
 * user's account, the environment and sysconf. Each text is capped to 255 characters, and a field
 * whose query fails stays empty or zero. groupThousands() and memoryLine() format the memory for
 * display.
 */
#include "SystemInfo.h"

#include <QSysInfo>

#ifdef Q_OS_WIN
#include <QSettings>
#include <windows.h>
#else
#include <QByteArray>
#include <pwd.h>
#include <unistd.h>
#endif

namespace {

// Not owned: the facts passed to setFixed() must outlive every gather() made while they are
// installed.
const SystemInfo* g_fixed = nullptr;

QString capped(const QString& text)
{
    // Keeps the first 255 UTF-16 units; shorter text is returned unchanged.
    return text.left(255);
}

#ifdef Q_OS_WIN
using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOEXW*);

// The version query that tells the truth whatever the program's manifest says.
bool windowsVersion(OSVERSIONINFOEXW* info)
{
    ZeroMemory(info, sizeof(*info));
    info->dwOSVersionInfoSize = sizeof(*info);
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    // RtlGetVersion is looked up at run time, and a zero return means success. If the lookup or
    // the call fails, name, version, owner and organisation all stay empty.
    auto query = ntdll ? reinterpret_cast<RtlGetVersionFn>(GetProcAddress(ntdll, "RtlGetVersion")) : nullptr;
    return query && query(info) == 0;
}
#endif

} // namespace

void SystemInfo::setFixed(const SystemInfo* facts)
{
    g_fixed = facts;
}

SystemInfo SystemInfo::gather()
{
    return g_fixed ? *g_fixed : fromPlatform();
}

SystemInfo SystemInfo::fromPlatform()
{
    SystemInfo s;
#ifdef Q_OS_WIN
    OSVERSIONINFOEXW v;
    if (windowsVersion(&v)) {
        switch (v.dwPlatformId) {
        case 0:
            s.osName = QStringLiteral("Windows 3.1");
            break;
        case 1:
            s.osName = QStringLiteral("Windows 95");
            break;
        case 2:
            s.osName = QStringLiteral("Windows NT");
            break;
        default:
            s.osName = QStringLiteral("???");
            break;
        }
        // The build number keeps only its low 16 bits. For example, 10, 0 and build 19045 with an
        // empty service-pack text give "10.0 (19045.)".
        s.version = QString::asprintf("%d.%d (%d.%ls)", int(v.dwMajorVersion), int(v.dwMinorVersion),
                                      int(v.dwBuildNumber & 0xFFFF), v.szCSDVersion);
        QString key;
        // Only platform ids 1 and 2 have a registry key, so for any other id the owner and
        // organisation stay empty.
        if (v.dwPlatformId == 1)
            key = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion");
        else if (v.dwPlatformId == 2)
            key = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion");
        if (!key.isEmpty()) {
            // Registry64Format reads the 64-bit registry view, even from a 32-bit process.
            QSettings reg(key, QSettings::Registry64Format);
            s.owner = reg.value(QStringLiteral("RegisteredOwner")).toString();
            s.organisation = reg.value(QStringLiteral("RegisteredOrganization")).toString();
        }
    }
    MEMORYSTATUSEX memory;
    memory.dwLength = sizeof(memory);
    if (GlobalMemoryStatusEx(&memory)) s.totalMemoryKb = qint64(memory.ullTotalPhys / 1024);
#else
    s.osName = QSysInfo::prettyProductName();
    // The text begins with a space; kernel "linux" version "6.1.0" gives " (linux 6.1.0)".
    s.version = QStringLiteral(" (%1 %2)").arg(QSysInfo::kernelType(), QSysInfo::kernelVersion());
    // The user's full name is the first field of the account's comment.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_gecos)
        s.owner = QString::fromLocal8Bit(pw->pw_gecos).section(QLatin1Char(','), 0, 0).trimmed();
    s.organisation = qEnvironmentVariable("ORGANIZATION").trimmed();
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // The product is computed as qint64, so a 32-bit long cannot overflow on large memory.
    if (pages > 0 && pageSize > 0) s.totalMemoryKb = qint64(pages) * pageSize / 1024;
#endif
    s.osName = capped(s.osName);
    s.version = capped(s.version);
    s.owner = capped(s.owner);
    s.organisation = capped(s.organisation);
    return s;
}

QString SystemInfo::groupThousands(qint64 value)
{
    // "#,###" shows nothing for zero.
    if (value == 0) return QString();
    const bool negative = value < 0;
    QString digits = QString::number(negative ? -value : value);
    // Commas go in from the right every three digits. For "1234567", i = 4 gives "1234,567", i = 1
    // gives "1,234,567", and i = -2 ends the loop.
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return negative ? QLatin1Char('-') + digits : digits;
}

QString SystemInfo::memoryLine() const
{
    // Kilobytes are truncated to whole megabytes. 16,658,080 KB gives "16,267 MB", while less than
    // 1 MB gives " MB", since zero formats as empty.
    return groupThousands(totalMemoryKb / 1024) + QStringLiteral(" MB");
}
