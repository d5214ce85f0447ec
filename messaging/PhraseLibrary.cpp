/*
 * Runs the Emoticon table's statements through the one shared query, so each statement closes
 * whatever the query held and its current row is lost. Saving and removing end by listing the
 * theme again, except when save gets no text, which leaves the query open on a fresh list for the
 * window to read.
 */
#include "PhraseLibrary.h"

#include "Query.h"

namespace {
const QString kListAll = QStringLiteral("SELECT num, atext  FROM emoticon ");
const QString kListTheme = QStringLiteral("SELECT num, atext  FROM emoticon WHERE gubun = :P0");
const QString kInsert = QStringLiteral("INSERT INTO Emoticon (Gubun, aText) VALUES (:P0, :P1)");
const QString kDelete = QStringLiteral("DELETE FROM emoticon  WHERE num = :P0");
} // namespace

QStringList PhraseLibrary::themes()
{
    return {QStringLiteral("전체"),      QStringLiteral("사랑&우정"), QStringLiteral("엽기&유머"),
            QStringLiteral("축하&안부"), QStringLiteral("위로&격려"), QStringLiteral("날씨&계절"),
            QStringLiteral("안내&홍보"), QStringLiteral("기타")};
}

bool PhraseLibrary::list(int theme, QString* error)
{
    m_query.close();
    m_query.clearParams();
    // AllThemes drops the filter; any other value, NoTheme included, becomes the gubun filter.
    if (theme == AllThemes) {
        m_query.setSql(kListAll);
    } else {
        m_query.setSql(kListTheme);
        m_query.setParam(QStringLiteral("P0"), theme);
    }
    if (m_query.open()) return true;
    if (error) *error = m_query.lastError();
    return false;
}

PhraseLibrary::SaveResult PhraseLibrary::save(int theme, const QString& text, QString* error)
{
    // Empty text returns before anything else, so the open list is left as it was.
    if (text.isEmpty()) return SaveResult::NothingToSave;
    SaveResult result = SaveResult::Saved;
    if (theme == NoTheme || theme == AllThemes) {
        result = SaveResult::NoTheme;
    } else {
        m_query.close();
        m_query.clearParams();
        m_query.setSql(kInsert);
        m_query.setParam(QStringLiteral("P0"), theme);
        m_query.setParam(QStringLiteral("P1"), text);
        if (!m_query.execSql()) {
            if (error) *error = m_query.lastError();
            result = SaveResult::Failed;
        }
    }
    // Relisted even after a refusal or a failed insert; this listing's own error is not passed on.
    list(theme);
    return result;
}

bool PhraseLibrary::removeCurrent(int theme, QString* error)
{
    bool ok = true;
    if (hasRows()) {
        // num is read before close, since closing the query loses the current row.
        const int num = m_query.field(QStringLiteral("num")).asInteger();
        m_query.close();
        m_query.clearParams();
        m_query.setSql(kDelete);
        m_query.setParam(QStringLiteral("P0"), num);
        if (!m_query.execSql()) {
            if (error) *error = m_query.lastError();
            ok = false;
        }
    }
    list(theme);
    return ok;
}

bool PhraseLibrary::currentText(QString* text) const
{
    if (!hasRows()) return false;
    *text = m_query.field(QStringLiteral("atext")).asString();
    return true;
}

bool PhraseLibrary::hasRows() const
{
    // All three must hold before a field of the current row is read.
    return m_query.isActive() && m_query.recordCount() > 0 && !m_query.isEmpty();
}
