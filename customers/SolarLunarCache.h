#pragma once

#include "LunarCalendar.h"

#include <QHash>

// Remembers conversions by the exact date asked for. Every conversion is a pure function of that date, so an answer
// taken from here is bit for bit the answer a fresh search gives. The yearly recomputation owns one for its run:
// its customers share a few hundred lunar dates, and each new moon search is then paid once.
class SolarLunarCache
{
public:
    std::optional<Lunation> lunation(const CalDate& date) const;
    void storeLunation(const CalDate& date, const Lunation& lunation);
    std::optional<LunarDay> lunarDay(const CalDate& date) const;
    void storeLunarDay(const CalDate& date, const LunarDay& day);

    void clear();
    qsizetype size() const { return m_lunations.size() + m_lunarDays.size(); }

private:
    // A run touches a few thousand dates at most; the bound only keeps a runaway caller from growing it forever.
    static constexpr qsizetype kMaxEntries = 200000;

    QHash<quint64, Lunation> m_lunations;
    QHash<quint64, LunarDay> m_lunarDays;
};
