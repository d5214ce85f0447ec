#pragma once

#include <QString>

// Texts of the Xroshot gateway's numbers: the call result every entry point returns, and the
// service status that some report through their last argument and the result callback.
class XroshotCodes
{
public:
    // 1 means the call was carried out.
    static QString callResultText(int result);
    // 0 means success. Read as unsigned, so a negative code is an unknown one.
    static QString statusText(int code);
};
