#include "MainCommands.h"

#include "CardNumber.h"
#include "CardReader.h"
#include "Dialogs.h"
#include "ScopedTransaction.h"
#include "TDm.h"
#include "TFrmMain.h"
#include "TFrmVisit.h"

#include "CustomerEditor.h"
#include "TFrmAnalyze.h"
#include "TFrmGoFind.h"

#include <QApplication>
#include <QListWidget>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>

namespace {
const char* const kDeleteVisits = "Delete from InOut\n where gono = :P0";

// Settings as stored: the settings window may hold unsaved changes of the row meanwhile.
QVariant setting(TDm* dm, const char* field)
{
    QSqlQuery q(dm->database.connection());
    const bool ok =
        q.exec(QStringLiteral("SELECT %1 FROM Setup ORDER BY Num LIMIT 1").arg(QLatin1String(field))) && q.next();
    const QVariant v = ok ? q.value(0) : QVariant();
    q.finish();
    return v;
}

int settingInt(TDm* dm, const char* field)
{
    return int(setting(dm, field).toDouble());
}
} // namespace

MainCommands::MainCommands(TFrmMain* window, TDm* dm)
    : QObject(window), m_window(window), m_dm(dm), m_reader(new CardReader(this))
{
    setObjectName(QStringLiteral("MainCommands"));
    connect(m_reader, &CardReader::received, this, &MainCommands::serialReceived);
    connect(button("btnInsert"), &QToolButton::clicked, this, &MainCommands::newCustomer);
    connect(button("btnEdit"), &QToolButton::clicked, this, &MainCommands::editCustomer);
    connect(button("btnDelete"), &QToolButton::clicked, this, &MainCommands::deleteSelected);
    connect(button("btnFind"), &QToolButton::clicked, this, &MainCommands::findCustomer);
    connect(button("btnSales"), &QToolButton::clicked, this, &MainCommands::check);
    connect(button("btnAnalyze"), &QToolButton::clicked, this, &MainCommands::analyze);
}

QToolButton* MainCommands::button(const char* name) const
{
    return m_window->findChild<QToolButton*>(QLatin1String(name));
}

bool MainCommands::enabled(const char* name) const
{
    QToolButton* b = button(name);
    return b && b->isEnabled();
}

void MainCommands::showEngineError(const QString& error)
{
    Dialogs::error(m_window, error);
}

void MainCommands::openReader()
{
    const QString reader = setting(m_dm, "Reader").toString();
    const QString port = setting(m_dm, "Port").toString();
    QString error;
    if (!m_reader->open(reader, port, &error)) showEngineError(error);
}

void MainCommands::closeReader()
{
    m_reader->close();
}

QString MainCommands::cutNumber(const QString& buffer) const
{
    return CardNumber::cut(buffer, settingInt(m_dm, "ReadStart"), settingInt(m_dm, "ReadEnd"));
}

bool MainCommands::lookUp(const QString& number)
{
    Table& t = m_dm->DbGomast;
    t.setIndexFieldNames(QStringLiteral("Gono"));
    return t.findKey({number});
}

void MainCommands::handleNumber(const QString& number)
{
    if (lookUp(number)) {
        if (enabled("btnSales")) check();
        return;
    }
    if (Dialogs::question(m_window, QStringLiteral("등록되어 있지  않은 고객입니다.\r\r신규로 등록할 까요?..")) &&
        enabled("btnInsert"))
        registerNumber(number);
}

void MainCommands::serialReceived(const QString& characters)
{
    QString& buffer = m_window->cardBuffer();
    if (m_paused || !m_dm->DbGomast.isActive()) {
        buffer.clear();
        return;
    }
    buffer += characters;
    if (!buffer.endsWith(QChar(13))) return;
    // Bring the program in front of other programs without keeping it on top.
    m_window->raise();
    m_window->activateWindow();
    const QString number = cutNumber(buffer);
    // Characters that arrive while this number is handled start the next one.
    buffer.clear();
    handleNumber(number);
}

bool MainCommands::gridKey(QTableView* grid, int key, const QString& text)
{
    Q_UNUSED(grid);
    switch (key) {
    case Qt::Key_Escape:
        m_window->close();
        return true;
    case Qt::Key_Space:
        findCustomer();
        return true;
    case Qt::Key_Delete:
        if (enabled("btnDelete")) deleteSelected();
        return true;
    case Qt::Key_F5:
        m_window->setEntryMode(!m_window->entryMode());
        return true;
    default:
        break;
    }
    QString& buffer = m_window->cardBuffer();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (enter && !buffer.isEmpty()) {
        const QString number = cutNumber(buffer);
        if (lookUp(number)) {
            buffer.clear();
            if (enabled("btnSales")) check();
        } else {
            if (Dialogs::question(m_window,
                                  QStringLiteral("등록되어 있지  않은 고객입니다.\r\r신규로 등록할 까요?..")) &&
                enabled("btnInsert"))
                registerNumber(number);
            buffer.clear();
        }
        return true;
    }
    if (enter) {
        if (enabled("btnSales")) check();
        return true;
    }
    if (text.isEmpty()) return false; // arrows, paging and the like move in the grid
    buffer += text;
    QListWidget* monitor = m_window->monitorList();
    if (monitor->isVisible()) monitor->addItem(buffer);
    return true;
}

void MainCommands::check()
{
    TFrmVisit::execute(m_dm, m_window->entryMode(), m_window);
    m_window->activate();
}

void MainCommands::newCustomer()
{
    QString name;
    if (!Dialogs::input(m_window, QStringLiteral("신규고객등록"), QStringLiteral("성명을 입력하세요"), &name)) return;
    if (m_dm->DbGomast.locate(QStringLiteral("gName"), name, true) &&
        !Dialogs::question(m_window, QStringLiteral("같은 이름이 이미 있습니다.\r\r 등록하시겠습니까?")))
        return;
    registerGenerated(name);
}

void MainCommands::registerGenerated(const QString& name)
{
    Table& t = m_dm->DbGomast;
    t.setIndexFieldNames(QStringLiteral("Gono"));
    const bool empty = t.recordCount() == 0;
    QString last;
    if (!empty) {
        t.last();
        last = t.field(QStringLiteral("Gono")).asString();
    }
    QString number, error;
    if (!CardNumber::next(last, empty, settingInt(m_dm, "ReadEnd"), &number, &error)) {
        showEngineError(error);
        return;
    }
    CustomerEditor::appendNew(m_window, number, name);
    m_window->activate();
}

void MainCommands::registerNumber(const QString& number)
{
    CustomerEditor::appendNew(m_window, number, QString());
    m_window->activate();
}

void MainCommands::editCustomer()
{
    if (m_window->focusWidget() != m_window->customerGrid() || m_dm->DbGomast.isEmpty()) return;
    CustomerEditor::editCurrent(m_window);
    m_window->activate();
}

void MainCommands::deleteSelected()
{
    // The grid that last had the focus: toolbar buttons never take it.
    QWidget* focus = m_window->focusWidget();
    Table& customers = m_dm->DbGomast;
    Table& visits = m_dm->DbVisit;
    Database& db = m_dm->database;
    QString error;
    if (focus == m_window->customerGrid() && !customers.isEmpty()) {
        if (!Dialogs::question(m_window, QStringLiteral("선택된 고객을 삭제합니다.\r\r삭제 할까요?"))) return;
        // The visits and the customer go together or not at all.
        ScopedTransaction tx(db, &error);
        Query& total = m_dm->QrTotal;
        total.setSql(QLatin1String(kDeleteVisits));
        total.setParam(QStringLiteral("P0"), customers.field(QStringLiteral("Gono")).asString());
        if (!tx.isActive() || !total.execSql()) {
            showEngineError(tx.isActive() ? total.lastError() : error);
            return;
        }
        if (!customers.remove() || !tx.commit(&error)) {
            showEngineError(customers.lastError().isEmpty() ? error : customers.lastError());
            customers.refresh();
            return;
        }
        visits.refresh();
        return;
    }
    if (focus == m_window->visitGrid() && !visits.isEmpty()) {
        if (!Dialogs::question(m_window, QStringLiteral("선택한 내역을 삭제합니다.\r\r삭제 할까요?"))) return;
        ScopedTransaction tx(db, &error);
        if (!tx.isActive()) {
            showEngineError(error);
            return;
        }
        const int count = int(customers.field(QStringLiteral("Incount")).asFloat());
        // The customer row is written first; moving the customer would move the visit grid too.
        const QVariant visitKey = visits.rowKey();
        if (!customers.edit() || !customers.field(QStringLiteral("Incount")).setAsFloat(count - 1) ||
            !customers.post()) {
            showEngineError(customers.lastError());
            customers.cancel();
            return;
        }
        if (!db.exec(QStringLiteral("DELETE FROM InOut WHERE Num = :num"), {{QStringLiteral("num"), visitKey}},
                     &error) ||
            !tx.commit(&error)) {
            showEngineError(error);
            customers.refresh();
            return;
        }
        customers.refresh();
    }
}

void MainCommands::findCustomer()
{
    TFrmGoFind::execute(m_window);
    m_window->cardBuffer().clear();
    m_window->activate();
}

void MainCommands::analyze()
{
    TFrmAnalyze::execute(m_window);
    m_window->activate();
}
