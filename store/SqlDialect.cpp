#include "SqlDialect.h"

#include "Schema.h"

#include <QHash>

namespace {
// Every name of the schema, found without regard to case.
const QHash<QString, QString>& schemaNames()
{
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> out;
        const auto add = [&out](const QString& n) {
            if (!n.isEmpty()) out.insert(n.toLower(), n);
        };
        for (const TableDef* t : Schema::all()) {
            add(t->name);
            for (const FieldDef& f : t->fields) add(f.name);
            for (const IndexDef& ix : t->indexes) add(ix.name);
        }
        return out;
    }();
    return names;
}

bool wordStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool wordPart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

qsizetype skipText(const QString& sql, qsizetype i)
{
    // A text, with '' for a quote inside; i is at the opening quote. Returns the end (exclusive).
    const qsizetype n = sql.size();
    qsizetype j = i + 1;
    while (j < n) {
        if (sql.at(j) == QLatin1Char('\'')) {
            if (j + 1 < n && sql.at(j + 1) == QLatin1Char('\'')) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    return n;
}

QChar nextChar(const QString& sql, qsizetype j)
{
    while (j < sql.size() && sql.at(j).isSpace()) ++j;
    return j < sql.size() ? sql.at(j) : QChar();
}

QChar previousChar(const QString& sql, qsizetype i)
{
    while (i > 0 && sql.at(i - 1).isSpace()) --i;
    return i > 0 ? sql.at(i - 1) : QChar();
}

// What follows AS without naming anything: a type in CAST(... AS TEXT), the body of a CTE or of
// CREATE ... AS SELECT, an identity column.
bool noAlias(const QString& upper)
{
    static const QStringList words{QStringLiteral("SELECT"),       QStringLiteral("VALUES"),
                                   QStringLiteral("WITH"),         QStringLiteral("IDENTITY"),
                                   QStringLiteral("NOT"),          QStringLiteral("MATERIALIZED"),
                                   QStringLiteral("RANGE"),        QStringLiteral("ROW")};
    return words.contains(upper);
}

// The names a statement gives with AS (columns, tables, subqueries), as written, by their lower
// case. A CAST's AS names a type, not an alias.
QHash<QString, QString> aliasesOf(const QString& sql)
{
    QHash<QString, QString> out;
    const qsizetype n = sql.size();
    int depth = 0;
    QList<int> castDepths;
    QString previous; // the last word, upper case; empty after anything else
    bool castOpening = false;
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql.at(i);
        const bool afterAs = previous == QLatin1String("AS") && (castDepths.isEmpty() || castDepths.last() != depth);
        if (c == QLatin1Char('\'')) {
            i = skipText(sql, i);
            previous.clear();
        } else if (c == QLatin1Char('"')) {
            qsizetype end = sql.indexOf(QLatin1Char('"'), i + 1);
            if (end < 0) end = n - 1;
            const QString name = sql.mid(i + 1, end - i - 1);
            if (afterAs && nextChar(sql, end + 1) != QLatin1Char('(')) out.insert(name.toLower(), name);
            i = end + 1;
            previous.clear();
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? n : end;
        } else if (c == QLatin1Char(':') && i + 1 < n && wordStart(sql.at(i + 1))) {
            ++i;
            while (i < n && wordPart(sql.at(i))) ++i;
            previous.clear();
        } else if (wordStart(c)) {
            qsizetype j = i;
            while (j < n && wordPart(sql.at(j))) ++j;
            const QString word = sql.mid(i, j - i);
            const QString upper = word.toUpper();
            if (afterAs && !noAlias(upper) && nextChar(sql, j) != QLatin1Char('(')) out.insert(word.toLower(), word);
            castOpening = upper == QLatin1String("CAST");
            previous = upper;
            i = j;
        } else if (c.isDigit()) {
            while (i < n && wordPart(sql.at(i))) ++i;
            previous.clear();
        } else {
            if (c == QLatin1Char('(')) {
                ++depth;
                if (castOpening) castDepths << depth;
            } else if (c == QLatin1Char(')')) {
                if (!castDepths.isEmpty() && castDepths.last() == depth) castDepths.removeLast();
                --depth;
            }
            if (!c.isSpace()) {
                previous.clear();
                castOpening = false;
            }
            ++i;
        }
    }
    return out;
}

} // namespace

QString SqlDialect::quoted(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

namespace {
// A name of the statement in its server spelling. An alias as the statement wrote it where it is
// given (after AS), and where it is used: in an ORDER BY, which means the alias before a column of
// the same name on both engines, and elsewhere when no column of the schema has that name. A
// table's or column's name of the schema in the schema's letter case. Anything else as it is.
QString spelledName(const QString& written, bool isQuoted, bool definesAlias, bool qualified, bool ordering,
                    const QHash<QString, QString>& aliases)
{
    const QHash<QString, QString>& names = schemaNames();
    const QString lower = written.toLower();
    // The server folds a bare name to lower case: one in lower case already needs no quotes.
    const auto alias = [&](const QString& name) {
        return isQuoted || name != lower || names.contains(lower) ? SqlDialect::quoted(name) : name;
    };
    if (definesAlias) return alias(written);
    if (!qualified && ordering) {
        if (const auto it = aliases.find(lower); it != aliases.end()) return alias(it.value());
    }
    if (const auto it = names.find(lower); it != names.end()) return SqlDialect::quoted(it.value());
    // Used unqualified, or as the column of a subquery that named it so.
    if (const auto it = aliases.find(lower); it != aliases.end()) return alias(it.value());
    return isQuoted ? SqlDialect::quoted(written) : written;
}

QString turn(const QString& sql)
{
    const QHash<QString, QString>& names = schemaNames();
    const QHash<QString, QString> aliases = aliasesOf(sql);
    QString out;
    out.reserve(sql.size() + 32);
    const qsizetype n = sql.size();
    // Empty values sort first on files, last on the server: each term of an ORDER BY says so.
    int depth = 0;
    QList<int> orderDepths; // the depths at which an ORDER BY list is open
    bool termDesc = false, termNulls = false;
    QString previousWord;
    const auto endTerm = [&] {
        if (!termNulls) out += termDesc ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST");
        termDesc = termNulls = false;
    };
    const auto inOrder = [&] { return !orderDepths.isEmpty() && orderDepths.last() == depth; };
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'')) {
            const qsizetype end = skipText(sql, i);
            out += sql.mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char('"')) {
            const qsizetype end = sql.indexOf(QLatin1Char('"'), i + 1);
            if (end < 0) {
                out += sql.mid(i);
                break;
            }
            const QString name = sql.mid(i + 1, end - i - 1);
            const bool alias = previousWord == QLatin1String("AS") && aliases.contains(name.toLower()) &&
                               aliases.value(name.toLower()) == name && nextChar(sql, end + 1) != QLatin1Char('(');
            out += spelledName(name, true, alias, previousChar(sql, i) == QLatin1Char('.'), inOrder(), aliases);
            previousWord.clear();
            i = end + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            out += end < 0 ? sql.mid(i) : sql.mid(i, end - i);
            i = end < 0 ? n : end;
        } else if (c == QLatin1Char(':') && i + 1 < n && wordStart(sql.at(i + 1))) {
            // A parameter keeps its name.
            qsizetype j = i + 1;
            while (j < n && wordPart(sql.at(j))) ++j;
            out += sql.mid(i, j - i);
            i = j;
        } else if (wordStart(c)) {
            qsizetype j = i;
            while (j < n && wordPart(sql.at(j))) ++j;
            const QString word = sql.mid(i, j - i);
            const QString upper = word.toUpper();
            if (inOrder()) {
                static const QStringList ends{QStringLiteral("LIMIT"), QStringLiteral("OFFSET"), QStringLiteral("FETCH"),
                                              QStringLiteral("UNION"), QStringLiteral("EXCEPT"), QStringLiteral("INTERSECT"),
                                              QStringLiteral("FOR")};
                if (ends.contains(upper)) {
                    while (out.endsWith(QLatin1Char(' ')) || out.endsWith(QLatin1Char('\n'))) out.chop(1);
                    endTerm();
                    out += QLatin1Char(' ');
                    orderDepths.removeLast();
                } else if (upper == QLatin1String("DESC")) {
                    termDesc = true;
                } else if (upper == QLatin1String("ASC")) {
                    termDesc = false;
                } else if (upper == QLatin1String("NULLS")) {
                    termNulls = true;
                }
            }
            const bool afterAs = previousWord == QLatin1String("AS");
            if (upper == QLatin1String("BY") && previousWord == QLatin1String("ORDER")) {
                orderDepths << depth;
                termDesc = termNulls = false;
            }
            previousWord = upper;
            if (upper == QLatin1String("LIKE")) {
                out += QStringLiteral("ILIKE");
            } else if (upper == QLatin1String("IFNULL")) {
                out += QStringLiteral("COALESCE");
            } else if (upper == QLatin1String("LIMIT")) {
                qsizetype k = j;
                while (k < n && sql.at(k).isSpace()) ++k;
                if (sql.mid(k, 2) == QLatin1String("-1") && (k + 2 >= n || !sql.at(k + 2).isDigit())) {
                    out += QStringLiteral("LIMIT ALL");
                    j = k + 2;
                } else {
                    out += word;
                }
            } else if (nextChar(sql, j) == QLatin1Char('(')) {
                // A function, or a table with its column list.
                const auto it = names.find(word.toLower());
                out += it != names.end() ? SqlDialect::quoted(it.value()) : word;
            } else {
                const bool alias = afterAs && aliases.value(word.toLower()) == word;
                out += spelledName(word, false, alias, previousChar(sql, i) == QLatin1Char('.'), inOrder(), aliases);
            }
            i = j;
        } else if (c.isDigit()) {
            // Numbers such as 1e5 are not names.
            qsizetype j = i;
            while (j < n && wordPart(sql.at(j))) ++j;
            out += sql.mid(i, j - i);
            i = j;
        } else {
            if (c == QLatin1Char('(')) {
                ++depth;
            } else if (c == QLatin1Char(')') || c == QLatin1Char(';')) {
                if (inOrder()) {
                    endTerm();
                    orderDepths.removeLast();
                }
                if (c == QLatin1Char(')')) --depth;
            } else if (c == QLatin1Char(',') && inOrder()) {
                endTerm();
            }
            if (!c.isSpace()) previousWord.clear();
            out += c;
            ++i;
        }
    }
    while (!orderDepths.isEmpty()) {
        // An ORDER BY at the very end; any left open deeper belongs to an unbalanced text.
        if (orderDepths.last() == depth) endTerm();
        orderDepths.removeLast();
    }
    return out;
}
} // namespace

QString SqlDialect::forServer(const QString& sql)
{
    // The program's statements are few and constant: each is turned once per thread.
    thread_local QHash<QString, QString> turned;
    if (const auto it = turned.constFind(sql); it != turned.constEnd()) return it.value();
    if (turned.size() >= 1024) turned.clear();
    return *turned.insert(sql, turn(sql));
}
