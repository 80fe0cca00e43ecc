#pragma once
#include <QObject>
#include <functional>
#include <vector>

// Test objects of one area register here; the shared main runs each in turn.
namespace TestRegistry {
using Factory = std::function<QObject*()>;
std::vector<std::pair<const char*, Factory>>& all();
int add(const char* name, Factory f);
}

#define TAVREX_TEST(Class) \
    static const int tavrexTestReg_##Class = TestRegistry::add(#Class, [] { return static_cast<QObject*>(new Class); });

// The same class again under another name, built with these arguments: each
// name is a test of its own for ctest.
#define TAVREX_TEST_AS(Name, Class, ...) \
    static const int tavrexTestReg_##Name = TestRegistry::add(#Name, [] { return static_cast<QObject*>(new Class(__VA_ARGS__)); });
