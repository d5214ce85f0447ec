#include "CheckInDesk.h"

#include "CardNumber.h"
#include "Clock.h"
#include "Cp949.h"
#include "DeskLocks.h"
#include "DeskPrompts.h"
#include "LoginState.h"
#include "PassStore.h"
#include "Schema.h"
#include "ScopedTransaction.h"
#include "SetupSnapshot.h"
#include "TDm.h"

#include <QSqlQuery>

namespace {
// The first customer of this number in the order of the customer number index.
const char* const kLookUp = "SELECT Num, Gono FROM Gomast WHERE Gono COLLATE NOCASE = :gono "
                            "ORDER BY Gono COLLATE NOCASE, Num LIMIT 1";
const char* const kCustomerName = "SELECT Gono, gName FROM Gomast WHERE Num = :num";
const char* const kDeleteVisits = "Delete from InOut\n where gono = :P0";
const char* const kDeleteCustomer = "DELETE FROM Gomast WHERE Num = :num";
const char* const kDeleteVisit = "DELETE FROM InOut WHERE Num = :num";
const char* const kUncount = "UPDATE Gomast SET Incount = COALESCE(Incount, 0) - 1 WHERE Num = :num";
constexpr QChar kReturn(13);

int gonoWidth()
{
    const FieldDef* gono = Schema::gomast().field(QStringLiteral("Gono"));
    return gono ? gono->size : 10;
}
} // namespace

CheckInDesk::CheckInDesk(TDm* dm, const LoginState* login, DeskPrompts* prompts, QObject* parent)
    : QObject(parent), m_dm(dm), m_prompts(prompts), m_login(login)
{
    setObjectName(QStringLiteral("CheckInDesk"));
}

QString CheckInDesk::unknownQuestion()
{
    return QStringLiteral("등록되어 있지  않은 고객입니다.\r\r신규로 등록할 까요?..");
}

QString CheckInDesk::unreadableNumber()
{
    return QStringLiteral("카드 번호를 읽을 수 없습니다.\r\r카드를 다시 읽히거나 기초 설정의 유효자리를 확인하세요.");
}

QString CheckInDesk::numberTooLong()
{
    return QStringLiteral("카드 번호가 너무 깁니다.\r\r고객번호는 %1자리까지입니다.").arg(gonoWidth());
}

QString CheckInDesk::settingsUnreadable(const QString& error)
{
    return QStringLiteral("기초 설정을 읽지 못해 카드를 처리할 수 없습니다.\r\r") + error;
}

QString CheckInDesk::busyEditing()
{
    return QStringLiteral(
        "고객 정보를 입력하는 중에는 새 고객을 등록할 수 없습니다.\r\r입력 창을 닫은 뒤 카드를 다시 읽히세요.");
}

QString CheckInDesk::pendingEditNotSaved(const QString& error)
{
    return QStringLiteral("입력 중이던 고객 정보를 저장하지 못했습니다.\r입력한 내용은 화면에 그대로 있고, "
                          "선택된 고객도 바뀌지 않았습니다.\r\r") +
           error;
}

QString CheckInDesk::tryAgainLater()
{
    return QStringLiteral("잠시 뒤 다시 체크하세요.");
}

QString CheckInDesk::tablesClosed()
{
    return QStringLiteral("자료가 닫혀 있어 체크를 기록하지 못했습니다.");
}

bool CheckInDesk::canDelete() const
{
    return m_login && m_login->isLoggedIn() && !m_login->isRestricted();
}

void CheckInDesk::setPaused(bool paused)
{
    if (paused == m_paused) return;
    m_paused = paused;
    if (paused) return;
    // The cards that waited, one turn of the event loop each and in the order they were read.
    for (int i = 0; i < m_pending.size(); ++i)
        QMetaObject::invokeMethod(this, &CheckInDesk::handleNextCard, Qt::QueuedConnection);
}

void CheckInDesk::serialReceived(const QByteArray& bytes)
{
    // Every card is read, also while the desk waits for its own work or another desk's: each is
    // recorded or refused with its notice, never dropped.
    const QDateTime read = Clock::now();
    int completed = 0;
    for (const char byte : bytes) {
        const QChar c = QChar::fromLatin1(byte);
        if (!m_serialOverflow) m_serial += c;
        if (c == kReturn) {
            // The return stays part of the text: the cut may reach it.
            m_pending.enqueue({m_serial, m_serialOverflow, read, m_entry});
            m_serial.clear();
            m_serialOverflow = false;
            ++completed;
        } else if (m_serial.size() > MaxCardLength) {
            m_serial.clear();
            m_serialOverflow = true;
        }
    }
    // Handled from the event loop, never inside the port's own signal: a notice opened there
    // would keep the port from reporting the next card until it closed. While paused they wait.
    if (m_paused) return;
    for (int i = 0; i < completed; ++i)
        QMetaObject::invokeMethod(this, &CheckInDesk::handleNextCard, Qt::QueuedConnection);
}

void CheckInDesk::handleNextCard()
{
    if (m_paused || m_pending.isEmpty()) return;
    const Card card = m_pending.dequeue();
    m_prompts->bringToFront();
    // Tables that stayed closed after this desk's own work (a restore whose data cannot be
    // opened): the card is refused with its notice.
    if (!m_dm->DbGomast.isActive() && !m_dm->closedForMaintenance()) {
        refuseForNow(tablesClosed(), card.entry);
        return;
    }
    handleCardText(card.text, card.unreadable, card.read, card.entry);
}

void CheckInDesk::typed(const QString& text)
{
    if (m_typedOverflow) return;
    m_typed += text;
    if (m_typed.size() > MaxCardLength) {
        m_typed.clear();
        m_typedOverflow = true;
        return;
    }
    emit typedBufferGrew(m_typed);
}

void CheckInDesk::clearTypedBuffer()
{
    m_typed.clear();
    m_typedOverflow = false;
}

void CheckInDesk::enter()
{
    if (m_typed.isEmpty() && !m_typedOverflow) {
        checkCurrent();
        return;
    }
    const QString text = m_typed;
    const bool unreadable = m_typedOverflow;
    clearTypedBuffer();
    handleCardText(text, unreadable, Clock::now(), m_entry);
}

void CheckInDesk::readerTyped(const QString& characters)
{
    clearTypedBuffer();
    handleCardText(characters.left(MaxCardLength + 1), characters.size() > MaxCardLength, Clock::now(), m_entry);
}

bool CheckInDesk::readSettings(SetupSnapshot* out)
{
    QString error;
    if (SetupSnapshot::read(m_dm->database, out, &error)) return true;
    m_prompts->tell(settingsUnreadable(error));
    return false;
}

bool CheckInDesk::isOtherDesksRefusal(const QString& error)
{
    // The write lock's own words: nothing was begun, so nothing was written.
    return error == DeskLocks::copyNotice() || error == DeskLocks::maintenanceNotice();
}

bool CheckInDesk::isReadable(const QString& number)
{
    if (number.trimmed().isEmpty()) return false;
    for (const QChar c : number) {
        // Printable ASCII, or a character of a typed script; never control characters or the
        // stray high bytes of a noisy line.
        const ushort u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u < 0x100)) return false;
    }
    return true;
}

bool CheckInDesk::refusedForMaintenance(bool entry)
{
    // Another desk is replacing or packing the files: nothing can be recorded until it ends.
    if (!m_dm->closedForMaintenance()) return false;
    refuseForNow(DeskLocks::maintenanceNotice(), entry);
    return true;
}

void CheckInDesk::refuseForNow(const QString& reason, bool entry, const QString& nameText)
{
    VisitRecorder::Outcome out;
    out.entry = entry;
    out.refused = true;
    out.nameText = nameText;
    out.timeText = tryAgainLater();
    // Said once where it stays in sight; each card still gets its own notice and sound.
    emit refusedForNow(reason);
    emit checked(out);
    m_prompts->showNotice(out);
}

void CheckInDesk::handleCardText(const QString& text, bool unreadable, const QDateTime& read, bool entry)
{
    if (refusedForMaintenance(entry)) return;
    if (unreadable) {
        m_prompts->tell(unreadableNumber());
        return;
    }
    SetupSnapshot settings;
    if (!readSettings(&settings)) return;
    const QString number = CardNumber::cut(text, settings.readStart, settings.readEnd);
    // Such a number is never registered, and a server cannot even compare it.
    if (!isReadable(number)) {
        emit unknownCard(number);
        m_prompts->tell(unreadableNumber());
        return;
    }
    Lookup customer;
    if (!lookUp(number, &customer)) return;
    if (customer.found) {
        checkCustomer(customer, settings, read, entry);
        return;
    }
    emit unknownCard(number);
    if (Cp949::byteLength(number) > gonoWidth()) {
        m_prompts->tell(numberTooLong());
        return;
    }
    if (customerRowBusy()) {
        m_prompts->tell(busyEditing());
        return;
    }
    if (m_prompts->ask(unknownQuestion()) && canRegister()) registerNumber(number);
}

bool CheckInDesk::lookUp(const QString& number, Lookup* out)
{
    QVariantList row;
    QString error;
    if (!m_dm->database.readRow(QLatin1String(kLookUp), {{QStringLiteral("gono"), number}}, &row, &error)) {
        m_prompts->tell(error);
        return false;
    }
    out->found = !row.isEmpty();
    if (out->found) {
        out->key = row.value(0);
        out->gono = row.value(1).toString();
    }
    return true;
}

void CheckInDesk::checkCustomer(const Lookup& customer, const SetupSnapshot& settings, const QDateTime& read,
                                bool entry)
{
    Table& customers = m_dm->DbGomast;
    // The customer becomes current, unless the editor holds a row: that row stays as it is. What
    // is typed into the current customer's boxes is saved first, as a move to another row does;
    // when that fails the text and the row stay, the staff are told, and the card still counts.
    QString unsaved;
    if (!customerRowBusy() && !saveTyping()) {
        unsaved = customers.lastError();
    } else {
        m_toldUnsaved = false;
        makeCurrent(customer.gono);
    }
    if (canCheck()) record(customer.key, true, settings, read, entry);
    // Once for the same unsaved text, not again with every card that follows.
    if (!unsaved.isEmpty() && !m_toldUnsaved) {
        m_toldUnsaved = true;
        m_prompts->tell(pendingEditNotSaved(unsaved));
    }
}

bool CheckInDesk::saveTyping()
{
    Table& customers = m_dm->DbGomast;
    // The window's boxes hand over what is typed into them, then the row is posted.
    QString error;
    if (!m_prompts->commitTyping(&error)) {
        customers.setError(error);
        return false;
    }
    return customers.checkBrowseMode();
}

bool CheckInDesk::makeCurrent(const QString& gono)
{
    Table& customers = m_dm->DbGomast;
    if (customerRowBusy() || !customers.isActive() || !saveTyping()) return false;
    customers.setIndexFieldNames(QStringLiteral("Gono"));
    return customers.findKey({gono});
}

bool CheckInDesk::isDoubleScan(const QVariant& key, bool entry, const QDateTime& moment) const
{
    if (m_doubleScanSeconds <= 0) return false;
    const auto it = m_lastRecorded.constFind(key.toString() + (entry ? QLatin1Char('I') : QLatin1Char('O')));
    if (it == m_lastRecorded.constEnd()) return false;
    const qint64 ms = it.value().msecsTo(moment);
    return ms >= 0 && ms < qint64(m_doubleScanSeconds) * 1000;
}

void CheckInDesk::record(const QVariant& key, bool fromCard, const SetupSnapshot& settings, const QDateTime& now,
                         bool entry)
{
    VisitRecorder recorder(m_dm);
    VisitRecorder::Outcome out;
    if (fromCard && isDoubleScan(key, entry, now)) {
        // The same card read again at once: the check it just made stands, nothing more is written.
        out.entry = entry;
        out.refused = true;
        out.timeText = VisitRecorder::alreadyChecked();
        QSqlQuery q;
        QString error;
        if (!m_dm->database.exec(QLatin1String(kCustomerName), {{QStringLiteral("num"), key}}, &error, &q)) {
            m_prompts->tell(error);
            return;
        }
        if (q.next()) {
            out.gono = q.value(0).toString();
            out.nameText = q.value(1).toString() + (entry ? QStringLiteral("님 입장") : QStringLiteral("님 퇴장"));
        }
    } else {
        out = recorder.check(key, entry, settings.visitChk, now, PassStore::policyOf(settings));
        if (!out.recorded && isOtherDesksRefusal(out.error)) {
            // Another desk holds the files for a moment: nothing was written, the card can simply
            // be read again. A notice that closes by itself, not a box to be closed by hand.
            const QString reason = out.error;
            QString name;
            QSqlQuery q;
            if (m_dm->database.exec(QLatin1String(kCustomerName), {{QStringLiteral("num"), key}}, nullptr, &q) &&
                q.next())
                name = q.value(1).toString() + (entry ? QStringLiteral("님 입장") : QStringLiteral("님 퇴장"));
            refuseForNow(reason, entry, name);
            return;
        }
    }
    if (out.recorded) {
        const QString stamp = key.toString() + (entry ? QLatin1Char('I') : QLatin1Char('O'));
        m_lastRecorded.insert(stamp, now);
        if (m_lastRecorded.size() > 256) {
            for (auto it = m_lastRecorded.begin(); it != m_lastRecorded.end();)
                it = it.value().secsTo(now) > m_doubleScanSeconds ? m_lastRecorded.erase(it) : std::next(it);
        }
        // The grids show the new count and the new or closed visit.
        if (!customerRowBusy()) m_dm->DbGomast.refresh();
    }
    emit checked(out);
    m_prompts->showNotice(out);
}

void CheckInDesk::checkCurrent()
{
    if (refusedForMaintenance(m_entry)) return;
    Table& customers = m_dm->DbGomast;
    if (!customers.isActive() || customers.isEmpty() || customerRowBusy()) return;
    // A pending in-place edit of the customer is saved first.
    if (!saveTyping()) {
        m_prompts->tell(pendingEditNotSaved(customers.lastError()));
        return;
    }
    SetupSnapshot settings;
    if (canCheck() && readSettings(&settings)) record(customers.rowKey(), false, settings, Clock::now(), m_entry);
}

void CheckInDesk::newCustomer()
{
    QString name;
    if (!m_prompts->askText(QStringLiteral("신규고객등록"), QStringLiteral("성명을 입력하세요"), &name)) return;
    if (m_dm->DbGomast.locate(QStringLiteral("gName"), name, true) &&
        !m_prompts->ask(QStringLiteral("같은 이름이 이미 있습니다.\r\r 등록하시겠습니까?")))
        return;
    if (canRegister()) registerGenerated(name);
}

void CheckInDesk::registerGenerated(const QString& name)
{
    SetupSnapshot settings;
    if (!readSettings(&settings)) return;
    Table& customers = m_dm->DbGomast;
    customers.setIndexFieldNames(QStringLiteral("Gono"));
    // A count that fails is not an empty table: proposing "00001" then would hand out a number in use.
    int count = 0;
    if (!customers.countRecords(&count)) {
        qWarning("customer count failed: %s", qUtf8Printable(customers.lastError()));
        m_prompts->tell(QStringLiteral("고객 자료를 읽지 못해 새 번호를 정할 수 없습니다."));
        return;
    }
    const bool empty = count == 0;
    QString last;
    if (!empty) {
        if (!customers.last()) {
            qWarning("customer read failed: %s", qUtf8Printable(customers.lastError()));
            m_prompts->tell(QStringLiteral("고객 자료를 읽지 못해 새 번호를 정할 수 없습니다."));
            return;
        }
        last = customers.field(QStringLiteral("Gono")).asString();
    }
    QString number, error;
    if (!CardNumber::next(last, empty, settings.readEnd, &number, &error)) {
        m_prompts->tell(error);
        return;
    }
    runEditor(true, number, name);
}

void CheckInDesk::registerNumber(const QString& number)
{
    runEditor(true, number, QString());
}

void CheckInDesk::editCurrent()
{
    if (m_dm->DbGomast.isEmpty() || customerRowBusy()) return;
    runEditor(false, QString(), QString());
}

bool CheckInDesk::runEditor(bool newRow, const QString& gono, const QString& name)
{
    ++m_editorDepth;
    const bool posted = newRow ? m_prompts->registerCustomer(gono, name) : m_prompts->editCustomer();
    --m_editorDepth;
    return posted;
}

bool CheckInDesk::confirmDeletion(const QString& question)
{
    if (!m_prompts->ask(question)) return false;
    // A pending in-place edit of the customer is saved before anything is deleted.
    if (m_dm->DbGomast.checkBrowseMode()) return true;
    m_prompts->tell(m_dm->DbGomast.lastError());
    return false;
}

bool CheckInDesk::deleteCustomer()
{
    Table& customers = m_dm->DbGomast;
    if (!canDelete() || customerRowBusy() || !customers.isActive() || customers.isEmpty()) return false;
    // The row chosen before the question, whatever the window does while it is up.
    const QVariant key = customers.rowKey();
    if (!confirmDeletion(QStringLiteral("선택된 고객을 삭제합니다.\r\r삭제 할까요?"))) return false;
    Database& db = m_dm->database;
    QString error;
    bool done = false;
    {
        // The visits, the passes and the customer go together or not at all; they are found by
        // the number as stored, which another desk may have changed. The passes leave their
        // deletion in the pass record, so the takings stay traceable.
        ScopedTransaction tx(db, &error);
        QSqlQuery q;
        if (tx.isActive() && db.exec(QLatin1String(kCustomerName), {{QStringLiteral("num"), key}}, &error, &q)) {
            const bool exists = q.next();
            const QString gono = exists ? q.value(0).toString() : QString();
            q.finish();
            done = (!exists || (db.exec(QLatin1String(kDeleteVisits), {{QStringLiteral("P0"), gono}}, &error) &&
                                PassStore(db).removeAllOf(gono, m_login, Clock::now(), nullptr, &error))) &&
                   db.exec(QLatin1String(kDeleteCustomer), {{QStringLiteral("num"), key}}, &error) && tx.commit(&error);
        }
    }
    // The cursor moves to the neighbour and the visit grid follows the customer now current.
    customers.refresh();
    m_dm->DbVisit.refresh();
    if (!done) m_prompts->tell(error);
    return done;
}

bool CheckInDesk::deleteVisit()
{
    Table& customers = m_dm->DbGomast;
    Table& visits = m_dm->DbVisit;
    if (!canDelete() || customerRowBusy() || !visits.isActive() || visits.isEmpty()) return false;
    const QVariant customer = customers.rowKey();
    const QVariant visit = visits.rowKey();
    if (!confirmDeletion(QStringLiteral("선택한 내역을 삭제합니다.\r\r삭제 할까요?"))) return false;
    Database& db = m_dm->database;
    QString error;
    bool done = false;
    {
        // The count is lowered in the statement, so a check made meanwhile on another desk stays counted.
        ScopedTransaction tx(db, &error);
        done = tx.isActive() && db.exec(QLatin1String(kUncount), {{QStringLiteral("num"), customer}}, &error) &&
               db.exec(QLatin1String(kDeleteVisit), {{QStringLiteral("num"), visit}}, &error) && tx.commit(&error);
    }
    customers.refresh();
    if (!done) m_prompts->tell(error);
    return done;
}
