#pragma once
#include <QObject>
#include <functional>
#include <vector>

// Test objects of one area register here; the shared main runs each in turn.
namespace TestRegistry {
using Factory = std::function<QObject*()>;
std::vector<std::pair<const char*, Factory>>& all();
int add(const char* name, Factory f);
// A test's other process: the test program started again with the variable
// TAVREX_TEST_CHILD set to its name runs it in place of the tests, in the
// application the tests have, and ends with what it returns.
using Child = std::function<int()>;
std::vector<std::pair<const char*, Child>>& children();
int addChild(const char* name, Child f);
}

#define TAVREX_TEST(Class) \
    static const int tavrexTestReg_##Class = TestRegistry::add(#Class, [] { return static_cast<QObject*>(new Class); });

// The same class again under another name, built with these arguments: each
// name is a test of its own for ctest.
#define TAVREX_TEST_AS(Name, Class, ...) \
    static const int tavrexTestReg_##Name = TestRegistry::add(#Name, [] { return static_cast<QObject*>(new Class(__VA_ARGS__)); });

#define TAVREX_TEST_CHILD(Name, Function) \
    static const int tavrexTestChild_##Name = TestRegistry::addChild(#Name, Function);
