#pragma once

#include "TrustedLibrary.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// The Surem service's closed library with its six C entry points. Every text goes to the library
// as zero-terminated CP949 bytes and comes back the same way.
class SuremLibrary
{
public:
    using UserLoginFn = int32_t (*)(const char* id, const char* password, char* name, char* reply1, char* reply2,
                                    char* reply3, int32_t* balance, int32_t* unitPrice);
    using UserCashCheckFn = int32_t (*)(const char* id, const char* partner, int32_t zero, int32_t* balance,
                                        int32_t* unitPrice);
    using SMSConnectFn = int32_t (*)(int32_t* handle);
    using SMSSendFn = int32_t (*)(int32_t handle, int32_t count, int32_t connectionSeq, int32_t sendSeq, const char* id,
                                  const char* senderName, const char* partner, const char* reseller, const char* hp1,
                                  const char* hp2, const char* hp3, const char* name, const char* reply1,
                                  const char* reply2, const char* reply3, const char* message, const char* date,
                                  const char* time, int32_t* balance, int32_t* unused);
    using SMSCloseFn = int32_t (*)(int32_t handle);
    using SMSUnitSendFn = int32_t (*)();

    struct Account
    {
        QString senderName;
        QString reply1, reply2, reply3;
        int balance = 0;
        int unitPrice = 0;
    };

    // What stays the same for every message of one send, encoded once.
    struct SendHeader
    {
        QByteArray id, senderName, partner, reseller, reply1, reply2, reply3, date, time;
    };

    SuremLibrary();

    static QString baseName() { return QStringLiteral("surem"); }
    static QString digestKey() { return QStringLiteral("SuremSha256"); }

    // The service's settings: its web host, the partner code and the reseller name sent along.
    static QString webHost();
    static QString partnerCode();
    static QString resellerName();

    TrustedLibrary& file() { return m_library; }
    // Loads the trusted library and resolves its entry points; false when it is missing, untrusted
    // or lacks an entry point (*message says why, when there is something to say).
    bool load(QString* message);
    void unload();
    bool isLoaded() const { return m_library.isLoaded() && m_login; }

    int userLogin(const QString& id, const QString& password, Account* account);
    int userCashCheck(const QString& id, int* balance, int* unitPrice);
    int smsConnect(int* handle);
    int smsSend(int handle, int count, int connectionSeq, int sendSeq, const SendHeader& header, const QString& hp1,
                const QString& hp2, const QString& hp3, const QString& name, const QString& message, int* balance);
    int smsClose(int handle);

    static SendHeader header(const QString& id, const QString& senderName, const QString& reply1, const QString& reply2,
                             const QString& reply3, const QString& date, const QString& time);

    static bool accepted(int code) { return code == 1 || code == 79; }
    static bool recipientRefused(int code) { return code == 0 || code == 11 || code == 78 || code == 80; }
    // How many messages a balance pays for; nothing when the library gives no price.
    static int possibleCount(int balance, int unitPrice) { return unitPrice > 0 ? balance / unitPrice : 0; }

private:
    void clearEntryPoints();

    TrustedLibrary m_library;
    UserLoginFn m_login = nullptr;
    UserCashCheckFn m_cashCheck = nullptr;
    SMSConnectFn m_connect = nullptr;
    SMSSendFn m_send = nullptr;
    SMSCloseFn m_close = nullptr;
    SMSUnitSendFn m_unitSend = nullptr;
};
