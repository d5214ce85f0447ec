#include "SuremSendJob.h"

#include "SuremResultText.h"
#include "SuremSendTable.h"

QString SuremSendJob::continueQuestion(int code)
{
    return SuremResultText(code) + QStringLiteral("\r\r계속 진행 할까요?");
}

SuremSendJob::Outcome SuremSendJob::run(const SuremSendTable& table)
{
    int handle = 0;
    int code = m_library.smsConnect(&handle);
    if (code != 0) {
        m_listener.showResult(code);
        return Outcome::ConnectFailed;
    }

    const int total = table.count();
    m_listener.connected(total);
    // c counts within this connection, s within the whole send, b what earlier connections
    // handled; count is what the library is told is still to come.
    int c = 1;
    int s = 1;
    int b = 0;
    int count = total;
    bool ok = true;
    for (const SuremSendRow& row : table.rows()) {
        code = m_library.smsSend(handle, count, c, s, m_header, row.HP1, row.HP2, row.HP3, row.CUSTNAME, row.SMESSAGE,
                                 &m_balance);
        if (SuremLibrary::accepted(code)) {
            m_listener.accepted(row.Num, b + c, s);
            ++c;
            ++s;
            m_listener.idle();
            continue;
        }
        if (SuremLibrary::recipientRefused(code)) {
            m_listener.failed(row.Num, true);
            if (!m_listener.askContinue(continueQuestion(code))) {
                ok = false;
                break;
            }
            code = m_library.smsClose(handle);
            if (code != 0) {
                m_listener.showResult(code);
                return Outcome::Broken;
            }
            m_listener.pause(100);
            code = m_library.smsConnect(&handle);
            if (code != 0) {
                m_listener.showResult(code);
                return Outcome::Broken;
            }
            count = total - s;
            b += c;
            c = 1;
            ++s;
            m_listener.idle();
            continue;
        }
        m_listener.stopped(code);
        m_listener.failed(row.Num, false);
        ok = false;
        break;
    }
    code = m_library.smsClose(handle);
    if (code != 0) m_listener.showResult(code);
    return ok ? Outcome::Completed : Outcome::Stopped;
}
