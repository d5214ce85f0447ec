#pragma once

#include "SendJob.h"
#include "SuremLibrary.h"
#include "XroshotLibrary.h"

#include <QStringList>

#include <atomic>

// The account work of the two gateways, as jobs on the send contract: the checks first, then the
// library's calls on the worker, what the user must hear as notices, and what they brought read
// from the job once it has finished. The library must outlive the job.

// The Surem login: id and password asked for, then the account with its balance.
class SuremLoginJob : public SendJob
{
    Q_OBJECT
public:
    SuremLoginJob(SuremLibrary& library, const QString& id, const QString& password, QObject* parent = nullptr);
    ~SuremLoginJob() override;

    static QString enterIdText() { return QStringLiteral("아이디를 입력하세요"); }
    static QString enterPasswordText() { return QStringLiteral("비밀번호를 입력하세요"); }

    const SuremLibrary::Account& account() const { return m_account; }

protected:
    SendRefusal prepare() override;
    Outcome send() override;

private:
    SuremLibrary& m_library;
    const QString m_id;
    const QString m_password;
    SuremLibrary::Account m_account;
};

// The Surem balance of an account; a refusal of the service is not worth a word.
class SuremBalanceJob : public SendJob
{
    Q_OBJECT
public:
    SuremBalanceJob(SuremLibrary& library, const QString& id, QObject* parent = nullptr);
    ~SuremBalanceJob() override;

    int balance() const { return m_balance; }
    int unitPrice() const { return m_unitPrice; }

protected:
    SendRefusal prepare() override;
    Outcome send() override;

private:
    SuremLibrary& m_library;
    const QString m_id;
    int m_balance = 0;
    int m_unitPrice = 0;
};

// The Xroshot bind: the session is bound (its results go to callback from then on), then the
// account's details and money status are asked, and whether it may send is decided. The lines of
// the window's log come as logLine in order.
class XroshotBindJob : public SendJob
{
    Q_OBJECT
public:
    XroshotBindJob(XroshotLibrary& library, const XroshotLibrary::Session& session,
                   XroshotLibrary::ResultCallback callback, QObject* parent = nullptr);
    ~XroshotBindJob() override;

    static QString billingText() { return QStringLiteral("전화요금 합산 청구 등록 후 이용하세요"); }

    // True once the bind succeeded, also while the job still runs: the session must be unbound.
    bool isBound() const { return m_bound.load(); }
    // Once finished: the account may send.
    bool maySend() const { return m_maySend; }

signals:
    void logLine(const QString& line);

protected:
    Outcome send() override;

private:
    void log(const QString& line);

    XroshotLibrary& m_library;
    const XroshotLibrary::Session m_session;
    const XroshotLibrary::ResultCallback m_callback;
    std::atomic<bool> m_bound{false};
    bool m_maySend = false;
};
