/*
 * Turns the main window's input into calls on the check-in desk. Toolbar commands pick the
 * customer or the visit grid by the focus; grid keys become commands or typed characters. The
 * serial reader's signal goes straight to the desk. Keys for other widgets are watched for a
 * keyboard reader's burst, whose characters are taken back out of the line edit and handed to the
 * desk. The prompts, desk and reader are made here, and the prompts must outlive the desk.
 */
#include "MainCommands.h"

#include "CardReader.h"
#include "CheckInDesk.h"
#include "DeskWindowPrompts.h"
#include "FieldBinding.h"
#include "SetupSnapshot.h"
#include "SystemSettings.h"
#include "TDm.h"
#include "TFrmGoFind.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>

// m_afterModal is declared before m_prompts, so it already holds the moved function when the
// prompts copy it, and the desk is made after the prompts it is given.
MainCommands::MainCommands(TDm* dm, const LoginState* login, const Views& views, std::function<void()> afterModal,
                           QObject* parent)
    : QObject(parent), m_dm(dm), m_views(views), m_afterModal(std::move(afterModal)),
      m_prompts(std::make_unique<DeskWindowPrompts>(views.window, dm, login, m_afterModal)),
      m_desk(new CheckInDesk(dm, login, m_prompts.get(), this)), m_reader(new CardReader(this))
{
    setObjectName(QStringLiteral("MainCommands"));
    m_desk->setDoubleScanSeconds(SystemSettings::doubleScanSeconds());
    connect(m_reader, &CardReader::received, m_desk, &CheckInDesk::serialReceived);
    // The monitor list grows only while it is shown; while hidden, nothing is added.
    connect(m_desk, &CheckInDesk::typedBufferGrew, this, [this](const QString& buffer) {
        if (m_views.monitor && m_views.monitor->isVisible()) m_views.monitor->addItem(buffer);
    });
    // Key timestamps for the burst are milliseconds from this start.
    m_keyClock.start();
}

MainCommands::~MainCommands()
{
    // The desk asks through the prompts: it goes first.
    delete m_desk;
}

void MainCommands::openReader()
{
    SetupSnapshot settings;
    QString error;
    // The reader is opened only when the settings row was read; either failure's text is shown.
    if (!SetupSnapshot::read(m_dm->database, &settings, &error) ||
        !m_reader->open(settings.reader, settings.port, &error))
        m_prompts->tell(error);
}

void MainCommands::closeReader()
{
    m_reader->close();
}

void MainCommands::check()
{
    m_desk->checkCurrent();
}

void MainCommands::newCustomer()
{
    m_desk->newCustomer();
}

void MainCommands::editCustomer()
{
    // Only for the customer grid; with the focus in the visit grid nothing happens.
    if (!m_views.customers || m_views.window->focusWidget() != m_views.customers) return;
    m_desk->editCurrent();
}

void MainCommands::deleteSelected()
{
    // The grid that last had the focus: toolbar buttons never take it.
    QWidget* focus = m_views.window->focusWidget();
    if (!focus) return;
    if (focus == m_views.customers)
        m_desk->deleteCustomer();
    else if (focus == m_views.visits)
        m_desk->deleteVisit();
}

void MainCommands::findCustomer()
{
    TFrmGoFind::execute(m_views.window, m_dm);
    // Characters typed before the search do not join what is typed after it.
    m_desk->clearTypedBuffer();
    m_afterModal();
}

bool MainCommands::gridKey(QTableView* grid, const QKeyEvent* key)
{
    Q_UNUSED(grid);
    switch (key->key()) {
    case Qt::Key_Escape:
        emit closeRequested();
        return true;
    case Qt::Key_Space:
        findCustomer();
        return true;
    case Qt::Key_Delete:
        deleteSelected();
        return true;
    case Qt::Key_F5:
        emit modeToggleRequested();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_desk->enter();
        return true;
    default:
        break;
    }
    // Keys without text are left to the grid; any other text goes to the desk's typed buffer.
    if (key->text().isEmpty()) return false; // arrows, paging and the like move in the grid
    m_desk->typed(key->text());
    return true;
}

bool MainCommands::windowKey(QWidget* target, const QKeyEvent* key)
{
    const qint64 now = m_keyClock.elapsed();
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        QString characters;
        // When the burst does not finish, Enter goes on to the widget as usual.
        if (!m_burst.finish(now, &characters)) return false;
        undoBurst(target);
        m_desk->readerTyped(characters);
        return true;
    }
    const QString text = key->text();
    const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // A modified, non-printing or empty key ends any burst in progress and is left to the widget.
    if (text.isEmpty() || !plain || !text.at(0).isPrint()) {
        m_burst.reset();
        return false;
    }
    if (m_burst.add(text, now)) {
        // What the box held before the burst, to put back if the burst was a card.
        m_burstEdit = qobject_cast<QLineEdit*>(target);
        if (m_burstEdit) {
            m_burstText = m_burstEdit->text();
            m_burstCursor = m_burstEdit->cursorPosition();
            m_burstModified = m_burstEdit->isModified();
        }
    }
    // Burst keys still reach the widget; they are taken out again only when Enter ends the burst.
    return false;
}

void MainCommands::undoBurst(QWidget* target)
{
    // Only the same line edit is put back, and only if it still exists, which the guarded pointer
    // checks.
    if (!m_burstEdit || m_burstEdit != target) return;
    m_burstEdit->setText(m_burstText);
    m_burstEdit->setCursorPosition(m_burstCursor);
    m_burstEdit->setModified(m_burstModified);
    // Nothing typed before the card: the box shows the stored value again, with nothing to save.
    if (!m_burstModified) {
        // The binding reloads the stored value, so no typed text stays pending a save.
        if (auto* binding = m_burstEdit->findChild<FieldBinding*>()) binding->load();
    }
}
