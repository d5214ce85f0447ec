#pragma once

#include <QString>

class DataSet;

// Saving an account row from the entry window. Both password boxes filled alike set a new
// password; both empty keep the stored one (empty for a new account); anything else is refused
// and the row stays in insert or edit.
class AccountEntry
{
public:
    enum class Outcome
    {
        Posted,
        Refused,
        Failed
    };

    // accounts is in insert or edit. message holds the refusal or the engine's error.
    static Outcome apply(DataSet& accounts, const QString& password, const QString& confirm, QString* message);

    static QString mismatchMessage() { return QStringLiteral("비밀번호가  일치 하지 않습니다."); }
};
