/*
 * Keeps conditions in insertion order and finds them by exact name. add appends a copy and returns
 * a reference to the stored item, which a later change to the list can invalidate.
 */
#include "TMyCollection.h"

TMyCollectionItem& TMyCollection::add(const QString& name, const QString& filter, const QString& label,
                                      const QVariantMap& values)
{
    TMyCollectionItem item;
    item.setName(name);
    item.setFilter(filter);
    item.setFilterLabel(label);
    item.setValues(values);
    m_items.append(item);
    return m_items.last();
}

int TMyCollection::indexOf(const QString& name) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i].Name() == name) return i;
    }
    return -1;
}

void TMyCollection::remove(const QString& name)
{
    const int i = indexOf(name);
    // Only the first match is removed; a duplicate name stays.
    if (i >= 0) m_items.removeAt(i);
}

QVariantMap TMyCollection::allValues() const
{
    QVariantMap out;
    for (const TMyCollectionItem& item : m_items)
        out.insert(item.values());
    return out;
}
