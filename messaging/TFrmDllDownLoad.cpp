/*
 * A modal dialog that fetches a list of files one after another with a FileDownloader. The button
 * sets m_current to 0 and startNext starts the file at m_current. onFinished checks the bytes
 * against the trusted digest when the file has a digest key, saves them into the data folder,
 * advances m_current and calls startNext again. startNext accepts once every file is done. Any
 * failure shows a message and accepts at once, which skips the files after it.
 */
#include "TFrmDllDownLoad.h"

#include "AppPaths.h"
#include "Dialogs.h"
#include "FileDownloader.h"
#include "Skin.h"
#include "SystemSettings.h"
#include "TrustedLibrary.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

namespace {
// Fits a byte count into the progress bar's int range: a negative count becomes 0 and anything
// past the int maximum becomes that maximum.
int clampToInt(qint64 value)
{
    return int(qBound(qint64(0), value, qint64(std::numeric_limits<int>::max())));
}
} // namespace

TFrmDllDownLoad::TFrmDllDownLoad(QWidget* parent) : QDialog(parent), m_downloader(new FileDownloader(this))
{
    setObjectName(QStringLiteral("FrmDllDownLoad"));
    setWindowTitle(caption());
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);
    lblMessage = new QLabel(QStringLiteral("필요한 DLL 파일이 없습니다."), this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    layout->addWidget(lblMessage);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setMinimumWidth(280);
    layout->addWidget(ProgressBar1);
    btnDown = new QPushButton(QStringLiteral("DLL 전송받기"), this);
    btnDown->setObjectName(QStringLiteral("btnDown"));
    btnDown->setAutoDefault(false);
    layout->addWidget(btnDown, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnDown, &QPushButton::clicked, this, &TFrmDllDownLoad::btnDownClick);
    connect(m_downloader, &FileDownloader::workBegin, this, &TFrmDllDownLoad::onWorkBegin);
    connect(m_downloader, &FileDownloader::workProgress, this, &TFrmDllDownLoad::onWorkProgress);
    connect(m_downloader, &FileDownloader::finished, this, &TFrmDllDownLoad::onFinished);

    Skin::apply(this);
}

TFrmDllDownLoad::~TFrmDllDownLoad()
{
    // Signals are cut first, so nothing the downloader emits while aborting reaches this dialog's
    // slots.
    m_downloader->disconnect(this);
    if (m_downloader->isRunning()) m_downloader->abort();
}

QList<TFrmDllDownLoad::File> TFrmDllDownLoad::suremFiles()
{
    return {{TrustedLibrary::platformFileName(QStringLiteral("surem")), QStringLiteral("SuremSha256")}};
}

QList<TFrmDllDownLoad::File> TFrmDllDownLoad::xroshotFiles()
{
    return {{TrustedLibrary::platformFileName(QStringLiteral("x_msggate_r")), QStringLiteral("XroshotSha256")},
            {QStringLiteral("x_msggate.conf"), QString()}};
}

QUrl TFrmDllDownLoad::url(const File& file)
{
    QString base = SystemSettings::value(QStringLiteral("DownloadHost")).trimmed();
    if (!base.contains(QLatin1String("://"))) base.prepend(QStringLiteral("http://"));
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QUrl(base + QStringLiteral("/upfile/") + file.fileName);
}

bool TFrmDllDownLoad::execute(QWidget* parent, const QList<File>& files)
{
    TFrmDllDownLoad dialog(parent);
    dialog.setFiles(files);
    return dialog.exec() == QDialog::Accepted;
}

bool TFrmDllDownLoad::isDownloading() const
{
    return m_downloader->isRunning();
}

void TFrmDllDownLoad::btnDownClick()
{
    // m_current stays -1 until the first click, so any later click does nothing.
    if (m_current >= 0) return;
    btnDown->setEnabled(false);
    m_current = 0;
    startNext();
}

void TFrmDllDownLoad::startNext()
{
    // Reached after the last file, or at once when the list is empty, which accepts without
    // fetching anything.
    if (m_current >= m_files.size()) {
        accept();
        return;
    }
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    m_downloader->start(url(m_files.at(m_current)));
}

void TFrmDllDownLoad::onWorkBegin(qint64 expected)
{
    // A non-positive expected size gives the range 0 to 0, which QProgressBar shows as busy, and
    // onWorkProgress then leaves the bar alone.
    ProgressBar1->setRange(0, clampToInt(expected));
    ProgressBar1->setValue(0);
}

void TFrmDllDownLoad::onWorkProgress(qint64 received)
{
    // The received count is capped at the maximum, so an overshoot shows as a full bar.
    if (ProgressBar1->maximum() > 0)
        ProgressBar1->setValue(clampToInt(qMin(received, qint64(ProgressBar1->maximum()))));
}

void TFrmDllDownLoad::onFinished(bool ok)
{
    const File file = m_files.at(m_current);
    const QString target = AppPaths::dataFile(file.fileName);
    if (!ok) {
        Dialogs::error(this, QStringLiteral("%1: %2").arg(url(file).toString(), m_downloader->errorString()));
        accept();
        return;
    }
    // A file without a digest key is saved unchecked.
    if (!file.digestKey.isEmpty()) {
        const QString why =
            TrustedLibrary::refusal(file.fileName, file.digestKey, TrustedLibrary::sha256Of(m_downloader->data()));
        if (!why.isEmpty()) {
            // An older copy under that name would be loaded next; it goes too.
            QFile::remove(target);
            Dialogs::warning(this, why, caption());
            accept();
            return;
        }
    }
    QString error;
    // Saving comes only after the digest check, so a refused download never overwrites the target.
    if (!m_downloader->saveTo(target, &error)) {
        Dialogs::error(this, error);
        accept();
        return;
    }
    // The next file starts only after this one is saved.
    ++m_current;
    startNext();
}

void TFrmDllDownLoad::reject()
{
    // Closing stops a transfer that is still running; nothing of it is saved.
    m_downloader->disconnect(this);
    // Disconnecting first keeps an abort from reaching onFinished, which would otherwise report or
    // save during the close.
    if (m_downloader->isRunning()) m_downloader->abort();
    QDialog::reject();
}
