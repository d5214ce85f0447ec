/*
 * Implements three account jobs on the SendJob contract: a Surem login, a Surem balance query and
 * an Xroshot bind. Each send makes blocking library calls, turns their result codes into Completed
 * or NotStarted, and keeps what the calls brought in members that are read once the job has
 * finished.
 */
#include "GatewayAccountJobs.h"

#include "SuremResultText.h"
#include "XroshotCodes.h"

SuremLoginJob::SuremLoginJob(SuremLibrary& library, const QString& id, const QString& password, QObject* parent)
    : SendJob(nullptr, parent), m_library(library), m_id(id), m_password(password)
{
}

SuremLoginJob::~SuremLoginJob()
{
    // The worker runs this class's code; it must be gone before this part of the job is.
    abandon();
}

SendRefusal SuremLoginJob::prepare()
{
    // The id is checked first, so when both fields are empty only the id prompt is shown.
    if (m_id.isEmpty()) return {enterIdText()};
    if (m_password.isEmpty()) return {enterPasswordText()};
    return {};
}

SendJob::Outcome SuremLoginJob::send()
{
    const int code = m_library.userLogin(m_id, m_password, &m_account);
    if (SuremLibrary::accepted(code)) return Outcome::Completed;
    // A refused login warns with the library's text for the code; the balance job's refusal below
    // says nothing.
    reportNotice(Dialogs::Kind::Warning, SuremResultText(code));
    return Outcome::NotStarted;
}

SuremBalanceJob::SuremBalanceJob(SuremLibrary& library, const QString& id, QObject* parent)
    : SendJob(nullptr, parent), m_library(library), m_id(id)
{
}

SuremBalanceJob::~SuremBalanceJob()
{
    abandon();
}

SendRefusal SuremBalanceJob::prepare()
{
    if (m_id.isEmpty()) return {SuremLoginJob::enterIdText()};
    return {};
}

SendJob::Outcome SuremBalanceJob::send()
{
    const int code = m_library.userCashCheck(m_id, &m_balance, &m_unitPrice);
    return SuremLibrary::accepted(code) ? Outcome::Completed : Outcome::NotStarted;
}

XroshotBindJob::XroshotBindJob(XroshotLibrary& library, const XroshotLibrary::Session& session,
                               XroshotLibrary::ResultCallback callback, QObject* parent)
    : SendJob(nullptr, parent), m_library(library), m_session(session), m_callback(callback)
{
}

XroshotBindJob::~XroshotBindJob()
{
    abandon();
}

void XroshotBindJob::log(const QString& line)
{
    deliver([this, line] { emit logLine(line); });
}

SendJob::Outcome XroshotBindJob::send()
{
    int status = 0;
    const int result = m_library.bind(m_session, m_callback, &status);
    // Anything but Carried means the call itself did not go through: the line is logged and shown,
    // and the job ends unbound.
    if (result != XroshotLibrary::Carried) {
        const QString line = QStringLiteral("로그인 : ") + XroshotCodes::callResultText(result);
        log(line);
        reportNotice(Dialogs::Kind::Information, line);
        return Outcome::NotStarted;
    }
    const QString loginLine = QStringLiteral("로그인   : ") + XroshotCodes::statusText(status);
    log(loginLine);
    // A nonzero status is the service refusing: only the login line is logged, and m_bound stays
    // false.
    if (status != 0) return Outcome::NotStarted;
    // Set before the further queries, so isBound already reports true while they run.
    m_bound = true;

    // The account's details and money come with the bind; when the service cannot tell them the
    // session stays bound but may not send.
    XroshotLibrary::UserInfo info;
    int infoStatus = 0;
    // If the details query does not go through, the login line is logged a second time and the job
    // still completes bound, with m_maySend false.
    if (m_library.userInfo(m_session, &info, &infoStatus) != XroshotLibrary::Carried) {
        log(loginLine);
        return Outcome::Completed;
    }
    // Details are logged only on a zero status; the money query is made either way, with
    // info.number as the details query left it.
    if (infoStatus == 0) {
        log(QStringLiteral("  크로샷번호   = ") + info.number);
        log(QStringLiteral("  발송용이름   = ") + info.senderName);
        log(QStringLiteral("  핸드폰번호   = ") + info.mobile);
    }
    XroshotLibrary::MoneyStatus money;
    int moneyStatus = 0;
    if (m_library.moneyStatus(m_session, info.number, &money, &moneyStatus) != XroshotLibrary::Carried) {
        log(loginLine);
        return Outcome::Completed;
    }
    if (moneyStatus != 0) return Outcome::Completed;
    log(QStringLiteral("  크로샷번호   = ") + info.number);
    log(QStringLiteral("  결제방법      = ") + QString::number(money.paymentMethod()));
    log(QStringLiteral("  현재잔액      = ") + QString::number(money.balance()));
    // Only this path can set m_maySend, and a false answer brings the billing notice.
    m_maySend = money.allowsSending();
    if (!m_maySend) reportNotice(Dialogs::Kind::Information, billingText());
    return Outcome::Completed;
}
