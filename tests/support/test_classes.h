#pragma once

// The registry of a test program's classes, apart from Qt Test so that the program's main stays
// cheap to compile.

#include <functional>

namespace pellorin::testing {

using TestClassRunner = std::function<int(int argc, char **argv)>;

// Which application object a class runs under.
enum class TestApplicationKind { programDefault, guiless };

// Registers a class under `sourceFile`'s base name without extension. `initMain` runs before the
// application object exists, as Qt Test's own main does. Returns a dummy for static initialisation.
int registerTestClass(const char *sourceFile, TestApplicationKind kind, void (*initMain)(), TestClassRunner run);

} // namespace pellorin::testing
