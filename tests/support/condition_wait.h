#pragma once

// Waits for a condition the way QTest::qWaitFor does (the event loop runs until it holds or time
// runs out) and, when time runs out, fails the running test at the caller's line with a message
// that names what it waited for: "timed out after 5000 ms waiting for the project list to load".
// A wait that timed out is never silently followed by the rest of the test, which would fail later
// on a null pointer or an empty list far from the cause:
// - in a test function, PELLORIN_WAIT_FOR(condition, what[, timeoutMs]) returns from it, as QVERIFY;
// - in a helper that returns a value, `if (!waitFor(...)) return nullptr;` (the result cannot be
//   ignored) and the caller checks what the helper returned.
// `what` completes "waiting for ...": say what should happen, not how it is checked.

#include <QAnyStringView>
#include <QByteArray>
#include <QtTest/QTest>

#include <utility>

namespace pellorin::testing {

// As QTest::qWaitFor's own default.
inline constexpr int defaultWaitMs = 5000;

// `file` and `line` are the caller's: default arguments are taken where the call is written. (The
// builtins, not std::source_location, which the clang of the build's static checks does not have.)
template<typename Condition>
[[nodiscard]] bool waitFor(Condition condition, QAnyStringView what, int timeoutMs = defaultWaitMs,
                           const char *file = __builtin_FILE(), int line = __builtin_LINE()) {
    if (QTest::qWaitFor(std::move(condition), timeoutMs)) {
        return true;
    }
    const QByteArray message =
        "timed out after " + QByteArray::number(timeoutMs) + " ms waiting for " + what.toString().toUtf8();
    QTest::qFail(message.constData(), file, line);
    return false;
}

} // namespace pellorin::testing

// Waits as waitFor and, when time runs out, fails and returns from the (void) test function.
#define PELLORIN_WAIT_FOR(...) \
    do { \
        if (!::pellorin::testing::waitFor(__VA_ARGS__)) { \
            return; \
        } \
    } while (false)
