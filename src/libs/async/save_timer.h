#pragma once

// Qt first: the moc of a header that includes this one cannot read <chrono> before it.
#include <QtGlobal>

#include <chrono>
#include <functional>
#include <memory>

namespace pellorin::async {

// The one-shot timer an autosave waits on before it writes: each start replaces the pending one, so
// a burst of edits writes once, after the last. A test puts a hand-driven timer in its place.
class SaveTimer {
public:
    virtual ~SaveTimer() = default;
    // Replaces any pending start.
    virtual void start(std::chrono::milliseconds delay, std::function<void()> fire) = 0;
    virtual void cancel() = 0;
    // Whether a start is still pending.
    virtual bool isActive() const = 0;
};

// A SaveTimer on the event loop's clock.
std::unique_ptr<SaveTimer> makeSaveTimer();

} // namespace pellorin::async
