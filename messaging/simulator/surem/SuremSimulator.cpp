// A stand-in for the Surem service's library: the same C entry points, driven by a small
// scenario file instead of the service. Every accepted message is appended, as one JSON line in
// UTF-8, to an outbox file.
//
//   SUREM_SIM_SCENARIO  the scenario file (UTF-8); without it one account "demo"/"demo" is open
//   SUREM_SIM_OUTBOX    the outbox file; without it accepted messages are not kept
//
// Scenario file (every line optional; '#' starts a comment):
//
//   [accounts]          id = password
//   demo = demo
//   [account]
//   name = 엔트리로직스   sender's registered name
//   reply = 02-555-1234  reply number, three parts
//   balance = 100000
//   price = 20           unit price of one message
//   partner = KM-R4T-QD  partner code the balance query must bring (empty: any)
//   [connect]
//   codes = 0            SMSConnect results in turn, the last one repeating (0 connects)
//   [close]
//   codes = 0            SMSClose results in the same way
//   [send]
//   delay_ms = 0         the service's own time per message
//   [login]
//   delay_ms = 0         the service's time for a login
//   [balance]
//   delay_ms = 0         the service's time for a balance query
//   [results]            SMSSend result per telephone number (digits only); others give 1
//   01012345678 = 11
//
// The scenario is read again whenever its content changes; the balance then starts afresh.

#include "SimulatorFiles.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>
#include <QThread>

#include <cstdint>
#include <cstring>

#if defined(_WIN32)
// Entry points are exported unmangled with C linkage; on Windows they use __cdecl, elsewhere the
// default convention.
#define SUREM_API extern "C" __declspec(dllexport)
#define SUREM_CALL __cdecl
#else
#define SUREM_API extern "C" __attribute__((visibility("default")))
#define SUREM_CALL
#endif

namespace {

using SimulatorFiles::fromCp949;
using SimulatorFiles::toCp949;

// Settings parsed from the scenario file; these initial values apply whenever the file is absent
// or leaves a key out.
struct Scenario
{
    SimulatorFiles::Accounts accounts;
    QString name = QStringLiteral("시뮬레이터");
    QStringList reply{QStringLiteral("02"), QStringLiteral("555"), QStringLiteral("1234")};
    int balance = 100000;
    int price = 20;
    QString partner;
    // The codes SMSConnect returns, one per call; nextCode() picks each one.
    QList<int> connectCodes{0};
    QList<int> closeCodes{0};
    int delayMs = 0;
    int loginDelayMs = 0;
    int balanceDelayMs = 0;
    // The SMSSend result for each joined recipient number; numbers not listed give 1.
    QHash<QString, int> results;
};

// Everything the entry points keep between calls; refreshed() rebuilds it as a whole.
struct State
{
    bool read = false;
    QString path;
    QByteArray source;
    Scenario scenario;
    // The running balance, lowered by each charged send; scenario.balance is only its starting
    // value.
    int balance = 0;
    // The number of SMSConnect and SMSClose calls so far, used as indexes into the two code lists.
    int connects = 0;
    int closes = 0;
    int nextHandle = 0;
    // The handle of the last successful connect, or 0 when none is open. nextHandle only grows
    // until the state is rebuilt, when numbering starts again at 1.
    int openHandle = 0;
};

State& state()
{
    static State s;
    return s;
}

// Splits comma-separated codes and skips empty parts. "5,,0" gives 5 and 0, while a blank or
// non-numeric part becomes 0. An empty result falls back to a single 0, so nextCode always has an
// element.
QList<int> codeList(const QString& text)
{
    QList<int> codes;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        codes << part.trimmed().toInt();
    return codes.isEmpty() ? QList<int>{0} : codes;
}

Scenario parse(const QByteArray& source)
{
    Scenario s;
    SimulatorFiles::readSettings(source, &s.accounts,
                                 [&](const QString& section, const QString& k, const QString& value) {
                                     if (section == QLatin1String("account")) {
                                         if (k == QLatin1String("name"))
                                             s.name = value;
                                         else if (k == QLatin1String("reply"))
                                             s.reply = value.split(QLatin1Char('-'));
                                         else if (k == QLatin1String("balance"))
                                             s.balance = value.toInt();
                                         else if (k == QLatin1String("price"))
                                             s.price = value.toInt();
                                         else if (k == QLatin1String("partner"))
                                             s.partner = value;
                                     } else if (section == QLatin1String("connect") && k == QLatin1String("codes")) {
                                         s.connectCodes = codeList(value);
                                     } else if (section == QLatin1String("close") && k == QLatin1String("codes")) {
                                         s.closeCodes = codeList(value);
                                     } else if (section == QLatin1String("send") && k == QLatin1String("delay_ms")) {
                                         s.delayMs = value.toInt();
                                     } else if (section == QLatin1String("login") && k == QLatin1String("delay_ms")) {
                                         s.loginDelayMs = value.toInt();
                                     } else if (section == QLatin1String("balance") &&
                                                k == QLatin1String("delay_ms")) {
                                         s.balanceDelayMs = value.toInt();
                                     } else if (section == QLatin1String("results")) {
                                         s.results.insert(k, value.toInt());
                                     }
                                 });
    // A reply with fewer than three dash-separated parts is padded with empty parts, so UserLogin
    // can always read three; any parts past the third are never returned.
    while (s.reply.size() < 3)
        s.reply << QString();
    return s;
}

// Reads the scenario file on every call. When the path or the bytes differ from the last read, the
// whole state is rebuilt: the balance, the connect and close counters and the open handle all
// start over, and SMSSend then refuses a handle issued before.
State& refreshed()
{
    State& st = state();
    QString path;
    const QByteArray source = SimulatorFiles::readScenario("SUREM_SIM_SCENARIO", &path);
    if (st.read && path == st.path && source == st.source) return st;
    st = State();
    st.read = true;
    st.path = path;
    st.source = source;
    st.scenario = parse(source);
    st.balance = st.scenario.balance;
    return st;
}

// Returns the code for this call and counts the call; past the end of the list the last code
// repeats. With codes 5, 0 the first call gets 5 and every later call gets 0.
int nextCode(const QList<int>& codes, int* calls)
{
    const int code = codes.at(qMin(*calls, int(codes.size()) - 1));
    ++*calls;
    return code;
}

// 79 is treated like 1: the message is charged and written to the outbox, and the code is returned
// unchanged.
bool accepted(int code)
{
    return code == 1 || code == 79;
}

} // namespace

// Waits out the login delay first, then checks the id (41 when unknown) and the password (88 when
// wrong). Only when both pass are the name and the three reply parts written, cut to 32 and 10
// bytes. Null output pointers are skipped.
SUREM_API int32_t SUREM_CALL UserLogin(const char* id, const char* password, char* name, char* reply1, char* reply2,
                                       char* reply3, int32_t* balance, int32_t* unitPrice)
{
    State& st = refreshed();
    if (st.scenario.loginDelayMs > 0) QThread::msleep(ulong(st.scenario.loginDelayMs));
    const QString user = fromCp949(id);
    if (!st.scenario.accounts.contains(user)) return 41;
    if (st.scenario.accounts.password(user) != fromCp949(password)) return 88;
    toCp949(st.scenario.name, name, 32);
    toCp949(st.scenario.reply.at(0), reply1, 10);
    toCp949(st.scenario.reply.at(1), reply2, 10);
    toCp949(st.scenario.reply.at(2), reply3, 10);
    if (balance) *balance = st.balance;
    if (unitPrice) *unitPrice = st.scenario.price;
    return 1;
}

// Checks the id but not the password. The partner code is compared only when the scenario sets
// one, and a mismatch gives 68. The third argument is ignored.
SUREM_API int32_t SUREM_CALL UserCashCheck(const char* id, const char* partner, int32_t, int32_t* balance,
                                           int32_t* unitPrice)
{
    State& st = refreshed();
    if (st.scenario.balanceDelayMs > 0) QThread::msleep(ulong(st.scenario.balanceDelayMs));
    if (!st.scenario.accounts.contains(fromCp949(id))) return 41;
    if (!st.scenario.partner.isEmpty() && st.scenario.partner != fromCp949(partner)) return 68;
    if (balance) *balance = st.balance;
    if (unitPrice) *unitPrice = st.scenario.price;
    return 1;
}

// A non-zero scheduled code is returned without opening anything. On 0, a new handle replaces any
// handle still open.
SUREM_API int32_t SUREM_CALL SMSConnect(int32_t* handle)
{
    State& st = refreshed();
    const int code = nextCode(st.scenario.connectCodes, &st.connects);
    if (code != 0) return code;
    st.openHandle = ++st.nextHandle;
    if (handle) *handle = st.openHandle;
    return 0;
}

// The balance and the unused output are written before any check, so even a refused call reports
// the current balance. The checks run in this order: handle, delay, scheduled result, then funds.
// With balance 30 and price 20, the first accepted send leaves 10, and the next returns 67 without
// writing to the outbox.
SUREM_API int32_t SUREM_CALL SMSSend(int32_t handle, int32_t count, int32_t connectionSeq, int32_t sendSeq,
                                     const char* id, const char* senderName, const char* partner, const char* reseller,
                                     const char* hp1, const char* hp2, const char* hp3, const char* name,
                                     const char* reply1, const char* reply2, const char* reply3, const char* message,
                                     const char* date, const char* time, int32_t* balance, int32_t* unused)
{
    State& st = refreshed();
    if (unused) *unused = 0;
    if (balance) *balance = st.balance;
    if (handle == 0 || handle != st.openHandle) return -1;
    if (st.scenario.delayMs > 0) QThread::msleep(ulong(st.scenario.delayMs));
    // The three number parts are joined to look up the result, so [results] keys are the full
    // number without separators.
    const QString to = fromCp949(hp1) + fromCp949(hp2) + fromCp949(hp3);
    const int code = st.scenario.results.value(to, 1);
    if (!accepted(code)) return code;
    if (st.balance < st.scenario.price) return 67;
    st.balance -= st.scenario.price;
    if (balance) *balance = st.balance;

    QJsonObject m;
    m.insert(QStringLiteral("connection"), handle);
    m.insert(QStringLiteral("count"), count);
    m.insert(QStringLiteral("connectionSeq"), connectionSeq);
    m.insert(QStringLiteral("sendSeq"), sendSeq);
    m.insert(QStringLiteral("user"), fromCp949(id));
    m.insert(QStringLiteral("sender"), fromCp949(senderName));
    m.insert(QStringLiteral("partner"), fromCp949(partner));
    m.insert(QStringLiteral("reseller"), fromCp949(reseller));
    m.insert(QStringLiteral("to"), QJsonArray{fromCp949(hp1), fromCp949(hp2), fromCp949(hp3)});
    m.insert(QStringLiteral("name"), fromCp949(name));
    m.insert(QStringLiteral("reply"), QJsonArray{fromCp949(reply1), fromCp949(reply2), fromCp949(reply3)});
    m.insert(QStringLiteral("message"), fromCp949(message));
    m.insert(QStringLiteral("date"), fromCp949(date));
    m.insert(QStringLiteral("time"), fromCp949(time));
    SimulatorFiles::appendToOutbox("SUREM_SIM_OUTBOX", m);
    return code;
}

// The scheduled code is returned whatever the handle. The open handle is cleared only when that
// code is 0 and the handle matches.
SUREM_API int32_t SUREM_CALL SMSClose(int32_t handle)
{
    State& st = refreshed();
    const int code = nextCode(st.scenario.closeCodes, &st.closes);
    if (code == 0 && handle == st.openHandle) st.openHandle = 0;
    return code;
}

// Returns 0 and touches no state.
SUREM_API int32_t SUREM_CALL SMSUnitSend()
{
    return 0;
}
