/*
 * Dialog that runs one RebuildJob and shows how far it has come. btnRebuildClick marks the window
 * busy, takes the wait cursor and sizes the progress bar from the folder's work list. It then
 * builds the job with this window as its question answerer and with the opener's watcher, and
 * starts it. jobEnded gives the cursor back and shows the outcome. While m_busy is set, closing
 * and Escape are refused, since the tables are closed during a run.
 */
#include "TFrmDataRebuild.h"

#include "DataFolder.h"
#include "Dialogs.h"
#include "RebuildJob.h"
#include "Skin.h"
#include "TDm.h"
#include "TableRebuild.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TFrmDataRebuild::TFrmDataRebuild(TDm* dm, QWidget* parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("FrmDataRebuild"));
    setWindowTitle(QStringLiteral("데이터 정리"));

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    // Styles often carry this icon only small; the window wants a picture.
    picture->setPixmap(style()
                           ->standardIcon(QStyle::SP_DriveHDIcon)
                           .pixmap(48, 48)
                           .scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    lblMessage = new QLabel(QStringLiteral("데이터를 검사하고  최적화 합니다"), this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setMinimumWidth(300);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);

    btnRebuild = new QPushButton(QStringLiteral("정리"), this);
    btnRebuild->setObjectName(QStringLiteral("btnRebuild"));
    // Not auto-default, so Enter in the dialog does not start a run or close it by itself.
    btnRebuild->setAutoDefault(false);
    btnClose = new QPushButton(QStringLiteral("닫기"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);
    connect(btnRebuild, &QPushButton::clicked, this, &TFrmDataRebuild::btnRebuildClick);
    connect(btnClose, &QPushButton::clicked, this, &TFrmDataRebuild::close);

    auto* top = new QHBoxLayout;
    top->addWidget(picture);
    top->addWidget(lblMessage, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnRebuild);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(ProgressBar1);
    layout->addLayout(buttons);

    Skin::apply(this);
}

TFrmDataRebuild::~TFrmDataRebuild()
{
    // The job goes before the cursor. If m_busy is still set, jobEnded never ran, so the wait
    // cursor taken in btnRebuildClick is still on the stack.
    m_job.reset();
    if (m_busy) QApplication::restoreOverrideCursor();
}

void TFrmDataRebuild::execute(QWidget* parent, TDm* dm, WorkWatcher watcher)
{
    TFrmDataRebuild window(dm, parent);
    window.setWorkWatcher(std::move(watcher));
    window.exec();
}

// The job's ask() arrives here through setQuestions. The question about other desks becomes a
// yes/no dialog over this window, and true lets the job go on.
bool TFrmDataRebuild::askContinue(const QString& question)
{
    return Dialogs::question(this, question);
}

void TFrmDataRebuild::btnRebuildClick()
{
    if (m_busy) return;
    btnRebuild->setEnabled(false);
    btnClose->setEnabled(false);
    m_busy = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);

    // Without a data module the folder is the default data folder.
    const QString folder = m_dm ? m_dm->database.dataFolder() : DataFolder::path();
    const int count = int(TableRebuild::workList(folder).size());
    // The bar runs from 0 to count-1, and progress sets done-1. With 5 files the range is 0–4:
    // after the first file the bar is at 0, after the fifth at 4, full. An empty list gives 0–0.
    ProgressBar1->setRange(0, qMax(0, count - 1));
    ProgressBar1->setValue(0);
    m_job = std::make_unique<RebuildJob>(m_dm, folder);
    // Must come before start(), so the job's question can reach askContinue.
    m_job->setQuestions(this);
    m_job->setWorkWatcher(m_workWatcher);
    // The job's progress counts packed files, so the first packed file lands on bar value 0.
    connect(m_job.get(), &Job::progress, this, [this](qint64 done) { ProgressBar1->setValue(int(done) - 1); });
    connect(m_job.get(), &Job::finished, this, &TFrmDataRebuild::jobEnded);
    m_job->start();
}

void TFrmDataRebuild::jobEnded()
{
    QApplication::restoreOverrideCursor();
    m_busy = false;
    btnClose->setEnabled(true);
    // Only an outcome other than success or failure enables 정리 again. After success or failure it
    // stays disabled, one run per window.
    switch (m_job->outcome()) {
    case Job::Outcome::Succeeded:
        lblMessage->setText(QStringLiteral("자료 정리가 완료 되었습니다."));
        break;
    case Job::Outcome::Failed:
        Dialogs::error(this, m_job->failure());
        break;
    default:
        // Declined before anything was closed: it may be tried again.
        btnRebuild->setEnabled(true);
        break;
    }
    // Emitted after the label or error dialog, so listeners see the outcome already shown.
    emit runEnded();
}

void TFrmDataRebuild::closeEvent(QCloseEvent* event)
{
    // The tables are closed while a run is going on.
    if (m_busy) {
        // A close during a run is ignored, not deferred: the user closes again after it ends.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TFrmDataRebuild::reject()
{
    // Escape goes through reject(), so it is swallowed the same way while busy.
    if (!m_busy) QDialog::reject();
}
