/*
 * Keeps four kinds of conversion results in separate hash tables, keyed by the date exactly as
 * asked or by the year. Each lookup returns an empty optional on a miss. Each store empties its
 * whole table once it holds kMaxEntries before inserting, instead of removing single entries.
 */
#include "SolarLunarCache.h"

namespace {
// Typed dates may be out of range (month 13, day 0) and give answers of their own, so the key is the date as given.
quint64 keyOf(const CalDate& date)
{
    // The year fills the high 32 bits and the month and day 16 bits each. So 2003-10-09 and an
    // out-of-range 2003-13-00 get different keys, and a negative month keeps its bits inside its
    // own field.
    return (quint64(quint32(date.year)) << 32) | (quint64(quint16(date.month)) << 16) | quint64(quint16(date.day));
}
} // namespace

std::optional<Lunation> SolarLunarCache::lunation(const CalDate& date) const
{
    const auto it = m_lunations.constFind(keyOf(date));
    if (it == m_lunations.cend()) return std::nullopt;
    return *it;
}

void SolarLunarCache::storeLunation(const CalDate& date, const Lunation& lunation)
{
    // Dropping the whole table at the bound keeps it below 200000 entries with no bookkeeping;
    // later lookups simply miss and are recomputed.
    if (m_lunations.size() >= kMaxEntries) m_lunations.clear();
    m_lunations.insert(keyOf(date), lunation);
}

std::optional<LunarDay> SolarLunarCache::lunarDay(const CalDate& date) const
{
    const auto it = m_lunarDays.constFind(keyOf(date));
    if (it == m_lunarDays.cend()) return std::nullopt;
    return *it;
}

void SolarLunarCache::storeLunarDay(const CalDate& date, const LunarDay& day)
{
    if (m_lunarDays.size() >= kMaxEntries) m_lunarDays.clear();
    m_lunarDays.insert(keyOf(date), day);
}

std::optional<SolarLunarCache::DayTexts> SolarLunarCache::dayTexts(const CalDate& date) const
{
    const auto it = m_dayTexts.constFind(keyOf(date));
    if (it == m_dayTexts.cend()) return std::nullopt;
    return *it;
}

void SolarLunarCache::storeDayTexts(const CalDate& date, const DayTexts& texts)
{
    if (m_dayTexts.size() >= kMaxEntries) m_dayTexts.clear();
    m_dayTexts.insert(keyOf(date), texts);
}

std::optional<LunarYear> SolarLunarCache::lunarYear(int year) const
{
    const auto it = m_lunarYears.constFind(year);
    if (it == m_lunarYears.cend()) return std::nullopt;
    return *it;
}

void SolarLunarCache::storeLunarYear(int year, const LunarYear& lunar)
{
    if (m_lunarYears.size() >= kMaxEntries) m_lunarYears.clear();
    m_lunarYears.insert(year, lunar);
}

void SolarLunarCache::clear()
{
    m_lunations.clear();
    m_lunarDays.clear();
    m_dayTexts.clear();
    m_lunarYears.clear();
}
