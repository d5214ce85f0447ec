/*
 * Runs one HTTP GET at a time through QNetworkAccessManager and keeps the body in memory. The
 * listener hears, in order: a status text, workBegin with the announced length, workProgress with
 * the running total, workEnd, a final status and finished. fail() and onFinished() both detach and
 * drop m_reply before finish(), so each request reports finished once, and every handler returns
 * early once m_reply is null. Bodies over m_maximumSize and non-2xx statuses, including redirects,
 * end as failures.
 */
#include "HttpDownloader.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

HttpDownloader::HttpDownloader(HttpDownloadListener* listener)
    : m_listener(listener), m_manager(new QNetworkAccessManager(this))
{
}

HttpDownloader::~HttpDownloader()
{
    // Disconnected before abort(), so the reply's synchronous finished signal reaches no slot and
    // the listener hears nothing during teardown.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void HttpDownloader::start(const QUrl& url)
{
    // A running request is failed and reported before the new one starts.
    if (m_reply) abort();
    m_data.clear();
    m_error.clear();
    m_status = 0;
    m_begun = false;
    m_succeeded = false;

    QNetworkRequest request(url);
    // Always fetched from the network and never stored in the cache.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Redirects are not followed; a 3xx reaches onFinished and fails with its status code and
    // reason.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/html"));
    request.setRawHeader("Accept", "text/html, */*");
    // The download host has always seen this agent; keep it so its rules still apply.
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Mozilla/3.0 (compatible; Indy Library)"));

    m_listener->status(QStringLiteral("%1에 연결하는 중입니다.").arg(url.host()));
    m_reply = m_manager->get(request);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &HttpDownloader::onMetaData);
    connect(m_reply, &QNetworkReply::readyRead, this, &HttpDownloader::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &HttpDownloader::onFinished);
}

void HttpDownloader::abort()
{
    fail(QStringLiteral("받기를 멈추었습니다."));
}

void HttpDownloader::fail(const QString& error)
{
    if (!m_reply) return;
    m_reply->disconnect(this);
    m_reply->abort();
    m_reply->deleteLater();
    m_reply = nullptr;
    finish(false, error);
}

void HttpDownloader::onMetaData()
{
    // Runs once per request, and only once a status code has arrived.
    if (m_begun || !m_reply) return;
    const QVariant code = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!code.isValid()) return;
    m_begun = true;
    m_status = code.toInt();
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    // With no Content-Length header the listener gets -1.
    const qint64 expected = length.isValid() ? length.toLongLong() : -1;
    m_listener->status(QStringLiteral("연결되었습니다."));
    m_listener->workBegin(expected);
    // The over-size check comes after workBegin, so the failure still reports workEnd to the
    // listener.
    if (expected > m_maximumSize) fail(QStringLiteral("파일이 너무 큽니다 (%1바이트).").arg(expected));
}

void HttpDownloader::onReadyRead()
{
    if (!m_reply) return;
    // Data can arrive before the metadata has been handled.
    if (!m_begun) onMetaData();
    // onMetaData may have failed the request and cleared m_reply.
    if (!m_reply) return;
    const QByteArray chunk = m_reply->readAll();
    // Checked before appending, so the buffer never exceeds the limit: with a limit of 1000 and
    // 900 held, a 200-byte chunk fails the request.
    if (m_data.size() + chunk.size() > m_maximumSize) {
        fail(QStringLiteral("파일이 너무 큽니다 (%1바이트 넘음).").arg(m_maximumSize));
        return;
    }
    m_data += chunk;
    if (!chunk.isEmpty()) m_listener->workProgress(m_data.size());
}

void HttpDownloader::onFinished()
{
    // A local pointer, because m_reply is cleared before the reply's attributes are read.
    QNetworkReply* reply = m_reply;
    if (!reply) return;
    if (!m_begun) onMetaData();
    if (!m_reply) return; // aborted by a slot of ours
    // Drains any bytes still unread, so size limits and progress also cover the last chunk.
    if (reply->bytesAvailable() > 0) onReadyRead();
    if (!m_reply) return;
    m_reply = nullptr;
    reply->disconnect(this);
    // deleteLater keeps the reply valid for the attribute reads below.
    reply->deleteLater();

    const QVariant statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (statusCode.isValid()) {
        m_status = statusCode.toInt();
        // For a 404 the error reads "서버 응답: 404" followed by the reason phrase; trimmed() drops
        // the trailing space when there is no reason.
        if (m_status < 200 || m_status > 299) {
            const QString reason =
                QString::fromLatin1(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
            finish(false, QStringLiteral("서버 응답: %1 %2").arg(m_status).arg(reason).trimmed());
            return;
        }
    }
    // Covers transport failures where no HTTP status arrived.
    if (reply->error() != QNetworkReply::NoError) {
        finish(false, QStringLiteral("받지 못했습니다: ") + reply->errorString());
        return;
    }
    finish(true, QString());
}

void HttpDownloader::finish(bool ok, const QString& error)
{
    m_succeeded = ok;
    m_error = error;
    // Partial data is dropped on failure, so nothing incomplete can be saved.
    if (!ok) m_data.clear();
    // workEnd is sent only when workBegin was, which keeps the pair balanced.
    if (m_begun) m_listener->workEnd();
    m_listener->status(ok ? QStringLiteral("연결을 끊었습니다.") : error);
    m_listener->finished(ok);
}
