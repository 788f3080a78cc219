#pragma once

// Start-up phases, reported for the start-up benchmark. With PELLORIN_STARTUP_TRACE set, each phase's
// first mark prints "startup <phase> <ms>" on standard output, where <ms> is read from the monotonic
// clock that QElapsedTimer::msecsSinceReference uses, so the launching process can subtract the time
// it started us. Without the variable a mark costs one cached flag test.

namespace pellorin {

// Marks `phase` (a literal) the first time it is reached; later marks of the same phase are ignored.
void markStartupPhase(const char *phase);

} // namespace pellorin
