// A stand-in for the Xroshot gateway library: the same entry points, driven by a small scenario
// file instead of the service. Each batch's outcome is reported through the registered result
// callback from the simulator's own thread after a short delay, as the service does. Every
// submission is appended, as one JSON line in UTF-8, to an outbox file.
//
//   XROSHOT_SIM_SCENARIO  the scenario file (UTF-8); without it one account "demo"/"demo" is open
//   XROSHOT_SIM_OUTBOX    the outbox file; without it submissions are not kept
//
// Scenario file (every line optional; '#' starts a comment):
//
//   [accounts]            id = password
//   demo = demo
//   [account]
//   number = 0505551234   the account's Xroshot number
//   name = 엔트리로직스    sender name
//   mobile = 01055551234  the account's mobile number
//   domain = xroshot.com  the service domain a bind must bring (empty: any)
//   status = 2            account status value
//   payment = 23          payment method
//   balance = 50000       current balance
//   [calls]               call results (1: carried out) and status codes of the account calls
//   bind = 1
//   user_info = 1
//   user_info_status = 0
//   money = 1
//   money_status = 0
//   bind_delay_ms = 0     the service's time for a bind
//   [failures]            batch number = how many of its submissions are refused first
//   2 = 99
//   [submit]
//   fail_code = 3         call result of a refused submission
//   [batches]             batch number = status code its report carries (others 0)
//   3 = 7
//   [callback]
//   delay_ms = 20         time between a submission and its report
//   charge = 20           charge per recipient
//   inline = no           yes: report inside fn_x_submit_2, on the caller's thread
//
// The scenario is read again whenever its content changes.

#include "SimulatorFiles.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#if defined(_WIN32)
// Entry points are exported with C linkage; only 32-bit Windows uses __stdcall, and the result
// callback type shares that convention.
#define XROSHOT_API extern "C" __declspec(dllexport)
#else
#define XROSHOT_API extern "C" __attribute__((visibility("default")))
#endif
#if defined(_WIN32) && !defined(_WIN64)
#define XROSHOT_CALL __stdcall
#else
#define XROSHOT_CALL
#endif

using ResultCallback = int32_t(XROSHOT_CALL*)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);

namespace {

using SimulatorFiles::fromCp949;
using SimulatorFiles::toCp949;

using Clock = std::chrono::steady_clock;

// Settings from the scenario file; the initial values apply whenever the file is absent or leaves
// a key out.
struct Scenario
{
    SimulatorFiles::Accounts accounts;
    QString number = QStringLiteral("0505551234");
    QString name = QStringLiteral("시뮬레이터");
    QString mobile = QStringLiteral("01055551234");
    QString domain;
    int status = 2;
    int payment = 23;
    int balance = 50000;
    // bind, userInfo and money are call results; any value other than 1 is returned in place of
    // carrying out the call. userInfoStatus and moneyStatus are what those calls put in *status.
    int bind = 1;
    int userInfo = 1;
    int userInfoStatus = 0;
    int money = 1;
    int moneyStatus = 0;
    int bindDelayMs = 0;
    // Maps a batch number to how many of its submissions are refused before one is carried out.
    QHash<int, int> failures;
    int failCode = 3;
    // Maps a batch number to the status its report carries; batches not listed report 0.
    QHash<int, int> batchStatus;
    int delayMs = 20;
    int charge = 20;
    bool inlineReport = false;
};

// A report waiting for the reporter thread. The callback is captured at submission, so a later
// bind with another callback does not redirect it.
struct Report
{
    Clock::time_point due;
    ResultCallback callback;
    int32_t status;
    int32_t batch;
    int32_t charge;
};

// Delivers reports in order of submission from its own thread. Reports still waiting when the
// library is unloaded are dropped; the thread is joined so no code of the library runs after.
class Reporter
{
public:
    Reporter() = default;
    // Sets the stop flag under the lock, wakes the thread and joins it. Reports still queued are
    // discarded, including ones already due.
    ~Reporter()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable()) m_thread.join();
    }

    // The first post starts the thread, under the lock, so two posts cannot start two threads. The
    // wake-up is sent after the lock is released.
    void post(const Report& report)
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_queue.push_back(report);
            if (!m_thread.joinable()) m_thread = std::thread([this] { run(); });
        }
        m_wake.notify_all();
    }

private:
    // Serves only the front of the queue: a report whose due time has passed still waits behind
    // earlier ones. Reports therefore arrive in submission order, even when a delay change makes a
    // later one due sooner. Each wait loops back to check again, which also covers spurious
    // wake-ups and new posts.
    void run()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        while (!m_stop) {
            if (m_queue.empty()) {
                m_wake.wait(lock);
                continue;
            }
            const Report next = m_queue.front();
            if (Clock::now() < next.due) {
                m_wake.wait_until(lock, next.due);
                continue;
            }
            m_queue.pop_front();
            // The lock is released around the callback, so a callback that submits again, or a
            // post from another thread, does not block on it.
            lock.unlock();
            next.callback(0, 0, 0, next.status, next.batch, 0, next.charge, 0);
            lock.lock();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Report> m_queue;
    std::thread m_thread;
    bool m_stop = false;
};

// State kept between calls. callback and boundId survive a scenario reload; refused counts do not.
struct State
{
    bool read = false;
    QString path;
    QByteArray source;
    Scenario scenario;
    ResultCallback callback = nullptr;
    QString boundId;
    QHash<int, int> refused; // submissions refused so far, per batch
};

// The program calls one at a time, though not always from the same thread; the reporter's thread
// reads the state too.
std::mutex g_stateLock;

State& state()
{
    static State s;
    return s;
}

// A function-local static built on first use; its destructor runs at static destruction and joins
// the reporter thread.
Reporter& reporter()
{
    static Reporter r;
    return r;
}

// Matches "yes", "1" or "true" in any case; every other value, empty included, is false.
bool yes(const QString& value)
{
    const QString v = value.toLower();
    return v == QLatin1String("yes") || v == QLatin1String("1") || v == QLatin1String("true");
}

Scenario parse(const QByteArray& source)
{
    Scenario s;
    SimulatorFiles::readSettings(source, &s.accounts,
                                 [&](const QString& section, const QString& k, const QString& value) {
                                     if (section == QLatin1String("account")) {
                                         if (k == QLatin1String("number"))
                                             s.number = value;
                                         else if (k == QLatin1String("name"))
                                             s.name = value;
                                         else if (k == QLatin1String("mobile"))
                                             s.mobile = value;
                                         else if (k == QLatin1String("domain"))
                                             s.domain = value;
                                         else if (k == QLatin1String("status"))
                                             s.status = value.toInt();
                                         else if (k == QLatin1String("payment"))
                                             s.payment = value.toInt();
                                         else if (k == QLatin1String("balance"))
                                             s.balance = value.toInt();
                                     } else if (section == QLatin1String("calls")) {
                                         if (k == QLatin1String("bind"))
                                             s.bind = value.toInt();
                                         else if (k == QLatin1String("user_info"))
                                             s.userInfo = value.toInt();
                                         else if (k == QLatin1String("user_info_status"))
                                             s.userInfoStatus = value.toInt();
                                         else if (k == QLatin1String("money"))
                                             s.money = value.toInt();
                                         else if (k == QLatin1String("money_status"))
                                             s.moneyStatus = value.toInt();
                                         else if (k == QLatin1String("bind_delay_ms"))
                                             s.bindDelayMs = value.toInt();
                                     } else if (section == QLatin1String("failures")) {
                                         // A non-numeric batch key becomes batch 0.
                                         s.failures.insert(k.toInt(), value.toInt());
                                     } else if (section == QLatin1String("submit") && k == QLatin1String("fail_code")) {
                                         s.failCode = value.toInt();
                                     } else if (section == QLatin1String("batches")) {
                                         s.batchStatus.insert(k.toInt(), value.toInt());
                                     } else if (section == QLatin1String("callback")) {
                                         if (k == QLatin1String("delay_ms"))
                                             s.delayMs = value.toInt();
                                         else if (k == QLatin1String("charge"))
                                             s.charge = value.toInt();
                                         else if (k == QLatin1String("inline"))
                                             s.inlineReport = yes(value);
                                     }
                                 });
    return s;
}

// Reads the scenario on every call and rebuilds the state when the path or the bytes change. The
// registered callback and bound id carry over, so a scenario edit does not unbind. Refused counts
// start again, so the [failures] entries apply afresh.
State& refreshed()
{
    State& st = state();
    QString path;
    const QByteArray source = SimulatorFiles::readScenario("XROSHOT_SIM_SCENARIO", &path);
    if (st.read && path == st.path && source == st.source) return st;
    const ResultCallback callback = st.callback;
    const QString boundId = st.boundId;
    st = State();
    st.read = true;
    st.path = path;
    st.source = source;
    st.scenario = parse(source);
    st.callback = callback;
    st.boundId = boundId;
    return st;
}

} // namespace

// The bind delay is read under the lock and slept without it, so other calls are not held up. The
// state is then refreshed again, because the scenario may have changed in the meantime.
XROSHOT_API int32_t XROSHOT_CALL fn_x_bind(int32_t, const char* id, const char* password, const char* domain, int32_t,
                                           ResultCallback callback, int32_t, int32_t, int32_t* status)
{
    int delayMs = 0;
    {
        std::lock_guard<std::mutex> lock(g_stateLock);
        delayMs = refreshed().scenario.bindDelayMs;
    }
    if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    std::lock_guard<std::mutex> lock(g_stateLock);
    State& st = refreshed();
    if (status) *status = 0;
    // A scripted bind result other than 1 is returned as is, with *status 0 and nothing
    // registered.
    if (st.scenario.bind != 1) return st.scenario.bind;
    const QString user = fromCp949(id);
    int code = 0;
    // An unknown id and a domain mismatch both give status 16, and a wrong password gives 17; the
    // call itself still returns 1.
    if (!st.scenario.accounts.contains(user))
        code = 16;
    else if (st.scenario.accounts.password(user) != fromCp949(password))
        code = 17;
    else if (!st.scenario.domain.isEmpty() && st.scenario.domain != fromCp949(domain))
        code = 16;
    if (status) *status = code;
    // Only a successful bind replaces the callback; a failed bind keeps any callback registered
    // before it.
    if (code == 0) {
        st.callback = callback;
        st.boundId = user;
    }
    return 1;
}

// Appends every call to the outbox first, whatever its outcome; whether anyone is bound is not
// checked.
XROSHOT_API int32_t XROSHOT_CALL fn_x_user_info(const char* id, const char* domain, const char* key,
                                                const char* address, char* number, char* unused, char* name,
                                                char* mobile, int32_t* status)
{
    std::lock_guard<std::mutex> lock(g_stateLock);
    State& st = refreshed();
    QJsonObject call;
    call.insert(QStringLiteral("call"), QStringLiteral("user_info"));
    call.insert(QStringLiteral("user"), fromCp949(id));
    call.insert(QStringLiteral("domain"), fromCp949(domain));
    call.insert(QStringLiteral("key"), fromCp949(key));
    call.insert(QStringLiteral("address"), fromCp949(address));
    SimulatorFiles::appendToOutbox("XROSHOT_SIM_OUTBOX", call);
    if (status) *status = st.scenario.userInfoStatus;
    // The status is set even when the call result is not 1. The outputs are filled only when the
    // result is 1 and the status is 0; the second buffer is always empty, and each is cut to 32
    // bytes.
    if (st.scenario.userInfo != 1) return st.scenario.userInfo;
    if (st.scenario.userInfoStatus != 0) return 1;
    toCp949(st.scenario.number, number, 32);
    toCp949(QString(), unused, 32);
    toCp949(st.scenario.name, name, 32);
    toCp949(st.scenario.mobile, mobile, 32);
    return 1;
}

XROSHOT_API int32_t XROSHOT_CALL fn_x_money_status(const char* id, const char* domain, const char* number,
                                                   const char* address, int32_t* v1, int32_t* v2, int32_t* v3,
                                                   int32_t* v4, int32_t* v5, int32_t* v6, int32_t* v7, int32_t* v8,
                                                   int32_t* v9, int32_t* v10, int32_t* v11, int32_t* status)
{
    std::lock_guard<std::mutex> lock(g_stateLock);
    State& st = refreshed();
    QJsonObject call;
    call.insert(QStringLiteral("call"), QStringLiteral("money_status"));
    call.insert(QStringLiteral("user"), fromCp949(id));
    call.insert(QStringLiteral("domain"), fromCp949(domain));
    call.insert(QStringLiteral("number"), fromCp949(number));
    call.insert(QStringLiteral("address"), fromCp949(address));
    SimulatorFiles::appendToOutbox("XROSHOT_SIM_OUTBOX", call);
    // All eleven outputs are zeroed first, so a failed call leaves zeros behind.
    for (int32_t* v : {v1, v2, v3, v4, v5, v6, v7, v8, v9, v10, v11})
        if (v) *v = 0;
    if (status) *status = st.scenario.moneyStatus;
    // Unlike user_info, a non-zero money status does not stop v1, v2 and v4 from being filled.
    if (st.scenario.money != 1) return st.scenario.money;
    if (v1) *v1 = st.scenario.status;
    if (v2) *v2 = st.scenario.payment;
    if (v4) *v4 = st.scenario.balance;
    return 1;
}

// Decides from the [failures] count whether to refuse and logs the submission with its result.
// When the submission is carried out and a callback is registered, it schedules a report, which is
// built under the state lock but delivered only after the lock is released.
XROSHOT_API int32_t XROSHOT_CALL fn_x_submit_2(int32_t kind, int32_t one, int32_t one2, const char* id,
                                               const char* domain, const char* key, const char* address, int32_t batch,
                                               const char* subject, const char* sendTime, const char* reply,
                                               int32_t answers, int32_t count, const char* recipients,
                                               const char* message, const char* voice, int32_t zero, const char* empty)
{
    ResultCallback callback = nullptr;
    Report report{};
    bool inlineReport = false;
    int result = 1;
    {
        std::lock_guard<std::mutex> lock(g_stateLock);
        State& st = refreshed();
        // With failures 2 = 2, the first two submissions of batch 2 return failCode and the third
        // returns 1; counts are kept per batch number.
        if (st.refused.value(batch) < st.scenario.failures.value(batch)) {
            st.refused[batch] += 1;
            result = st.scenario.failCode;
        }
        QJsonObject m;
        m.insert(QStringLiteral("call"), QStringLiteral("submit"));
        m.insert(QStringLiteral("result"), result);
        m.insert(QStringLiteral("kind"), kind);
        m.insert(QStringLiteral("one"), one);
        m.insert(QStringLiteral("one2"), one2);
        m.insert(QStringLiteral("user"), fromCp949(id));
        m.insert(QStringLiteral("domain"), fromCp949(domain));
        m.insert(QStringLiteral("key"), fromCp949(key));
        m.insert(QStringLiteral("address"), fromCp949(address));
        m.insert(QStringLiteral("batch"), batch);
        m.insert(QStringLiteral("subject"), fromCp949(subject));
        m.insert(QStringLiteral("time"), fromCp949(sendTime));
        m.insert(QStringLiteral("reply"), fromCp949(reply));
        m.insert(QStringLiteral("answers"), answers);
        m.insert(QStringLiteral("count"), count);
        m.insert(QStringLiteral("recipients"), fromCp949(recipients));
        // recipientBytes is the length of the raw CP949 text, before conversion.
        m.insert(QStringLiteral("recipientBytes"), int(recipients ? std::strlen(recipients) : 0));
        m.insert(QStringLiteral("message"), fromCp949(message));
        m.insert(QStringLiteral("voice"), fromCp949(voice));
        m.insert(QStringLiteral("zero"), zero);
        m.insert(QStringLiteral("empty"), fromCp949(empty));
        SimulatorFiles::appendToOutbox("XROSHOT_SIM_OUTBOX", m);
        // Refused submissions, and any submission made before a successful bind, get no report.
        if (result != 1 || !st.callback) return result;
        callback = st.callback;
        inlineReport = st.scenario.inlineReport;
        // The delay is clamped at 0. The charge is per recipient, so charge 20 with count 50
        // reports 1000.
        report = Report{Clock::now() + std::chrono::milliseconds(qMax(0, st.scenario.delayMs)), callback,
                        st.scenario.batchStatus.value(batch, 0), batch, st.scenario.charge * count};
    }
    // Either way the callback runs outside the state lock, so a callback that calls back into the
    // library does not deadlock. An inline report runs on the caller's thread before the function
    // returns.
    if (inlineReport)
        callback(0, 0, 0, report.status, report.batch, 0, report.charge, 0);
    else
        reporter().post(report);
    return result;
}

// The registered callback is not cleared, so submissions made after an unbind still get reports;
// the id is not compared with the bound one.
XROSHOT_API int32_t XROSHOT_CALL fn_x_unbind(const char* id, const char*)
{
    std::lock_guard<std::mutex> lock(g_stateLock);
    State& st = refreshed();
    QJsonObject call;
    call.insert(QStringLiteral("call"), QStringLiteral("unbind"));
    call.insert(QStringLiteral("user"), fromCp949(id));
    SimulatorFiles::appendToOutbox("XROSHOT_SIM_OUTBOX", call);
    // Outcomes of batches already handed over are still reported, as the service does.
    st.boundId.clear();
    return 1;
}

// Returns 4 without logging or touching the state.
XROSHOT_API int32_t XROSHOT_CALL fn_x_submit()
{
    return 4;
}
