#pragma once

#include "support/app_time_zone.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QString>

#include <functional>

namespace pellorin::bench {

// The pages of a written PDF: its page objects (not the page tree, "/Pages").
inline int pdfPageCount(const QByteArray &pdf) {
    static const QRegularExpression pageObject(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    return int(QString::fromLatin1(pdf).count(pageObject));
}

// The body of main() for benchmarks that measure text or paint: a GUI application (QApplication for
// widgets) on the offscreen platform unless one is named, in the app's time zone setting.
template<typename Application = QGuiApplication>
inline int runGuiBenchmarks(int argc, char **argv, const std::function<void()> &prepare = {}) {
    useAppTimeZone();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    Application app(argc, argv);
    if (prepare) {
        prepare(); // what needs the application object, before the first benchmark
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace pellorin::bench
