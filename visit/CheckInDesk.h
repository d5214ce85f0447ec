#pragma once

#include "VisitRecorder.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QQueue>
#include <QString>

class DeskPrompts;
class LoginState;
class TDm;
struct SetupSnapshot;

// The check-in desk: everything between a card and a visit row, without a window. It collects
// the characters of the serial reader and of the keyboard, cuts the customer number out by the
// settings, looks the customer up, records the check, decides about numbers that belong to
// nobody, and deletes customers and visits. It asks and shows through DeskPrompts; the main
// window only turns keys, buttons and serial bytes into calls.
class CheckInDesk : public QObject
{
    Q_OBJECT
public:
    // Longest card text kept without a carriage return; the rest of such a line is refused.
    static constexpr int MaxCardLength = 256;

    // login: who is at the desk (deleting needs a logged-in account that is not restricted);
    // none: nobody may delete.
    CheckInDesk(TDm* dm, const LoginState* login, DeskPrompts* prompts, QObject* parent = nullptr);

    bool entryMode() const { return m_entry; }
    void setEntryMode(bool entry) { m_entry = entry; }
    // While paused (this desk's own backup, restore or rebuild archives, replaces or packs the
    // files) cards from the reader wait in order; they are handled as soon as the pause ends,
    // each with the moment and the mode in which it was read. The data module's own work pauses
    // the desk by itself.
    void setPaused(bool paused);
    bool paused() const { return m_paused; }
    // A card read again within these seconds of its own recorded check, in the same mode,
    // records nothing; 0 turns the guard off.
    void setDoubleScanSeconds(int seconds) { m_doubleScanSeconds = seconds; }
    int doubleScanSeconds() const { return m_doubleScanSeconds; }

    // Bytes from the serial reader. Every number completed by a carriage return is handled on
    // the event loop's next turn, one turn each and in order, so the reader is heard again
    // while a notice, a question or an editor is up.
    void serialReceived(const QByteArray& bytes);
    int pendingCards() const { return int(m_pending.size()); }

    // A character typed into a grid, and Enter there: a collected number is looked up, an
    // empty buffer checks the current customer.
    void typed(const QString& text);
    void enter();
    const QString& typedBuffer() const { return m_typed; }
    void clearTypedBuffer();
    // A number typed elsewhere in the window by a keyboard-type reader, without its Enter.
    void readerTyped(const QString& characters);

    // The member with this number becomes the current customer row; false when the editor holds
    // a row or the number is not found.
    bool makeCurrent(const QString& gono);

    // The toolbar's commands.
    void checkCurrent();
    void newCustomer();
    void editCurrent();
    bool deleteCustomer();
    bool deleteVisit();

    // Rights of the logged-in staff member.
    bool canCheck() const { return true; }
    bool canRegister() const { return true; }
    bool canDelete() const;

    // True while the customer editor holds a row of the customer table.
    bool customerRowBusy() const { return m_editorDepth > 0; }

    static QString unknownQuestion();
    static QString unreadableNumber();
    static QString numberTooLong();
    static QString settingsUnreadable(const QString& error);
    static QString busyEditing();
    // A typed text of the current customer that could not be saved before a card moved on.
    static QString pendingEditNotSaved(const QString& error);
    // In the notice of a check refused for now (another desk backs up, restores or rebuilds the
    // data, or the tables are closed): nothing was written, the member reads the card again.
    static QString tryAgainLater();
    static QString tablesClosed();

signals:
    // The typed buffer after each character, for the window's monitor list.
    void typedBufferGrew(const QString& buffer);
    // A check was handled (recorded, refused or failed).
    void checked(const VisitRecorder::Outcome& outcome);
    // A card whose number belongs to nobody (or cannot be one), before the desk asks about it.
    void unknownCard(const QString& number);
    // A check was refused for now, for this reason; the window says it once in its status bar.
    void refusedForNow(const QString& reason);

private:
    bool refusedForMaintenance(bool entry);
    // A check refused for now: its own notice, which closes by itself, and the refusal sound.
    void refuseForNow(const QString& reason, bool entry, const QString& nameText = QString());
    struct Lookup
    {
        bool found = false;
        QVariant key;
        QString gono;
    };

    void handleNextCard();
    void handleCardText(const QString& text, bool unreadable, const QDateTime& read, bool entry);
    bool readSettings(SetupSnapshot* out);
    bool lookUp(const QString& number, Lookup* out);
    void checkCustomer(const Lookup& customer, const SetupSnapshot& settings, const QDateTime& read, bool entry);
    // The settings read once for the card that led here; a card's moment and mode are those of
    // its reading.
    void record(const QVariant& key, bool fromCard, const SetupSnapshot& settings, const QDateTime& moment, bool entry);
    bool isDoubleScan(const QVariant& key, bool entry, const QDateTime& moment) const;
    void registerNumber(const QString& number);
    void registerGenerated(const QString& name);
    bool runEditor(bool newRow, const QString& gono, const QString& name);
    bool confirmDeletion(const QString& question);
    static bool isReadable(const QString& number);
    static bool isOtherDesksRefusal(const QString& error);
    // What is typed into the window's boxes for the current customer goes into the row, and the
    // row is posted: as a move to another row does. False with the table's error when not saved.
    bool saveTyping();

    TDm* m_dm;
    DeskPrompts* m_prompts;
    const LoginState* m_login = nullptr;
    bool m_entry = true;
    bool m_paused = false;
    int m_doubleScanSeconds = 10;
    int m_editorDepth = 0;
    bool m_toldUnsaved = false;
    QString m_serial;
    bool m_serialOverflow = false;
    QString m_typed;
    bool m_typedOverflow = false;
    struct Card
    {
        QString text;
        bool unreadable = false;
        QDateTime read;
        bool entry = true;
    };
    QQueue<Card> m_pending;
    QHash<QString, QDateTime> m_lastRecorded;
};
