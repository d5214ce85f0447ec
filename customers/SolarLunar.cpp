/*
 * Computes the properties of TSolarLunar from a date text. A solar assignment parses "YYYY-MM-DD",
 * converts it to a lunar date through LunarCalendar, and fills the week day, mansion, sexagenary
 * names, solar terms and lunation texts. A lunar assignment finds the solar date and then runs the
 * solar assignment, so every property is rebuilt along one path. The steps of one assignment share
 * a SolarLunarCache: the caller's if one is set, otherwise a local one. Every failure goes through
 * fail(), which sets lastError, fills *error and emits conversionFailed.
 */
#include "SolarLunar.h"
#include "ConversionText.h"

#include "Clock.h"
#include "DateText.h"
#include "LunarCalendar.h"
#include "SolarLunarCache.h"

#include <optional>

namespace {

const QChar kSeparator = QLatin1Char('-');

// At least `width` digits with leading zeros; a minus sign comes on top.
QString padded(qint64 value, int width)
{
    // Sign and digits are padded separately, and nothing is ever cut: padded(-5, 4) gives "-0005",
    // and padded(12345, 4) gives "12345".
    const QString digits = QString::number(value < 0 ? -value : value).rightJustified(width, QLatin1Char('0'));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

QString dateText(int year, int month, int day)
{
    // For example, dateText(2003, 1, 9) gives "2003-01-09".
    return padded(year, 4) + kSeparator + padded(month, 2) + kSeparator + padded(day, 2);
}

// "2003년 10월 09일 01시 54분"
QString dateTimeText(const CalDateTime& at)
{
    return padded(at.date.year, 4) + QStringLiteral("년 ") + padded(at.date.month, 2) + QStringLiteral("월 ") +
           padded(at.date.day, 2) + QStringLiteral("일 ") + padded(at.hour, 2) + QStringLiteral("시 ") +
           padded(at.minute, 2) + QStringLiteral("분");
}

// The usual integer conversion: leading blanks and a sign allowed, then decimal digits only.
std::optional<int> parseInteger(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    // An empty part, blanks only, or a sign with no digits ends here without a value: "  -" fails,
    // and " -7" gives -7.
    if (i == text.size()) return std::nullopt;
    int value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Any other character fails the whole part, including a blank after the digits: "12 " is
        // rejected.
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    return negative ? -value : value;
}

// Characters 1-4, 6-7 and 9-10 of a ten-character text; the separators are not looked at.
std::optional<CalDate> parseDate(const QString& text, QString* badPart)
{
    const QStringView view(text);
    // "2003-10-09" splits into "2003", "10" and "09"; "2003/10/09" gives the same parts, because
    // the separator positions are skipped.
    const QStringView parts[3] = {view.mid(0, 4), view.mid(5, 2), view.mid(8, 2)};
    int values[3];
    for (int i = 0; i < 3; ++i) {
        const auto value = parseInteger(parts[i]);
        if (!value) {
            *badPart = parts[i].toString();
            return std::nullopt;
        }
        values[i] = *value;
    }
    return CalDate{values[0], values[1], values[2]};
}

QString invalidIntegerMessage(const QString& part)
{
    return ConversionText::notWholeNumber(part);
}

} // namespace

TSolarLunar::TSolarLunar(QObject* parent) : QObject(parent)
{
    // The constructor runs a full solar assignment, so every property has a value before anyone
    // reads it; the OnChange emitted here reaches no slot, since none can be connected yet.
    assignSolarDate(DateText::fromDate(Clock::today()));
}

bool TSolarLunar::fail(const QString& message, QString* error)
{
    m_lastError = message;
    if (error) *error = message;
    emit conversionFailed(message);
    return false;
}

bool TSolarLunar::assignSolarDate(const QString& text, QString* error)
{
    m_lastError.clear();
    if (text.size() != 10) {
        m_lunarDate.clear();
        return true;
    }
    m_solarDate = text;
    QString badPart;
    const auto date = parseDate(text, &badPart);
    if (!date) return fail(invalidIntegerMessage(badPart), error);

    // Without a cache of the caller's, one assignment still shares its searches: the month checks of neighbouring
    // dates and the lunation shown below repeat work already done.
    SolarLunarCache local;
    SolarLunarCache* cache = m_cache ? m_cache : &local;

    const LunarDay lunar = LunarCalendar::solarToLunar(*date, cache);
    m_lunarDate = dateText(lunar.year, lunar.month, lunar.day);
    m_intercalaryMoon = lunar.leap;
    m_largeMonth = lunar.large;
    m_weekDay = weekDayName(LunarCalendar::weekDayIndex(*date));
    m_mansion = mansionName(LunarCalendar::mansionIndex(*date));

    // The names and terms are those of the evening (23:25) of the date.
    const CalDateTime evening{*date, 23, 25};
    // Only the caller's cache is asked for day texts; the local cache starts empty on every
    // assignment.
    std::optional<SolarLunarCache::DayTexts> texts = m_cache ? m_cache->dayTexts(*date) : std::nullopt;
    if (!texts) {
        // The names and the terms are both computed for the 23:25 moment and stored as one entry,
        // so a later hit returns them together.
        texts =
            SolarLunarCache::DayTexts{LunarCalendar::sexagenaryOf(evening), LunarCalendar::solarTermsOfMonth(evening)};
        if (m_cache) m_cache->storeDayTexts(*date, *texts);
    }
    const Sexagenary& names = texts->names;
    // The year, month and day names are joined into one text; an index outside 0 to 59 yields an
    // empty name in its place.
    m_zStr[0] = sexagenaryName(names.year) + QStringLiteral("년 ") + sexagenaryName(names.month) +
                QStringLiteral("월 ") + sexagenaryName(names.day) + QStringLiteral("일");
    const auto& terms = texts->terms;
    static const QString termCaptions[3] = {QStringLiteral("이번달 절입 : "), QStringLiteral("이번달 중기 : "),
                                            QStringLiteral("다음달 절입 : ")};
    // terms[0] to terms[2] become m_zStr[1] to m_zStr[3], each under the caption at the same
    // position.
    for (int k = 0; k < 3; ++k)
        m_zStr[1 + k] =
            termCaptions[k] + termName(terms[k].index) + QStringLiteral(" 양력") + dateTimeText(terms[k].at);

    const Lunation lunation = LunarCalendar::findLunation(*date, cache);
    // The trailing blank on m_zStr[4] to m_zStr[6] is part of the text that those properties
    // return.
    m_zStr[4] = QStringLiteral("이번달 합삭일시 : 양력 ") + dateTimeText(lunation.newMoon) + QLatin1Char(' ');
    m_zStr[5] = QStringLiteral("이번달   망일시 : 양력 ") + dateTimeText(lunation.fullMoon) + QLatin1Char(' ');
    m_zStr[6] = QStringLiteral("다음달 합삭일시 : 양력 ") + dateTimeText(lunation.nextNewMoon) + QLatin1Char(' ');

    // OnChange comes only after every property has been rewritten, so a slot reads one consistent
    // set.
    emit OnChange(this);
    return true;
}

bool TSolarLunar::assignLunarDate(const QString& text, QString* error)
{
    m_lastError.clear();
    if (text.size() != 10) {
        m_solarDate.clear();
        return true;
    }
    // The lunar text is stored before parsing, so after a failed parse LunarDate keeps the typed
    // text and SolarDate keeps its old value.
    m_lunarDate = text;
    QString badPart;
    const auto date = parseDate(text, &badPart);
    if (!date) return fail(invalidIntegerMessage(badPart), error);

    SolarLunarCache local;
    SolarLunarCache* cache = m_cache ? m_cache : &local;
    const auto solar = LunarCalendar::lunarToSolar(date->year, date->month, date->day, m_intercalaryMoon, cache);
    // With no solar counterpart the date is 0, 0, 0; dateText turns that into "0000-00-00", a
    // ten-character text that the solar assignment parses and converts like any other.
    const CalDate found = solar.value_or(CalDate{0, 0, 0});

    // The solar assignment rewrites LunarDate too, so a day that ran on into the next month reads as that month's.
    SolarLunarCache* const saved = m_cache;
    // The chosen cache, even the local one, is lent to the nested solar assignment through m_cache
    // so that it reuses this call's searches. The caller's pointer is restored afterwards, and the
    // nested call either emits OnChange or fails.
    m_cache = cache;
    const bool ok = assignSolarDate(dateText(found.year, found.month, found.day), error);
    m_cache = saved;
    return ok;
}

bool TSolarLunar::assignIntercalaryMoon(bool leap, QString* error)
{
    m_intercalaryMoon = leap;
    // Because this reconverts the stored LunarDate, flipping the flag while LunarDate is not ten
    // characters long only empties SolarDate.
    return assignLunarDate(m_lunarDate, error);
}

QString TSolarLunar::sexagenaryName(int index)
{
    static const char16_t stems[] = u"甲乙丙丁戊己庚辛壬癸";
    static const char16_t branches[] = u"子丑寅卯辰巳午未申酉戌亥";
    // Stem and branch indices advance together: index 13 takes stem 3 and branch 1, and index 59
    // takes stem 9 and branch 11. No valid index reaches either array's terminating zero.
    if (index < 0 || index >= 60) return QString();
    return QString(QChar(stems[index % 10])) + QChar(branches[index % 12]);
}

QString TSolarLunar::weekDayName(int index)
{
    static const QString names[7] = {QStringLiteral("일요일"), QStringLiteral("월요일"), QStringLiteral("화요일"),
                                     QStringLiteral("수요일"), QStringLiteral("목요일"), QStringLiteral("금요일"),
                                     QStringLiteral("토요일")};
    return index >= 0 && index < 7 ? names[index] : QString();
}

QString TSolarLunar::mansionName(int index)
{
    // Four names are kept in Hangul, and 女, 參 and 柳 are the compatibility ideographs (CP949 E5FC, DFB3, EAF7),
    // exactly as the stored texts have them.
    static const char16_t names[] = u"角亢저房心尾箕斗牛\uF981虛危室壁奎누胃昴畢자\uF96B井鬼\uF9C9星張翼진";
    // Each entry is read as one QChar, so every name in the table must stay a single UTF-16 unit.
    return index >= 0 && index < 28 ? QString(QChar(names[index])) : QString();
}

QString TSolarLunar::termName(int index)
{
    static const QString names[25] = {
        QStringLiteral("입춘"), QStringLiteral("우수"), QStringLiteral("경칩"), QStringLiteral("춘분"),
        QStringLiteral("청명"), QStringLiteral("곡우"), QStringLiteral("입하"), QStringLiteral("소만"),
        QStringLiteral("망종"), QStringLiteral("하지"), QStringLiteral("소서"), QStringLiteral("대서"),
        QStringLiteral("입추"), QStringLiteral("처서"), QStringLiteral("백로"), QStringLiteral("추분"),
        QStringLiteral("한로"), QStringLiteral("상강"), QStringLiteral("입동"), QStringLiteral("소설"),
        QStringLiteral("대설"), QStringLiteral("동지"), QStringLiteral("소한"), QStringLiteral("대한"),
        QStringLiteral("입춘")};
    // Entry 24 holds the same name as entry 0.
    return index >= 0 && index < 25 ? names[index] : QString();
}
