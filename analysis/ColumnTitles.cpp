/*
 * Keeps titles and hidden fields keyed by lower-cased name, so every lookup lowers its argument
 * the same way; title falls back to the field exactly as given.
 */
#include "ColumnTitles.h"

void ColumnTitles::setTitle(const QString& field, const QString& title)
{
    m_titles.insert(field.toLower(), title);
}

void ColumnTitles::hide(const QString& field)
{
    m_hidden.insert(field.toLower());
}

QString ColumnTitles::title(const QString& field) const
{
    return m_titles.value(field.toLower(), field);
}

bool ColumnTitles::isHidden(const QString& field) const
{
    return m_hidden.contains(field.toLower());
}

QStringList ColumnTitles::visibleFields(const QStringList& resultFields) const
{
    QStringList out;
    for (const QString& f : resultFields) {
        if (!isHidden(f)) out << f;
    }
    return out;
}
