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
