/*
 * Reads and edits an ini file by loading the whole file into lines on every call, with no cache,
 * so each read sees edits made meanwhile by hand or by another copy. decode() picks the encoding,
 * the helpers classify lines, findSection() bounds a section, and every write rebuilds the line
 * list and replaces the file through QSaveFile. Lookups and edits use only the first section of a
 * given name.
 */
#include "IniFile.h"

#include "Cp949.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

bool sectionHeader(const QString& line, QString* name)
{
    const QString t = line.trimmed();
    if (t.size() < 2 || !t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']'))) return false;
    *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

// Lines starting with ; or # are not keys; the key ends at the first '=', so "a=b=c" has key a and
// value b=c.
bool keyLine(const QString& line, QString* key, QString* value)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'))) return false;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) return false;
    *key = line.left(eq).trimmed();
    if (value) *value = line.mid(eq + 1).trimmed();
    return true;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index range [begin, end) of the section's body lines, begin = -1 when the section is missing.
void findSection(const QStringList& lines, const QString& section, qsizetype* header, qsizetype* end)
{
    *header = -1;
    *end = lines.size();
    QString name;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!sectionHeader(lines[i], &name)) continue;
        // Once the section is found, the next header of any name ends it: with lines [A], x=1, [B]
        // and section A, header is 0 and end 2; a last section ends at the line count.
        if (*header >= 0) {
            *end = i;
            return;
        }
        if (sameName(name, section)) *header = i;
    }
}

} // namespace

IniFile::IniFile(const QString& path) : m_path(path) {}

bool IniFile::fileExists() const
{
    return QFileInfo::exists(m_path);
}

// The checks go in order: a NUL byte, the UTF-8 mark, bytes that decode as UTF-8 without error,
// and only then CP949; plain ASCII passes as UTF-8.
QString IniFile::decode(const QByteArray& bytes)
{
    // Not a text file at all: nothing in it counts.
    if (bytes.contains('\0')) return QString();
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    if (!utf8.hasError()) return text;
    // Files of an existing install are in the system's code page.
    return Cp949::decode(bytes);
}

QByteArray IniFile::encode(const QString& text)
{
    const QByteArray cp949 = Cp949::encode(text);
    // CP949 is kept only when decoding it gives the text back exactly, which plain ASCII always
    // does.
    if (Cp949::decode(cp949) == text) return cp949;
    // A character the code page lacks: UTF-8, marked so that it reads back the same.
    return "\xEF\xBB\xBF" + text.toUtf8();
}

QStringList IniFile::readLines() const
{
    QFile f(m_path);
    // A missing or unreadable file reads as empty, so reads give defaults and a write starts a new
    // file.
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString text = decode(f.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // The final newline leaves an empty last piece; dropping it keeps writeLines, which ends every
    // line with a newline, from adding a blank line on each save.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

bool IniFile::writeLines(const QStringList& lines, QString* error) const
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file as it was.
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error) *error = f.errorString();
        return false;
    }
    QString text;
    for (const QString& l : lines) {
        text += l;
        text += QLatin1Char('\n');
    }
    f.write(encode(text));
    if (!f.commit()) {
        if (error) *error = f.errorString();
        return false;
    }
    return true;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    const QStringList lines = readLines();
    qsizetype header, end;
    findSection(lines, section, &header, &end);
    if (header < 0) return def;
    QString k, v;
    for (qsizetype i = header + 1; i < end; ++i) {
        if (keyLine(lines[i], &k, &v) && sameName(k, key)) return v;
    }
    return def;
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const
{
    bool ok = false;
    const int v = readString(section, key).toInt(&ok);
    return ok ? v : def;
}

bool IniFile::sectionExists(const QString& section) const
{
    qsizetype header, end;
    findSection(readLines(), section, &header, &end);
    return header >= 0;
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    return readSection(section).contains(key, Qt::CaseInsensitive);
}

QStringList IniFile::readSection(const QString& section) const
{
    const QStringList lines = readLines();
    qsizetype header, end;
    findSection(lines, section, &header, &end);
    QStringList keys;
    QString k;
    for (qsizetype i = header + 1; header >= 0 && i < end; ++i) {
        if (keyLine(lines[i], &k, nullptr)) keys << k;
    }
    return keys;
}

bool IniFile::readSectionValues(const QString& section, QHash<QString, QString>* values, QString* error) const
{
    values->clear();
    QFile f(m_path);
    // Unlike readLines, a missing file and a file that cannot be opened or read are told apart.
    if (!f.exists()) return true;
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = f.errorString();
        return false;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        if (error) *error = f.errorString();
        return false;
    }
    QString text = decode(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    qsizetype header, end;
    findSection(lines, section, &header, &end);
    QString k, v;
    for (qsizetype i = header + 1; header >= 0 && i < end; ++i) {
        // Keys are stored lower-cased, so Name and name count as one key and the earlier line
        // keeps its value.
        if (keyLine(lines[i], &k, &v) && !values->contains(k.toLower())) values->insert(k.toLower(), v);
    }
    return true;
}

QStringList IniFile::sections() const
{
    QStringList out;
    QString name;
    for (const QString& line : readLines()) {
        if (sectionHeader(line, &name)) out << name;
    }
    return out;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value, QString* error)
{
    QStringList lines = readLines();
    qsizetype header, end;
    findSection(lines, section, &header, &end);
    const QString entry = key + QLatin1Char('=') + value;
    if (header < 0) {
        // A missing section is appended at the end, after a blank line unless the file is empty or
        // already ends with one.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) lines << QString();
        lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
        return writeLines(lines, error);
    }
    QString k;
    for (qsizetype i = header + 1; i < end; ++i) {
        if (keyLine(lines[i], &k, nullptr) && sameName(k, key)) {
            // Already so: a save is a synced write, and the start makes some of these every time.
            if (lines[i] == entry) return true;
            // Replaced in place, keeping the line's position; the key is written as the caller
            // spells it.
            lines[i] = entry;
            return writeLines(lines, error);
        }
    }
    // New key goes after the section's last non-blank line.
    qsizetype at = end;
    // Blank lines before the next header stay there: with body x=1 and two blank lines, the new
    // key goes right after x=1.
    while (at > header + 1 && lines[at - 1].trimmed().isEmpty())
        --at;
    lines.insert(at, entry);
    return writeLines(lines, error);
}

bool IniFile::writeInteger(const QString& section, const QString& key, int value, QString* error)
{
    return writeString(section, key, QString::number(value), error);
}

bool IniFile::eraseSection(const QString& section, QString* error)
{
    QStringList lines = readLines();
    qsizetype header, end;
    findSection(lines, section, &header, &end);
    if (header < 0) return true;
    // Removes the header with its body up to the next header, blank lines included; a missing
    // section counts as done without a write.
    lines.erase(lines.begin() + header, lines.begin() + end);
    return writeLines(lines, error);
}
