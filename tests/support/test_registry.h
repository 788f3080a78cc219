#pragma once

// The test classes of one folder share one program: each source registers its class under the
// source file's name, and the program's main runs the class named on its command line (or all of
// them), so CTest still reports every class as a test of its own.

#include <QtTest/QTest>

#include <functional>

namespace pellorin::testing {

using TestClassRunner = std::function<int(int argc, char **argv)>;

// Which application object a class runs under: the one its program's Qt modules call for (as
// QTEST_MAIN), or a plain QCoreApplication (as QTEST_GUILESS_MAIN).
enum class TestApplicationKind { programDefault, guiless };

// Registers a class under `sourceFile`'s base name without extension. `initMain` runs before the
// application object exists, as Qt Test's own main does. Returns a dummy for static initialisation.
int registerTestClass(const char *sourceFile, TestApplicationKind kind, void (*initMain)(), TestClassRunner run);

} // namespace pellorin::testing

#define PELLORIN_REGISTER_TEST_CLASS(TestClass, kind)                                                              \
    namespace {                                                                                                    \
    const int pellorinRegistered##TestClass = ::pellorin::testing::registerTestClass(                             \
        __FILE__, kind, &QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestClass>,                           \
        [](int argc, char **argv) {                                                                                \
            TestClass testObject;                                                                                  \
            QTEST_SET_MAIN_SOURCE_PATH                                                                             \
            return QTest::qExec(&testObject, argc, argv);                                                          \
        });                                                                                                        \
    }

#define PELLORIN_TEST_MAIN(TestClass)                                                                             \
    PELLORIN_REGISTER_TEST_CLASS(TestClass, ::pellorin::testing::TestApplicationKind::programDefault)
#define PELLORIN_TEST_GUILESS_MAIN(TestClass)                                                                     \
    PELLORIN_REGISTER_TEST_CLASS(TestClass, ::pellorin::testing::TestApplicationKind::guiless)
