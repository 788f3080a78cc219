#pragma once

namespace pellorin::permissions {

// Puts the team access page on its route.
void registerPermissionsPages();

} // namespace pellorin::permissions
