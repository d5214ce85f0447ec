#pragma once

#include "DownloadRate.h"

#include <QDialog>
#include <QString>
#include <QUrl>

class FileDownloader;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

// The download window design: one file from the download web host, with status lines, a progress
// bar, the speed and the remaining time. Each instance says where its file comes from and how it
// is saved. Closing the window while a transfer runs stops it; nothing is saved then.
class TFrmFileDownload : public QDialog
{
    Q_OBJECT
public:
    struct Instance
    {
        QString caption;
        QString path; // on the web host, from the leading slash
        QString successMessage;
        QString failureMessage;
    };

    ~TFrmFileDownload() override;

    // "http://" + the DownloadHost setting + the instance's path.
    QUrl url() const;
    static QString host();
    FileDownloader* downloader() const { return m_downloader; }
    bool isDownloading() const;

    void btnDownloadClick();

    static QString messageCaption() { return QStringLiteral("Status Message"); }
    static QString exceptionCaption() { return QStringLiteral("Exception!"); }

protected:
    TFrmFileDownload(const Instance& instance, QWidget* parent);

    // Stores the received bytes where this instance keeps its file; false with the reason.
    virtual bool save(const QByteArray& content, QString* error) = 0;
    // Set by save() when a complete file is refused on its merits; shown instead of the failure.
    void refuse(const QString& why) { m_refusal = why; }

    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void onStatus(const QString& text);
    void onWorkBegin(qint64 expected);
    void onWorkProgress(qint64 received);
    void onWorkEnd();
    void onFinished(bool ok);
    void stopTransfer();

    Instance m_instance;
    FileDownloader* m_downloader;
    DownloadRate m_rate;
    bool m_stopping = false;

    QPushButton* btnDownload;
    QListWidget* lstStatus;
    QProgressBar* ProgressBar1;
    QLabel* pnlState;
    QLabel* pnlStatus;
    QString m_refusal;
};
