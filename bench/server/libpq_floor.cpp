// The floor of bench_server: the desk's statements run by the plainest client of the server, libpq
// with every statement prepared once per connection.
//
//   libpq_floor lookup|check|desks CONNINFO COUNT DESKS SEED name=statement...
//
// The statements come from bench_server in the server's spelling, values as $1, $2...:
//   members   every member: Num, Gono (read once, untimed, to pick members from)
//   member    a member by number ($1 gono)          newest    the member's newest visit ($1 gono)
//   customer  a member by row ($1 num)              lock      the write lock of every desk
//   append    a visit row ($1..$5 gono, week, date, in, out)
//   count     the member's count ($1 date, $2 num)
// and day=, week= the check's date and weekday. Prints one "lat <value>" line per look-up (µs) or
// check (ms), and "wall <seconds>" for the whole run.
#include <libpq-fe.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {
std::map<std::string, std::string> g_sql;
std::vector<std::string> g_nums, g_gonos;

[[noreturn]] void die(PGconn* c, const char* what)
{
    fprintf(stderr, "libpq_floor: %s: %s\n", what, c ? PQerrorMessage(c) : "");
    exit(1);
}

PGconn* connect(const char* conninfo)
{
    PGconn* c = PQconnectdb(conninfo);
    if (PQstatus(c) != CONNECTION_OK) die(c, "connect");
    for (const char* name : {"member", "newest", "customer", "lock", "append", "count"}) {
        PGresult* r = PQprepare(c, name, g_sql[name].c_str(), 0, nullptr);
        if (PQresultStatus(r) != PGRES_COMMAND_OK) die(c, name);
        PQclear(r);
    }
    return c;
}

PGresult* run(PGconn* c, const char* name, std::initializer_list<const char*> values, ExecStatusType want)
{
    std::vector<const char*> v(values);
    PGresult* r = PQexecPrepared(c, name, int(v.size()), v.data(), nullptr, nullptr, 0);
    if (PQresultStatus(r) != want) die(c, name);
    return r;
}

void command(PGconn* c, const char* sql)
{
    PGresult* r = PQexec(c, sql);
    if (PQresultStatus(r) != PGRES_COMMAND_OK) die(c, sql);
    PQclear(r);
}

double lookup(PGconn* c, const std::string& gono)
{
    const auto t = std::chrono::steady_clock::now();
    PGresult* m = run(c, "member", {gono.c_str()}, PGRES_TUPLES_OK);
    if (PQntuples(m) != 1) die(c, "member missing");
    PQclear(m);
    PQclear(run(c, "newest", {gono.c_str()}, PGRES_TUPLES_OK));
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t).count();
}

// One card check, as a desk makes it: in one transaction under the write lock, the member, its
// newest visit, the visit row and the count.
double check(PGconn* c, const std::string& num, int second)
{
    char in[16];
    snprintf(in, sizeof in, "%02d:%02d:%02d", 9 + second / 3600 % 12, second / 60 % 60, second % 60);
    const auto t = std::chrono::steady_clock::now();
    command(c, "BEGIN");
    PQclear(run(c, "lock", {}, PGRES_TUPLES_OK));
    PGresult* m = run(c, "customer", {num.c_str()}, PGRES_TUPLES_OK);
    if (PQntuples(m) != 1) die(c, "customer missing");
    const std::string gono = PQgetvalue(m, 0, 0);
    PQclear(m);
    PQclear(run(c, "newest", {gono.c_str()}, PGRES_TUPLES_OK));
    PQclear(run(c, "append", {gono.c_str(), g_sql["week"].c_str(), g_sql["day"].c_str(), in, ""}, PGRES_COMMAND_OK));
    PQclear(run(c, "count", {g_sql["day"].c_str(), num.c_str()}, PGRES_COMMAND_OK));
    command(c, "COMMIT");
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 6) {
        fprintf(stderr, "usage: libpq_floor lookup|check|desks CONNINFO COUNT DESKS SEED name=statement...\n");
        return 2;
    }
    const std::string mode = argv[1];
    const char* conninfo = argv[2];
    const int count = atoi(argv[3]), desks = atoi(argv[4]), seed = atoi(argv[5]);
    for (int i = 6; i < argc; ++i) {
        const std::string a = argv[i];
        const auto eq = a.find('=');
        if (eq != std::string::npos) g_sql[a.substr(0, eq)] = a.substr(eq + 1);
    }
    {
        PGconn* c = PQconnectdb(conninfo);
        if (PQstatus(c) != CONNECTION_OK) die(c, "connect");
        PGresult* r = PQexec(c, g_sql["members"].c_str());
        if (PQresultStatus(r) != PGRES_TUPLES_OK) die(c, "members");
        for (int i = 0; i < PQntuples(r); ++i) {
            g_nums.emplace_back(PQgetvalue(r, i, 0));
            g_gonos.emplace_back(PQgetvalue(r, i, 1));
        }
        PQclear(r);
        PQfinish(c);
    }
    const int threads = mode == "desks" ? desks : 1;
    std::vector<std::vector<double>> lat(threads);
    std::vector<PGconn*> conns;
    for (int d = 0; d < threads; ++d)
        conns.push_back(connect(conninfo));
    const auto wall = std::chrono::steady_clock::now();
    std::vector<std::thread> running;
    for (int d = 0; d < threads; ++d)
        running.emplace_back([&, d] {
            std::mt19937 r(seed + d);
            std::uniform_int_distribution<size_t> pick(0, g_nums.size() - 1);
            for (int i = 0; i < count; ++i) {
                const size_t m = pick(r);
                lat[d].push_back(mode == "lookup" ? lookup(conns[d], g_gonos[m])
                                                  : check(conns[d], g_nums[m], d * 10000 + i));
            }
        });
    for (auto& t : running)
        t.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    for (PGconn* c : conns)
        PQfinish(c);
    for (const auto& l : lat)
        for (double v : l)
            printf("lat %.3f\n", v);
    printf("wall %.6f\n", seconds);
    return 0;
}
