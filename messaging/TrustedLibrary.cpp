/*
 * Loads a shared library from the data folder only after the digest of one read of its bytes, held
 * by VerifiedCopy, equals the digest in a system setting. A missing setting or a different digest
 * deletes the file and gives a message. load reads the file into m_copy and asks refusal for a
 * verdict. It then has m_copy place a loadable copy and points m_library at that copy. unload and
 * the destructor unload the library and remove the copy.
 */
#include "TrustedLibrary.h"

#include "AppPaths.h"
#include "SystemSettings.h"
#include "VerifiedCopy.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

TrustedLibrary::TrustedLibrary(const QString& baseName, const QString& digestKey)
    : m_baseName(baseName), m_digestKey(digestKey)
{
}

TrustedLibrary::~TrustedLibrary()
{
    // QLibrary does not unload when it is destroyed, so this call unloads the library and removes
    // its placed copy.
    unload();
}

QString TrustedLibrary::platformFileName(const QString& baseName)
{
#if defined(Q_OS_WIN)
    // For example, the base name "x_msggate_r" gives "x_msggate_r.dll" here,
    // "libx_msggate_r.dylib" on macOS and "libx_msggate_r.so" elsewhere.
    return baseName + QStringLiteral(".dll");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("lib") + baseName + QStringLiteral(".dylib");
#else
    return QStringLiteral("lib") + baseName + QStringLiteral(".so");
#endif
}

QString TrustedLibrary::sha256(const QString& path)
{
    QFile f(path);
    // An unreadable file gives an empty string, which a readable file never does, since a hash is
    // 64 hex characters.
    if (!f.open(QIODevice::ReadOnly)) return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // addData reads the device to its end and is false when a read fails.
    if (!hash.addData(&f)) return QString();
    // toHex writes lower case, which matches trustedDigest lower-casing the setting.
    return QString::fromLatin1(hash.result().toHex());
}

QString TrustedLibrary::sha256Of(const QByteArray& content)
{
    return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
}

QString TrustedLibrary::trustedDigest(const QString& digestKey)
{
    // Trimming and lowering let an upper-case value or stray blanks in the setting still equal the
    // hex that sha256 produces.
    return SystemSettings::value(digestKey).trimmed().toLower();
}

QString TrustedLibrary::refusal(const QString& fileName, const QString& digestKey, const QString& digest)
{
    const QString trusted = trustedDigest(digestKey);
    // With no digest set, every file is refused; the message names the setting key to fill in.
    if (trusted.isEmpty())
        return QStringLiteral("승인된 %1 파일이 지정되어 있지 않습니다.\r"
                              "안전을 위해 불러오지 않고 지웠습니다.\r\r"
                              "관리자가 System.ini의 %2에 파일의 SHA-256 값을 적어야 합니다.")
            .arg(fileName, digestKey);
    // An exact string comparison, so the digest passed in must already be lower-case hex.
    if (digest != trusted)
        return QStringLiteral("%1 파일이 관리자가 승인한 파일과 다릅니다.\r"
                              "안전을 위해 불러오지 않고 지웠습니다.\r\r관리자에게 문의하세요.")
            .arg(fileName);
    return QString();
}

QString TrustedLibrary::path() const
{
    return AppPaths::dataFile(fileName());
}

bool TrustedLibrary::fileExists() const
{
    return QFileInfo::exists(path());
}

bool TrustedLibrary::load(QString* message)
{
    if (message) message->clear();
    if (m_library.isLoaded()) return true;
    const QString file = path();
    const QFileInfo info(file);
    // A dangling link makes exists() false but is still a link, so it goes on to the read rather
    // than returning early. A truly missing file returns false with the message left empty.
    if (!info.exists() && !info.isSymLink()) return false;
    // The bytes hashed are the bytes loaded: read once (a link is refused) and loaded from where
    // no other account can rename or write anything, so swapping the file or its folder in the
    // program folder meanwhile cannot slip other code in.
    m_copy.read(file);
    const QString why = refusal(fileName(), m_digestKey, m_copy.digest());
    if (!why.isEmpty()) {
        // Only the file in the data folder is deleted; nothing has been loaded from it yet.
        QFile::remove(file);
        if (message) *message = why;
        return false;
    }
    QString error;
    const QString loadable = m_copy.placeCopy(fileName(), false, &error);
    if (loadable.isEmpty()) {
        if (message) *message = QStringLiteral("%1 파일을 불러올 수 없습니다: %2").arg(fileName(), error);
        return false;
    }
    // The library loads from the placed copy, never from path().
    m_library.setFileName(loadable);
    // A memory file stays open while the library is loaded: its name names only it meanwhile.
    if (m_library.load()) return true;
    // On a failed load the message stays empty; errorString() gives the reason.
    m_copy.removeCopy();
    return false;
}

void TrustedLibrary::unload()
{
    if (m_library.isLoaded()) m_library.unload();
    // The copy is removed even when nothing was loaded, so unload can run when nothing is loaded.
    m_copy.removeCopy();
}

QFunctionPointer TrustedLibrary::resolve(const char* symbol)
{
    // Returns null when the symbol is absent or no library is loaded.
    return m_library.resolve(symbol);
}
