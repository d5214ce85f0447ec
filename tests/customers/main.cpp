/*
 * Runs the solar–lunar tests and then the event-date tests in one process, and returns the sum of
 * their failure counts as the exit code.
 */
#include "TestEventDates.h"
#include "TestSolarLunar.h"

#include <QCoreApplication>
#include <QTest>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int failures = 0;
    {
        TestSolarLunar test;
        // Each test object lives in its own block, so it is destroyed before the next suite
        // starts.
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        TestEventDates test;
        failures += QTest::qExec(&test, argc, argv);
    }
    return failures;
}
