/*
 * Wraps the service's library, loaded through TrustedLibrary: load resolves its entry points by
 * name, and each wrapper encodes its QString arguments to CP949, calls the resolved function and
 * copies the outputs back. Every wrapper calls its function pointer directly, so load must have
 * succeeded first. smsConnect yields the handle that smsSend and smsClose take. The per-send
 * constants come from header(), with the partner code and reseller name read from SystemSettings.
 */
#include "SuremLibrary.h"

#include "Cp949.h"
#include "SystemSettings.h"

namespace {
// Bytes stop at the first zero or at the buffer's end, so a 32-byte buffer with no zero yields all
// 32 bytes.
QString textOf(const QByteArray& buffer)
{
    // The library promises a terminating zero; do not rely on it.
    return Cp949::decode(QByteArray(buffer.constData(), qstrnlen(buffer.constData(), size_t(buffer.size()))));
}
} // namespace

SuremLibrary::SuremLibrary() : m_library(baseName(), digestKey()) {}

QString SuremLibrary::webHost()
{
    // The host and the partner code are trimmed; the reseller name goes as stored.
    return SystemSettings::value(QStringLiteral("SuremWebHost")).trimmed();
}

QString SuremLibrary::partnerCode()
{
    return SystemSettings::value(QStringLiteral("SuremPartnerCode")).trimmed();
}

QString SuremLibrary::resellerName()
{
    return SystemSettings::value(QStringLiteral("SuremReseller"));
}

bool SuremLibrary::load(QString* message)
{
    // Once loaded, it returns true without touching message.
    if (isLoaded()) return true;
    if (!m_library.load(message)) return false;
    m_login = reinterpret_cast<UserLoginFn>(m_library.resolve("UserLogin"));
    m_cashCheck = reinterpret_cast<UserCashCheckFn>(m_library.resolve("UserCashCheck"));
    m_connect = reinterpret_cast<SMSConnectFn>(m_library.resolve("SMSConnect"));
    m_send = reinterpret_cast<SMSSendFn>(m_library.resolve("SMSSend"));
    m_close = reinterpret_cast<SMSCloseFn>(m_library.resolve("SMSClose"));
    m_unitSend = reinterpret_cast<SMSUnitSendFn>(m_library.resolve("SMSUnitSend"));
    // All six entry points must resolve, or the library is unloaded and every pointer cleared.
    if (m_login && m_cashCheck && m_connect && m_send && m_close && m_unitSend) return true;
    // A library without these is not the service's; calling into it would crash.
    clearEntryPoints();
    m_library.unload();
    if (message) *message = QStringLiteral("%1 파일에 필요한 함수가 없습니다.").arg(m_library.fileName());
    return false;
}

void SuremLibrary::unload()
{
    clearEntryPoints();
    m_library.unload();
}

void SuremLibrary::clearEntryPoints()
{
    m_login = nullptr;
    m_cashCheck = nullptr;
    m_connect = nullptr;
    m_send = nullptr;
    m_close = nullptr;
    m_unitSend = nullptr;
}

int SuremLibrary::userLogin(const QString& id, const QString& password, Account* account)
{
    // Zero-filled buffers of 32 and 10 bytes receive the library's texts. Account is filled only
    // on an accepted code and is otherwise left unchanged.
    QByteArray name(32, '\0');
    QByteArray reply1(10, '\0');
    QByteArray reply2(10, '\0');
    QByteArray reply3(10, '\0');
    int32_t balance = 0;
    int32_t unitPrice = 0;
    // The encoded temporaries live until the end of the full call expression, so their pointers
    // stay valid for the call.
    const int code = m_login(Cp949::encode(id).constData(), Cp949::encode(password).constData(), name.data(),
                             reply1.data(), reply2.data(), reply3.data(), &balance, &unitPrice);
    if (accepted(code)) {
        account->senderName = textOf(name);
        account->reply1 = textOf(reply1);
        account->reply2 = textOf(reply2);
        account->reply3 = textOf(reply3);
        account->balance = balance;
        account->unitPrice = unitPrice;
    }
    return code;
}

int SuremLibrary::userCashCheck(const QString& id, int* balance, int* unitPrice)
{
    int32_t b = 0;
    int32_t p = 0;
    // The partner code from the settings and a literal 0 go along with the id; outputs are copied
    // only on an accepted code.
    const int code = m_cashCheck(Cp949::encode(id).constData(), Cp949::encode(partnerCode()).constData(), 0, &b, &p);
    if (accepted(code)) {
        *balance = b;
        *unitPrice = p;
    }
    return code;
}

int SuremLibrary::smsConnect(int* handle)
{
    int32_t h = 0;
    // The handle is written back whatever the code.
    const int code = m_connect(&h);
    *handle = h;
    return code;
}

int SuremLibrary::smsSend(int handle, int count, int connectionSeq, int sendSeq, const SendHeader& header,
                          const QString& hp1, const QString& hp2, const QString& hp3, const QString& name,
                          const QString& message, int* balance)
{
    int32_t b = 0;
    int32_t unused = 0;
    // The header fields were encoded once by header(); the numbers, name and message are encoded
    // on each call. The balance is written back whatever the code.
    const int code =
        m_send(handle, count, connectionSeq, sendSeq, header.id.constData(), header.senderName.constData(),
               header.partner.constData(), header.reseller.constData(), Cp949::encode(hp1).constData(),
               Cp949::encode(hp2).constData(), Cp949::encode(hp3).constData(), Cp949::encode(name).constData(),
               header.reply1.constData(), header.reply2.constData(), header.reply3.constData(),
               Cp949::encode(message).constData(), header.date.constData(), header.time.constData(), &b, &unused);
    *balance = b;
    return code;
}

int SuremLibrary::smsClose(int handle)
{
    return m_close(handle);
}

// Partner code and reseller name are read from the settings when the header is built, so a send
// keeps them for every message.
SuremLibrary::SendHeader SuremLibrary::header(const QString& id, const QString& senderName, const QString& reply1,
                                              const QString& reply2, const QString& reply3, const QString& date,
                                              const QString& time)
{
    SendHeader h;
    h.id = Cp949::encode(id);
    h.senderName = Cp949::encode(senderName);
    h.partner = Cp949::encode(partnerCode());
    h.reseller = Cp949::encode(resellerName());
    h.reply1 = Cp949::encode(reply1);
    h.reply2 = Cp949::encode(reply2);
    h.reply3 = Cp949::encode(reply3);
    h.date = Cp949::encode(date);
    h.time = Cp949::encode(time);
    return h;
}
