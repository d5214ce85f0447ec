/*
 * Keeps the aliases in memory as named sections of key and value pairs, read from and written to
 * one ini-style file. load() replaces the whole list, and find() is the one lookup behind params()
 * and param(). addAlias() changes only memory until save() writes every alias back.
 */
#include "AliasConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

QString AliasConfig::configFilePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("EntrylogixStore/aliases.ini"));
}

bool AliasConfig::load(QString* error)
{
    // Cleared first, so a failed read leaves an empty list rather than the previous one.
    m_aliases.clear();
    QFile f(configFilePath());
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return false;
    }
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        // Trimming also drops the carriage return of Windows line ends.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        // A repeated section name adds a second entry, and find() only ever returns the first.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            m_aliases.append({line.mid(1, line.size() - 2).trimmed(), {}});
            continue;
        }
        // Split at the first '=' only, so "PATH=a=b" gives key PATH and value "a=b"; pairs before
        // any section and lines without '=' are dropped.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0 || m_aliases.isEmpty())
            continue;
        m_aliases.last().values.append({line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
    return true;
}

QStringList AliasConfig::aliasNames() const
{
    QStringList out;
    for (const Alias& a : m_aliases)
        out << a.name;
    return out;
}

const AliasConfig::Alias* AliasConfig::find(const QString& alias) const
{
    for (const Alias& a : m_aliases) {
        if (a.name.trimmed().compare(alias.trimmed(), Qt::CaseInsensitive) == 0)
            return &a;
    }
    return nullptr;
}

bool AliasConfig::params(const QString& alias, QStringList* params) const
{
    const Alias* a = find(alias);
    if (!a)
        return false;
    params->clear();
    for (const auto& kv : a->values)
        *params << kv.first + QLatin1Char('=') + kv.second;
    return true;
}

QString AliasConfig::param(const QString& alias, const QString& key) const
{
    const Alias* a = find(alias);
    if (!a)
        return QString();
    for (const auto& kv : a->values) {
        if (kv.first.compare(key, Qt::CaseInsensitive) == 0)
            return kv.second;
    }
    return QString();
}

void AliasConfig::addAlias(const QString& alias, const QString& driver, const QStringList& params)
{
    Alias a;
    a.name = alias;
    a.values.append({QStringLiteral("DRIVER"), driver});
    for (const QString& p : params) {
        const qsizetype eq = p.indexOf(QLatin1Char('='));
        // A text without '=' becomes a key with an empty value, since left(-1) returns the whole
        // text; the value is stored untrimmed here but trimmed on the next load().
        a.values.append({p.left(eq).trimmed(), eq < 0 ? QString() : p.mid(eq + 1)});
    }
    m_aliases.append(a);
}

bool AliasConfig::save(QString* error) const
{
    const QString path = configFilePath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *error = QStringLiteral("cannot create ") + QFileInfo(path).absolutePath();
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the configuration only on commit(), so a
    // failed write leaves the old file as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        *error = f.errorString();
        return false;
    }
    QByteArray data;
    for (const Alias& a : m_aliases) {
        data += '[' + a.name.toUtf8() + "]\n";
        for (const auto& kv : a.values)
            data += kv.first.toUtf8() + '=' + kv.second.toUtf8() + '\n';
        data += '\n';
    }
    f.write(data);
    if (!f.commit()) {
        *error = f.errorString();
        return false;
    }
    return true;
}
