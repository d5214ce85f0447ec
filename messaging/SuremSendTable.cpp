/*
 * Builds the rows of one send from the recipient list. For each checked recipient, in order, the
 * memo is converted to wire form, personalised when it holds placeholders, measured in CP949 bytes
 * and cut to the send fields' widths. m_byPhone keeps the first row for each joined number, so
 * later duplicates are skipped. Any error clears the whole table.
 */
#include "SuremSendTable.h"

#include "Cp949.h"
#include "SmsText.h"

void SuremSendTable::clear()
{
    m_rows.clear();
    m_byPhone.clear();
}

QString SuremSendTable::personalise(const QString& message, const QString& name, const QString& birthday,
                                    const QString& anniversary, const QString& endDate)
{
    QString out = message;
    out.replace(QStringLiteral("{{성명}}"), name);
    out.replace(QStringLiteral("{{생일}}"), birthday);
    out.replace(QStringLiteral("{{기념}}"), anniversary);
    out.replace(QStringLiteral("{{만료일}}"), endDate);
    return out;
}

int SuremSendTable::build(const QVector<SuremRecipient>& recipients, const QString& memo, QString* error)
{
    clear();
    const QString wire = SmsText::toWire(memo);
    // Any "{{" makes the memo personal, so each row is measured again after filling; otherwise the
    // one plain length serves every row.
    const bool personal = wire.contains(QLatin1String("{{"));
    const int plainLength = Cp949::byteLength(wire);
    for (int i = 0; i < recipients.size(); ++i) {
        const SuremRecipient& r = recipients.at(i);
        if (!r.checked) continue;
        const QString message = personal ? personalise(wire, r.name, r.birthday, r.anniversary, r.endDate) : wire;
        // Example: an 80-byte message passes and 81 bytes fails. The error names the recipient's
        // 1-based position in the whole list, counting unchecked rows.
        if ((personal ? Cp949::byteLength(message) : plainLength) > MessageLimit) {
            clear();
            *error = longMessage(i + 1);
            return -1;
        }
        const QString phone = Cp949::truncate(r.phone(), 15);
        // The number is compared after cutting to 15 bytes, and a duplicate is skipped before the
        // name check, so it never raises the name error.
        if (m_byPhone.contains(phone)) continue;
        const QString name = Cp949::truncate(r.name, 10);
        if (name.isEmpty()) {
            // The name is a required field of the send table.
            clear();
            *error = QStringLiteral("Field 'CUSTNAME' must have a value.");
            return -1;
        }
        SuremSendRow row;
        row.Num = i + 1;
        row.CUSTNAME = name;
        row.HP1 = Cp949::truncate(r.hp1, 3);
        row.HP2 = Cp949::truncate(r.hp2, 4);
        row.HP3 = Cp949::truncate(r.hp3, 4);
        row.SMESSAGE = Cp949::truncate(message, MessageLimit);
        row.Phone = phone;
        m_byPhone.insert(phone, int(m_rows.size()));
        m_rows.append(row);
    }
    return int(m_rows.size());
}
