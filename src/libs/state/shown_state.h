#pragma once

#include "state/async_value.h"

#include <functional>

namespace pellorin::state {

// Whether a screen that shows `before` would show exactly the same for `after`: the same data (by
// `same`) or both without data, and the same error. Loading is not compared: a reload keeps the
// data it had, so a screen that shows its data while reloading shows nothing new until the answer
// differs. Screens use it to leave their widgets (scroll, selection, focus) alone on a refresh that
// brought back what they already show.
template<typename T, typename Same = std::equal_to<T>>
bool showsSame(const AsyncValue<T> &before, const AsyncValue<T> &after, Same same = {}) {
    if (before.hasValue() != after.hasValue() || before.hasError() != after.hasError()) {
        return false;
    }
    if (before.hasError() && before.errorMessage() != after.errorMessage()) {
        return false;
    }
    return !before.hasValue() || same(before.value(), after.value());
}

} // namespace pellorin::state
