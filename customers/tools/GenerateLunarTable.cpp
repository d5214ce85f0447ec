// Writes the table of lunar years that LunarCalendar reads (customers/LunarYearTable.inc), computed from the moments
// of LunarAstronomy:
//   build/customers/lunar_table_gen > customers/LunarYearTable.inc
// The tests check that the stored table is exactly what this writes.
#include "LunarCalendar.h"

#include <cstdio>

int main()
{
    const QByteArray text = LunarCalendar::generateTableSource();
    std::fwrite(text.constData(), 1, std::size_t(text.size()), stdout);
    return 0;
}
