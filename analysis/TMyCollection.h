#pragma once

#include "TMyCollectionItem.h"

#include <QList>

// The ordered list of conditions of the analysis window; every statement of the analysis reads
// it in this order.
class TMyCollection
{
public:
    TMyCollectionItem& add(const QString& name, const QString& filter, const QString& label,
                           const QVariantMap& values = {});
    // Position of the first item whose name equals the text exactly, -1 when there is none.
    int indexOf(const QString& name) const;
    void remove(const QString& name);
    const TMyCollectionItem& item(int position) const { return m_items.at(position); }
    int count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.isEmpty(); }
    void clear() { m_items.clear(); }

    // Every condition's values, to bind before the statement runs.
    QVariantMap allValues() const;

private:
    QList<TMyCollectionItem> m_items;
};
