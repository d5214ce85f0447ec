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

// A send through the Xroshot gateway: the form is checked and the batches are built on the
// worker, then handed over one by one. Accepted batches are paced apart so the gateway is not
// flooded; a refused submission is tried again at once. The failure counter belongs to the whole
// send: a success does not set it back, and a batch is given up when it passes MaxFailures. The
// outcome of each batch comes later, through the gateway's result callback, not through the job.
// Progress is the number of batches accepted out of all.
class XroshotSendJob : public SendJob
{
    Q_OBJECT
public:
    static constexpr int PauseMs = 2000;
    static constexpr int MaxFailures = 3;
    static constexpr int TextLimit = 80;
    static constexpr int VoiceLimit = 1000;

    // Sends the form at now to the checked recipients. The library must outlive the job.
    XroshotSendJob(XroshotLibrary& library, const XroshotLibrary::Session& session, const XroshotSendForm& form,
                   const QDateTime& now, const QVector<XroshotRecipient>& recipients, XroshotBatches::Prefer prefer,
                   QObject* parent = nullptr);
    ~XroshotSendJob() override;

    // Why the form cannot be sent at now, in the order the user is told; or empty with the
    // shared part of the batches (kind, subject, time, reply, answers, text) filled in.
    static SendRefusal check(const XroshotSendForm& form, const QDateTime& now, XroshotLibrary::Batch* batch);

    // The batches, from prepared() on; they do not change after it.
    const XroshotBatches& batches() const { return m_batches; }

signals:
    // The form passed its checks and the batches are built (perhaps none); nothing was handed over.
    void prepared();
    void logLine(const QString& line);

protected:
    SendRefusal prepare() override;
    Outcome send() override;

private:
    XroshotLibrary& m_library;
    const XroshotLibrary::Session m_session;
    const XroshotSendForm m_form;
    const QDateTime m_now;
    const QVector<XroshotRecipient> m_recipients;
    const XroshotBatches::Prefer m_prefer;
    XroshotLibrary::Batch m_batch;
    XroshotBatches m_batches;
};
