#pragma once

// The test classes of one folder share one program: each source registers its class under the
// source file's name, and the program's main runs the class named on its command line (or all of
// them), so CTest still reports every class as a test of its own.

#include "test_classes.h"

#include <QtTest/QTest>

#define PELLORIN_REGISTER_TEST_CLASS(TestClass, kind) \
    namespace { \
    const int pellorinRegistered##TestClass = ::pellorin::testing::registerTestClass( \
        __FILE__, kind, &QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain) < TestClass >, \
        [](int argc, char **argv) { \
            TestClass testObject; \
            QTEST_SET_MAIN_SOURCE_PATH \
            return QTest::qExec(&testObject, argc, argv); \
        }); \
    }

// As QTEST_MAIN: the class runs under the application object its program's Qt modules call for.
#define PELLORIN_TEST_MAIN(TestClass) \
    PELLORIN_REGISTER_TEST_CLASS(TestClass, ::pellorin::testing::TestApplicationKind::programDefault)
// As QTEST_GUILESS_MAIN: the class runs under a plain QCoreApplication.
#define PELLORIN_TEST_GUILESS_MAIN(TestClass) \
    PELLORIN_REGISTER_TEST_CLASS(TestClass, ::pellorin::testing::TestApplicationKind::guiless)
