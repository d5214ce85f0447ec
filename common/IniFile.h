#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// A plain ini file (sections in brackets, key=value lines) that a person can read and edit. It is
// read in UTF-8 or in the system's code page CP949, whichever the bytes are, and written in CP949
// (UTF-8 with a byte order mark when a text has characters CP949 lacks).
// Section and key names ignore case. Every write goes to disk at once; lines the program does not
// know are kept as they are.
class IniFile
{
public:
    explicit IniFile(const QString& path);

    const QString& path() const { return m_path; }
    bool fileExists() const;

    QString readString(const QString& section, const QString& key, const QString& def = QString()) const;
    // Text that is not a whole number gives the default.
    int readInteger(const QString& section, const QString& key, int def) const;
    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    QStringList readSection(const QString& section) const;
    QStringList sections() const;
    // Every key of the section with its value, in one read of the file; keys in lower case, the
    // first of a repeated key wins. A missing file has none. False with error when the file is
    // there but cannot be read.
    bool readSectionValues(const QString& section, QHash<QString, QString>* values, QString* error) const;

    bool writeString(const QString& section, const QString& key, const QString& value, QString* error = nullptr);
    bool writeInteger(const QString& section, const QString& key, int value, QString* error = nullptr);
    bool eraseSection(const QString& section, QString* error = nullptr);

    static QString decode(const QByteArray& bytes);
    static QByteArray encode(const QString& text);

private:
    QStringList readLines() const;
    bool writeLines(const QStringList& lines, QString* error) const;

    QString m_path;
};
