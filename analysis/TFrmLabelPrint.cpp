#include "TFrmLabelPrint.h"

#include "Dialogs.h"
#include "LabelSheet.h"
#include "PreviewWindow.h"
#include "Skin.h"
#include "TDm.h"

#include <QApplication>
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

TFrmLabelPrint::TFrmLabelPrint(QWidget* parent) : QDialog(parent), m_dm(*TDm::instance())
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
    RxDmlabel.clear();
    m_dm.DmQuery.close();
}

// A second print in the same window appends again after the rows of the first.
bool TFrmLabelPrint::fillLabels()
{
    const int blanks = SpinEdit1->value();
    if (blanks > 0) {
        Bar2->setRange(0, blanks);
        for (int i = 1; i <= blanks; ++i) {
            RxDmlabel.appendBlank();
            Bar2->setValue(i);
        }
    }
    Query& mailing = m_dm.DmQuery;
    Bar1->setRange(0, mailing.recordCount() + 1);
    Bar1->setValue(1);
    QString error;
    const bool ok = RxDmlabel.appendFrom(mailing, &error, [this](int row) {
        Bar1->setValue(row + 1);
        if (row % 200 == 0) QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    if (!ok) Dialogs::error(this, error);
    return ok;
}

void TFrmLabelPrint::btnPrintClick()
{
    if (!fillLabels()) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    QPrintPreviewDialog preview(&printer, this);
    preview.setObjectName(QStringLiteral("LabelPreview"));
    preview.setWindowTitle(windowTitle());
    const QList<LabelList::Label> labels = RxDmlabel.labels();
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [&labels](QPrinter* p) { LabelSheet::print(p, labels); });
    PreviewWindow::prepare(&preview);
    preview.exec();
}
