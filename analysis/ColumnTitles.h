#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// Titles and hidden fields of an analysis list. Field names match without regard to case; a
// field without a title shows its own name.
class ColumnTitles
{
public:
    void setTitle(const QString& field, const QString& title);
    void hide(const QString& field);
    QString title(const QString& field) const;
    bool isHidden(const QString& field) const;
    // The fields of a result that are shown, in result order.
    QStringList visibleFields(const QStringList& resultFields) const;
    bool isEmpty() const { return m_titles.isEmpty() && m_hidden.isEmpty(); }

private:
    QHash<QString, QString> m_titles; // lower-case field -> title
    QSet<QString> m_hidden;           // lower-case fields
};
