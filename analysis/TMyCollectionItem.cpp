/*
 * The text setters share assign, which stores the new text only when it differs and reports
 * whether it did.
 */
#include "TMyCollectionItem.h"

namespace {
bool assign(QString& target, const QString& text)
{
    if (target == text) return false;
    target = text;
    return true;
}
} // namespace

bool TMyCollectionItem::setName(const QString& name)
{
    return assign(m_name, name);
}

bool TMyCollectionItem::setFilter(const QString& filter)
{
    return assign(m_filter, filter);
}

bool TMyCollectionItem::setFilterLabel(const QString& label)
{
    return assign(m_filterLabel, label);
}
