#include "SystemSettings.h"

#include "AppPaths.h"
#include "IniFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {
const QHash<QString, QString>& defaults()
{
    // Later subsystems add their keys here.
    static const QHash<QString, QString> table = {
        {QStringLiteral("SntpServer"), QStringLiteral("time.bora.net")},
        {QStringLiteral("ScrambleKey"), QStringLiteral("Lw7Ex2Qk")},
        {QStringLiteral("InitialPassword"), QStringLiteral("1234")},
        {QStringLiteral("DoubleScanSeconds"), QStringLiteral("10")},
        {QStringLiteral("CheckSound"), QStringLiteral("1")},
        {QStringLiteral("SerialCOM1"), QStringLiteral("/dev/ttyS0")},
        {QStringLiteral("SerialCOM2"), QStringLiteral("/dev/ttyS1")},
        {QStringLiteral("SerialCOM3"), QStringLiteral("/dev/ttyS2")},
        {QStringLiteral("SerialCOM4"), QStringLiteral("/dev/ttyS3")},
        {QStringLiteral("SerialCOM5"), QStringLiteral("/dev/ttyUSB0")},
        {QStringLiteral("SerialCOM6"), QStringLiteral("/dev/ttyUSB1")},
        {QStringLiteral("SerialCOM7"), QStringLiteral("/dev/ttyUSB2")},
        {QStringLiteral("SerialCOM8"), QStringLiteral("/dev/ttyUSB3")},
        {QStringLiteral("SellerHome"), QStringLiteral("http://www.entrylogix.co.kr")},
        {QStringLiteral("SellerEmail"), QStringLiteral("help@entrylogix.co.kr")},
        {QStringLiteral("SellerName"), QStringLiteral("엔트리로직스")},
        {QStringLiteral("SellerTel"), QStringLiteral("02-000-0000")},
        {QStringLiteral("DownloadHost"), QStringLiteral("www.entrylogix.co.kr")},
        {QStringLiteral("UpdaterSha256"), QString()},
        {QStringLiteral("SuremWebHost"), QStringLiteral("www.surem.com")},
        {QStringLiteral("SuremPartnerCode"), QStringLiteral("KM-R4T-QD")},
        {QStringLiteral("SuremReseller"), QStringLiteral("모라빅시스템")},
        {QStringLiteral("SuremTel"), QStringLiteral("02-000-0000")},
        {QStringLiteral("SuremSha256"), QString()},
        {QStringLiteral("XroshotSha256"), QString()},
        {QStringLiteral("XroshotDomain"), QStringLiteral("xroshot.com")},
        {QStringLiteral("XroshotWebHost"), QStringLiteral("www.xroshot.com")},
        {QStringLiteral("XroshotPartnerCode"), QStringLiteral("51728460")},
        {QStringLiteral("XroshotClientKey"), QStringLiteral("923167596689")},
        {QStringLiteral("XroshotClientAddress"), QStringLiteral("127.0.0.1")},
    };
    return table;
}
} // namespace

QString SystemSettings::defaultValue(const QString& key)
{
    return defaults().value(key);
}

namespace {
// The last parse of the file, with what identified the file then. Windows and the clock's
// thread read it, hence the lock.
struct Parsed
{
    QString path;
    bool existed = false;
    qint64 size = -1;
    QDateTime modified;
    QHash<QString, QString> values; // keys in lower case
    QString error;
};

QMutex& parsedLock()
{
    static QMutex lock;
    return lock;
}

Parsed& parsed()
{
    static Parsed p;
    return p;
}

// Parses the file again when it is not the one parsed last; called with the lock held.
const Parsed& current()
{
    Parsed& p = parsed();
    const QString path = AppPaths::configFile(SystemSettings::fileName());
    const QFileInfo info(path);
    const bool exists = info.exists();
    const qint64 size = exists ? info.size() : -1;
    const QDateTime modified = exists ? info.lastModified() : QDateTime();
    // A file time has the kernel's coarse tick: two writes of the same size within one tick look
    // alike. Until a file is a little older than that, it is parsed at every use. (File times are
    // the system's, not the program's clock.)
    const bool settled = !exists || modified.msecsTo(QDateTime::currentDateTime()) > 2000;
    if (settled && p.size != -2 && p.path == path && p.existed == exists && p.size == size && p.modified == modified)
        return p;
    p.path = path;
    p.existed = exists;
    p.size = size;
    p.modified = modified;
    QHash<QString, QString> values;
    QString reason;
    if (IniFile(path).readSectionValues(QStringLiteral("System"), &values, &reason)) {
        p.values = std::move(values);
        p.error.clear();
    } else {
        // Try again at the next use; until then the last good values stand.
        p.size = -2;
        p.error = SystemSettings::unreadableMessage(path, reason);
    }
    return p;
}
} // namespace

QString SystemSettings::unreadableMessage(const QString& path, const QString& reason)
{
    return QStringLiteral("설정 파일을 읽지 못했습니다.\r\r%1\r%2").arg(QDir::toNativeSeparators(path), reason);
}

bool SystemSettings::check(QString* error)
{
    QMutexLocker lock(&parsedLock());
    const Parsed& p = current();
    if (p.error.isEmpty()) return true;
    if (error) *error = p.error;
    return false;
}

QString SystemSettings::value(const QString& key)
{
    QMutexLocker lock(&parsedLock());
    const Parsed& p = current();
    const auto it = p.values.constFind(key.toLower());
    if (it == p.values.constEnd()) return defaultValue(key);
    return *it;
}

int SystemSettings::intValue(const QString& key, int min, int max)
{
    bool ok = false;
    const int v = value(key).trimmed().toInt(&ok);
    // Not a whole number, or out of range: the built-in value, never a silent zero.
    if (!ok || v < min || v > max) return defaultValue(key).toInt();
    return v;
}
