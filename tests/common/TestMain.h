#pragma once
// A test program holds many test classes, and `program <test> [QtTest options]` runs one of
// them (its file's name without ".cpp", as ctest names it). A test file registers its class with
// KESTRINE_TEST (a QCoreApplication runs it) or KESTRINE_WIDGET_TEST (a QApplication), in place
// of QtTest's own main.
#include <QTest>

namespace TestRegistry {
using Run = int (*)(int argc, char** argv);
// Registers the test class of `sourceFile` (__FILE__); always true.
bool add(const char* sourceFile, bool widgets, Run run);
}   // namespace TestRegistry

#define KESTRINE_TEST_REGISTER(TestObject, widgets)                                                           \
    namespace {                                                                                              \
    int Run##TestObject(int argc, char** argv)                                                               \
    {                                                                                                        \
        TestObject test;                                                                                     \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&test, argc, argv);                                                              \
    }                                                                                                        \
    [[maybe_unused]] const bool kRegistered##TestObject = TestRegistry::add(__FILE__, widgets, &Run##TestObject); \
    }

#define KESTRINE_TEST(TestObject) KESTRINE_TEST_REGISTER(TestObject, false)
#define KESTRINE_WIDGET_TEST(TestObject) KESTRINE_TEST_REGISTER(TestObject, true)
