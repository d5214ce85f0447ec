#pragma once

#include "LunarCalendar.h"

#include <QHash>

// Remembers conversions by the exact date asked for. Every conversion is a pure function of that date, so an answer
// taken from here is bit for bit the answer a fresh search gives. The yearly recomputation owns one for its run:
// its customers share a few hundred lunar dates, and each of their moments is then computed once.
class SolarLunarCache
{
public:
    std::optional<Lunation> lunation(const CalDate& date) const;
    void storeLunation(const CalDate& date, const Lunation& lunation);
    std::optional<LunarDay> lunarDay(const CalDate& date) const;
    void storeLunarDay(const CalDate& date, const LunarDay& day);
    // The sexagenary names and solar terms shown for a date.
    struct DayTexts
    {
        Sexagenary names;
        std::array<SolarTerm, 3> terms;
    };
    std::optional<DayTexts> dayTexts(const CalDate& date) const;
    void storeDayTexts(const CalDate& date, const DayTexts& texts);
    // Lunar years outside the stored table, computed once.
    std::optional<LunarYear> lunarYear(int year) const;
    void storeLunarYear(int year, const LunarYear& lunar);

    void clear();
    qsizetype size() const { return m_lunations.size() + m_lunarDays.size() + m_dayTexts.size() + m_lunarYears.size(); }

private:
    // A run touches a few thousand dates at most; the bound only keeps a runaway caller from growing it forever.
    static constexpr qsizetype kMaxEntries = 200000;

    QHash<quint64, Lunation> m_lunations;
    QHash<quint64, LunarDay> m_lunarDays;
    QHash<quint64, DayTexts> m_dayTexts;
    QHash<int, LunarYear> m_lunarYears;
};
