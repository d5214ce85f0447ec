#include "LumwaveIni.h"

#include "AppPaths.h"
#include "IniFile.h"

namespace {
const QString kKey = QStringLiteral("0");
const QString kXroshotId = QStringLiteral("id");
const QString kTextReply = QStringLiteral("stel");
const QString kVoiceReply = QStringLiteral("ttel");
const QString kSuremSection = QStringLiteral("SUREMID");
const QString kSuremKey = QStringLiteral("USERID");
} // namespace

LumwaveIni::LumwaveIni() : m_path(AppPaths::configFile(QStringLiteral("Lumwave.ini"))) {}

LumwaveIni::LumwaveIni(const QString& path) : m_path(path) {}

bool LumwaveIni::exists() const
{
    return IniFile(m_path).fileExists();
}

bool LumwaveIni::skinEnabled() const
{
    const IniFile ini(m_path);
    if (!ini.fileExists()) return true;
    return ini.readInteger(QStringLiteral("VerInfo"), QStringLiteral("SKIN"), 1) == 1;
}

LumwaveIni::Xroshot LumwaveIni::xroshot() const
{
    const IniFile ini(m_path);
    return {ini.readString(kXroshotId, kKey), ini.readString(kTextReply, kKey), ini.readString(kVoiceReply, kKey)};
}

QString LumwaveIni::suremId() const
{
    return IniFile(m_path).readString(kSuremSection, kSuremKey);
}

bool LumwaveIni::setXroshot(const Xroshot& values, QString* error)
{
    IniFile ini(m_path);
    return ini.writeString(kXroshotId, kKey, values.id, error) &&
           ini.writeString(kTextReply, kKey, values.textReply, error) &&
           ini.writeString(kVoiceReply, kKey, values.voiceReply, error);
}

bool LumwaveIni::setSuremId(const QString& id, QString* error)
{
    return IniFile(m_path).writeString(kSuremSection, kSuremKey, id, error);
}
