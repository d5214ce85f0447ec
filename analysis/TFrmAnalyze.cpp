/*
 * Runs the analysis window: the user picks a list kind in ComboBox1 and a period in the date
 * boxes, and the list opens into the data module's QrAnalyze query, which AnalysisModel shows in
 * DBGrid. Choosing a kind or pressing Find goes through Search, which clears conditions and sort,
 * saves the grid layout and calls RunReport. RunReport opens a member, visit or pass list by the
 * kind's base kind, then RestoreGridLayout reapplies the saved widths and the sort mark. The
 * filter and sort commands change m_conditions or m_sortField and call RunReport again, so earlier
 * conditions stay. The mailing commands fill DmQuery through RunMailingList instead. An export
 * runs as a ListExportJob in m_export with the window's input held back, and done() stops it and
 * saves the layout before the query closes.
 */
#include "TFrmAnalyze.h"

#include "AnalysisGridLayout.h"
#include "AnalysisModel.h"
#include "Clock.h"
#include "ColumnSum.h"
#include "ConditionBuilder.h"
#include "DateText.h"
#include "Dialogs.h"
#include "GridBinding.h"
#include "PassLists.h"
#include "PreviewWindow.h"
#include "SetupSnapshot.h"
#include "Skin.h"
#include "TDm.h"
#include "TFrmDspSum.h"
#include "TFrmFillter.h"
#include "TFrmLabelPrint.h"
#include "TFrmVisitStats.h"
#include "uQuerySQL.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// QLocale::C omits group separators by default; resetting the options brings them back, so 12345
// shows as "12,345" whatever the system locale.
QString countText(int count)
{
    QLocale c(QLocale::C);
    c.setNumberOptions(QLocale::DefaultNumberOptions);
    return c.toString(count);
}

// With autoDefault off, Enter pressed in the date boxes or the combo's text does not click
// whichever button a QDialog would make the default.
QPushButton* button(const QString& name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QAction* action(QMenu* menu, const QString& name, const QString& caption)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    return a;
}
} // namespace

TFrmAnalyze::TFrmAnalyze(TDm& dm, QWidget* parent, MessageOpeners openers)
    : QDialog(parent), m_dm(dm), m_openers(std::move(openers))
{
    setObjectName(QStringLiteral("FrmAnalyze"));
    setWindowTitle(QStringLiteral("분석"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);

    Edit1 = new QDateEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QDateEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    for (QDateEdit* e : {Edit1, Edit2}) {
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        e->setCalendarPopup(true);
    }
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setCompleter(nullptr);
    ComboBox1->setMaxVisibleItems(15);
    ComboBox1->addItems(uQuerySQL::reportTitles());
    // Adding items to the empty combo makes item 0 current; this clears it so no kind is chosen
    // and the placeholder text shows. The index signal is connected only further down, so none of
    // this runs ComboBox1Change.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(QStringLiteral("선택하세요"));
    ComboBox1->setMinimumWidth(220);
    Skin::setHangulInput(ComboBox1->lineEdit());
    dspcnt = new QLabel(QStringLiteral("..."), this);
    dspcnt->setObjectName(QStringLiteral("dspcnt"));
    dspcnt->setMinimumWidth(80);

    btnFind = button(QStringLiteral("btnFind"), QStringLiteral("검색"), this);
    btnMessage = button(QStringLiteral("btnMessage"), QStringLiteral("메세지"), this);
    btnSave = button(QStringLiteral("btnSave"), QStringLiteral("저장"), this);
    BtnPrint = button(QStringLiteral("BtnPrint"), QStringLiteral("출력"), this);
    btnQuit = button(QStringLiteral("btnQuit"), QStringLiteral("닫기"), this);
    btnStats = button(QStringLiteral("btnStats"), QStringLiteral("방문 통계"), this);

    DBGrid = new QTableView(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setAlternatingRowColors(true);
    // Rows are font height plus 6 pixels, and Fixed stops the user from resizing them one by one.
    DBGrid->verticalHeader()->setDefaultSectionSize(DBGrid->fontMetrics().height() + 6);
    DBGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DBGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    m_model = new AnalysisModel(&m_dm.QrAnalyze, this);
    m_binding = new GridBinding(DBGrid, m_model, this);
    // Long lists arrive in parts; each part updates the count label without a new search.
    connect(&m_dm.QrAnalyze, &DataSet::rowsAdded, this,
            [this] { dspcnt->setText(countText(m_dm.QrAnalyze.loadedCount())); });
    DBGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Only valid indexes are kept, so m_lastColumn survives the current index going invalid when a
    // list comes back empty; selectedColumn falls back on it.
    connect(DBGrid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (current.isValid()) m_lastColumn = current.column();
    });

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    menuFilter = action(PopupMenu, QStringLiteral("menuFilter"), QStringLiteral("조건지정"));
    menuFilterClear = action(PopupMenu, QStringLiteral("menuFilterClear"), QStringLiteral("조건 지정 해지"));
    QMenu* sortMenu = PopupMenu->addMenu(QStringLiteral("필드 정렬"));
    sortMenu->setObjectName(QStringLiteral("MenuItem3"));
    menuUpSort = action(sortMenu, QStringLiteral("menuUpSort"), QStringLiteral("오름차순 정렬"));
    menuDownSort = action(sortMenu, QStringLiteral("menuDownSort"), QStringLiteral("내림차순 정렬"));
    menuHide = action(PopupMenu, QStringLiteral("menuHide"), QStringLiteral("선택 필드 숨기기"));
    menuView = action(PopupMenu, QStringLiteral("menuView"), QStringLiteral("숨긴 필드 보이기"));
    QMenu* smsMenu = PopupMenu->addMenu(QStringLiteral("메세지 전송"));
    smsMenu->setObjectName(QStringLiteral("MenuSms"));
    menuXroshot = action(smsMenu, QStringLiteral("menuXroshot"), QStringLiteral("크로샷 메세지 전송"));
    MenuSurem = action(smsMenu, QStringLiteral("MenuSurem"), QStringLiteral("슈어엠 문자 전송"));
    menuDm = action(PopupMenu, QStringLiteral("menuDm"), QStringLiteral("우편 라벨 인쇄"));
    menuSum = action(PopupMenu, QStringLiteral("menuSum"), QStringLiteral("선택필드 평균 합계"));
    menuPassSums = action(PopupMenu, QStringLiteral("menuPassSums"), QStringLiteral("이용권별·판매직원별 합계"));

    // The panel is in no layout: it floats over the grid, placed by hand in resizeEvent and
    // showProgress, and stays hidden until a job shows it.
    pnProgress = new QFrame(this);
    pnProgress->setObjectName(QStringLiteral("pnProgress"));
    pnProgress->setFrameShape(QFrame::Panel);
    pnProgress->setFrameShadow(QFrame::Raised);
    pnProgress->setAutoFillBackground(true);
    ProgressBar = new QProgressBar(pnProgress);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    auto* progressLayout = new QVBoxLayout(pnProgress);
    progressLayout->addWidget(ProgressBar);
    pnProgress->resize(360, 48);
    pnProgress->hide();

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox2 = new QListWidget(this);
    ListBox2->setObjectName(QStringLiteral("ListBox2"));
    for (QListWidget* l : {ListBox1, ListBox2})
        l->setMaximumHeight(90);

    // Date boxes and the kind combo sit left of the buttons; the stretch pushes Close to the
    // right, and the conditions list takes three parts of the bottom row to ListBox2's one.
    auto* left = new QGridLayout;
    left->addWidget(Edit1, 0, 0);
    left->addWidget(Edit2, 0, 1);
    left->addWidget(ComboBox1, 1, 0, 1, 2);
    auto* count = new QHBoxLayout;
    count->addWidget(new QLabel(QStringLiteral("자료수:"), this));
    count->addWidget(dspcnt);
    count->addStretch();
    left->addLayout(count, 2, 0, 1, 2);
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addSpacing(16);
    for (QPushButton* b : {btnFind, btnMessage, btnSave, BtnPrint, btnStats}) {
        b->setMinimumSize(80, 48);
        top->addWidget(b);
    }
    top->addStretch();
    btnQuit->setMinimumSize(80, 48);
    top->addWidget(btnQuit);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ListBox1, 3);
    bottom->addWidget(ListBox2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGrid, 1);
    layout->addLayout(bottom);

    connect(btnFind, &QPushButton::clicked, this, &TFrmAnalyze::btnFindClick);
    // The Message button and the SureM menu item share one handler.
    connect(btnMessage, &QPushButton::clicked, this, &TFrmAnalyze::MenuSuremClick);
    connect(btnSave, &QPushButton::clicked, this, &TFrmAnalyze::btnSaveClick);
    connect(btnStats, &QPushButton::clicked, this, &TFrmAnalyze::btnStatsClick);
    connect(BtnPrint, &QPushButton::clicked, this, &TFrmAnalyze::BtnPrintClick);
    connect(btnQuit, &QPushButton::clicked, this, &QDialog::reject);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The kind is the combo index itself, so the order of uQuerySQL::reportTitles() decides
        // which kind each title runs.
        m_kind = index;
        ComboBox1Change();
    });
    // Typed text chooses no item; the list box keeps the text as typed.
    connect(ComboBox1->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        // Typing drops any chosen kind. Clearing the index on an editable combo also clears its
        // text, so the typed text and cursor are put back. The blocker stops that index change
        // from running the index handler and ComboBox1Change a second time.
        m_kind = -1;
        if (ComboBox1->currentIndex() != -1) {
            QLineEdit* edit = ComboBox1->lineEdit();
            const int cursor = edit->cursorPosition();
            const QSignalBlocker block(ComboBox1);
            ComboBox1->setCurrentIndex(-1);
            edit->setText(text);
            edit->setCursorPosition(cursor);
        }
        ComboBox1Change();
    });
    connect(menuFilter, &QAction::triggered, this, &TFrmAnalyze::menuFilterClick);
    connect(menuFilterClear, &QAction::triggered, this, &TFrmAnalyze::menuFilterClearClick);
    connect(menuUpSort, &QAction::triggered, this, &TFrmAnalyze::menuUpSortClick);
    connect(menuDownSort, &QAction::triggered, this, &TFrmAnalyze::menuDownSortClick);
    connect(menuHide, &QAction::triggered, this, &TFrmAnalyze::menuHideClick);
    connect(menuView, &QAction::triggered, this, &TFrmAnalyze::menuViewClick);
    connect(menuSum, &QAction::triggered, this, &TFrmAnalyze::menuSumClick);
    connect(menuPassSums, &QAction::triggered, this, &TFrmAnalyze::menuPassSumsClick);
    connect(menuXroshot, &QAction::triggered, this, &TFrmAnalyze::menuXroshotClick);
    connect(MenuSurem, &QAction::triggered, this, &TFrmAnalyze::MenuSuremClick);
    connect(menuDm, &QAction::triggered, this, &TFrmAnalyze::menuDmClick);
    connect(PopupMenu, &QMenu::aboutToShow, this, &TFrmAnalyze::PopupMenuPopup);
    connect(DBGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The clicked cell becomes current first, so the column commands act on the column under
        // the mouse; a click on empty space keeps the previous current cell.
        const QModelIndex at = DBGrid->indexAt(pos);
        if (at.isValid()) DBGrid->setCurrentIndex(at);
        PopupMenu->popup(DBGrid->viewport()->mapToGlobal(pos));
    });

    resize(1000, 700);
    Skin::apply(this);
    // Sets the period to the current month before the first activation does the same.
    FormActivate();
}

TFrmAnalyze::~TFrmAnalyze()
{
    // done() normally closes the query after saving the layout; this covers a window destroyed
    // without passing through done().
    if (m_dm.QrAnalyze.isActive()) m_dm.QrAnalyze.close();
}

void TFrmAnalyze::execute(QWidget* parent, TDm& dm, const MessageOpeners& openers)
{
    // The window lives on the stack: exec blocks until it closes, and it is destroyed on return.
    TFrmAnalyze window(dm, parent, openers);
    window.exec();
}

void TFrmAnalyze::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Only gaining activation counts, not losing it, so the period resets whenever the user comes
    // back to the window.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TFrmAnalyze::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Keeps the floating progress panel centred on the grid as the window resizes.
    pnProgress->move(DBGrid->geometry().center() - QPoint(pnProgress->width() / 2, pnProgress->height() / 2));
}

// Every activation starts again from the current month.
void TFrmAnalyze::FormActivate()
{
    // Only sets the state when it is not already maximized, so the current state flags are kept.
    if (!(windowState() & Qt::WindowMaximized)) setWindowState(windowState() | Qt::WindowMaximized);
    const QDate today = Clock::today();
    Edit1->setDate(QDate(today.year(), today.month(), 1));
    // The period is the whole current month; in a 29-day month it runs from day 1 to day 29.
    Edit2->setDate(QDate(today.year(), today.month(), today.daysInMonth()));
}

void TFrmAnalyze::btnFindClick()
{
    Search();
}

void TFrmAnalyze::askDays(const QString& caption, const QString& prompt, int* days)
{
    // The box starts with the current value; cancelling returns with *days untouched.
    QString text = QString::number(*days);
    if (!Dialogs::input(this, caption, prompt, &text)) return;
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // The text is trimmed first, so " 45 " gives 45; "abc", "-1" or "40000" warn and keep the old
    // value.
    if (ok && n >= 0 && n <= 36500)
        *days = n;
    else
        Dialogs::warning(this, QStringLiteral("일 수는 0에서 36500 사이의 숫자로 입력하세요."));
}

void TFrmAnalyze::ComboBox1Change()
{
    // Whether or not the days were asked or accepted, the list runs at the end with whatever
    // values stand.
    if (m_kind == uQuerySQL::LapsedKind)
        askDays(QStringLiteral("장기 미방문 고객"), QStringLiteral("며칠 동안 오지 않은 고객을 볼까요?"),
                &m_lapsedDays);
    if (m_kind == uQuerySQL::ExpiringKind) {
        // The door warns with the same thresholds; a failed read keeps what the list had.
        SetupSnapshot settings;
        QString error;
        // The warning visits follow the settings on each choice, but the days come from them only
        // while still unset (-1), so days the user typed are kept on later choices.
        if (SetupSnapshot::read(m_dm.database, &settings, &error)) {
            m_expiringVisits = settings.passWarnVisits;
            if (m_expiringDays < 0) m_expiringDays = settings.passWarnDays;
        }
        // A failed settings read with no days yet falls back to 7.
        if (m_expiringDays < 0) m_expiringDays = 7;
        askDays(QStringLiteral("만료 예정 고객"), QStringLiteral("며칠 안에 끝나는 이용권을 볼까요?"), &m_expiringDays);
    }
    if (m_kind == uQuerySQL::ExpiredKind)
        askDays(QStringLiteral("만료된 고객"), QStringLiteral("며칠 안에 끝난 이용권을 볼까요?"), &m_expiredDays);
    Search();
}

void TFrmAnalyze::btnStatsClick()
{
    TFrmVisitStats::execute(this, &m_dm.database, Edit1->date(), Edit2->date());
    FormActivate();
}

uQuerySQL::QuickFilter TFrmAnalyze::quickFilter() const
{
    // The lapsed-day count goes into the quick filter with today's date; the other quick kinds are
    // decided by uQuerySQL from the kind.
    return uQuerySQL::quickFilter(m_kind, Clock::today(), m_lapsedDays);
}

// Today's visitors are today's whatever the date boxes say.
PassLists::Kind TFrmAnalyze::passKind() const
{
    if (m_kind == uQuerySQL::ExpiredKind) return PassLists::Expired;
    if (m_kind == uQuerySQL::PassSalesKind) return PassLists::Sales;
    return PassLists::Expiring;
}

PassLists::Params TFrmAnalyze::passParams() const
{
    PassLists::Params p;
    p.today = Clock::today();
    // m_expiringDays may still be -1 when the expiring list was never chosen (for the sales list,
    // say); qMax keeps the value sent at 0 or above.
    p.days = m_kind == uQuerySQL::ExpiredKind ? m_expiredDays : qMax(0, m_expiringDays);
    p.visits = m_expiringVisits;
    p.firstDay = firstDay();
    p.lastDay = lastDay();
    return p;
}

QString TFrmAnalyze::firstDay() const
{
    // Edit1's text is in its display format, yyyy-MM-dd, and DateText::fromDate gives today's date
    // for the today list in place of the box.
    return m_kind == uQuerySQL::TodayVisitKind ? DateText::fromDate(Clock::today()) : Edit1->text();
}

QString TFrmAnalyze::lastDay() const
{
    return m_kind == uQuerySQL::TodayVisitKind ? DateText::fromDate(Clock::today()) : Edit2->text();
}

void TFrmAnalyze::Search()
{
    // A new search starts bare: the conditions list is emptied on screen too.
    m_conditions.clear();
    refreshConditions();
    // Saving comes before the sort is cleared, since the saved layout takes m_sortField and
    // m_sortDirection with it.
    SaveGridLayout();
    m_sortField.clear();
    m_sortDirection.clear();
    RunReport();
}

bool TFrmAnalyze::RunReport()
{
    QString error;
    bool ok = true;
    ColumnTitles titles;
    // The wait cursor is taken off before any error dialog, on success and failure alike.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int base = uQuerySQL::baseKind(m_kind);
    if (base == uQuerySQL::MemberKind)
        ok = uQuerySQL::OpenMemberList(m_dm.QrAnalyze, m_conditions, m_sortField, m_sortDirection, &titles, &error,
                                       quickFilter());
    else if (base == uQuerySQL::VisitKind)
        ok = uQuerySQL::OpenVisitList(m_dm.QrAnalyze, m_conditions, m_sortField, m_sortDirection, firstDay(), lastDay(),
                                      &titles, &error);
    else if (uQuerySQL::isPassKind(base))
        ok = PassLists::openList(m_dm.QrAnalyze, passKind(), m_conditions, m_sortField, m_sortDirection, passParams(),
                                 &titles, &error);
    QApplication::restoreOverrideCursor();
    // On failure the grid keeps its titles and layout from before.
    if (!ok) {
        Dialogs::error(this, error);
        return false;
    }
    // A kind whose base matches none of the three openers leaves ok true, and the query and its
    // titles are left as they were.
    if (base == uQuerySQL::MemberKind || base == uQuerySQL::VisitKind || uQuerySQL::isPassKind(base)) {
        m_titles = titles;
        m_model->setTitles(m_titles);
    }
    RestoreGridLayout();
    return true;
}

void TFrmAnalyze::RestoreGridLayout()
{
    if (!m_dm.QrAnalyze.isActive()) return;
    QHeaderView* h = DBGrid->horizontalHeader();
    // Every column is shown again first, so columns hidden with the menu come back on each run
    // unless the saved layout hides them.
    for (int c = 0; c < h->count(); ++c)
        h->showSection(c);
    AnalysisGridLayout::applyDefaultWidths(DBGrid);
    // Layouts are kept per title under "A" plus the combo text, which SaveGridLayout uses too.
    AnalysisGridLayout::restore(DBGrid, *m_model, QStringLiteral("A") + ComboBox1->currentText());
    const int sorted = m_model->columnOfField(m_sortField);
    // No sort mark when the sort field is empty or is not among this list's columns.
    h->setSortIndicatorShown(!m_sortField.isEmpty() && sorted >= 0);
    if (sorted >= 0)
        h->setSortIndicator(sorted,
                            m_sortDirection == QLatin1String("DESC") ? Qt::DescendingOrder : Qt::AscendingOrder);
    DBGrid->viewport()->update();
    // The count so far; the rest of a long list follows (rowsAdded) without holding up the grid.
    dspcnt->setText(countText(m_dm.QrAnalyze.loadedCount()));
}

void TFrmAnalyze::SaveGridLayout()
{
    // Nothing is saved for a query that is not open, for example before the first search.
    if (!m_dm.QrAnalyze.isActive()) return;
    AnalysisGridLayout::save(DBGrid, *m_model, QStringLiteral("A") + ComboBox1->currentText(), m_sortField,
                             m_sortDirection);
}

void TFrmAnalyze::refreshConditions()
{
    // Each condition shows as its name, two spaces, a colon, two spaces and its label.
    ListBox1->clear();
    for (int i = 0; i < m_conditions.count(); ++i)
        ListBox1->addItem(m_conditions.item(i).Name() + QStringLiteral("  :  ") + m_conditions.item(i).FilterLabel());
}

int TFrmAnalyze::selectedColumn() const
{
    const QModelIndex current = DBGrid->currentIndex();
    if (current.isValid()) return current.column();
    // A list without rows has no current cell; the column last selected still counts.
    return m_lastColumn < m_model->columnCount() ? m_lastColumn : -1;
}

void TFrmAnalyze::menuFilterClick()
{
    const int column = selectedColumn();
    if (!m_dm.QrAnalyze.isActive() || column < 0) return;
    // Columns without a field definition take no condition.
    const FieldDef* def = m_model->columnDef(column);
    if (!def) return;
    const QString title = m_model->columnTitle(column);
    TFrmFillter dialog(this);
    dialog.setWindowTitle(QStringLiteral("조건지정 [ ") + title + QStringLiteral(" ]"));
    // The start box is filled with the current row's value in that column, and the end box starts
    // empty.
    dialog.edtStart->setText(m_dm.QrAnalyze.field(def->name).displayText());
    dialog.edtEnd->clear();
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // FormActivate runs before the result is used, so the period resets to the current month
    // before RunReport reads it.
    FormActivate();
    if (!accepted) return;
    QString error;
    if (!ConditionBuilder::apply(m_conditions, uQuerySQL::baseKind(m_kind), *def, title, dialog.edtStart->text(),
                                 dialog.edtEnd->text(), &error)) {
        Dialogs::warning(this, error);
        return;
    }
    refreshConditions();
    // RunReport, not Search: the new condition joins the others and the sort stays.
    RunReport();
}

void TFrmAnalyze::menuFilterClearClick()
{
    m_conditions.clear();
    refreshConditions();
    // Conditions go but the sort stays, and no layout is saved.
    RunReport();
}

void TFrmAnalyze::sortBy(const QString& direction)
{
    const int column = selectedColumn();
    if (column < 0) return;
    // The sort is by field name, so the query reopens ordered on it with the conditions kept.
    m_sortField = m_model->columnField(column);
    m_sortDirection = direction;
    RunReport();
}

void TFrmAnalyze::menuUpSortClick()
{
    sortBy(QStringLiteral("ASC"));
}

void TFrmAnalyze::menuDownSortClick()
{
    sortBy(QStringLiteral("DESC"));
}

void TFrmAnalyze::menuHideClick()
{
    const int column = selectedColumn();
    if (column < 0) return;
    // Hiding lasts until the next run, when RestoreGridLayout shows every column before applying
    // the saved layout.
    DBGrid->horizontalHeader()->hideSection(column);
    DBGrid->viewport()->update();
}

void TFrmAnalyze::menuViewClick()
{
    QHeaderView* h = DBGrid->horizontalHeader();
    for (int c = 0; c < h->count(); ++c) {
        if (h->isSectionHidden(c)) h->showSection(c);
    }
    DBGrid->viewport()->update();
}

void TFrmAnalyze::PopupMenuPopup()
{
    // Sum starts disabled and is enabled further down only for an Integer or Number column of an
    // open list, so it stays off on every early return.
    menuSum->setEnabled(false);
    // The pass sums item is hidden outside the sales list and disabled there while no list is
    // open.
    menuPassSums->setVisible(m_kind == uQuerySQL::PassSalesKind);
    menuPassSums->setEnabled(m_kind == uQuerySQL::PassSalesKind && m_dm.QrAnalyze.isActive());
    const int column = selectedColumn();
    if (!m_dm.QrAnalyze.isActive() || column < 0) return;
    const FieldDef* def = m_model->columnDef(column);
    menuSum->setEnabled(def && (def->type == FieldType::Integer || def->type == FieldType::Number));
}

void TFrmAnalyze::menuSumClick()
{
    const int column = selectedColumn();
    if (!m_dm.QrAnalyze.isActive() || column < 0) return;
    const FieldDef* def = m_model->columnDef(column);
    if (!def || !(def->type == FieldType::Integer || def->type == FieldType::Number)) return;
    double sum = 0;
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The sum runs through QrTotal over the field of QrAnalyze.
    const bool ok = ColumnSum::compute(m_dm.QrAnalyze, m_dm.QrTotal, def->name, &sum, &error);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        Dialogs::error(this, error);
        return;
    }
    const int rows = m_dm.QrAnalyze.recordCount();
    // The rows were summed to the end: the last row is current afterwards.
    m_dm.QrAnalyze.last();
    TFrmDspSum window(this);
    window.setWindowTitle(QStringLiteral("필드명[") + m_model->columnTitle(column) + QLatin1Char(']'));
    // The average divides by the row count, with 0 for no rows: a sum of 150 over 4 rows shows
    // 37.5.
    window.setValues(sum, rows > 0 ? sum / rows : 0.0);
    window.adjustSize();
    // Centres the sum window over this window.
    window.move(mapToGlobal(rect().center()) - QPoint(window.width() / 2, window.height() / 2));
    window.exec();
    FormActivate();
}

void TFrmAnalyze::menuPassSumsClick()
{
    if (m_kind != uQuerySQL::PassSalesKind || !m_dm.QrAnalyze.isActive()) return;
    QList<PassLists::GroupSum> byKind, byStaff;
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The staff sums run only when the kind sums succeeded; the error shown is from whichever call
    // failed.
    const bool ok = PassLists::sumsBy(m_dm.QrAnalyze, m_dm.QrTotal, QStringLiteral("Kind"), QStringLiteral("Amount"),
                                      &byKind, &error) &&
                    PassLists::sumsBy(m_dm.QrAnalyze, m_dm.QrTotal, QStringLiteral("Staff"), QStringLiteral("Amount"),
                                      &byStaff, &error);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        Dialogs::error(this, error);
        return;
    }
    Dialogs::information(this, PassLists::salesSummary(byKind, byStaff), listTitle());
    FormActivate();
}

QList<ListExporter::Column> TFrmAnalyze::visibleColumns() const
{
    QList<ListExporter::Column> columns;
    const QHeaderView* h = DBGrid->horizontalHeader();
    // Walks visual positions and maps each back to its model column, so moved columns come out in
    // the order shown and hidden ones are left out.
    for (int visual = 0; visual < h->count(); ++visual) {
        const int c = h->logicalIndex(visual);
        if (h->isSectionHidden(c)) continue;
        ListExporter::Column col;
        col.field = m_model->fieldOfColumn(c);
        col.title = m_model->columnTitle(c);
        // The width is the on-screen section size in pixels.
        col.width = h->sectionSize(c);
        columns << col;
    }
    return columns;
}

void TFrmAnalyze::showProgress(qint64 done, qint64 total)
{
    if (!pnProgress->isVisible()) {
        pnProgress->move(DBGrid->geometry().center() - QPoint(pnProgress->width() / 2, pnProgress->height() / 2));
        pnProgress->show();
        pnProgress->raise();
    }
    // done*100 stays in 64 bits: 250 of 1000 gives 25, and a total of 0 shows 100.
    ProgressBar->setValue(total > 0 ? int(done * 100 / total) : 100);
}

void TFrmAnalyze::hideProgress()
{
    pnProgress->hide();
    ProgressBar->setValue(0);
}

void TFrmAnalyze::btnSaveClick()
{
    // A second Save while a copy runs does nothing.
    if (!m_dm.QrAnalyze.isActive() || m_export) return;
    QString fileType;
    const QString typed =
        Dialogs::saveFileName(this, QStringLiteral("저장"), QString(), ListExporter::dialogFilter(), &fileType);
    FormActivate();
    if (typed.isEmpty()) return;
    QString name;
    // The format and the final name come from the typed name and the chosen filter together.
    const ListExporter::Format format = ListExporter::resolve(typed, fileType, &name);
    // The copy reads the list through the desk's connection, a page a turn of the event loop.
    m_export = std::make_unique<ListExportJob>(m_dm.QrAnalyze, visibleColumns(), format, name, listTitle());
    connect(m_export.get(), &Job::progress, this, &TFrmAnalyze::showProgress);
    connect(m_export.get(), &Job::finished, this, &TFrmAnalyze::exportFinished);
    // Input is held back before the job starts, and showProgress(0, 1) shows the panel at 0.
    setInputEnabled(false);
    showProgress(0, 1);
    m_export->start();
}

void TFrmAnalyze::exportFinished()
{
    ListExportJob* job = m_export.release();
    // Still inside the job's own signal: it goes once that has returned.
    job->deleteLater();
    hideProgress();
    setInputEnabled(true);
    // The job object is still alive here; deleteLater only frees it after this slot returns.
    if (job->outcome() == Job::Outcome::Failed) Dialogs::error(this, job->failure());
}

void TFrmAnalyze::setInputEnabled(bool enabled)
{
    if (!enabled) {
        // Only direct children that are enabled now are turned off and remembered, so a widget
        // that was already disabled stays disabled afterwards. The progress panel is skipped so it
        // keeps updating.
        for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (w == pnProgress || !w->isEnabled()) continue;
            w->setEnabled(false);
            m_heldBack << w;
        }
        return;
    }
    // QPointer skips widgets destroyed in the meantime.
    for (const QPointer<QWidget>& w : std::as_const(m_heldBack))
        if (w) w->setEnabled(true);
    m_heldBack.clear();
}

QString TFrmAnalyze::listTitle() const
{
    // A member list has no period; visit, today and sales lists add "[first~last]", both today's
    // date for the today list.
    if (m_kind == uQuerySQL::MemberKind) return ComboBox1->currentText();
    if (m_kind == uQuerySQL::VisitKind || m_kind == uQuerySQL::TodayVisitKind || m_kind == uQuerySQL::PassSalesKind)
        return ComboBox1->currentText() + QLatin1Char('[') + firstDay() + QLatin1Char('~') + lastDay() +
               QLatin1Char(']');
    // Lapsed and expired lists add their days, as "[30일]", and the expiring list days and visits,
    // as "[7일·3회]"; any other chosen kind adds the current month as yyyy-MM.
    if (m_kind == uQuerySQL::LapsedKind) return ComboBox1->currentText() + QStringLiteral("[%1일]").arg(m_lapsedDays);
    if (m_kind == uQuerySQL::ExpiringKind)
        return ComboBox1->currentText() + QStringLiteral("[%1일·%2회]").arg(m_expiringDays).arg(m_expiringVisits);
    if (m_kind == uQuerySQL::ExpiredKind) return ComboBox1->currentText() + QStringLiteral("[%1일]").arg(m_expiredDays);
    if (m_kind != uQuerySQL::NoKind)
        return ComboBox1->currentText() + QLatin1Char('[') + Clock::today().toString(QStringLiteral("yyyy-MM")) +
               QLatin1Char(']');
    return QString();
}

GridPrintLayout TFrmAnalyze::printLayout()
{
    // With no kind chosen the title stays as it was.
    if (m_kind != uQuerySQL::NoKind) m_printTitle = listTitle();
    GridPrintLayout layout;
    layout.setTitle(m_printTitle);
    layout.setTextBeforeGrid(QStringLiteral("출력일 : ") + DateText::fromDate(Clock::today()));
    layout.setFooter(QStringLiteral("Page. &[Page]"));
    const QList<ListExporter::Column> columns = visibleColumns();
    QList<GridPrintLayout::Column> printed;
    QList<int> fields;
    for (const ListExporter::Column& c : columns) {
        // The column's field index looks up its definition so each printed column carries its
        // numeric flag.
        const FieldDef& def = m_dm.QrAnalyze.fields().at(c.field);
        printed.append({c.title, def.isNumeric()});
        fields << c.field;
    }
    layout.setColumns(printed);
    Query* query = &m_dm.QrAnalyze;
    // Only the row count is taken now; rows are fetched through the callback by offset and limit
    // when printing asks, from QrAnalyze through the captured pointer.
    layout.setRows(query->isActive() ? query->recordCount() : 0,
                   [query, fields](int offset, int limit, QList<QStringList>* rows) {
                       rows->clear();
                       QList<Row> raw;
                       if (!query->fetchRows(offset, limit, &raw)) return false;
                       for (const Row& r : raw) {
                           QStringList texts;
                           for (int f : fields)
                               texts << ListExporter::displayText(query->fields().at(f), r.value(f));
                           rows->append(texts);
                       }
                       return true;
                   });
    return layout;
}

void TFrmAnalyze::BtnPrintClick()
{
    if (!m_dm.QrAnalyze.isActive()) return;
    GridPrintLayout layout = printLayout();
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setPageOrientation(QPageLayout::Portrait);
    QPrintPreviewDialog preview(&printer, this);
    preview.setObjectName(QStringLiteral("PrintPreview"));
    preview.setWindowTitle(QStringLiteral("출력"));
    // The layout is captured by reference, which holds because preview.exec runs inside this
    // function; each paint request prints the layout again.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [&layout](QPrinter* p) { layout.print(p); });
    PreviewWindow::prepare(&preview);
    preview.exec();
    FormActivate();
}

// Fills DmQuery, not QrAnalyze, with the same kind, conditions and period or pass values, ordered
// by orderColumn. Errors are shown here, so callers only check the result.
bool TFrmAnalyze::RunMailingList(const QString& orderColumn)
{
    QString error;
    bool ok = true;
    const int base = uQuerySQL::baseKind(m_kind);
    if (base == uQuerySQL::MemberKind)
        ok = uQuerySQL::OpenMailingMembers(m_dm.DmQuery, m_conditions, orderColumn, &error, quickFilter());
    else if (base == uQuerySQL::VisitKind)
        ok = uQuerySQL::OpenMailingVisitors(m_dm.DmQuery, m_conditions, orderColumn, firstDay(), lastDay(), &error);
    else if (uQuerySQL::isPassKind(base))
        ok = PassLists::openMailing(m_dm.DmQuery, passKind(), m_conditions, orderColumn, passParams(), &error);
    if (!ok) Dialogs::error(this, error);
    return ok;
}

void TFrmAnalyze::menuXroshotClick()
{
    if (!m_openers.xroshot) return;
    // The message window opens only when the mailing list opened and has members.
    if (!RunMailingList(QStringLiteral("Gono")) || !m_dm.DmQuery.isActive() || m_dm.DmQuery.isEmpty()) return;
    m_openers.xroshot(this, m_dm);
    FormActivate();
}

void TFrmAnalyze::MenuSuremClick()
{
    if (!m_openers.surem) return;
    if (!RunMailingList(QStringLiteral("Gono")) || !m_dm.DmQuery.isActive() || m_dm.DmQuery.recordCount() < 1) return;
    showProgress(0, 1);
    // The guard hides the progress panel however the function is left once the panel is shown.
    struct HideOnExit
    {
        TFrmAnalyze* w;
        ~HideOnExit() { w->hideProgress(); }
    } hide{this};
    // The SureM opener gets the window's own progress bar to report on.
    m_openers.surem(this, m_dm, ProgressBar);
    FormActivate();
}

void TFrmAnalyze::menuDmClick()
{
    if (!RunMailingList(QStringLiteral("Zipcode")) || !m_dm.DmQuery.isActive() || m_dm.DmQuery.isEmpty()) return;
    {
        TFrmLabelPrint window(m_dm.DmQuery, this);
        window.exec();
    }
    FormActivate();
}

void TFrmAnalyze::done(int result)
{
    // A running copy is stopped and input restored before the window closes.
    if (m_export) {
        // Closing stops the copy; nothing takes the file's name.
        m_export.reset();
        hideProgress();
        setInputEnabled(true);
    }
    // m_closing keeps a nested done() from saving and closing a second time; closing here leaves
    // the destructor nothing to close.
    if (!m_closing && m_dm.QrAnalyze.isActive()) {
        m_closing = true;
        SaveGridLayout();
        m_dm.QrAnalyze.close();
        m_closing = false;
    }
    QDialog::done(result);
}
