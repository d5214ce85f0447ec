#include "XroshotSendJob.h"

#include "XroshotCodes.h"
#include "XroshotLibrary.h"

void XroshotSendJob::run(int batchCount, const Steps& steps)
{
    int b = 1;
    int failures = 0;
    while (b <= batchCount) {
        const int result = steps.submit(b);
        const QString line = QStringLiteral("발송 [%1] : %2").arg(b).arg(XroshotCodes::callResultText(result));
        if (result == XroshotLibrary::Carried) {
            if (steps.accepted) steps.accepted(b);
            ++b;
            if (steps.pause) steps.pause(PauseMs);
            continue;
        }
        if (steps.log) steps.log(line);
        if (++failures > MaxFailures) {
            ++b;
            failures = 0;
        }
    }
}
