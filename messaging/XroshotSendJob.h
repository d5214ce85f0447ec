#pragma once

#include "SendJob.h"
#include "XroshotBatches.h"
#include "XroshotLibrary.h"

#include <QDateTime>

// What the user filled in on a send tab of the Xroshot window.
struct XroshotSendForm
{
    XroshotLibrary::Kind kind = XroshotLibrary::Kind::Text;
    QString subject;
    QString reply;
    QString body;
    bool reserved = false;
    QString date; // the date box's text, "yyyy-MM-dd"
    QString hour;
    QString minute;
    bool answer = false; // voice only: "답변 받기"
    QString answerCount;
};

// A send through the Xroshot gateway: the batches are handed over one by one. Accepted batches
// are paced apart so the gateway is not flooded; a refused submission is tried again at once.
// The failure counter belongs to the whole send: a success does not set it back, and a batch is
// given up when it passes MaxFailures. The outcome of each batch comes later, through the
// gateway's result callback, not through the job.
class XroshotSendJob : public SendJob
{
    Q_OBJECT
public:
    static constexpr int PauseMs = 2000;
    static constexpr int MaxFailures = 3;
    static constexpr int TextLimit = 80;
    static constexpr int VoiceLimit = 1000;

    // batch carries what all batches share; the batches and the session are the job's own
    // copies. The library must outlive the job.
    XroshotSendJob(XroshotLibrary& library, const XroshotLibrary::Session& session, const XroshotLibrary::Batch& batch,
                   const XroshotBatches& batches, QObject* parent = nullptr);
    ~XroshotSendJob() override;

    // Why the form cannot be sent at now, in the order the user is told; or empty with the
    // shared part of the batches (kind, subject, time, reply, answers, text) filled in.
    static SendRefusal check(const XroshotSendForm& form, const QDateTime& now, XroshotLibrary::Batch* batch);

signals:
    void logLine(const QString& line);
    // Batch number was taken.
    void accepted(int batch);

protected:
    Outcome run() override;

private:
    XroshotLibrary& m_library;
    const XroshotLibrary::Session m_session;
    const XroshotLibrary::Batch m_batch;
    const XroshotBatches m_batches;
};
