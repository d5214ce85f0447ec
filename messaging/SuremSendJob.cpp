#include "SuremSendJob.h"

#include "SuremResultText.h"

SuremSendJob::SuremSendJob(SuremLibrary& library, const SuremLibrary::SendHeader& header,
                           const QVector<SuremRecipient>& recipients, const QString& memo, int possible,
                           SendQuery* query, QObject* parent)
    : SendJob(query, parent), m_library(library), m_header(header), m_recipients(recipients), m_memo(memo),
      m_possible(possible)
{
}

SuremSendJob::~SuremSendJob()
{
    // The worker runs this class's code; it must be gone before this part of the job is.
    abandon();
}

QString SuremSendJob::continueQuestion(int code)
{
    return SuremResultText(code) + QStringLiteral("\r\r계속 진행 할까요?");
}

SendRefusal SuremSendJob::check(const QString& memo, const QVector<SuremRecipient>& recipients, int possible,
                                SuremSendTable* table)
{
    table->clear();
    if (memo.trimmed().isEmpty()) return {QStringLiteral("메세지를 입력하세요")};
    QString error;
    const int rows = table->build(recipients, memo, &error);
    if (rows < 0) return {error, Dialogs::Kind::Warning};
    if (rows > 0 && possible < rows) {
        table->clear();
        return {QStringLiteral("잔액이 부족합니다.\r\r요금을 충전하고 발송하세요")};
    }
    return {};
}

void SuremSendJob::tell(int code)
{
    reportNotice(Dialogs::Kind::Warning, SuremResultText(code));
}

SendRefusal SuremSendJob::prepare()
{
    // The messages of ten thousand members take a while to build; not on the window's time.
    return check(m_memo, m_recipients, m_possible, &m_table);
}

SendJob::Outcome SuremSendJob::send()
{
    // Nobody to send to is not worth a word.
    if (m_table.count() == 0) return Outcome::Refused;

    int handle = 0;
    int code = m_library.smsConnect(&handle);
    if (code != 0) {
        tell(code);
        return Outcome::NotStarted;
    }

    const int total = m_table.count();
    reportProgress(0, total);
    // c counts within this connection, s within the whole send, b what earlier connections
    // handled; count is what the library is told is still to come.
    int c = 1;
    int s = 1;
    int b = 0;
    int count = total;
    bool ok = true;
    for (const SuremSendRow& row : m_table.rows()) {
        if (isStopping()) {
            ok = false;
            break;
        }
        code = m_library.smsSend(handle, count, c, s, m_header, row.HP1, row.HP2, row.HP3, row.CUSTNAME, row.SMESSAGE,
                                 &m_balance);
        if (SuremLibrary::accepted(code)) {
            // One report a message: ten thousand of them must not take twice the window's time.
            deliver([this, num = row.Num, shown = b + c, s, total] {
                emit accepted(num, shown);
                emit progress(s, total, QString());
            });
            ++c;
            ++s;
            continue;
        }
        if (SuremLibrary::recipientRefused(code)) {
            deliver([this, num = row.Num] { emit failed(num, true); });
            if (!ask(continueQuestion(code))) {
                ok = false;
                break;
            }
            code = m_library.smsClose(handle);
            if (code != 0) {
                tell(code);
                return Outcome::Broken;
            }
            pause(100);
            code = m_library.smsConnect(&handle);
            if (code != 0) {
                tell(code);
                return Outcome::Broken;
            }
            count = total - s;
            b += c;
            c = 1;
            ++s;
            continue;
        }
        reportNotice(Dialogs::Kind::Error, SuremResultText(code), QStringLiteral("진행 중단"));
        deliver([this, num = row.Num] { emit failed(num, false); });
        ok = false;
        break;
    }
    code = m_library.smsClose(handle);
    if (code != 0) tell(code);
    return ok ? Outcome::Completed : Outcome::Stopped;
}
