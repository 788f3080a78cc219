#pragma once

namespace pellorin {

// Puts the site app's page under its route names.
void registerSitePages();

} // namespace pellorin
