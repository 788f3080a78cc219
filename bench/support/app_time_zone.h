#pragma once

#include <benchmark/benchmark.h>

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

// The body of a benchmark program's main() that needs nothing but the benchmarks.
inline int runBenchmarksInAppTimeZone(int argc, char **argv) {
    useAppTimeZone();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace pellorin::bench
