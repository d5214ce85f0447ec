#pragma once

#include "VerifiedCopy.h"

#include <QLibrary>
#include <QString>

// A messaging service's closed library in AppPaths::dataDir(), loaded at run time. The library
// comes from the network, so it is loaded only when its SHA-256 digest equals the one the
// administrator trusts (a system setting); any other copy is deleted before anything of it runs.
// The bytes checked are the bytes loaded: the file is read once and loaded from those bytes, held
// where no other account can change them (see VerifiedCopy).
class TrustedLibrary
{
public:
    // baseName as the service names it ("surem"); digestKey the system setting of its digest.
    TrustedLibrary(const QString& baseName, const QString& digestKey);
    ~TrustedLibrary();

    TrustedLibrary(const TrustedLibrary&) = delete;
    TrustedLibrary& operator=(const TrustedLibrary&) = delete;

    // The platform's shared library name: "surem.dll" on Windows, "libsurem.so" on Linux.
    static QString platformFileName(const QString& baseName);
    // Lower-case hex SHA-256 of a file or of bytes; empty when the file cannot be read.
    static QString sha256(const QString& path);
    static QString sha256Of(const QByteArray& content);
    // The trusted digest of a system setting, in lower case; empty trusts nothing.
    static QString trustedDigest(const QString& digestKey);

    // What is wrong with code whose digest is not trusted; empty when it is.
    static QString refusal(const QString& fileName, const QString& digestKey, const QString& digest);

    const QString& baseName() const { return m_baseName; }
    const QString& digestKey() const { return m_digestKey; }
    QString fileName() const { return platformFileName(m_baseName); }
    QString path() const;
    bool fileExists() const;

    // Loads the library. False when it is missing, untrusted or a link (the file is then deleted
    // and *message says so), when its private copy cannot be written (*message says so) or when
    // it is not loadable (*message empty, errorString() tells).
    bool load(QString* message);
    void unload();
    bool isLoaded() const { return m_library.isLoaded(); }
    QFunctionPointer resolve(const char* symbol);
    QString errorString() const { return m_library.errorString(); }

private:
    QString m_baseName;
    QString m_digestKey;
    VerifiedCopy m_copy;
    QLibrary m_library;
};
