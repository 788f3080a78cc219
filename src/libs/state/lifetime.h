#pragma once

namespace pellorin::state {

// How long a container keeps a provider's state. KeepAlive: until the container goes. AutoDispose:
// until nothing watches or listens to it and no keepAlive() link holds it, checked after the
// current event-loop turn; its value is then gone.
enum class Lifetime { KeepAlive, AutoDispose };

} // namespace pellorin::state
