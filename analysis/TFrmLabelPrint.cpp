/*
 * Prints mailing labels. A click on the print button starts a LabelFillJob that reads the mailing
 * query into RxDmlabel after the number of blank labels set in SpinEdit1. When that job succeeds,
 * a print preview draws the list through LabelSheet. Bar2 shows the blanks and Bar1 the job's
 * progress. Closing the window cancels a running fill.
 */
#include "TFrmLabelPrint.h"

#include "Dialogs.h"
#include "LabelSheet.h"
#include "PreviewWindow.h"
#include "Query.h"
#include "Skin.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <climits>

TFrmLabelPrint::TFrmLabelPrint(Query& mailing, QWidget* parent) : QDialog(parent), m_mailing(mailing)
{
    setObjectName(QStringLiteral("FrmLabelPrint"));
    setWindowTitle(QStringLiteral("DM 라벨 출력"));
    SpinEdit1 = new QSpinBox(this);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setRange(0, INT_MAX);
    SpinEdit1->setValue(0);
    btnPrint = new QPushButton(QStringLiteral("출력"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnClose = new QPushButton(QStringLiteral("닫기"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    Bar1 = new QProgressBar(this);
    Bar1->setObjectName(QStringLiteral("Bar1"));
    Bar2 = new QProgressBar(this);
    Bar2->setObjectName(QStringLiteral("Bar2"));
    for (QProgressBar* b : {Bar1, Bar2}) {
        b->setRange(0, 1);
        b->setValue(0);
        b->setFormat(QStringLiteral("%v / %m"));
    }

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("라벨 공란수"), this), 0, 0);
    grid->addWidget(SpinEdit1, 0, 1);
    grid->addWidget(Bar2, 1, 0, 1, 2);
    grid->addWidget(Bar1, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    setMinimumWidth(360);

    connect(btnPrint, &QPushButton::clicked, this, &TFrmLabelPrint::btnPrintClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    Skin::apply(this);
}

TFrmLabelPrint::~TFrmLabelPrint()
{
    // The job was handed the query and the list, so it goes first, before the list is emptied and
    // the query closed.
    m_fill.reset();
    RxDmlabel.clear();
    m_mailing.close();
}

// A second print in the same window appends again after the rows of the first.
Job* TFrmLabelPrint::fillLabels()
{
    // Makes a click during a fill a no-op; the print button is also disabled until the job
    // finishes.
    if (m_fill && m_fill->isRunning()) return nullptr;
    const int blanks = SpinEdit1->value();
    if (blanks > 0) {
        // Shown as full: three blanks read "3 / 3". With no blanks the bar keeps its last range.
        Bar2->setRange(0, blanks);
        Bar2->setValue(blanks);
    }
    // Replaces, and so destroys, the finished job of an earlier print.
    m_fill = std::make_unique<LabelFillJob>(m_mailing, RxDmlabel, blanks);
    connect(m_fill.get(), &Job::progress, this, [this](qint64 done, qint64 total) {
        Bar1->setRange(0, int(total));
        Bar1->setValue(int(done));
    });
    connect(m_fill.get(), &Job::finished, this, [this] {
        btnPrint->setEnabled(true);
        if (m_fill->outcome() == Job::Outcome::Failed) Dialogs::error(this, m_fill->failure());
    });
    btnPrint->setEnabled(false);
    m_fill->start();
    return m_fill.get();
}

void TFrmLabelPrint::btnPrintClick()
{
    Job* job = fillLabels();
    if (!job) return;
    // Connected after the handler in fillLabels, so the button is re-enabled before the preview
    // opens; a cancelled or failed fill opens no preview.
    connect(job, &Job::finished, this, [this, job] {
        if (job->succeeded()) showPreview();
    });
}

void TFrmLabelPrint::done(int result)
{
    // A close stops the fill at its next step; the labels read so far are of no use.
    if (m_fill) m_fill->cancel();
    QDialog::done(result);
}

void TFrmLabelPrint::showPreview()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    QPrintPreviewDialog preview(&printer, this);
    preview.setObjectName(QStringLiteral("LabelPreview"));
    preview.setWindowTitle(windowTitle());
    // A copy taken once. The lambda holds it by reference, which stays valid because exec() is
    // modal and returns before the copy goes out of scope; every repaint of the preview draws the
    // same list.
    const QList<LabelList::Label> labels = RxDmlabel.labels();
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [&labels](QPrinter* p) { LabelSheet::print(p, labels); });
    PreviewWindow::prepare(&preview);
    preview.exec();
}
