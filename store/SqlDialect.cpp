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

} // namespace

QString SqlDialect::quoted(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString SqlDialect::forServer(const QString& sql)
{
    const QHash<QString, QString>& names = schemaNames();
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
            // A text, with '' for a quote inside.
            qsizetype j = i + 1;
            while (j < n) {
                if (sql.at(j) == QLatin1Char('\'')) {
                    if (j + 1 < n && sql.at(j + 1) == QLatin1Char('\'')) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += sql.mid(i, j + 1 - i);
            i = j + 1;
        } else if (c == QLatin1Char('"')) {
            const qsizetype end = sql.indexOf(QLatin1Char('"'), i + 1);
            if (end < 0) {
                out += sql.mid(i);
                break;
            }
            const QString name = sql.mid(i + 1, end - i - 1);
            const auto it = names.find(name.toLower());
            out += it != names.end() ? quoted(it.value()) : sql.mid(i, end + 1 - i);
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
            } else if (const auto it = names.find(word.toLower()); it != names.end()) {
                out += quoted(it.value());
            } else {
                out += word;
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
