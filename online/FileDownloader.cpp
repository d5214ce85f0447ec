/*
 * Puts the network module's HttpDownload behind this QObject's signals. Listener turns each call
 * from the module into the matching signal. load() creates the transfer only at the first start()
 * and hands it the stored maximum size. Without the module, start() reports the loader's reason
 * through status() and finished(false), and the getters fall back to that text, 0 or empty data.
 * saveTo() writes the last successful body through QSaveFile.
 */
#include "FileDownloader.h"

#include "NetworkFactory.h"
#include "NetworkModule.h"

#include <QDir>
#include <QSaveFile>

// Passes the module's news on as this object's signals.
class FileDownloader::Listener : public HttpDownloadListener
{
public:
    explicit Listener(FileDownloader* owner) : m_owner(owner) {}
    void status(const QString& text) override { emit m_owner->status(text); }
    void workBegin(qint64 expected) override { emit m_owner->workBegin(expected); }
    void workProgress(qint64 received) override { emit m_owner->workProgress(received); }
    void workEnd() override { emit m_owner->workEnd(); }
    void finished(bool ok) override { emit m_owner->finished(ok); }

private:
    FileDownloader* m_owner;
};

FileDownloader::FileDownloader(QObject* parent) : QObject(parent), m_listener(std::make_unique<Listener>(this)) {}

// The transfer goes first: it may still hold a reply that it aborts without a word.
FileDownloader::~FileDownloader()
{
    m_download.reset();
}

QString FileDownloader::missingModuleText(const QString& reason)
{
    return QStringLiteral("파일을 받는 부분을 불러오지 못해 받을 수 없습니다. 프로그램을 다시 설치하세요.\n(%1)")
        .arg(reason);
}

bool FileDownloader::load()
{
    // Once created, the transfer is reused for every later start(). A failed load leaves
    // m_download null, so the next start() tries the module again.
    if (m_download) return true;
    QString reason;
    NetworkFactory* factory = NetworkModule::factory(&reason);
    if (!factory) {
        m_missing = missingModuleText(reason);
        return false;
    }
    m_download.reset(factory->createDownload(m_listener.get()));
    // A setMaximumSize() made before the first load only stored the value, so it is passed on
    // here.
    m_download->setMaximumSize(m_maximumSize);
    return true;
}

void FileDownloader::setMaximumSize(qint64 bytes)
{
    m_maximumSize = bytes;
    if (m_download) m_download->setMaximumSize(bytes);
}

void FileDownloader::start(const QUrl& url)
{
    if (load()) {
        m_download->start(url);
        return;
    }
    // As a transfer that could not connect: the windows show the text and offer to try again.
    emit status(m_missing);
    // Both signals are emitted inside start(), so a receiver on this thread already sees the
    // failure before start() returns.
    emit finished(false);
}

void FileDownloader::abort()
{
    if (m_download) m_download->abort();
}

bool FileDownloader::isRunning() const
{
    return m_download && m_download->isRunning();
}

bool FileDownloader::succeeded() const
{
    return m_download && m_download->succeeded();
}

QString FileDownloader::errorString() const
{
    return m_download ? m_download->errorString() : m_missing;
}

int FileDownloader::statusCode() const
{
    return m_download ? m_download->statusCode() : 0;
}

const QByteArray& FileDownloader::data() const
{
    static const QByteArray none;
    // The static empty array keeps the returned reference valid even when no transfer exists.
    return m_download ? m_download->data() : none;
}

bool FileDownloader::saveTo(const QString& fileName, QString* error) const
{
    if (!succeeded()) {
        const QString reason = errorString();
        // Without a transfer and without a module failure, errorString() is empty, hence the
        // fallback text.
        if (error) *error = reason.isEmpty() ? QStringLiteral("받은 파일이 없습니다.") : reason;
        return false;
    }
    const QByteArray& bytes = data();
    QSaveFile file(fileName);
    // A short write also counts as failure. In that case commit() is never reached, and QSaveFile
    // discards its temporary file, leaving any existing fileName untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error) *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(fileName), file.errorString());
        return false;
    }
    return true;
}
