#pragma once

#include <QObject>
#include <QString>

class SolarLunarCache;

// Solar/lunar calendar converter. Assigning SolarDate, LunarDate or IntercalaryMoon recomputes every property;
// reading is free. The read-only properties have writers that do nothing, so stored descriptions may carry them.
//
// Date texts are "YYYY-MM-DD" (year with at least four digits, month and day two). A text that is not ten
// characters long is not converted: assigning it to SolarDate empties LunarDate, assigning it to LunarDate empties
// SolarDate, and that is not an error.
//
// Conversion errors: a ten-character text whose year, month or day part is not a decimal integer is an error. No
// exception is thrown. The assigned property keeps the new text, every other property keeps its value,
// assignSolarDate()/assignLunarDate()/assignIntercalaryMoon() return false with the message in *error, lastError()
// holds the message until the next assignment, and conversionFailed() is emitted. The property writers (what
// setProperty() calls) behave the same and drop the return value.
//
// A lunar date with no solar counterpart (a month outside 1 to 12, or odd input) gives the solar date
// "0000-00-00", which is then converted like any other text.
class TSolarLunar : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString SolarDate READ solarDate WRITE setSolarDate)
    Q_PROPERTY(QString LunarDate READ lunarDate WRITE setLunarDate)
    Q_PROPERTY(bool IntercalaryMoon READ intercalaryMoon WRITE setIntercalaryMoon)
    Q_PROPERTY(bool LargeMonthBool READ largeMonthBool WRITE setLargeMonthBool)
    Q_PROPERTY(QString WeekDayStr READ weekDayStr WRITE setWeekDayStr)
    Q_PROPERTY(QString S28DayStr READ s28DayStr WRITE setS28DayStr)
    Q_PROPERTY(QString zStr1 READ zStr1 WRITE setZStr1)
    Q_PROPERTY(QString zStr2 READ zStr2 WRITE setZStr2)
    Q_PROPERTY(QString zStr3 READ zStr3 WRITE setZStr3)
    Q_PROPERTY(QString zStr4 READ zStr4 WRITE setZStr4)
    Q_PROPERTY(QString zStr5 READ zStr5 WRITE setZStr5)
    Q_PROPERTY(QString zStr6 READ zStr6 WRITE setZStr6)
    Q_PROPERTY(QString zStr7 READ zStr7 WRITE setZStr7)

public:
    // Starts on today's date (Clock), so every property is filled from the start.
    explicit TSolarLunar(QObject* parent = nullptr);

    // Conversions are remembered in the cache (not owned) for as long as it is set; results are the same with or
    // without it. nullptr (the default) remembers them only within one assignment.
    void setCache(SolarLunarCache* cache) { m_cache = cache; }
    SolarLunarCache* cache() const { return m_cache; }

    bool assignSolarDate(const QString& text, QString* error = nullptr);
    bool assignLunarDate(const QString& text, QString* error = nullptr);
    // Stores the flag the next lunar conversion reads, then converts the current LunarDate again.
    bool assignIntercalaryMoon(bool leap, QString* error = nullptr);
    QString lastError() const { return m_lastError; }

    QString solarDate() const { return m_solarDate; }
    void setSolarDate(const QString& text) { assignSolarDate(text); }
    QString lunarDate() const { return m_lunarDate; }
    void setLunarDate(const QString& text) { assignLunarDate(text); }
    bool intercalaryMoon() const { return m_intercalaryMoon; }
    void setIntercalaryMoon(bool leap) { assignIntercalaryMoon(leap); }

    bool largeMonthBool() const { return m_largeMonth; }
    QString weekDayStr() const { return m_weekDay; }
    QString s28DayStr() const { return m_mansion; }
    QString zStr1() const { return m_zStr[0]; }
    QString zStr2() const { return m_zStr[1]; }
    QString zStr3() const { return m_zStr[2]; }
    QString zStr4() const { return m_zStr[3]; }
    QString zStr5() const { return m_zStr[4]; }
    QString zStr6() const { return m_zStr[5]; }
    QString zStr7() const { return m_zStr[6]; }
    void setLargeMonthBool(bool) {}
    void setWeekDayStr(const QString&) {}
    void setS28DayStr(const QString&) {}
    void setZStr1(const QString&) {}
    void setZStr2(const QString&) {}
    void setZStr3(const QString&) {}
    void setZStr4(const QString&) {}
    void setZStr5(const QString&) {}
    void setZStr6(const QString&) {}
    void setZStr7(const QString&) {}

    // Names used in the texts, by index.
    static QString sexagenaryName(int index); // 0 to 59
    static QString weekDayName(int index);    // 0 (Sunday) to 6
    static QString mansionName(int index);    // 0 to 27
    static QString termName(int index);       // 0 to 24

signals:
    // At the end of every successful solar-date assignment (a lunar assignment ends in one).
    void OnChange(QObject* sender);
    void conversionFailed(const QString& message);

private:
    bool fail(const QString& message, QString* error);

    SolarLunarCache* m_cache = nullptr;
    QString m_solarDate;
    QString m_lunarDate;
    bool m_intercalaryMoon = false;
    bool m_largeMonth = false;
    QString m_weekDay;
    QString m_mansion;
    QString m_zStr[7];
    QString m_lastError;
};
