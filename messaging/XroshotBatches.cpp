/*
 * Splits the checked recipients into numbered slots of "name:number;" text. A new slot begins when
 * the current one holds MaxEntries entries or when the next entry would pass MaxBytes CP949 bytes.
 * build fills the slots, slot reads them and clear resets them.
 */
#include "XroshotBatches.h"

#include "Cp949.h"

XroshotBatches::XroshotBatches() : m_slots(SlotCount) {}

void XroshotBatches::clear()
{
    // After clear, batchCount is 1 even though nothing is placed.
    m_slots.fill(Slot());
    m_total = 0;
    m_batches = 1;
}

const XroshotBatches::Slot& XroshotBatches::slot(int number) const
{
    // The shared empty slot is what out-of-range numbers get.
    static const Slot none;
    if (number < 1 || number > SlotCount) return none;
    return m_slots.at(number - 1);
}

QString XroshotBatches::numberFor(const XroshotRecipient& recipient, XroshotLibrary::Kind kind, Prefer prefer)
{
    // A text send uses only the mobile number, with no fallback to the telephone.
    if (kind == XroshotLibrary::Kind::Text) return recipient.mobile;
    if (prefer == Prefer::Telephone) return recipient.phone.isEmpty() ? recipient.mobile : recipient.phone;
    return recipient.mobile.isEmpty() ? recipient.phone : recipient.mobile;
}

bool XroshotBatches::build(const QVector<XroshotRecipient>& recipients, XroshotLibrary::Kind kind, Prefer prefer)
{
    clear();
    // j is the current slot (1-based); c is the number of entries already in it.
    int j = 1;
    int c = 0;
    for (const XroshotRecipient& r : recipients) {
        if (!r.checked) continue;
        const QString number = numberFor(r, kind, prefer);
        if (number.isEmpty()) continue;
        const QString entry = r.name + QLatin1Char(':') + number + QLatin1Char(';');
        const int entryBytes = Cp949::byteLength(entry);
        // For example, the 101st entry starts slot 2 with c back at 0.
        if (c >= MaxEntries) {
            ++j;
            c = 0;
        }
        // j may already be past the last slot here, so the byte check reads slot() guarded.
        if (j <= SlotCount && slot(j).bytes + entryBytes > MaxBytes) {
            ++j;
            c = 0;
        }
        if (j > SlotCount) {
            // Overflow discards every slot, so total() reads 0 afterwards.
            clear();
            return false;
        }
        Slot& s = m_slots[j - 1];
        s.text += entry;
        s.bytes += entryBytes;
        s.count = ++c;
        ++m_total;
    }
    // The last slot used; it stays 1 when no recipient was placed.
    m_batches = j;
    return true;
}
