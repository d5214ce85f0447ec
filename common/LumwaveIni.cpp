/*
 * Reads and writes Lumwave.ini, building a fresh IniFile on the stored path for each call, so
 * every read sees what the last write left. The setters return false on a failed write and, when
 * given somewhere to put it, a message naming the file and IniFile's reason.
 */
#include "LumwaveIni.h"

#include "AppPaths.h"
#include "IniFile.h"

#include <QDir>

namespace {
// Each Xroshot value is its own section with this one key under it.
const QString kKey = QStringLiteral("0");
const QString kXroshotId = QStringLiteral("id");
const QString kTextReply = QStringLiteral("stel");
const QString kVoiceReply = QStringLiteral("ttel");
const QString kSuremSection = QStringLiteral("SUREMID");
const QString kSuremKey = QStringLiteral("USERID");

// The user is told which file could not be written.
bool failed(const QString& path, const QString& reason, QString* error)
{
    // error may be null; the result is false either way, so a caller can return it directly.
    if (error) *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason);
    return false;
}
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
    // A missing file counts as skin on, and a missing key reads as 1, so only a number other than
    // 1 turns it off.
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
    QString reason;
    // The && chain stops at the first failed write: later values stay unwritten, earlier ones stay
    // written, and reason holds that write's cause.
    if (ini.writeString(kXroshotId, kKey, values.id, &reason) &&
        ini.writeString(kTextReply, kKey, values.textReply, &reason) &&
        ini.writeString(kVoiceReply, kKey, values.voiceReply, &reason))
        return true;
    return failed(m_path, reason, error);
}

bool LumwaveIni::setSuremId(const QString& id, QString* error)
{
    QString reason;
    if (IniFile(m_path).writeString(kSuremSection, kSuremKey, id, &reason)) return true;
    return failed(m_path, reason, error);
}
