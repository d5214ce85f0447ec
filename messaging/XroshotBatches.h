#pragma once

#include "XroshotLibrary.h"
#include "XroshotRecipients.h"

#include <QString>
#include <QVector>

// The send list of one send: up to 100 batches, each a recipient text of entries
// "name:number;" and the number of entries in it. A batch holds at most 100 entries and at most
// 3300 bytes (CP949) of text.
class XroshotBatches
{
public:
    static constexpr int SlotCount = 100;
    static constexpr int MaxEntries = 100;
    static constexpr int MaxBytes = 3300;

    // Which number a voice send prefers; the other one stands in when it is empty.
    enum class Prefer
    {
        Telephone,
        Mobile
    };

    struct Slot
    {
        QString text;
        int count = 0;
        int bytes = 0;
    };

    XroshotBatches();

    // Empties the slots and fills them from the checked recipients that have a number for the
    // kind. False when they need more than 100 batches; the slots are then of no use.
    bool build(const QVector<XroshotRecipient>& recipients, XroshotLibrary::Kind kind,
               Prefer prefer = Prefer::Telephone);
    void clear();

    // Recipients placed by the last build.
    int total() const { return m_total; }
    // Batches of the last build, 1 to 100.
    int batchCount() const { return m_batches; }
    // Slot 1 to 100; an empty slot for any other number.
    const Slot& slot(int number) const;

    // The number a recipient is reached at, empty when none.
    static QString numberFor(const XroshotRecipient& recipient, XroshotLibrary::Kind kind, Prefer prefer);

    static QString tooManyMessage()
    {
        return QStringLiteral("동시 전송할 인원수가 허용범위를 초과하였습니다.\r\r분할하여 발송하시기 바랍니다.");
    }

private:
    QVector<Slot> m_slots;
    int m_total = 0;
    int m_batches = 1;
};
