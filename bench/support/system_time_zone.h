#pragma once

#include <QtGlobal>

// The desktop host names the system zone file in TZ at start-up when TZ is unset (otherwise the C
// library checks /etc/localtime again on every local-time conversion); a benchmark that converts
// dates does the same first, so it measures what the app runs.
inline void useSystemTimeZoneFileLikeTheApp() {
    if (!qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", ":/etc/localtime");
    }
}
