#pragma once

#include <QString>

// The name of a worksheet made from a list's title: Excel takes at most 31 characters and none of
// \ / ? * : [ ], and no apostrophe at either end. Brackets become parentheses so that a period
// ("기간 출입 현황[2024-03-01~2024-03-31]") still reads as one; the other characters are dropped.
class SheetName
{
public:
    // The n-th sheet (from 1) of a list; later sheets carry their number, " (2)", within the 31.
    static QString of(const QString& title, int sheet = 1);

    static constexpr int MaxLength = 31;
};
