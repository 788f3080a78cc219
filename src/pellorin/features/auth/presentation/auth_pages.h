#pragma once

namespace pellorin {

// Puts the sign-in, sign-up and password pages on their routes.
void registerAuthPages();

} // namespace pellorin
