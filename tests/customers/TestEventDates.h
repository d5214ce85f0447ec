/*
 * Declares the private test slots that QTest runs, either as data-driven pairs or as single cases.
 */
#pragma once

#include <QObject>

class TestEventDates : public QObject
{
    Q_OBJECT
private slots:
    void thisYearDate_data();
    void thisYearDate();
    void leapFlagLeftByAnEarlierConversionIsIgnored();
    void koreanAge_data();
    void koreanAge();
    void recompute_data();
    void recompute();
};
