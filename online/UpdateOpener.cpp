/*
 * Update command: run() verifies the utility in the data folder and starts it only when its digest
 * equals the trusted one. It deletes a copy that does not match, and it offers the download when
 * no file is there. One VerifiedCopy is used for both the hash and the start, so what runs is the
 * bytes that were hashed. logOut() is called last on every path.
 */
#include "UpdateOpener.h"

#include "AppPaths.h"
#include "Dialogs.h"
#include "LoginState.h"
#include "ShellOpen.h"
#include "SystemSettings.h"
#include "TFrmDownload.h"
#include "VerifiedCopy.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace {
const QString kCaption = QStringLiteral("프로그램 업데이트");
}

QString UpdateOpener::utilityFileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("Vorlet.exe");
#else
    return QStringLiteral("Vorlet");
#endif
}

QString UpdateOpener::utilityPath()
{
    return AppPaths::dataFile(utilityFileName());
}

QString UpdateOpener::sha256(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f)) return QString();
    // toHex() gives lower-case hex, which matches the lower-cased trusted value.
    return QString::fromLatin1(hash.result().toHex());
}

QString UpdateOpener::trustedDigest()
{
    // Lower-cased, so a digest written in upper case in the setting still compares equal.
    return SystemSettings::value(QStringLiteral("UpdaterSha256")).trimmed().toLower();
}

QString UpdateOpener::untrustedMessage()
{
    return QStringLiteral("업데이트 유틸리티가 관리자가 승인한 파일과 다릅니다.\r"
                          "안전을 위해 실행하지 않고 지웠습니다.\r\r관리자에게 문의하세요.");
}

QString UpdateOpener::nothingTrustedMessage()
{
    return QStringLiteral("승인된 업데이트 유틸리티가 지정되어 있지 않습니다.\r"
                          "안전을 위해 실행하지 않고 지웠습니다.\r\r"
                          "관리자가 System.ini의 UpdaterSha256에 유틸리티의 SHA-256 값을 적어야 합니다.");
}

QString UpdateOpener::startFailedMessage()
{
    return QStringLiteral("업데이트 유틸리티를 실행할 수 없습니다.");
}

void UpdateOpener::run(QWidget* parent, LoginState& login)
{
    const QString path = utilityPath();
    // exists() follows links and reports false for a broken one; isSymLink() sends such a link to
    // the verify-and-delete path instead of the download offer.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        const QString trusted = trustedDigest();
        // Started from the very bytes hashed, read once without following a link and held where
        // no other account can change them.
        VerifiedCopy copy;
        copy.read(path);
        if (!trusted.isEmpty() && copy.digest() == trusted) {
            // An empty program means the copy could not be placed, and then no start is tried.
            const QString program = copy.placeCopy(utilityFileName(), true);
            // A memory file reaches the utility through the descriptor it inherits, only for this start.
            copy.setInherited(true);
            const bool started = !program.isEmpty() && ShellOpen::start(program, AppPaths::dataDir());
            // Cleared right after the start, so no later process inherits the descriptor.
            copy.setInherited(false);
            if (started)
                copy.keepCopy();
            else
                Dialogs::error(parent, startFailedMessage(), kCaption);
        } else {
            QFile::remove(path);
            Dialogs::warning(parent, trusted.isEmpty() ? nothingTrustedMessage() : untrustedMessage(), kCaption);
        }
    } else if (Dialogs::question(parent, missingQuestion(), QString(), Dialogs::Kind::Information)) {
        TFrmDownload::execute(parent);
    }
    // Logs out on every path: started, refused, failed, downloaded or declined.
    login.logOut();
}
