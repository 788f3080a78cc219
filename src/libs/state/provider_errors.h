#pragma once

#include <stdexcept>

namespace pellorin::state {

// A provider watched itself, directly or through others.
class CircularDependencyError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// The provider (or its container) was disposed while someone waited for it.
class ProviderDisposedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace pellorin::state
