#pragma once

#include <QtGlobal>

#include <benchmark/benchmark.h>

// The desktop host names the system zone file in TZ at start-up when TZ is unset (otherwise the C
// library checks /etc/localtime again on every local-time conversion); a benchmark that converts
// dates does the same first, so it measures what the app runs.
inline void useSystemTimeZoneFileLikeTheApp() {
    if (!qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", ":/etc/localtime");
    }
}

// The body of a benchmark program's main: TZ as the app sets it, then every benchmark.
inline int runBenchmarksLikeTheApp(int argc, char **argv) {
    useSystemTimeZoneFileLikeTheApp();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
