#pragma once

#include "SuremRecipients.h"

#include <QHash>
#include <QString>
#include <QVector>

// One message of a send.
struct SuremSendRow
{
    int Num = 0;      // the recipient's grid row (running number)
    QString CUSTNAME; // up to 10 bytes
    QString HP1;      // up to 3 bytes
    QString HP2;      // up to 4 bytes
    QString HP3;      // up to 4 bytes
    QString SMESSAGE; // up to 80 bytes, line breaks as "\r\n"
    QString Phone;    // the three parts joined, up to 15 bytes
};

// The messages of one send, rebuilt before every send: one per checked recipient and number,
// personalised, in grid order. Texts longer than their field are cut to its width.
class SuremSendTable
{
public:
    static constexpr int MessageLimit = 80;

    void clear();
    // Builds the messages of memo (box text) for the checked rows. Returns how many rows were
    // added, or -1 with *error set when a message is too long for its recipient after the
    // placeholders are filled (then nothing is to be sent).
    int build(const QVector<SuremRecipient>& recipients, const QString& memo, QString* error);

    const QVector<SuremSendRow>& rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }
    bool containsPhone(const QString& phone) const { return m_byPhone.contains(phone); }

    // "{{성명}}", then "{{생일}}", then "{{기념}}", then "{{만료일}}" replaced, each scan left to
    // right without rescanning what was put in.
    static QString personalise(const QString& message, const QString& name, const QString& birthday,
                               const QString& anniversary, const QString& endDate = QString());
    static QString longMessage(int row) { return QStringLiteral("[%1] 번 고객 메세지 길이 초과 ").arg(row); }

private:
    QVector<SuremSendRow> m_rows;
    QHash<QString, int> m_byPhone;
};
