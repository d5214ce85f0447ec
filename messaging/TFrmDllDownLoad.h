#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QUrl>

class FileDownloader;
class QLabel;
class QProgressBar;
class QPushButton;

// "DLL 다운받기": fetches a messaging service's library (and the files that go with it) from the
// upload folder of the download web host into AppPaths::dataDir(). Always over the network, never
// from a cache. A library is saved only when its digest is the one the administrator trusts;
// otherwise it is not saved, an older copy of that name is deleted, and the user is told. The
// button's work ends the dialog with OK whether or not it succeeded; the caller then tries to
// load its library again. Closed with the window's close button, it ends without OK.
class TFrmDllDownLoad : public QDialog
{
    Q_OBJECT
public:
    struct File
    {
        QString fileName;  // saved under this name in AppPaths::dataDir(); fetched from "/upfile/" + it
        QString digestKey; // system setting of the trusted SHA-256; empty for a file that is not code
    };

    explicit TFrmDllDownLoad(QWidget* parent = nullptr);
    ~TFrmDllDownLoad() override;

    // Fetched in order; a failure skips the files after it.
    void setFiles(const QList<File>& files) { m_files = files; }
    const QList<File>& files() const { return m_files; }

    // The Surem library alone; the Xroshot gateway library followed by its "x_msggate.conf".
    static QList<File> suremFiles();
    static QList<File> xroshotFiles();

    // "http://" + the DownloadHost setting + "/upfile/" + the file name.
    static QUrl url(const File& file);

    // Shows the dialog modally over parent; true when it ended with OK.
    static bool execute(QWidget* parent, const QList<File>& files);

    bool isDownloading() const;

    void btnDownClick();

    static QString caption() { return QStringLiteral("DLL 다운받기"); }

protected:
    void reject() override;

private:
    void startNext();
    void onFinished(bool ok);
    void onWorkBegin(qint64 expected);
    void onWorkProgress(qint64 received);

    QList<File> m_files;
    int m_current = -1;
    FileDownloader* m_downloader;

    QLabel* lblMessage;
    QProgressBar* ProgressBar1;
    QPushButton* btnDown;
};
