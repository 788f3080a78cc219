#pragma once

#include <QString>

namespace pellorin {

// The backend's address and publishable key, fixed when the app is built (CMake cache values
// PELLORIN_BACKEND_URL and PELLORIN_BACKEND_ANON_KEY). The key is the one the backend issues for
// client applications; it is not a secret, but it is still never logged.
struct AppConfig {
    QString backendUrl;
    QString backendAnonKey;

    static AppConfig built();
    bool hasBackendConfig() const { return !backendUrl.trimmed().isEmpty() && !backendAnonKey.trimmed().isEmpty(); }
};

} // namespace pellorin
