#pragma once

// Backend clients of the live tests' own over the test backend, each with its session in memory.

#include "async/wait_for.h"
#include "backend/backend_client.h"
#include "backend/client_core.h"
#include "test_backend.h"

#include <QCoreApplication>
#include <QTest>
#include <memory>

namespace pellorin::testing {

inline backend::BackendClientOptions liveClientOptions() {
    backend::BackendClientOptions options;
    options.sessionStorage = std::make_shared<backend::MemorySessionStorage>();
    return options;
}

// A client of its own; signed in as `email` (with the tests' password) when one is given.
inline std::unique_ptr<backend::BackendClient> liveClient(const QString &email = {}) {
    auto client =
        std::make_unique<backend::BackendClient>(TestBackend::url(), TestBackend::anonKey(), liveClientOptions());
    if (!email.isEmpty()) {
        async::waitForTask(client->auth().signInWithPassword(email, testPassword));
    }
    return client;
}

// The process's one client, which the app's providers reach; endProcessClient() ends it.
inline backend::BackendClient *liveProcessClient() {
    return async::waitForTask(
        backend::BackendClient::initialize(TestBackend::url(), TestBackend::anonKey(), liveClientOptions()));
}

// Ends the process's client, if there is one, once nothing is waiting on its replies. An app
// destroyed mid-read leaves its reads under way; ended at once, the client would be freed under
// the callers those replies resume (the repositories hold it by reference, as the process's client
// outlives them in the app). A reply's caller may send another when it resumes, so the client is
// ended only after the queued events ran with nothing under way.
inline void endProcessClient() {
    using backend::BackendClient;
    if (!BackendClient::hasInstance()) {
        return;
    }
    const auto quiet = [] {
        QCoreApplication::processEvents();
        return BackendClient::instance().core()->transport().underWay() == 0;
    };
    // Longer than a request's own time limit, after which every reply has ended one way or another.
    const int limit = int(BackendClient::instance().httpTimeout().count()) + 5000;
    if (!QTest::qWaitFor([&] { return quiet() && quiet(); }, limit)) {
        qWarning("The process's client ended with requests still under way.");
    }
    BackendClient::resetInstance();
}

} // namespace pellorin::testing
