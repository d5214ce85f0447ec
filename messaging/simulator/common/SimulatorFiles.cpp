/*
 * Helpers shared by the gateway simulators. They convert CP949 strings across C arguments and
 * buffers, read the scenario file named by an environment variable, parse its section and
 * key-value lines, and append JSON records to an outbox file.
 */
#include "SimulatorFiles.h"

#include <QFile>
#include <QJsonDocument>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

#include <cstring>

namespace SimulatorFiles {

QString fromCp949(const char* text)
{
    // A null pointer gives an empty string.
    if (!text) return QString();
    QStringDecoder decoder("CP949", QStringDecoder::Flag::Stateless);
    return decoder.decode(QByteArray(text));
}

void toCp949(const QString& text, char* buffer, int size)
{
    if (!buffer || size <= 0) return;
    QStringEncoder encoder("CP949", QStringEncoder::Flag::Stateless);
    QByteArray bytes = encoder.encode(text);
    // At most size - 1 bytes are copied into a buffer zeroed in full first, so the text always
    // ends in a zero. With size 10 and 12 encoded bytes, 9 bytes are kept.
    if (bytes.size() > size - 1) bytes.truncate(size - 1);
    std::memset(buffer, 0, size_t(size));
    std::memcpy(buffer, bytes.constData(), size_t(bytes.size()));
}

QByteArray readScenario(const char* variable, QString* path)
{
    *path = QString::fromLocal8Bit(qgetenv(variable));
    if (path->isEmpty()) return QByteArray();
    QFile f(*path);
    // An unset variable and an unreadable file both give empty content, which parses as a scenario
    // with every default.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void readSettings(const QByteArray& source, Accounts* accounts,
                  const std::function<void(const QString& section, const QString& key, const QString& value)>& take)
{
    QString section;
    for (QString line : QString::fromUtf8(source).split(QLatin1Char('\n'))) {
        // The '#' is cut before trimming, so it starts a comment anywhere on the line, inside
        // values too.
        const qsizetype hash = line.indexOf(QLatin1Char('#'));
        if (hash >= 0) line.truncate(hash);
        line = line.trimmed();
        if (line.isEmpty()) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed().toLower();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        // Keys under [accounts] keep their case, so account ids match exactly; every other key is
        // lowered. Entries that come before any section header have an empty section.
        if (!accounts->take(section, key, value)) take(section, key.toLower(), value);
    }
}

bool Accounts::take(const QString& section, const QString& key, const QString& value)
{
    if (section != QLatin1String("accounts")) return false;
    // The first listed account drops the built-in demo account. A duplicate id keeps its last
    // password.
    if (!m_given) m_passwords.clear();
    m_given = true;
    m_passwords.insert(key, value);
    return true;
}

void appendToOutbox(const char* variable, const QJsonObject& record)
{
    const QString path = QString::fromLocal8Bit(qgetenv(variable));
    if (path.isEmpty()) return;
    QFile f(path);
    // A file that cannot be opened loses the record without notice. Compact JSON has no line
    // breaks, so each record stays on one line.
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write(QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n');
}

} // namespace SimulatorFiles
