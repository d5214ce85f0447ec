/*
 * Builds the seller details from SaleInfo.ini's [SalesInfo] section, taking each field from the
 * file when its key exists and otherwise from the named system setting.
 */
#include "SellerInfo.h"

#include "AppPaths.h"
#include "IniFile.h"
#include "SystemSettings.h"

SellerInfo SellerInfo::read()
{
    IniFile ini(AppPaths::configFile(QStringLiteral("SaleInfo.ini")));
    const QString section = QStringLiteral("SalesInfo");
    const auto value = [&](const char* key, const char* setting) {
        const QString k = QLatin1String(key);
        // Only the key's presence is tested, so a key that is there but empty still beats the
        // setting.
        return ini.valueExists(section, k) ? ini.readString(section, k) : SystemSettings::value(QLatin1String(setting));
    };
    SellerInfo s;
    s.home = value("Home", "SellerHome");
    s.email = value("Email", "SellerEmail");
    s.name = value("Name", "SellerName");
    s.tel = value("Tel", "SellerTel");
    return s;
}
