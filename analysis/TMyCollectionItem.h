#pragma once

#include <QString>
#include <QVariantMap>

// One condition of the analysis: the column title it restricts (its key), the condition text with
// its own parameter names, the text shown to the user, and the values bound to those parameters.
class TMyCollectionItem
{
public:
    const QString& Name() const { return m_name; }
    const QString& Filter() const { return m_filter; }
    const QString& FilterLabel() const { return m_filterLabel; }
    // Parameter name (without the colon) to value, for the names that Filter uses.
    const QVariantMap& values() const { return m_values; }

    // Each returns true when the text changed.
    bool setName(const QString& name);
    bool setFilter(const QString& filter);
    bool setFilterLabel(const QString& label);
    void setValues(const QVariantMap& values) { m_values = values; }

private:
    QString m_name;
    QString m_filter;
    QString m_filterLabel;
    QVariantMap m_values;
};
