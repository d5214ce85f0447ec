#pragma once

#include <QString>
#include <QStringList>

class Query;

// The library of ready-made message texts in table Emoticon, sorted into themes. It works on the
// query its window owns: every statement closes the query, replaces its text and binds its
// values by name. Knows no widgets; PhraseLibraryBinder ties it to a window's controls.
class PhraseLibrary
{
public:
    enum class SaveResult
    {
        Saved,
        NothingToSave,
        NoTheme,
        Failed
    };

    explicit PhraseLibrary(Query& query) : m_query(query) {}

    Query& query() const { return m_query; }

    // Theme list items; the index is the value kept in Gubun. Index 0 lists every theme.
    static QStringList themes();
    static constexpr int AllThemes = 0;
    static constexpr int NoTheme = -1;

    // Opens the query on the phrases of a theme (every phrase for AllThemes, none for NoTheme).
    bool list(int theme, QString* error = nullptr);
    // Adds text as a phrase of theme and lists the theme again; an empty text changes nothing,
    // and "전체" or no theme is refused (listed again all the same).
    SaveResult save(int theme, const QString& text, QString* error);
    // Removes the phrase at the query's current row, if there is one, then lists theme again.
    bool removeCurrent(int theme, QString* error);
    // The phrase at the query's current row; false when the list is closed or empty.
    bool currentText(QString* text) const;

    static QString nothingToSaveMessage() { return QStringLiteral("저장할 내용이 없습니다."); }
    static QString noThemeMessage() { return QStringLiteral("저장할 테마를 선택하세요."); }
    static QString errorCaption() { return QStringLiteral("에러 발생!"); }

private:
    bool hasRows() const;

    Query& m_query;
};
