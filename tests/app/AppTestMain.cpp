/*
 * Collects test classes registered by name from static objects and runs them in turn under one
 * QApplication. A first argument that matches a registered name runs only that class and is
 * removed before the rest go to QTest. The exit code is the sum of each class's failures.
 */
#include "AppTests.h"

#include <QApplication>
#include <QTest>

#include <cstring>
#include <vector>

namespace {
struct Entry
{
    const char* name;
    AppTests::Factory factory;
};

std::vector<Entry>& registry()
{
    // A function-local static is built on first use, so registrations made while other files'
    // statics are initialized find it ready.
    static std::vector<Entry> entries;
    return entries;
}
} // namespace

void AppTests::add(const char* name, Factory factory)
{
    registry().push_back({name, std::move(factory)});
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const char* only = nullptr;
    if (argc > 1) {
        for (const Entry& entry : registry()) {
            if (std::strcmp(entry.name, argv[1]) == 0) only = entry.name;
        }
    }
    std::vector<char*> args(argv, argv + argc);
    if (only) args.erase(args.begin() + 1);

    int failed = 0;
    for (const Entry& entry : registry()) {
        if (only && std::strcmp(entry.name, only) != 0) continue;
        std::unique_ptr<QObject> test = entry.factory();
        failed += QTest::qExec(test.get(), int(args.size()), args.data());
    }
    return failed;
}
