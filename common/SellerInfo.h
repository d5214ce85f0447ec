#pragma once

#include <QString>

// Who sells and supports this installation: "SaleInfo.ini" [SalesInfo] in AppPaths::configDir(),
// each key falling back to its own built-in default (system settings SellerHome, SellerEmail,
// SellerName, SellerTel).
struct SellerInfo
{
    QString home;
    QString email;
    QString name;
    QString tel;

    static SellerInfo read();
};
