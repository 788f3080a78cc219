#pragma once

// Backend clients of the live tests' own over the test backend, each with its session in memory.

#include "async/wait_for.h"
#include "backend/backend_client.h"
#include "test_backend.h"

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

// The process's one client, which the app's providers reach; backend::BackendClient::resetInstance()
// ends it.
inline backend::BackendClient *liveProcessClient() {
    return async::waitForTask(
        backend::BackendClient::initialize(TestBackend::url(), TestBackend::anonKey(), liveClientOptions()));
}

} // namespace pellorin::testing
