/*
 * Builds the customer entry dialog over the DbGomast row reached through DsGomast: most boxes get
 * a FieldBinding to a named field, while the two DateBox widgets are only loaded from the row in
 * activate(). activate() runs on every show and again after each side dialog or message (save
 * error, postal lookup, number change), resetting the date boxes, the page and the focus. A user
 * change to a date's kind box recomputes this year's date and, for the birthday, the age, writing
 * them into the row through setField. Save commits every binding and accepts. The number change
 * commits and posts first, then puts the row back into edit state.
 */
#include "TFrmGoInput.h"

#include "Clock.h"
#include "DateBox.h"
#include "DateText.h"
#include "Dialogs.h"
#include "EntryKeys.h"
#include "EventDates.h"
#include "FieldBinding.h"
#include "PassPage.h"
#include "PostalLookup.h"
#include "Skin.h"
#include "SolarLunar.h"
#include "TDm.h"
#include "TFrmGonoEdit.h"
#include "TFrmPostFind.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Right-aligned caption for the label columns of both page grids; parented to the page, so it is
// freed with it.
QLabel* caption(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}
} // namespace

TFrmGoInput::TFrmGoInput(TDm* dm, QWidget* parent, const LoginState* login) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("FrmGoInput"));
    setWindowTitle(QStringLiteral("고객정보 등록 수정"));
    setModal(true);
    // Must be set before the first lineBox or dropDown call, since every binding is made against
    // m_source.
    m_source = &m_dm->DsGomast;

    // Lunar dates are always those of the ordinary month.
    m_converter = new TSolarLunar(this);
    m_converter->setObjectName(QStringLiteral("SolarLunar1"));
    m_converter->assignIntercalaryMoon(false);
    m_keys = new EntryKeys(this);

    btnOk = new QPushButton(QStringLiteral("저장(F9)"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("취소(ESC)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // The two buttons never take the focus and never become the default button, so Enter inside a
    // box is not taken as a press of 저장.
    for (QPushButton* b : {btnOk, btnCancel}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
    }

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet1, QStringLiteral("신 상"));
    PageControl1->addTab(TabSheet2, QStringLiteral("거래/메모"));
    // PassPage is created without a parent; addTab reparents it into the tab widget. login is
    // passed on as given, null included.
    TabSheet3 = new PassPage(dm, login);
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    PageControl1->addTab(TabSheet3, QStringLiteral("이용권"));
    // Read when shown, so a pass sold at another desk meanwhile is there too.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (PageControl1->currentWidget() == TabSheet3) TabSheet3->refresh();
    });

    // Page "신 상".
    edtGono = lineBox("edtGono", QStringLiteral("Gono"), TabSheet1);
    // Both the box and its binding are read-only, so the number can change only through
    // btnGonoEdit and TFrmGonoEdit.
    edtGono->setReadOnly(true);
    edtGono->findChild<FieldBinding*>()->setReadOnly(true);
    btnGonoEdit = new QToolButton(TabSheet1);
    btnGonoEdit->setObjectName(QStringLiteral("btnGonoEdit"));
    btnGonoEdit->setText(QStringLiteral("번호변경"));
    btnGonoEdit->setAutoRaise(true);
    btnGonoEdit->setFocusPolicy(Qt::NoFocus);
    edtName = lineBox("edtName", QStringLiteral("gName"), TabSheet1);
    Skin::setHangulInput(edtName);
    edtTel1 = lineBox("edtTel1", QStringLiteral("Tel1"), TabSheet1);
    edtHP = lineBox("edtHP", QStringLiteral("HP"), TabSheet1);
    edtBirthDay = new DateBox(TabSheet1);
    edtBirthDay->setObjectName(QStringLiteral("edtBirthDay"));
    // Both kind boxes offer the same two entries from EventDates; their text, or whatever is typed
    // instead, is what EventDates::thisYearDate later receives.
    const QStringList kinds{EventDates::solarKind(), EventDates::lunarKind()};
    cmbBEm = dropDown("cmbBEm", QStringLiteral("BEm"), kinds, TabSheet1);
    edtYbirthDay = lineBox("edtYbirthDay", QStringLiteral("YbirthDay"), TabSheet1);
    edtNai = lineBox("edtNai", QStringLiteral("Nai"), TabSheet1);
    edtEventDay = new DateBox(TabSheet1);
    edtEventDay->setObjectName(QStringLiteral("edtEventDay"));
    cmbMEm = dropDown("cmbMEm", QStringLiteral("MEm"), kinds, TabSheet1);
    edtYMarryDay = lineBox("edtYMarryDay", QStringLiteral("YMarryDay"), TabSheet1);
    cmbSex = dropDown("cmbSex", QStringLiteral("Sex"), {QStringLiteral("남"), QStringLiteral("여")}, TabSheet1);
    edtCarNo1 = lineBox("edtCarNo1", QStringLiteral("CarNo1"), TabSheet1);
    edtCarNo2 = lineBox("edtCarNo2", QStringLiteral("CarNo2"), TabSheet1);
    edtZipcode = lineBox("edtZipcode", QStringLiteral("Zipcode"), TabSheet1);
    Skin::setHangulInput(edtZipcode);
    lblZipHint = new QLabel(QStringLiteral("<- 읍면동을 입력한후 엔터하세요"), TabSheet1);
    lblZipHint->setObjectName(QStringLiteral("lblZipHint"));
    edtJuso1 = lineBox("edtJuso1", QStringLiteral("Juso1"), TabSheet1);
    edtJuso2 = lineBox("edtJuso2", QStringLiteral("Juso2"), TabSheet1);
    Skin::setHangulInput(edtJuso2);
    edtEmail = lineBox("edtEmail", QStringLiteral("Email"), TabSheet1);
    cmbDmyn = dropDown("cmbDmyn", QStringLiteral("Dmyn"), {QStringLiteral("허용"), QStringLiteral("거부")}, TabSheet1);

    // Computed boxes and the first address line are filled for the user: only the mouse goes there.
    for (QWidget* skipped :
         {static_cast<QWidget*>(edtYbirthDay), static_cast<QWidget*>(edtYMarryDay), static_cast<QWidget*>(edtJuso1)})
        skipped->setFocusPolicy(Qt::ClickFocus);

    auto* g1 = new QGridLayout(TabSheet1);
    g1->setHorizontalSpacing(6);
    g1->addWidget(caption(QStringLiteral("고객번호"), TabSheet1), 0, 0);
    auto* gonoRow = new QHBoxLayout;
    gonoRow->addWidget(edtGono, 1);
    gonoRow->addWidget(btnGonoEdit);
    g1->addLayout(gonoRow, 0, 1);
    g1->addWidget(caption(QStringLiteral("성  명"), TabSheet1), 1, 0);
    g1->addWidget(edtName, 1, 1);
    g1->addWidget(caption(QStringLiteral("자택전화"), TabSheet1), 2, 0);
    g1->addWidget(edtTel1, 2, 1);
    g1->addWidget(caption(QStringLiteral("휴대폰"), TabSheet1), 2, 2);
    g1->addWidget(edtHP, 2, 3, 1, 3);
    g1->addWidget(caption(QStringLiteral("생  일"), TabSheet1), 3, 0);
    g1->addWidget(edtBirthDay, 3, 1);
    g1->addWidget(caption(QStringLiteral("양음"), TabSheet1), 3, 2);
    g1->addWidget(cmbBEm, 3, 3);
    g1->addWidget(caption(QStringLiteral("금년생일"), TabSheet1), 3, 4);
    g1->addWidget(edtYbirthDay, 3, 5);
    g1->addWidget(caption(QStringLiteral("나이"), TabSheet1), 3, 6);
    g1->addWidget(edtNai, 3, 7);
    g1->addWidget(caption(QStringLiteral("기념일"), TabSheet1), 4, 0);
    g1->addWidget(edtEventDay, 4, 1);
    g1->addWidget(caption(QStringLiteral("양음"), TabSheet1), 4, 2);
    g1->addWidget(cmbMEm, 4, 3);
    g1->addWidget(caption(QStringLiteral("금년기념"), TabSheet1), 4, 4);
    g1->addWidget(edtYMarryDay, 4, 5);
    g1->addWidget(caption(QStringLiteral("성별"), TabSheet1), 5, 0);
    g1->addWidget(cmbSex, 5, 1);
    g1->addWidget(caption(QStringLiteral("차량번호"), TabSheet1), 5, 2);
    auto* carRow = new QHBoxLayout;
    carRow->addWidget(edtCarNo1, 3);
    carRow->addWidget(edtCarNo2, 2);
    g1->addLayout(carRow, 5, 3, 1, 3);
    g1->addWidget(caption(QStringLiteral("우편번호"), TabSheet1), 6, 0);
    g1->addWidget(edtZipcode, 6, 1);
    g1->addWidget(lblZipHint, 6, 2, 1, 4);
    g1->addWidget(caption(QStringLiteral("자택주소"), TabSheet1), 7, 0);
    g1->addWidget(edtJuso1, 7, 1, 1, 7);
    g1->addWidget(edtJuso2, 8, 1, 1, 7);
    g1->addWidget(caption(QStringLiteral("이메일"), TabSheet1), 9, 0);
    g1->addWidget(edtEmail, 9, 1, 1, 3);
    g1->addWidget(caption(QStringLiteral("발송"), TabSheet1), 9, 4);
    g1->addWidget(cmbDmyn, 9, 5);
    // Only the box columns 1, 3, 5 and 7 stretch, in the ratio 3:2:2:1; the empty row 10 takes the
    // spare height, so the rows stay at the top.
    g1->setColumnStretch(1, 3);
    g1->setColumnStretch(3, 2);
    g1->setColumnStretch(5, 2);
    g1->setColumnStretch(7, 1);
    g1->setRowStretch(10, 1);

    // Page "거래/메모".
    edtFirstDate = lineBox("edtFirstDate", QStringLiteral("FirstDate"), TabSheet2);
    edtLastDate = lineBox("edtLastDate", QStringLiteral("LastDate"), TabSheet2);
    edtIncount = lineBox("edtIncount", QStringLiteral("Incount"), TabSheet2);
    edtMemo = new QPlainTextEdit(TabSheet2);
    edtMemo->setObjectName(QStringLiteral("edtMemo"));
    edtMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab leaves the memo instead of inserting a tab character, which the setTabOrder from
    // edtIncount relies on.
    edtMemo->setTabChangesFocus(true);
    // Bound here directly because lineBox only makes QLineEdit boxes.
    new FieldBinding(edtMemo, m_source, QStringLiteral("Memo"));
    Skin::setHangulInput(edtMemo);
    auto* g2 = new QGridLayout(TabSheet2);
    g2->addWidget(caption(QStringLiteral("최초등록"), TabSheet2), 0, 0);
    g2->addWidget(edtFirstDate, 0, 1);
    g2->addWidget(caption(QStringLiteral("최종방문"), TabSheet2), 1, 0);
    g2->addWidget(edtLastDate, 1, 1);
    g2->addWidget(caption(QStringLiteral("방문횟수"), TabSheet2), 2, 0);
    g2->addWidget(edtIncount, 2, 1);
    g2->addWidget(caption(QStringLiteral("메  모"), TabSheet2), 3, 0, Qt::AlignRight | Qt::AlignTop);
    g2->addWidget(edtMemo, 3, 1, 1, 2);
    g2->setColumnStretch(2, 1);
    g2->setRowStretch(3, 1);

    auto* bar = new QHBoxLayout;
    bar->addWidget(btnOk);
    bar->addWidget(btnCancel);
    bar->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(PageControl1, 1);

    // The order leaves out edtYbirthDay, edtYMarryDay and edtJuso1, in line with their click-only
    // focus; edtMemo follows by Tab only and is not in the list EntryKeys gets.
    const QList<QWidget*> order{edtGono,     edtName, edtTel1,      edtHP,       edtBirthDay, cmbBEm,     edtNai,
                                edtEventDay, cmbMEm,  cmbSex,       edtCarNo1,   edtCarNo2,   edtZipcode, edtJuso2,
                                edtEmail,    cmbDmyn, edtFirstDate, edtLastDate, edtIncount};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    setTabOrder(edtIncount, edtMemo);
    m_keys->setOrder(order);
    // The save and cancel keys run the same handlers as the buttons, so a key and a click behave
    // alike.
    m_keys->setSaveKeys([this] { btnOkClick(); }, [this] { btnCancelClick(); });
    m_keys->setEnterAction(edtZipcode, [this] { edtZipcodeEnter(); });

    connect(btnOk, &QPushButton::clicked, this, &TFrmGoInput::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TFrmGoInput::btnCancelClick);
    connect(btnGonoEdit, &QToolButton::clicked, this, &TFrmGoInput::btnGonoEditClick);
    // Only a change made by the user counts, not a box that shows a row: a choice from the list (or by
    // the arrow keys), or typing, applied after the box's binding has written the kind.
    connect(cmbBEm, &QComboBox::activated, this, &TFrmGoInput::birthKindChanged);
    connect(cmbMEm, &QComboBox::activated, this, &TFrmGoInput::eventKindChanged);
    for (QComboBox* kind : {cmbBEm, cmbMEm}) {
        connect(kind->lineEdit(), &QLineEdit::textEdited, this, [this, kind] { m_typedKind = kind; });
        // A text change with no textEdited before it on the same box, as when a row is shown, is
        // ignored. The mark is cleared before the handler runs, so each typed change recomputes
        // once.
        connect(kind, &QComboBox::currentTextChanged, this, [this, kind] {
            if (m_typedKind != kind) return;
            m_typedKind = nullptr;
            if (kind == cmbBEm)
                birthKindChanged();
            else
                eventKindChanged();
        });
    }

    resize(820, 500);
    Skin::apply(this);
}

// The binding becomes a child of the box, which is how edtGono's binding is found with findChild.
QLineEdit* TFrmGoInput::lineBox(const char* name, const QString& field, QWidget* page)
{
    auto* e = new QLineEdit(page);
    e->setObjectName(QString::fromLatin1(name));
    new FieldBinding(e, m_source, field);
    return e;
}

QComboBox* TFrmGoInput::dropDown(const char* name, const QString& field, const QStringList& items, QWidget* page)
{
    auto* c = new QComboBox(page);
    c->setObjectName(QString::fromLatin1(name));
    // Typed text is taken as it is, as well as a choice from the list.
    c->setEditable(true);
    // Typed text never becomes a new list entry, and the box starts with no entry chosen.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(items);
    c->setCurrentIndex(-1);
    new FieldBinding(c, m_source, field);
    return c;
}

QString TFrmGoInput::birthDayText() const
{
    return edtBirthDay->dateText();
}

QString TFrmGoInput::eventDayText() const
{
    return edtEventDay->dateText();
}

// activate runs after the base show, so the dates, page and focus are reset on every show, not
// only the first.
void TFrmGoInput::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    activate();
}

void TFrmGoInput::activate()
{
    // Replaces whatever the date boxes show with the stored BirthDay and MarryDay texts.
    edtBirthDay->setDateText(m_dm->DbGomast.field(QStringLiteral("BirthDay")).asString());
    edtEventDay->setDateText(m_dm->DbGomast.field(QStringLiteral("MarryDay")).asString());
    PageControl1->setCurrentWidget(TabSheet1);
    edtName->setFocus();
}

void TFrmGoInput::btnOkClick()
{
    QString error;
    // On failure the dialog stays open, shows the error and returns to the first page and the name
    // box. accept leaves posting to the caller.
    if (!FieldBinding::commitAll(this, &error)) {
        Dialogs::error(this, error);
        activate();
        return;
    }
    accept();
}

void TFrmGoInput::btnCancelClick()
{
    reject();
}

void TFrmGoInput::setField(const char* field, const QVariant& value, QLineEdit* box)
{
    // f refers to the named field of the current DbGomast row; the box text is read back from it
    // after the write, so the box shows the field's own text form of the value.
    Field f = m_dm->DbGomast.field(QString::fromLatin1(field));
    f.setValue(value);
    box->setText(f.asString());
}

void TFrmGoInput::applyKind(DateBox* date, QComboBox* kind, const char* thisYearField, QLineEdit* thisYearBox, bool age)
{
    // Works from the date as currently typed in the box, not the stored field, and does nothing
    // unless that text is a valid date.
    const QString text = date->dateText();
    QDate stored;
    if (!DateText::isValid(text, &stored)) return;
    const int year = Clock::today().year();
    // An empty result from thisYearDate leaves this year's field as it was; the age below is still
    // written.
    if (const auto result = EventDates::thisYearDate(text, kind->currentText(), year, *m_converter))
        setField(thisYearField, *result, thisYearBox);
    // The age depends only on the birth year and today's year, never on the kind box.
    if (age) setField("Nai", EventDates::koreanAge(stored.year(), year), edtNai);
}

void TFrmGoInput::birthKindChanged()
{
    applyKind(edtBirthDay, cmbBEm, "YbirthDay", edtYbirthDay, true);
}

void TFrmGoInput::eventKindChanged()
{
    applyKind(edtEventDay, cmbMEm, "YMarryDay", edtYMarryDay, false);
}

void TFrmGoInput::edtZipcodeEnter()
{
    const QString town = edtZipcode->text();
    // Text that already is a postal code only moves the focus to the next box; anything else is
    // looked up as a town name.
    if (PostalLookup::isPostalCode(town)) {
        m_keys->focusNext(edtZipcode);
        return;
    }
    // QrAnalyze is shared, so every path after findTown closes it again, including errors and an
    // empty result.
    Query& rows = m_dm->QrAnalyze;
    QString error;
    if (!PostalLookup::findTown(rows, town, &error)) {
        Dialogs::error(this, error);
        activate();
        rows.close();
        return;
    }
    if (rows.isEmpty()) {
        Dialogs::information(this, QStringLiteral("자료가 없습니다."));
        activate();
        rows.close();
        return;
    }
    bool chosen = false;
    {
        // The pick dialog is scoped so that it is gone before activate runs. Accepting it leaves
        // the chosen row current in rows, which addressOf then reads.
        TFrmPostFind pick(this, &rows);
        chosen = pick.exec() == QDialog::Accepted;
    }
    activate();
    if (chosen) {
        const PostalLookup::Address a = PostalLookup::addressOf(rows);
        setField("Juso1", a.juso1, edtJuso1);
        setField("Juso2", a.juso2, edtJuso2);
        setField("Zipcode", a.zipcode, edtZipcode);
        // After activate has put the focus on the name box, it moves to the second address line
        // with the cursor at its end and nothing selected.
        edtJuso2->setFocus();
        edtJuso2->end(false);
    }
    rows.close();
}

void TFrmGoInput::btnGonoEditClick()
{
    Table& customers = m_dm->DbGomast;
    QString error;
    // The || stops at a failed commitAll, so post runs only when every binding took its value. If
    // commitAll succeeded and post failed, error is empty and the table's lastError is shown.
    if (!FieldBinding::commitAll(this, &error) || !customers.post()) {
        Dialogs::error(this, error.isEmpty() ? customers.lastError() : error);
        activate();
        return;
    }
    {
        TFrmGonoEdit change(m_dm, this);
        change.exec();
    }
    // Also after "취소": the caller's OK and Cancel work on a row in edit state either way.
    if (!customers.isEditing()) customers.edit();
    activate();
}
