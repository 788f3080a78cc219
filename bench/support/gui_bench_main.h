#pragma once

#include "support/app_time_zone.h"

#include <QGuiApplication>

namespace pellorin::bench {

// The body of main() for benchmarks that need a GUI application (fonts, images, PDF writing): the
// app's time zone, the offscreen platform unless another is named, then the benchmarks.
inline int runGuiBenchmarksInAppTimeZone(int argc, char **argv) {
    useAppTimeZone();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    return runBenchmarksInAppTimeZone(argc, argv);
}

} // namespace pellorin::bench
