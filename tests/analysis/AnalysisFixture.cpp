/*
 * Test helpers for the analysis tests. Rows are written straight into the store's Gomast, InOut
 * and Pass tables, and scalar reads one value back. External tools check exported files: python3
 * runs a given script, and pdftotext gives the words of a PDF with their boxes. Insert helpers
 * fail the running test through QVERIFY2, which returns from the helper.
 */
#include "AnalysisFixture.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

// QVariantMap iterates in key order and both loops walk the same map, so the n-th column name
// meets the n-th bound value.
void AnalysisFixture::addMember(const QVariantMap& fields)
{
    QStringList names, marks;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        names << it.key();
        marks << QStringLiteral("?");
    }
    QSqlQuery q(store.dm().database.connection());
    store.dm().database.prepare(q, QStringLiteral("INSERT INTO Gomast (%1) VALUES (%2)").arg(names.join(','), marks.join(',')));
    for (const QVariant& v : fields)
        q.addBindValue(store.dm().database.bindable(v));
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
}

void AnalysisFixture::addVisit(const QString& gono, const QString& date, const QString& in)
{
    QSqlQuery q(store.dm().database.connection());
    // GWeek and OUTTime are written as empty text; only the member, date and time in vary.
    store.dm().database.prepare(q, QStringLiteral("INSERT INTO InOut (Gono, GDate, GWeek, INTime, OUTTime) VALUES (?,?,'',?,'')"));
    q.addBindValue(gono);
    q.addBindValue(date);
    q.addBindValue(in);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
}

void AnalysisFixture::addPass(const QString& gono, const QString& kind, const QString& start, const QString& end,
                              int visits, int left, qint64 amount, const QString& sale, const QString& staff)
{
    QSqlQuery q(store.dm().database.connection());
    store.dm().database.prepare(q, QStringLiteral("INSERT INTO Pass (Gono, Kind, StartDate, EndDate, Visits, VisitsLeft, "
                                                  "Amount, SaleDate, Staff, Memo) VALUES (?,?,?,?,?,?,?,?,?,'')"));
    // An empty sale date takes the start date, and Memo is always empty text.
    for (const QVariant& v : {QVariant(gono), QVariant(kind), QVariant(start), QVariant(end), QVariant(visits),
                              QVariant(left), QVariant(amount), QVariant(sale.isEmpty() ? start : sale), QVariant(staff)})
        q.addBindValue(store.dm().database.bindable(v));
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
}

// A null QVariant stands both for a failed query and for one with no row.
QVariant AnalysisFixture::scalar(const QString& sql)
{
    QSqlQuery q;
    if (!store.dm().database.exec(sql, {}, nullptr, &q) || !q.next()) return QVariant();
    return q.value(0);
}

// out gets standard output. On a non-zero exit standard error is appended, and a run that does not
// finish within 60 seconds fails with its own message.
bool runPython(const QString& script, const QStringList& args, QString* out)
{
    QProcess p;
    // Debian's own interpreter, which has the readers of Debian's packages (python3-xlrd).
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                             : QStringLiteral("python3");
    p.start(python, QStringList{QStringLiteral("-c"), script} + args);
    if (!p.waitForFinished(60000)) {
        *out = QStringLiteral("python3 did not finish");
        return false;
    }
    *out = QString::fromUtf8(p.readAllStandardOutput());
    if (p.exitCode() != 0) {
        *out += QString::fromUtf8(p.readAllStandardError());
        return false;
    }
    return true;
}

// pdftotext -bbox writes HTML to standard output, with one page tag per page and one word tag per
// word. The loop looks for the next of each from the same position and takes whichever starts
// first. Each word thus gets the number of the last page tag before it, counting from 1, and
// pageHeight ends with the last page's height.
bool readPdfWords(const QString& pdf, QList<PdfWord>* words, double* pageHeight)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return false;
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression pageRe(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">"));
    static const QRegularExpression wordRe(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    int page = 0;
    qsizetype at = 0;
    words->clear();
    for (;;) {
        const auto pm = pageRe.match(html, at);
        const auto wm = wordRe.match(html, at);
        if (!wm.hasMatch()) break;
        if (pm.hasMatch() && pm.capturedStart() < wm.capturedStart()) {
            ++page;
            if (pageHeight) *pageHeight = pm.captured(2).toDouble();
            at = pm.capturedEnd();
            continue;
        }
        QString text = wm.captured(5);
        // Undoes the entity escapes that pdftotext writes inside word text.
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&"))
            .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            // Qt's writer maps the blank glyph of some fonts to U+0001; pdftotext then glues the
            // words together with it.
            .replace(QChar(1), QLatin1Char(' '));
        words->append({page, wm.captured(1).toDouble(), wm.captured(2).toDouble(), wm.captured(3).toDouble(),
                       wm.captured(4).toDouble(), text});
        at = wm.capturedEnd();
    }
    return true;
}

// A word joins the line when its vertical middle lies within yMin..yMax: a word from 100 to 110
// has middle 105 and falls in 100..120. Words go left to right by xMin, joined by single spaces,
// and no match gives an empty string.
QString pdfLine(const QList<PdfWord>& words, int page, double yMin, double yMax)
{
    QList<PdfWord> line;
    for (const PdfWord& w : words) {
        const double mid = (w.yMin + w.yMax) / 2;
        if (w.page == page && mid >= yMin && mid <= yMax) line << w;
    }
    std::sort(line.begin(), line.end(), [](const PdfWord& a, const PdfWord& b) { return a.xMin < b.xMin; });
    QStringList texts;
    for (const PdfWord& w : line)
        texts << w.text;
    return texts.join(QLatin1Char(' '));
}
