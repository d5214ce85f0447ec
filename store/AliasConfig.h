#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The table engine's configuration: named aliases that point at data folders. It lives in
// "<user configuration folder>/EntrylogixStore/aliases.ini" (XDG_CONFIG_HOME is honoured), one
// section per alias, so an administrator can point an alias at another folder by hand.
class AliasConfig
{
public:
    static QString configFilePath();

    // Reads the configuration; a missing file is an empty configuration.
    bool load(QString* error);
    QStringList aliasNames() const;
    // The alias's parameters as KEY=VALUE texts; false when the alias is unknown.
    bool params(const QString& alias, QStringList* params) const;
    // One parameter, found without regard to case; empty when missing.
    QString param(const QString& alias, const QString& key) const;
    void addAlias(const QString& alias, const QString& driver, const QStringList& params);
    bool save(QString* error) const;

private:
    struct Alias
    {
        QString name;
        QList<QPair<QString, QString>> values;
    };
    const Alias* find(const QString& alias) const;

    QList<Alias> m_aliases;
};
