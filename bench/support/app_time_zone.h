#pragma once

#include <QtGlobal>

namespace pellorin::bench {

// The desktop host names the system zone file in TZ at start-up when TZ is unset, so the C library
// reads the zone once instead of checking /etc/localtime on every local-time conversion. Benchmarks
// call this first in main() so that date-heavy work is measured as the app runs it.
inline void useAppTimeZone() {
    if (!qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", ":/etc/localtime");
    }
}

} // namespace pellorin::bench
