#pragma once

namespace pellorin {

// Puts the settings page on its route.
void registerSettingsPages();

} // namespace pellorin
