#pragma once

#include <QObject>

#include <functional>
#include <memory>

// The test classes of test_app_core. A file adds its class with
//     static AppTests::Registration<TestSomething> registration("TestSomething");
// and the binary runs every class in turn; a first argument naming a class runs only that one,
// with the remaining arguments passed to QtTest.
namespace AppTests {
using Factory = std::function<std::unique_ptr<QObject>()>;
void add(const char* name, Factory factory);

template <typename T> struct Registration
{
    explicit Registration(const char* name)
    {
        add(name, [] { return std::make_unique<T>(); });
    }
};
} // namespace AppTests
