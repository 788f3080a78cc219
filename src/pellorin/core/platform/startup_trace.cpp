/*
 * Prints one line with a monotonic time when a phase is first reached, and remembers the printed
 * names so that repeats stay silent.
 */
#include "core/platform/startup_trace.h"

#include <QElapsedTimer>
#include <QSet>
#include <QtGlobal>

#include <cstdio>
#include <cstring>

namespace pellorin {

void markStartupPhase(const char *phase) {
    static const bool tracing = qEnvironmentVariableIsSet("PELLORIN_STARTUP_TRACE");
    if (!tracing) {
        return;
    }
    // Phases are reached on the GUI thread only.
    static QSet<QByteArray> marked;
    const QByteArray name(phase);
    if (marked.contains(name)) {
        return;
    }
    marked.insert(name);
    QElapsedTimer clock;
    clock.start();
    std::fprintf(stdout, "startup %s %lld\n", phase, static_cast<long long>(clock.msecsSinceReference()));
    // Standard output sent to a pipe is buffered, so the line is pushed out at once.
    std::fflush(stdout);
}

} // namespace pellorin
