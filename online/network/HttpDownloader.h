#pragma once

#include "NetworkFactory.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

// Fetches one file over HTTP into memory. Always from the network (no cache read or written),
// redirects not followed: a "302 Found" answer is a failure whose error text holds that status
// line. The transfer runs in the event loop, so the window keeps painting and abort() works at
// any moment, also against a server that never finishes.
class HttpDownloader : public QObject, public HttpDownload
{
    Q_OBJECT
public:
    explicit HttpDownloader(HttpDownloadListener* listener);
    ~HttpDownloader() override;

    // Bytes kept in memory at most; a larger body ends the transfer as a failure.
    void setMaximumSize(qint64 bytes) override { m_maximumSize = bytes; }

    // Starts a GET; a transfer still running is aborted first. The result arrives with finished().
    void start(const QUrl& url) override;
    // Ends the running transfer as a failure; finished(false) is told before this returns.
    void abort() override;

    bool isRunning() const override { return m_reply != nullptr; }
    bool succeeded() const override { return m_succeeded; }
    QString errorString() const override { return m_error; }
    int statusCode() const override { return m_status; }
    const QByteArray& data() const override { return m_data; }

private:
    void onMetaData();
    void onReadyRead();
    void onFinished();
    void fail(const QString& error);
    void finish(bool ok, const QString& error);

    HttpDownloadListener* m_listener;
    QNetworkAccessManager* m_manager;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_data;
    QString m_error;
    qint64 m_maximumSize = qint64(512) << 20;
    int m_status = 0;
    bool m_begun = false;
    bool m_succeeded = false;
};
