// The floor of bench_server's four desks on files: the desk's statements run by the plainest client
// of the same table files, SQLite's own interface, every file attached to one connection as a desk
// attaches them (same journal and syncing), each statement prepared once per connection, SQLite's
// own locks with the desk's wait.
//
//   sqlite_floor desks FOLDER COUNT DESKS SEED name=statement...
//
// The statements come from bench_server with named values (:gono, :num...):
//   members   every member: Num, Gono (read once, untimed, to pick members from)
//   customer  a member by row (:num)         newest    the member's newest visit (:gono)
//   append    a visit row (:gono, :week, :date, :intime, :outtime)
//   count     the member's count (:date, :num)
// files=   the table files, the main one (the members) first, comma-separated
// day=, week=, wait= the check's date and weekday, and how long a desk waits for the others (ms).
// Prints one "lat <ms>" line per check, "refused <n>" for the checks given up after the wait, and
// "wall <seconds>" for the whole run.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {
std::map<std::string, std::string> g_arg;
std::vector<std::string> g_nums;

[[noreturn]] void die(sqlite3* db, const char* what)
{
    fprintf(stderr, "sqlite_floor: %s: %s\n", what, db ? sqlite3_errmsg(db) : "");
    exit(1);
}

std::vector<std::string> split(const std::string& s, char by)
{
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t at; (at = s.find(by, from)) != std::string::npos; from = at + 1)
        out.push_back(s.substr(from, at - from));
    out.push_back(s.substr(from));
    return out;
}

struct Desk
{
    sqlite3* db = nullptr;
    std::map<std::string, sqlite3_stmt*> st;
};

void exec(sqlite3* db, const std::string& sql)
{
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) die(db, sql.c_str());
}

Desk open(const std::string& folder)
{
    const std::vector<std::string> files = split(g_arg["files"], ',');
    Desk d;
    if (sqlite3_open_v2((folder + "/" + files[0]).c_str(), &d.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        die(d.db, "open");
    sqlite3_busy_timeout(d.db, atoi(g_arg["wait"].c_str()));
    std::vector<std::string> schemas{"main"};
    for (size_t i = 1; i < files.size(); ++i) {
        const std::string name = files[i].substr(0, files[i].find('.'));
        exec(d.db, "ATTACH DATABASE '" + folder + "/" + files[i] + "' AS \"" + name + "\"");
        schemas.push_back(name);
    }
    for (const std::string& s : schemas) {
        exec(d.db, "PRAGMA \"" + s + "\".journal_mode=DELETE");
        exec(d.db, "PRAGMA \"" + s + "\".synchronous=FULL");
    }
    for (const char* name : {"customer", "newest", "append", "count", "begin", "commit", "rollback"}) {
        const std::string sql = std::strcmp(name, "begin") == 0      ? "BEGIN IMMEDIATE"
                                : std::strcmp(name, "commit") == 0   ? "COMMIT"
                                : std::strcmp(name, "rollback") == 0 ? "ROLLBACK"
                                                                     : g_arg[name];
        if (sqlite3_prepare_v3(d.db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &d.st[name], nullptr) != SQLITE_OK)
            die(d.db, name);
    }
    return d;
}

void bind(sqlite3_stmt* s, const char* name, const std::string& value)
{
    const int i = sqlite3_bind_parameter_index(s, name);
    if (i > 0) sqlite3_bind_text(s, i, value.c_str(), int(value.size()), SQLITE_TRANSIENT);
}

// Runs a prepared statement to its end; the engine's code.
int run(sqlite3_stmt* s)
{
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    }
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return rc;
}

// One card check, as a desk makes it: in one write transaction, the member, its newest visit, the
// visit row and the count. False when the others held the files longer than the wait.
bool check(Desk& d, const std::string& num, int second)
{
    char in[16];
    snprintf(in, sizeof in, "%02d:%02d:%02d", 9 + second / 3600 % 12, second / 60 % 60, second % 60);
    const int begun = run(d.st["begin"]);
    if (begun == SQLITE_BUSY) return false;
    if (begun != SQLITE_DONE) die(d.db, "begin");
    sqlite3_stmt* c = d.st["customer"];
    bind(c, ":num", num);
    if (sqlite3_step(c) != SQLITE_ROW) die(d.db, "customer missing");
    const std::string gono = reinterpret_cast<const char*>(sqlite3_column_text(c, 0));
    sqlite3_reset(c);
    sqlite3_clear_bindings(c);
    bind(d.st["newest"], ":gono", gono);
    if (run(d.st["newest"]) != SQLITE_DONE) die(d.db, "newest");
    sqlite3_stmt* a = d.st["append"];
    bind(a, ":gono", gono);
    bind(a, ":week", g_arg["week"]);
    bind(a, ":date", g_arg["day"]);
    bind(a, ":intime", in);
    bind(a, ":outtime", "");
    if (run(a) != SQLITE_DONE) die(d.db, "append");
    bind(d.st["count"], ":date", g_arg["day"]);
    bind(d.st["count"], ":num", num);
    if (run(d.st["count"]) != SQLITE_DONE) die(d.db, "count");
    const int committed = run(d.st["commit"]);
    if (committed == SQLITE_BUSY) {
        run(d.st["rollback"]);
        return false;
    }
    if (committed != SQLITE_DONE) die(d.db, "commit");
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 6 || std::strcmp(argv[1], "desks") != 0) {
        fprintf(stderr, "usage: sqlite_floor desks FOLDER COUNT DESKS SEED name=statement...\n");
        return 2;
    }
    const std::string folder = argv[2];
    const int count = atoi(argv[3]), desks = atoi(argv[4]), seed = atoi(argv[5]);
    for (int i = 6; i < argc; ++i) {
        const std::string a = argv[i];
        const auto eq = a.find('=');
        if (eq != std::string::npos) g_arg[a.substr(0, eq)] = a.substr(eq + 1);
    }
    {
        Desk d = open(folder);
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(d.db, g_arg["members"].c_str(), -1, &s, nullptr) != SQLITE_OK) die(d.db, "members");
        while (sqlite3_step(s) == SQLITE_ROW)
            g_nums.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        for (auto& [name, st] : d.st)
            sqlite3_finalize(st);
        sqlite3_close(d.db);
    }
    std::vector<Desk> open_desks;
    for (int d = 0; d < desks; ++d)
        open_desks.push_back(open(folder));
    std::vector<std::vector<double>> lat(desks);
    std::vector<int> refused(desks, 0);
    const auto wall = std::chrono::steady_clock::now();
    std::vector<std::thread> running;
    for (int d = 0; d < desks; ++d)
        running.emplace_back([&, d] {
            std::mt19937 r(seed + d);
            std::uniform_int_distribution<size_t> pick(0, g_nums.size() - 1);
            for (int i = 0; i < count; ++i) {
                const auto t = std::chrono::steady_clock::now();
                if (!check(open_desks[d], g_nums[pick(r)], d * 10000 + i)) ++refused[d];
                lat[d].push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count());
            }
        });
    for (auto& t : running)
        t.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    int refusedAll = 0;
    for (int d = 0; d < desks; ++d) {
        for (auto& [name, st] : open_desks[d].st)
            sqlite3_finalize(st);
        sqlite3_close(open_desks[d].db);
        refusedAll += refused[d];
    }
    for (const auto& l : lat)
        for (double v : l)
            printf("lat %.3f\n", v);
    printf("refused %d\nwall %.6f\n", refusedAll, seconds);
    return 0;
}
