/*
 * A modal customer search. The chosen criterion and the typed text either jump DbGomast straight
 * to a customer number, or fill the QrAnalyze query shown in the grid, where picking a row moves
 * DbGomast to that customer. The criterion is restored from CustomerSearch each time the window
 * shows and saved in done(), which also closes QrAnalyze however the dialog ends. The event filter
 * sends Enter and Escape on the box and the grid to search, select and close.
 */
#include "TFrmGoFind.h"

#include "CustomerSearch.h"
#include "Dialogs.h"
#include "GridBinding.h"
#include "SetupSnapshot.h"
#include "Skin.h"
#include "TDm.h"
#include "TitledDataSetModel.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const QString kBadNumber = QStringLiteral("고객번호를 잘못 입력하였습니다.");
const QString kNoNumber = QStringLiteral("등록된 고객번호가 없습니다");
} // namespace

TFrmGoFind::TFrmGoFind(TDm* dm, QWidget* parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("FrmGoFind"));
    setWindowTitle(QStringLiteral("고객찾기"));
    setModal(true);

    RadioGroup1 = new QGroupBox(QStringLiteral("찾는 조건"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    m_criteria = new QButtonGroup(this);
    auto* row = new QHBoxLayout(RadioGroup1);
    const QStringList names{QStringLiteral("자택전화"), QStringLiteral("이동전화"), QStringLiteral("성명"),
                            QStringLiteral("차량번호"), QStringLiteral("고객번호")};
    for (int i = 0; i < names.size(); ++i) {
        auto* b = new QRadioButton(names[i], RadioGroup1);
        b->setObjectName(QStringLiteral("rbCriterion%1").arg(i));
        m_criteria->addButton(b, i);
        row->addWidget(b);
    }
    // Clicking any criterion returns focus to the text box, so typing can go on at once.
    connect(m_criteria, &QButtonGroup::idClicked, this, [this] { edtFind->setFocus(); });

    edtFind = new QLineEdit(this);
    edtFind->setObjectName(QStringLiteral("edtFind"));
    Skin::setHangulInput(edtFind);
    // The box's key presses go through eventFilter, so Enter searches instead of reaching the
    // dialog.
    edtFind->installEventFilter(this);
    btnSearch = new QPushButton(QStringLiteral("검색"), this);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnSelect = new QPushButton(QStringLiteral("선택"), this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnClose = new QPushButton(QStringLiteral("닫기"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    for (QPushButton* b : {btnSearch, btnSelect, btnClose})
        b->setAutoDefault(false);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The grid shows five QrAnalyze fields by name, each with a caption and a width; search()
    // applies the widths to the grid after each search.
    m_model = new TitledDataSetModel(&m_dm->QrAnalyze,
                                     {{QStringLiteral("Gono"), QStringLiteral("고객번호"), 8},
                                      {QStringLiteral("gName"), QStringLiteral("성명"), 10},
                                      {QStringLiteral("Tel1"), QStringLiteral("자택전화"), 15},
                                      {QStringLiteral("HP"), QStringLiteral("이동전화"), 15},
                                      {QStringLiteral("CarNo"), QStringLiteral("차량번호"), 20}},
                                     this);
    new GridBinding(DBGrid1, m_model, this);
    DBGrid1->verticalHeader()->hide();
    // Rows are one text line plus 8 pixels high.
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 8);
    DBGrid1->installEventFilter(this);
    connect(DBGrid1, &QTableView::doubleClicked, this, &TFrmGoFind::btnSelectClick);

    connect(btnSearch, &QPushButton::clicked, this, &TFrmGoFind::btnSearchClick);
    connect(btnSelect, &QPushButton::clicked, this, &TFrmGoFind::btnSelectClick);
    connect(btnClose, &QPushButton::clicked, this, &TFrmGoFind::btnCloseClick);

    auto* findRow = new QHBoxLayout;
    findRow->addWidget(edtFind, 1);
    findRow->addWidget(btnSearch);
    findRow->addWidget(btnSelect);
    findRow->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RadioGroup1);
    layout->addLayout(findRow);
    layout->addWidget(DBGrid1, 1);
    resize(640, 420);

    Skin::apply(this);
}

void TFrmGoFind::execute(QWidget* parent, TDm* dm)
{
    TFrmGoFind window(dm, parent);
    window.exec();
}

int TFrmGoFind::itemIndex() const
{
    return m_criteria->checkedId();
}

void TFrmGoFind::setItemIndex(int index)
{
    if (index < 0) {
        // A button group keeps one button checked; letting go of it clears the choice.
        m_criteria->setExclusive(false);
        for (QAbstractButton* b : m_criteria->buttons())
            b->setChecked(false);
        m_criteria->setExclusive(true);
        return;
    }
    // An index of criterionCount or more checks the last criterion's button.
    m_criteria->button(qMin(index, CustomerSearch::criterionCount - 1))->setChecked(true);
}

void TFrmGoFind::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The remembered criterion is restored on each show, so a new window starts with the choice
    // the last one closed with.
    setItemIndex(CustomerSearch::rememberedCriterion());
    edtFind->setFocus();
}

void TFrmGoFind::search()
{
    // The cleaned text is written back so the box shows exactly what was searched for.
    const QString text = CustomerSearch::cleanText(edtFind->text());
    edtFind->setText(text);
    const int criterion = itemIndex();
    // An empty text or no checked criterion does nothing and shows no message.
    if (text.isEmpty() || criterion < 0) return;
    if (criterion == CustomerSearch::CustomerNumber) {
        QString number;
        // The number's width is the reader's cut, as stored: a failed read is said, not taken as 0.
        SetupSnapshot settings;
        QString error;
        if (!SetupSnapshot::read(m_dm->database, &settings, &error)) {
            Dialogs::error(this, error);
            return;
        }
        // zeroFilled brings the typed number to the width in settings.readEnd; a text it rejects
        // is reported as a bad number and not looked up.
        if (!CustomerSearch::zeroFilled(text, settings.readEnd, &number)) {
            Dialogs::error(this, kBadNumber);
            return;
        }
        // A number found closes the dialog with accept at once, leaving DbGomast on that customer.
        if (CustomerSearch::goToNumber(m_dm->DbGomast, number)) {
            accept();
            return;
        }
        // A non-empty lastError means the lookup itself went wrong, shown as a bad number;
        // otherwise the number is simply not on file.
        if (!m_dm->DbGomast.lastError().isEmpty())
            Dialogs::error(this, kBadNumber);
        else
            Dialogs::information(this, kNoNumber);
        return;
    }
    QString error;
    if (!CustomerSearch::findRows(m_dm->QrAnalyze, criterion, text, &error)) {
        Dialogs::error(this, error);
        return;
    }
    // Focus moves to the grid only when rows came back, so the next Enter selects the current row
    // there.
    m_model->applyWidths(DBGrid1);
    if (!m_dm->QrAnalyze.isEmpty()) DBGrid1->setFocus();
}

void TFrmGoFind::btnSearchClick()
{
    search();
}

void TFrmGoFind::btnSelectClick()
{
    Query& rows = m_dm->QrAnalyze;
    // Without an open query holding rows there is nothing to pick, so Enter or a double click on
    // an empty grid is ignored.
    if (!rows.isActive() || rows.isEmpty()) return;
    const QString gono = rows.field(QStringLiteral("Gono")).asString();
    // The query is closed and the dialog accepted only when DbGomast reached the row's number;
    // otherwise the list stays for another pick.
    if (CustomerSearch::goToNumber(m_dm->DbGomast, gono)) {
        rows.close();
        accept();
    }
}

void TFrmGoFind::btnCloseClick()
{
    reject();
}

void TFrmGoFind::done(int result)
{
    QString error;
    // The criterion is saved on every way out, accept or reject; the error from saving is not
    // shown.
    CustomerSearch::rememberCriterion(itemIndex(), &error);
    // Closing QrAnalyze here means no search rows outlive the dialog, whichever button or key
    // ended it.
    m_dm->QrAnalyze.close();
    QDialog::done(result);
}

bool TFrmGoFind::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (watched == edtFind && enter) {
            search();
            // The window may have closed on a customer number; the box is emptied either way.
            edtFind->clear();
            // Returning true consumes Enter, so neither the box nor the dialog handles it.
            return true;
        }
        if (watched == DBGrid1 && enter) {
            btnSelectClick();
            return true;
        }
        // Escape in either the box or the grid rejects through btnCloseClick, and done() still
        // saves the criterion.
        if ((watched == edtFind || watched == DBGrid1) && key == Qt::Key_Escape) {
            btnCloseClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
