/*
 * Base dialog for the archive windows. It builds the picture, an optional path label, the two
 * gauges, the file list, a button row that subclasses fill through addButton, and a status bar
 * with one label. runJob takes ownership of a MaintenanceJob, makes this window its question
 * handler, and passes it the work watcher. Its zipProgress goes to showProgress; when it finishes,
 * busy is cleared, done runs and runEnded is emitted. While busy, the wait cursor shows and both
 * closeEvent and reject refuse to close.
 */
#include "ArchiveWindow.h"

#include "DataFolder.h"
#include "Dialogs.h"
#include "MaintenanceJob.h"
#include "Skin.h"
#include "TDm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

ArchiveWindow::ArchiveWindow(TDm* dm, const QString& caption, bool showsPath, QWidget* parent)
    : QDialog(parent), m_dm(dm)
{
    setWindowTitle(caption);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    // Styles often carry this icon only small; the window wants a picture.
    picture->setPixmap(style()
                           ->standardIcon(QStyle::SP_DriveHDIcon)
                           .pixmap(64, 64)
                           .scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    picture->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    picture->setMinimumWidth(90);

    auto* grid = new QGridLayout;
    int row = 0;
    // Without showsPath, dspPath stays null, which is why showArchivePath checks it.
    if (showsPath) {
        dspPath = new QLabel(QStringLiteral("..."), this);
        dspPath->setObjectName(QStringLiteral("dspPath"));
        dspPath->setTextInteractionFlags(Qt::TextSelectableByMouse);
        dspPath->setMinimumWidth(320);
        grid->addWidget(new QLabel(QStringLiteral("저장경로"), this), row, 0);
        grid->addWidget(dspPath, row++, 1);
    }
    // Each gauge runs from 0 to 100, the range of the percentages showProgress gives it.
    const auto gauge = [this](const char* name) {
        auto* bar = new QProgressBar(this);
        bar->setObjectName(QLatin1String(name));
        bar->setRange(0, 100);
        bar->setValue(0);
        return bar;
    };
    gaugeTotal = gauge("gaugeTotal");
    gaugeFile = gauge("gaugeFile");
    grid->addWidget(new QLabel(QStringLiteral("전체"), this), row, 0);
    grid->addWidget(gaugeTotal, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("파일"), this), row, 0);
    grid->addWidget(gaugeFile, row++, 1);
    lstFiles = new QListWidget(this);
    lstFiles->setObjectName(QStringLiteral("lstFiles"));
    lstFiles->setMinimumHeight(120);
    auto* listLabel = new QLabel(QStringLiteral("압축파일"), this);
    listLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(listLabel, row, 0);
    grid->addWidget(lstFiles, row++, 1);
    grid->setColumnStretch(1, 1);

    // Buttons added later go after this stretch, so they sit at the right.
    m_buttons = new QHBoxLayout;
    m_buttons->addStretch();

    auto* right = new QVBoxLayout;
    right->addLayout(grid, 1);
    right->addLayout(m_buttons);

    auto* body = new QHBoxLayout;
    body->addWidget(picture);
    body->addLayout(right, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    m_status = new QLabel(StatusBar1);
    m_status->setObjectName(QStringLiteral("pnlStatus"));
    StatusBar1->addWidget(m_status, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(StatusBar1);
    // A bottom margin of zero lets the status bar sit on the window's lower edge.
    layout->setContentsMargins(8, 8, 8, 0);

    resize(480, 320);
    Skin::apply(this);
}

QPushButton* ArchiveWindow::addButton(const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QLatin1String(name));
    // Without auto-default, Enter does not press these buttons by itself.
    button->setAutoDefault(false);
    button->setMinimumWidth(80);
    m_buttons->addWidget(button);
    return button;
}

QString ArchiveWindow::statusText() const
{
    return m_status->text();
}

void ArchiveWindow::setStatusText(const QString& text)
{
    m_status->setText(text);
}

void ArchiveWindow::showArchivePath(const QString& path)
{
    // On Windows, for example, "C:/Data/Backup" is shown as "C:\Data\Backup".
    if (dspPath) dspPath->setText(QDir::toNativeSeparators(path));
}

ArchiveWindow::~ArchiveWindow()
{
    // The window cannot close while a job runs; the job goes first all the same.
    m_job.reset();
    // Clearing busy pops the wait cursor if the window is destroyed while it is still pushed.
    setBusy(false);
}

QString ArchiveWindow::settingsBackupPath() const
{
    // With no data module, or a settings table that is not open, the result is an empty string.
    if (!m_dm || !m_dm->DbSetUp.isActive()) return QString();
    return m_dm->DbSetUp.field(QStringLiteral("BackupPath")).asString();
}

QString ArchiveWindow::dataFolder() const
{
    return m_dm ? m_dm->database.dataFolder() : DataFolder::path();
}

bool ArchiveWindow::askContinue(const QString& question)
{
    return Dialogs::question(this, question);
}

void ArchiveWindow::runJob(std::unique_ptr<MaintenanceJob> job, Direction direction, std::function<void()> done)
{
    // Taking the new job destroys the job of the previous run.
    m_job = std::move(job);
    m_direction = direction;
    MaintenanceJob* running = m_job.get();
    running->setQuestions(this);
    running->setWorkWatcher(m_workWatcher);
    connect(running, &MaintenanceJob::zipProgress, this, &ArchiveWindow::showProgress);
    // done is moved into the handler; it runs after busy is cleared and before runEnded.
    connect(running, &Job::finished, this, [this, done = std::move(done)] {
        setBusy(false);
        if (done) done();
        emit runEnded();
    });
    // Busy is set before start, so the window refuses to close from the moment the job starts.
    setBusy(true);
    running->start();
}

void ArchiveWindow::setBusy(bool busy)
{
    // The guard keeps pushes and pops of the stacked override cursor paired: one push per busy
    // span and one pop at its end.
    if (busy == m_busy) return;
    m_busy = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void ArchiveWindow::resetGauges()
{
    gaugeTotal->setValue(0);
    gaugeFile->setValue(0);
}

void ArchiveWindow::closeEvent(QCloseEvent* event)
{
    // The job's tables may be closed meanwhile, and its questions come to this window.
    if (m_busy) {
        // An ignored close event leaves the window open.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void ArchiveWindow::reject()
{
    // Escape and any other reject path are ignored while busy.
    if (!m_busy) QDialog::reject();
}

void ArchiveWindow::showProgress(const ZipProgress& progress)
{
    switch (progress.step) {
    // Each new file is appended to the list, scrolled into view and named in the status text for
    // the current direction.
    case ZipProgress::Step::FileBegin:
        lstFiles->addItem(progress.fileName);
        lstFiles->scrollToBottom();
        setStatusText(QLatin1Char(' ') + progress.fileName +
                      (m_direction == Direction::Pack ? QStringLiteral(" 파일 압축중...")
                                                      : QStringLiteral(" 파일 압축해제 중...")));
        break;
    case ZipProgress::Step::Saving:
        if (m_direction == Direction::Pack)
            setStatusText(QStringLiteral("압축 파일 저장 중입니다.  잠시만 기다려 주세요."));
        else
            setStatusText(QStringLiteral("자료를 검사하고 옮기는 중입니다.  잠시만 기다려 주세요."));
        break;
    // Plain progress changes only the gauges below.
    case ZipProgress::Step::Progress:
        break;
    }
    // Both gauges are updated at every step.
    gaugeFile->setValue(progress.filePercent());
    gaugeTotal->setValue(progress.totalPercent());
}
