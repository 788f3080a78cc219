#pragma once

// Runs a test's cases in a given time zone (local days, clock changes) and puts the process's own
// zone back afterwards.

#include <QByteArray>

#include <ctime>

namespace pellorin::testing {

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char *zone) : m_saved(qgetenv("TZ")), m_hadZone(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone() {
        if (m_hadZone) {
            qputenv("TZ", m_saved);
        } else {
            qunsetenv("TZ");
        }
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    QByteArray m_saved;
    bool m_hadZone;
};

} // namespace pellorin::testing
