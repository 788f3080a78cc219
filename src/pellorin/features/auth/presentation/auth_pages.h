#pragma once

namespace pellorin::auth {

// Puts the sign-in, sign-up and password pages on their routes.
void registerAuthPages();

} // namespace pellorin::auth
