#pragma once

// What the gateway simulators share: CP949 texts across the C boundary, the scenario file and the
// outbox file. Compiled into each simulator library, so each stays one file to copy.

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>

#include <functional>

namespace SimulatorFiles {

QString fromCp949(const char* text);
// Copies text as CP949 into a buffer of size bytes, cut to fit with its terminating zero.
void toCp949(const QString& text, char* buffer, int size);

// The file named by the environment variable, read whole; *path gets its name.
QByteArray readScenario(const char* variable, QString* path);
// The accounts of a scenario's "[accounts]" section (id = password); one account "demo"/"demo"
// while the scenario names none.
class Accounts
{
public:
    // Takes the entry when it belongs to the section; false otherwise.
    bool take(const QString& section, const QString& key, const QString& value);
    bool contains(const QString& id) const { return m_passwords.contains(id); }
    QString password(const QString& id) const { return m_passwords.value(id); }

private:
    QHash<QString, QString> m_passwords{{QStringLiteral("demo"), QStringLiteral("demo")}};
    bool m_given = false;
};

// Reads a scenario: "[accounts]" into *accounts, and every other "key = value" line into
// take(section, key, value), section and key in lower case. '#' starts a comment; blank lines and
// lines without '=' are passed over.
void readSettings(const QByteArray& source, Accounts* accounts,
                  const std::function<void(const QString& section, const QString& key, const QString& value)>& take);

// Appends record as one line of JSON to the file named by the environment variable, if any.
void appendToOutbox(const char* variable, const QJsonObject& record);

} // namespace SimulatorFiles
