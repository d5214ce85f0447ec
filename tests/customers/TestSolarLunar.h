/*
 * Qt Test case with private slots that run as tests; each _data slot fills the rows for the test
 * of the same name without that suffix.
 */
#pragma once

#include <QObject>

class TestSolarLunar : public QObject
{
    Q_OBJECT
private slots:
    void conversions_data();
    void conversions();
    void startsOnToday();
    void badInput_data();
    void badInput();
    void onChangeOnlyAfterAConversion();
    void everyDayRoundTrips_data();
    void everyDayRoundTrips();
    void tableIsWhatTheGeneratorWrites();
    void cacheChangesNothing();
    void mansionNamesKeepTheirCodes();
};
