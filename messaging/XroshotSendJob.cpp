/*
 * Checks a send form into the shared fields of an XroshotLibrary::Batch, splits the checked
 * recipients into numbered batches, then submits them in order through the library on the worker.
 * check() is static, so a form can be tested without a job. prepare() runs check() and
 * XroshotBatches::build() and then signals prepared(). send() copies the prepared batch and fills
 * in its number, count and recipient text for each slot.
 */
#include "XroshotSendJob.h"
#include "ConversionText.h"

#include "SmsText.h"
#include "XroshotCodes.h"
#include "XroshotSchedule.h"

XroshotSendJob::XroshotSendJob(XroshotLibrary& library, const XroshotLibrary::Session& session,
                               const XroshotSendForm& form, const QDateTime& now,
                               const QVector<XroshotRecipient>& recipients, XroshotBatches::Prefer prefer,
                               QObject* parent)
    : SendJob(nullptr, parent), m_library(library), m_session(session), m_form(form), m_now(now),
      m_recipients(recipients), m_prefer(prefer)
{
}

XroshotSendJob::~XroshotSendJob()
{
    // The worker runs this class's code; it must be gone before this part of the job is.
    abandon();
}

// Returns the first failing check in this order: a past send time, a non-numeric answer count, an
// empty subject, reply or body, then a body over 80 bytes for text or 1000 bytes for voice. Only
// the answer-count refusal is marked as an error dialog. *batch is written only when every check
// passes.
SendRefusal XroshotSendJob::check(const XroshotSendForm& form, const QDateTime& now, XroshotLibrary::Batch* batch)
{
    const bool text = form.kind == XroshotLibrary::Kind::Text;
    const QString sendTime =
        form.reserved ? XroshotSchedule::reserved(form.date, form.hour, form.minute) : XroshotSchedule::immediate(now);
    if (XroshotSchedule::isPast(sendTime, now))
        return {text ? QStringLiteral("예약시간을 과거시간으로 지정하셨습니다.\r에약시간을 다시 지정하세요")
                     : QStringLiteral("예약시간이 과거 시간으로 지정 되었습니다.\r예약 시간을  다시 지정하세요")};

    int answers = 0;
    // The answer count is parsed only for voice with answers requested; otherwise answers stays 0,
    // whatever the box holds.
    if (!text && form.answer) {
        bool ok = false;
        answers = form.answerCount.toInt(&ok);
        if (!ok) return {ConversionText::notWholeNumber(form.answerCount), Dialogs::Kind::Error};
    }

    if (form.subject.isEmpty())
        return {text ? QStringLiteral("문자제목이 입력되지 않았습니다.\r문자제목을 입력하세요")
                     : QStringLiteral("메세지 제목이 입력되지 않았습니다.\r메세지 제목을 입력하세요")};
    if (form.reply.isEmpty())
        return {text ? QStringLiteral("회신번호가 입력되지 않았습니다.\r회신번호를 내용를 입력하세요")
                     : QStringLiteral("회신번호가 입력되지 않았습니다.\r회신번호를 입력하세요")};
    if (form.body.isEmpty()) return {QStringLiteral("전송할 내용이 입력되지 않았습니다.\r전송할 내용를 입력하세요")};
    if (SmsText::byteLength(form.body) > (text ? TextLimit : VoiceLimit))
        return {
            text ? QStringLiteral("전송할 내용이 80바이트를 초과 하였습니다.\r전송할 내용의 입력 글자수를 줄이세요")
                 : QStringLiteral("전송할 내용이 1000바이트를 초과 하였습니다.\r전송할 내용의 입력 글자수를 줄이세요")};

    *batch = XroshotLibrary::Batch();
    batch->kind = form.kind;
    batch->subject = form.subject;
    batch->sendTime = sendTime;
    batch->reply = form.reply;
    batch->answers = answers;
    (text ? batch->message : batch->voice) = SmsText::toWire(form.body);
    return {};
}

SendRefusal XroshotSendJob::prepare()
{
    const SendRefusal refusal = check(m_form, m_now, &m_batch);
    if (!refusal.isEmpty()) return refusal;
    if (!m_batches.build(m_recipients, m_form.kind, m_prefer)) return {XroshotBatches::tooManyMessage()};
    // The window counts what was placed, also when that is nobody.
    deliver([this] { emit prepared(); });
    // When nobody was placed, prepared() has already fired and this refusal stops the job before
    // send() runs.
    if (m_batches.total() == 0) return {QStringLiteral("전송할 인원이 없습니다.")};
    return {};
}

SendJob::Outcome XroshotSendJob::send()
{
    XroshotLibrary::Batch batch = m_batch;
    const int batchCount = m_batches.batchCount();
    int b = 1;
    int failures = 0;
    // b advances only when a batch is accepted or when the failure count passes MaxFailures. A
    // refused batch is retried at once, with no pause.
    while (b <= batchCount) {
        if (isStopping()) return Outcome::Stopped;
        const XroshotBatches::Slot& slot = m_batches.slot(b);
        batch.number = b;
        batch.count = slot.count;
        batch.recipients = slot.text;
        const int result = m_library.submit(m_session, batch);
        if (result == XroshotLibrary::Carried) {
            reportProgress(b, batchCount);
            ++b;
            // A stop during the pause after the last batch still ends as Completed, because every
            // batch has been handed over by then.
            if (!pause(PauseMs) && b <= batchCount) return Outcome::Stopped;
            continue;
        }
        const QString line = QStringLiteral("발송 [%1] : %2").arg(b).arg(XroshotCodes::callResultText(result));
        deliver([this, line] { emit logLine(line); });
        // The count is reset only when a batch is given up. For example, if batch 1 is refused
        // twice and then accepted, failures is 2; two refusals of batch 2 then bring it to 4,
        // which is over 3, so batch 2 is skipped.
        if (++failures > MaxFailures) {
            ++b;
            failures = 0;
        }
    }
    return Outcome::Completed;
}
