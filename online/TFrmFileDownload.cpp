/*
 * Implements the shared download dialog. A click disables the button and starts the FileDownloader
 * at url(). The downloader's status, workBegin, workProgress, workEnd and finished signals then
 * drive the status list, the progress bar and the speed line. After a good transfer the subclass's
 * save() decides whether the file is kept, and a reason passed to refuse() is shown in place of
 * the generic failure. Closing, rejecting or destroying the window aborts a running transfer with
 * m_stopping set, so onFinished ignores any finish reported during that abort.
 */
#include "TFrmFileDownload.h"

#include "Dialogs.h"
#include "FileDownloader.h"
#include "Skin.h"
#include "SystemSettings.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <limits>

namespace {
// QProgressBar takes int, so 64-bit byte counts are clamped to 0..INT_MAX: -1 becomes 0 and 3 GB
// becomes 2147483647.
int clampToInt(qint64 value)
{
    return int(qBound(qint64(0), value, qint64(std::numeric_limits<int>::max())));
}
} // namespace

TFrmFileDownload::TFrmFileDownload(const Instance& instance, QWidget* parent)
    : QDialog(parent), m_instance(instance), m_downloader(new FileDownloader(this))
{
    setWindowTitle(instance.caption);
    resize(460, 320);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The picture behind the controls.
    auto* image = new QFrame(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setStyleSheet(QStringLiteral("#Image1 { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, "
                                        "stop:0 #f7fbff, stop:0.6 #dce8f5, stop:1 #b9cde4); }"));
    // Stretch 1 gives the frame all the height above the status bar.
    outer->addWidget(image, 1);

    auto* body = new QVBoxLayout(image);
    body->setContentsMargins(12, 12, 12, 12);
    auto* top = new QHBoxLayout;
    auto* title = new QLabel(instance.caption, image);
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    title->setFont(titleFont);
    top->addWidget(title, 1);
    btnDownload = new QPushButton(QStringLiteral("다운로드"), image);
    btnDownload->setObjectName(QStringLiteral("btnDownload"));
    // As the default button it is pressed by Enter.
    btnDownload->setDefault(true);
    top->addWidget(btnDownload);
    body->addLayout(top);

    lstStatus = new QListWidget(image);
    lstStatus->setObjectName(QStringLiteral("lstStatus"));
    lstStatus->setStyleSheet(QStringLiteral("QListWidget { color: blue; background: white; } "
                                            "QListWidget::item:selected { color: white; background: #000080; }"));
    body->addWidget(lstStatus, 1);

    ProgressBar1 = new QProgressBar(image);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // Placeholder range until workBegin reports the real length.
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    body->addWidget(ProgressBar1);

    auto* statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("StatusBar1"));
    statusBar->setSizeGripEnabled(false);
    pnlState = new QLabel(QStringLiteral("상태"), statusBar);
    pnlState->setObjectName(QStringLiteral("pnlState"));
    pnlState->setMinimumWidth(50);
    pnlStatus = new QLabel(statusBar);
    pnlStatus->setObjectName(QStringLiteral("pnlStatus"));
    statusBar->addWidget(pnlState);
    statusBar->addWidget(pnlStatus, 1);
    outer->addWidget(statusBar);

    connect(btnDownload, &QPushButton::clicked, this, &TFrmFileDownload::btnDownloadClick);
    connect(m_downloader, &FileDownloader::status, this, &TFrmFileDownload::onStatus);
    connect(m_downloader, &FileDownloader::workBegin, this, &TFrmFileDownload::onWorkBegin);
    connect(m_downloader, &FileDownloader::workProgress, this, &TFrmFileDownload::onWorkProgress);
    connect(m_downloader, &FileDownloader::workEnd, this, &TFrmFileDownload::onWorkEnd);
    connect(m_downloader, &FileDownloader::finished, this, &TFrmFileDownload::onFinished);

    Skin::apply(this);
}

TFrmFileDownload::~TFrmFileDownload()
{
    // Stops a running transfer before the members go away, so onFinished does not call save() or
    // show a message for an abort that happens during destruction.
    stopTransfer();
}

QString TFrmFileDownload::host()
{
    // Read from the settings on every call, so a changed host takes effect at the next download.
    return SystemSettings::value(QStringLiteral("DownloadHost")).trimmed();
}

QUrl TFrmFileDownload::url() const
{
    QString base = host();
    if (!base.contains(QLatin1String("://"))) base.prepend(QStringLiteral("http://"));
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QUrl(base + m_instance.path);
}

bool TFrmFileDownload::isDownloading() const
{
    return m_downloader->isRunning();
}

void TFrmFileDownload::btnDownloadClick()
{
    // A second request is not started while one runs; the disabled button normally prevents this
    // anyway.
    if (m_downloader->isRunning()) return;
    btnDownload->setEnabled(false);
    m_downloader->start(url());
}

void TFrmFileDownload::onStatus(const QString& text)
{
    lstStatus->addItem(text);
    // Selecting the newest row scrolls the list to it.
    lstStatus->setCurrentRow(lstStatus->count() - 1);
    pnlStatus->setText(text);
}

void TFrmFileDownload::onWorkBegin(qint64 expected)
{
    m_rate.begin(expected);
    // A length of zero or below clamps to 0, and a 0..0 range makes QProgressBar show a busy
    // indicator instead of a percentage.
    ProgressBar1->setRange(0, clampToInt(m_rate.expected()));
    ProgressBar1->setValue(0);
}

void TFrmFileDownload::onWorkProgress(qint64 received)
{
    m_rate.update(received);
    pnlStatus->setText(QStringLiteral("Download Speed ") + m_rate.line());
    // The bar moves only when the length was known. The count is capped at the maximum in case the
    // body runs longer than announced.
    if (ProgressBar1->maximum() > 0)
        ProgressBar1->setValue(clampToInt(qMin(received, qint64(ProgressBar1->maximum()))));
}

void TFrmFileDownload::onWorkEnd()
{
    m_rate.end();
    pnlStatus->setText(QStringLiteral("Transfer Complete."));
    // Without a length the bar was only showing that something moves.
    if (ProgressBar1->maximum() == 0) ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
}

void TFrmFileDownload::onFinished(bool ok)
{
    // Finishes caused by stopTransfer() are ignored, so an aborted transfer is neither saved nor
    // reported.
    if (m_stopping) return;
    // Re-enabled first, so every outcome below allows another try.
    btnDownload->setEnabled(true);
    QString error;
    // Cleared before save(), so a refusal from an earlier attempt is not shown again.
    m_refusal.clear();
    // save() runs only after a good transfer; success closes the dialog with accept().
    if (ok && save(m_downloader->data(), &error)) {
        Dialogs::information(this, m_instance.successMessage, messageCaption());
        accept();
        return;
    }
    if (!m_refusal.isEmpty()) {
        // The file came, but the program will not keep it: say why.
        onStatus(m_refusal);
        Dialogs::error(this, m_refusal, messageCaption());
        return;
    }
    // A transfer failure takes the downloader's own reason. A save failure keeps save()'s reason
    // and adds it to the status list.
    if (!ok)
        error = m_downloader->errorString();
    else
        onStatus(error);
    // Text containing a 302 redirect status is shown verbatim under the exception caption; every
    // other failure shows the instance's failure message.
    if (error.contains(QLatin1String("302 Found")))
        Dialogs::error(this, error, exceptionCaption());
    else
        Dialogs::warning(this, m_instance.failureMessage, messageCaption());
}

void TFrmFileDownload::stopTransfer()
{
    if (!m_downloader->isRunning()) return;
    // The flag covers only the abort call itself, so later finishes are handled normally.
    m_stopping = true;
    m_downloader->abort();
    m_stopping = false;
}

void TFrmFileDownload::reject()
{
    stopTransfer();
    // Escape and Cancel also stop the transfer before the dialog closes.
    QDialog::reject();
}

void TFrmFileDownload::closeEvent(QCloseEvent* event)
{
    stopTransfer();
    QDialog::closeEvent(event);
}

void TFrmFileDownload::changeEvent(QEvent* event)
{
    // Repaints the progress bar whenever the window becomes active again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) ProgressBar1->update();
    QDialog::changeEvent(event);
}
