#pragma once

class QWidget;

namespace pellorin {

// The one child of a wrapper scope (a widget whose layout shows only what it wraps): replaces
// `current` with `next` in `scope`'s layout; the old child is deleted once the event loop returns.
void replaceScopeChild(QWidget *scope, QWidget *&current, QWidget *next);

} // namespace pellorin
