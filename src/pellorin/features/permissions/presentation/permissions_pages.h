#pragma once

namespace pellorin {

// Puts the team access page on its route.
void registerPermissionsPages();

} // namespace pellorin
