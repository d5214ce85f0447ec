#pragma once

#include "VisitRecorder.h"

#include <QHash>
#include <QObject>
#include <QQueue>
#include <QString>

class DeskPrompts;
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

    CheckInDesk(TDm* dm, DeskPrompts* prompts, QObject* parent = nullptr);

    bool entryMode() const { return m_entry; }
    void setEntryMode(bool entry) { m_entry = entry; }
    // While paused (the data files are archived, replaced or packed) cards are dropped.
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

signals:
    // The typed buffer after each character, for the window's monitor list.
    void typedBufferGrew(const QString& buffer);
    // A check was handled (recorded, refused or failed).
    void checked(const VisitRecorder::Outcome& outcome);
    // A card whose number belongs to nobody (or cannot be one), before the desk asks about it.
    void unknownCard(const QString& number);

private:
    bool refusedForMaintenance();
    struct Lookup
    {
        bool found = false;
        QVariant key;
        QString gono;
    };

    void handleNextCard();
    void handleCardText(const QString& text, bool unreadable);
    bool readSettings(SetupSnapshot* out);
    bool lookUp(const QString& number, Lookup* out);
    void checkCustomer(const Lookup& customer, bool fromCard, const SetupSnapshot& settings);
    // The settings read once for the card that led here.
    void record(const QVariant& key, bool fromCard, const SetupSnapshot& settings);
    bool isDoubleScan(const QVariant& key, bool entry) const;
    void registerNumber(const QString& number);
    void registerGenerated(const QString& name);
    bool runEditor(bool newRow, const QString& gono, const QString& name);
    bool confirmDeletion(const QString& question);
    static bool isReadable(const QString& number);

    TDm* m_dm;
    DeskPrompts* m_prompts;
    bool m_entry = true;
    bool m_paused = false;
    int m_doubleScanSeconds = 10;
    int m_editorDepth = 0;
    bool m_tellingMaintenance = false;
    QString m_serial;
    bool m_serialOverflow = false;
    QString m_typed;
    bool m_typedOverflow = false;
    struct Card
    {
        QString text;
        bool unreadable = false;
    };
    QQueue<Card> m_pending;
    QHash<QString, QDateTime> m_lastRecorded;
};
