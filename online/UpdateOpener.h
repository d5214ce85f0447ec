#pragma once

#include <QString>

class LoginState;
class QWidget;

// The update command: starts the update utility from AppPaths::dataDir(), or offers its download.
// The utility is code from the network, so it runs only when its SHA-256 digest equals the one the
// administrator trusts (system setting UpdaterSha256); any other copy is deleted. What starts is the
// bytes that were hashed, held where no other account can change them (see VerifiedCopy). In every case
// the logged-in flag is cleared, and the caller closes the main window, which ends the program
// without the automatic backup.
class UpdateOpener
{
public:
    static void run(QWidget* parent, LoginState& login);

    // "Vorlet.exe" on Windows, "Vorlet" elsewhere.
    static QString utilityFileName();
    static QString utilityPath();
    // Lower-case hex SHA-256 of a file, empty when it cannot be read.
    static QString sha256(const QString& path);
    static QString trustedDigest();

    static QString missingQuestion()
    {
        return QStringLiteral("업데이트 유틸리티가 없습니다.\r\r유틸리티를 다운로드 할까요?");
    }
    static QString untrustedMessage();
    static QString nothingTrustedMessage();
    static QString startFailedMessage();
};
