/*
 * A modal dialog that runs a BirthdayJob over the customer table with its own TSolarLunar, shows
 * the job's progress signals in a bar, and reports success or failure when the job finishes.
 * m_running is set by btnRunClick and cleared by runFinished. The close button, close events and
 * key presses all check it, so the window stays open and the run cannot start twice.
 */
#include "TFrmBirthDayCalcu.h"

#include "BirthdayBatch.h"
#include "Dialogs.h"
#include "Skin.h"
#include "SolarLunar.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TFrmBirthDayCalcu::TFrmBirthDayCalcu(Table& customers, QWidget* parent) : QDialog(parent), m_customers(customers)
{
    setObjectName(QStringLiteral("FrmBirthDayCalcu"));
    setWindowTitle(QStringLiteral("금년 생일 정리"));
    setModal(true);

    SolarLunar1 = new TSolarLunar(this);
    SolarLunar1->setObjectName(QStringLiteral("SolarLunar1"));
    // The flag is set to false before the job receives the converter, which also reconverts the
    // lunar date that the constructor filled from today.
    SolarLunar1->assignIntercalaryMoon(false);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_FileDialogInfoView).pixmap(48, 48));
    Image1->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    Label1 = new QLabel(QStringLiteral("금년 생일과 기념일을 양력으로 정리합니다."), this);
    Label1->setObjectName(QStringLiteral("Label1"));

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setMinimumWidth(320);

    btnRun = new QPushButton(QStringLiteral("정리"), this);
    btnRun->setObjectName(QStringLiteral("btnRun"));
    btnRun->setDefault(true);
    btnClose = new QPushButton(QStringLiteral("닫기"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);

    auto* text = new QVBoxLayout;
    text->addWidget(Label1);
    text->addSpacing(8);
    text->addWidget(ProgressBar1);
    text->addStretch();
    auto* body = new QHBoxLayout;
    body->addWidget(Image1);
    body->addLayout(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnRun);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addLayout(buttons);

    connect(btnRun, &QPushButton::clicked, this, &TFrmBirthDayCalcu::btnRunClick);
    connect(btnClose, &QPushButton::clicked, this, &TFrmBirthDayCalcu::btnCloseClick);

    Skin::apply(this);
}

TFrmBirthDayCalcu::~TFrmBirthDayCalcu() = default;

void TFrmBirthDayCalcu::execute(QWidget* parent, Table& customers)
{
    TFrmBirthDayCalcu window(customers, parent);
    window.exec();
}

void TFrmBirthDayCalcu::btnRunClick()
{
    // A second click while running is ignored, because replacing m_job below would destroy the job
    // still in progress.
    if (m_running) return;
    m_running = true;
    btnRun->setEnabled(false);
    btnClose->setEnabled(false);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);

    // Assigning a new job frees the previous one, so job() keeps returning the last run until the
    // next click.
    m_job = std::make_unique<BirthdayJob>(m_customers, *SolarLunar1);
    connect(m_job.get(), &Job::progress, this, &TFrmBirthDayCalcu::showProgress);
    connect(m_job.get(), &Job::finished, this, &TFrmBirthDayCalcu::runFinished);
    m_job->start();
}

void TFrmBirthDayCalcu::runFinished()
{
    m_running = false;
    btnRun->setEnabled(true);
    btnClose->setEnabled(true);
    // The buttons are enabled again before any message box opens, so after a failure the dialog is
    // ready for another run.
    if (!m_job->succeeded()) {
        Dialogs::error(this, m_job->failure());
        return;
    }
    Dialogs::information(this, QStringLiteral("완료 되었습니다."));
}

void TFrmBirthDayCalcu::btnCloseClick()
{
    if (!m_running) close();
}

void TFrmBirthDayCalcu::showProgress(qint64 done, qint64 total)
{
    // The maximum follows the larger of total and done and is never below 1, so the range is never
    // empty. For example, done 5 of total 0 sets the maximum to 5 and shows a full bar.
    ProgressBar1->setMaximum(int(qMax<qint64>(1, qMax(total, done))));
    ProgressBar1->setValue(int(done));
}

void TFrmBirthDayCalcu::closeEvent(QCloseEvent* event)
{
    if (m_running) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TFrmBirthDayCalcu::keyPressEvent(QKeyEvent* event)
{
    // Escape would reject the dialog in the middle of a run.
    if (m_running) return;
    QDialog::keyPressEvent(event);
}
