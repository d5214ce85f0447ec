#pragma once

#include "TrustedLibrary.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// The gateway's calling convention: the Windows library is built for stdcall.
#if defined(_WIN32) && !defined(_WIN64)
#define XROSHOT_CALL __stdcall
#else
#define XROSHOT_CALL
#endif

// The Xroshot service's closed gateway library "x_msggate_r" with its six entry points. Every
// text goes to the library as zero-terminated CP949 bytes and comes back the same way.
class XroshotLibrary
{
public:
    // Called by the library, on a thread of its choosing, with each batch's outcome: the 4th
    // argument is the status code, the 5th the batch number, the 7th the charge.
    using ResultCallback = int32_t(XROSHOT_CALL*)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                                  int32_t);

    using BindFn = int32_t(XROSHOT_CALL*)(int32_t one, const char* id, const char* password, const char* domain,
                                          int32_t one2, ResultCallback callback, int32_t zero1, int32_t zero2,
                                          int32_t* status);
    using UserInfoFn = int32_t(XROSHOT_CALL*)(const char* id, const char* domain, const char* key, const char* address,
                                              char* number, char* unused, char* name, char* mobile, int32_t* status);
    using MoneyStatusFn = int32_t(XROSHOT_CALL*)(const char* id, const char* domain, const char* number,
                                                 const char* address, int32_t* v1, int32_t* v2, int32_t* v3,
                                                 int32_t* v4, int32_t* v5, int32_t* v6, int32_t* v7, int32_t* v8,
                                                 int32_t* v9, int32_t* v10, int32_t* v11, int32_t* status);
    using Submit2Fn = int32_t(XROSHOT_CALL*)(int32_t kind, int32_t one, int32_t one2, const char* id,
                                             const char* domain, const char* key, const char* address, int32_t batch,
                                             const char* subject, const char* sendTime, const char* reply,
                                             int32_t answers, int32_t count, const char* recipients,
                                             const char* message, const char* voice, int32_t zero, const char* empty);
    using UnbindFn = int32_t(XROSHOT_CALL*)(const char* id, const char* password);
    using SubmitFn = int32_t(XROSHOT_CALL*)();

    static constexpr int Carried = 1; // call result of a call that was carried out
    static constexpr int BufferSize = 32;

    // Everything of the account that the calls pass along, fixed at binding.
    struct Session
    {
        QString id;
        QString password;
        QString domain;
        QString key;     // the fixed number the account and send calls carry
        QString address; // the fixed address the account and send calls carry
    };

    struct UserInfo
    {
        QString number; // the account's Xroshot number
        QString unused;
        QString senderName;
        QString mobile;
    };

    struct MoneyStatus
    {
        int values[11] = {};
        int accountStatus() const { return values[0]; }
        int paymentMethod() const { return values[1]; }
        int balance() const { return values[3]; }
        // Sending needs an open account billed with the telephone bill.
        bool allowsSending() const;
    };

    enum class Kind
    {
        Text = 1,
        Voice = 2
    };

    struct Batch
    {
        Kind kind = Kind::Text;
        int number = 1;
        QString subject;
        QString sendTime; // "yyyyMMddhhmmss"
        QString reply;
        int answers = 0;
        int count = 0;
        QString recipients;
        QString message;
        QString voice;
    };

    XroshotLibrary();

    static QString baseName() { return QStringLiteral("x_msggate_r"); }
    static QString digestKey() { return QStringLiteral("XroshotSha256"); }

    // The service's settings.
    static QString domain();
    static QString clientKey();
    static QString clientAddress();
    // A session of an account with the current settings.
    static Session session(const QString& id, const QString& password);

    TrustedLibrary& file() { return m_library; }
    // Loads the trusted library and resolves its entry points; false when it is missing, untrusted
    // or lacks an entry point (*message says why, when there is something to say).
    bool load(QString* message);
    void unload();
    bool isLoaded() const { return m_library.isLoaded() && m_bind; }

    int bind(const Session& session, ResultCallback callback, int* status);
    int userInfo(const Session& session, UserInfo* info, int* status);
    int moneyStatus(const Session& session, const QString& number, MoneyStatus* money, int* status);
    int submit(const Session& session, const Batch& batch);
    int unbind(const Session& session);

private:
    void clearEntryPoints();

    TrustedLibrary m_library;
    BindFn m_bind = nullptr;
    UserInfoFn m_userInfo = nullptr;
    MoneyStatusFn m_money = nullptr;
    Submit2Fn m_submit2 = nullptr;
    UnbindFn m_unbind = nullptr;
    SubmitFn m_submit = nullptr;
};
