#include "SystemSettings.h"

#include "AppPaths.h"
#include "IniFile.h"

#include <QHash>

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

QString SystemSettings::value(const QString& key)
{
    IniFile ini(AppPaths::configFile(fileName()));
    if (!ini.valueExists(QStringLiteral("System"), key)) return defaultValue(key);
    return ini.readString(QStringLiteral("System"), key);
}

int SystemSettings::intValue(const QString& key, int min, int max)
{
    bool ok = false;
    const int v = value(key).trimmed().toInt(&ok);
    // Not a whole number, or out of range: the built-in value, never a silent zero.
    if (!ok || v < min || v > max) return defaultValue(key).toInt();
    return v;
}
