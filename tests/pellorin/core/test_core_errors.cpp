/*
 * Checks how thrown values held in an exception_ptr become one line of text for the user, and that
 * providers show that same line. The data slot fills a table of functions that throw;
 * failureMessage calls the one in its row, catches what comes out and compares the text. The last
 * slot installs the resolver for providers, reads an error through AsyncValue, then clears the
 * resolver again.
 */
#include "async/timeout.h"
#include "backend/errors.h"
#include "core/errors/app_error.h"
#include "state/async_value.h"

#include "test_registry.h"

#include <functional>

#include "test_registry.h"

using namespace pellorin;

class TestCoreErrors : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void failureMessage_data() {
        QTest::addColumn<std::function<void()>>("fail");
        QTest::addColumn<QString>("message");
        QTest::newRow("app error") << std::function<void()>([] { throw AppError("Only administrators may do that."); })
                                   << "Only administrators may do that.";
        QTest::newRow("backend refusal: its message, not its text form") << std::function<void()>([] {
            throw backend::PostgrestError("23505", "duplicate key value", "Key (email)", "", 409);
        }) << "duplicate key value";
        QTest::newRow("auth refusal") << std::function<void()>([] {
            throw backend::AuthError("Invalid login credentials", 400, "invalid_credentials");
        }) << "Invalid login credentials";
        QTest::newRow("time limit: its message")
            << std::function<void()>([] { throw async::TimeoutError("Saving took too long."); })
            << "Saving took too long.";
        QTest::newRow("any other exception: its text")
            << std::function<void()>([] { throw std::runtime_error("disk full"); }) << "disk full";
        // C++ can throw an int, which has no what() to read, so a fixed text stands in.
        QTest::newRow("not an exception") << std::function<void()>([] { throw 42; }) << "Unknown error";
    }

    void failureMessage() {
        QFETCH(std::function<void()>, fail);
        QFETCH(QString, message);
        std::exception_ptr error;
        try {
            fail();
        } catch (...) {
            error = std::current_exception();
        }
        QCOMPARE(pellorin::failureMessage(error), message);
        // A null pointer means nothing failed, so the text is empty, not "Unknown error".
        QCOMPARE(pellorin::failureMessage(std::exception_ptr()), QString());
    }

    void providersShowTheSameMessage() {
        const auto error = std::make_exception_ptr(backend::PostgrestError("42501", "permission denied", "", "", 403));
        useFailureMessageForProviders();
        QCOMPARE(state::AsyncValue<int>::error(error).errorMessage(), QString("permission denied"));
        // The resolver belongs to no single AsyncValue, so it is cleared here. Without it the same
        // error shows its text form, type name first.
        state::setErrorMessageResolver({});
        QVERIFY(state::AsyncValue<int>::error(error).errorMessage().startsWith("PostgrestException("));
    }
};

PELLORIN_TEST_MAIN(TestCoreErrors)
#include "test_core_errors.moc"
