#pragma once

namespace pellorin {

// Puts the sign-in, sign-up, password and team access pages on their routes.
void registerAccountPages();

} // namespace pellorin
