#pragma once

#include "SendJob.h"
#include "SuremLibrary.h"
#include "SuremSendTable.h"

// A send through the Surem library: one call per message of the send table over one connection.
// A refused recipient is marked and the user asked whether to go on, which goes on over a new
// connection; any other error ends the send.
class SuremSendJob : public SendJob
{
    Q_OBJECT
public:
    // Sends memo to the checked recipients, after the checks of check(), when the balance pays for
    // possible messages. The recipients and the header are the job's own copies; the library must
    // outlive the job.
    SuremSendJob(SuremLibrary& library, const SuremLibrary::SendHeader& header,
                 const QVector<SuremRecipient>& recipients, const QString& memo, int possible, SendQuery* query,
                 QObject* parent = nullptr);
    ~SuremSendJob() override;

    // Why the memo cannot be sent to the checked recipients, or empty with *table built (an
    // empty table means there is nobody to send to, which is not worth a message).
    static SendRefusal check(const QString& memo, const QVector<SuremRecipient>& recipients, int possible,
                             SuremSendTable* table);
    static QString continueQuestion(int code);

    // Once the job has finished: the balance the last SMSSend call reported, and the messages it
    // built.
    int balance() const { return m_balance; }
    const SuremSendTable& table() const { return m_table; }

    // Progress: (0, total) once connected, then the position of each accepted message.
signals:
    // The message of grid row num was accepted; shown is the "발송" count.
    void accepted(int num, int shown);
    // The message of grid row num was refused (its check box is to be cleared) or the send broke on it.
    void failed(int num, bool uncheck);

protected:
    SendRefusal prepare() override;
    Outcome send() override;

private:
    void tell(int code);

    SuremLibrary& m_library;
    const SuremLibrary::SendHeader m_header;
    const QVector<SuremRecipient> m_recipients;
    const QString m_memo;
    const int m_possible;
    SuremSendTable m_table;
    int m_balance = 0;
};
