/*
 * Wraps the gateway library. load verifies and loads it through TrustedLibrary, then resolves the
 * six entry points into function pointers. Each call method converts its QStrings to CP949 bytes,
 * passes the fixed values the gateway's parameters expect, and copies any outputs into the
 * caller's structs. The call methods use the pointers as they are, so they need a load that
 * returned true. unload clears the pointers before unloading the file.
 */
#include "XroshotLibrary.h"

#include "Cp949.h"
#include "SystemSettings.h"

namespace {
// qstrnlen stops at the buffer's size, so a buffer with no zero decodes all of its bytes.
QString textOf(const QByteArray& buffer)
{
    // The library promises a terminating zero; do not rely on it.
    return Cp949::decode(QByteArray(buffer.constData(), qstrnlen(buffer.constData(), size_t(buffer.size()))));
}

QByteArray bytes(const QString& text)
{
    // Each temporary from bytes() lives until the end of the full expression that holds the call,
    // so its constData() stays valid for the whole library call.
    return Cp949::encode(text);
}
} // namespace

bool XroshotLibrary::MoneyStatus::allowsSending() const
{
    const int method = paymentMethod();
    // Sending is allowed only when the account status is 2 and the payment method is 23, 24 or 25.
    return accountStatus() == 2 && (method == 23 || method == 24 || method == 25);
}

// The file is therefore platformFileName("x_msggate_r"), checked against the setting
// "XroshotSha256".
XroshotLibrary::XroshotLibrary() : m_library(baseName(), digestKey()) {}

QString XroshotLibrary::domain()
{
    return SystemSettings::value(QStringLiteral("XroshotDomain")).trimmed();
}

QString XroshotLibrary::clientKey()
{
    return SystemSettings::value(QStringLiteral("XroshotClientKey")).trimmed();
}

QString XroshotLibrary::clientAddress()
{
    return SystemSettings::value(QStringLiteral("XroshotClientAddress")).trimmed();
}

XroshotLibrary::Session XroshotLibrary::session(const QString& id, const QString& password)
{
    return Session{id, password, domain(), clientKey(), clientAddress()};
}

bool XroshotLibrary::load(QString* message)
{
    // isLoaded also needs m_bind, so a loaded file whose entry points failed to resolve does not
    // count.
    if (isLoaded()) return true;
    if (!m_library.load(message)) return false;
    m_bind = reinterpret_cast<BindFn>(m_library.resolve("fn_x_bind"));
    m_userInfo = reinterpret_cast<UserInfoFn>(m_library.resolve("fn_x_user_info"));
    m_money = reinterpret_cast<MoneyStatusFn>(m_library.resolve("fn_x_money_status"));
    m_submit2 = reinterpret_cast<Submit2Fn>(m_library.resolve("fn_x_submit_2"));
    m_unbind = reinterpret_cast<UnbindFn>(m_library.resolve("fn_x_unbind"));
    m_submit = reinterpret_cast<SubmitFn>(m_library.resolve("fn_x_submit"));
    // All six pointers must resolve before any of them is kept.
    if (m_bind && m_userInfo && m_money && m_submit2 && m_unbind && m_submit) return true;
    // A library without these is not the gateway; calling into it would crash.
    clearEntryPoints();
    m_library.unload();
    if (message) *message = QStringLiteral("%1 파일에 필요한 함수가 없습니다.").arg(m_library.fileName());
    return false;
}

void XroshotLibrary::unload()
{
    clearEntryPoints();
    m_library.unload();
}

void XroshotLibrary::clearEntryPoints()
{
    m_bind = nullptr;
    m_userInfo = nullptr;
    m_money = nullptr;
    m_submit2 = nullptr;
    m_unbind = nullptr;
    m_submit = nullptr;
}

int XroshotLibrary::bind(const Session& session, ResultCallback callback, int* status)
{
    // The status goes through an int32_t to match the library's 32-bit parameter, then is copied
    // to the caller's int.
    int32_t s = 0;
    // The constants 1, 1, 0 and 0 fill the parameters that BindFn names one, one2, zero1 and
    // zero2.
    const int result = m_bind(1, bytes(session.id).constData(), bytes(session.password).constData(),
                              bytes(session.domain).constData(), 1, callback, 0, 0, &s);
    *status = s;
    return result;
}

int XroshotLibrary::userInfo(const Session& session, UserInfo* info, int* status)
{
    // The four zero-filled buffers of BufferSize bytes receive the library's texts; a buffer the
    // library leaves unwritten decodes as empty.
    QByteArray b1(BufferSize, '\0');
    QByteArray b2(BufferSize, '\0');
    QByteArray b3(BufferSize, '\0');
    QByteArray b4(BufferSize, '\0');
    int32_t s = 0;
    const int result =
        m_userInfo(bytes(session.id).constData(), bytes(session.domain).constData(), bytes(session.key).constData(),
                   bytes(session.address).constData(), b1.data(), b2.data(), b3.data(), b4.data(), &s);
    info->number = textOf(b1);
    info->unused = textOf(b2);
    info->senderName = textOf(b3);
    info->mobile = textOf(b4);
    *status = s;
    return result;
}

int XroshotLibrary::moneyStatus(const Session& session, const QString& number, MoneyStatus* money, int* status)
{
    // The eleven outputs start at zero; the accessors read values[0], values[1] and values[3].
    int32_t v[11] = {};
    int32_t s = 0;
    const int result = m_money(bytes(session.id).constData(), bytes(session.domain).constData(),
                               bytes(number).constData(), bytes(session.address).constData(), &v[0], &v[1], &v[2],
                               &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &s);
    for (int i = 0; i < 11; ++i)
        money->values[i] = v[i];
    *status = s;
    return result;
}

int XroshotLibrary::submit(const Session& session, const Batch& batch)
{
    // The cast passes 1 for Text and 2 for Voice. The trailing 0 and "" fill the zero and empty
    // parameters. This call reports no status, only its call result.
    return m_submit2(int32_t(batch.kind), 1, 1, bytes(session.id).constData(), bytes(session.domain).constData(),
                     bytes(session.key).constData(), bytes(session.address).constData(), batch.number,
                     bytes(batch.subject).constData(), bytes(batch.sendTime).constData(),
                     bytes(batch.reply).constData(), batch.answers, batch.count, bytes(batch.recipients).constData(),
                     bytes(batch.message).constData(), bytes(batch.voice).constData(), 0, "");
}

int XroshotLibrary::unbind(const Session& session)
{
    return m_unbind(bytes(session.id).constData(), bytes(session.password).constData());
}
