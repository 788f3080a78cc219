#pragma once

#include <QPointer>

namespace pellorin::async {

// A coroutine that touches a widget after a suspension takes a guard before its first co_await and
// checks it after each one; a closed page simply ends the coroutine:
//
//     auto guard = guardOf(this);
//     auto rows = co_await repository.load();
//     if (!guard) co_return;
//     guard->showRows(rows);
//
// Never capture a raw `this` across a suspension.
template<typename W>
QPointer<W> guardOf(W *widget) {
    return QPointer<W>(widget);
}

} // namespace pellorin::async
