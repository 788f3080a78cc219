#pragma once

namespace pellorin::settings {

// Puts the settings page on its route.
void registerSettingsPages();

} // namespace pellorin::settings
