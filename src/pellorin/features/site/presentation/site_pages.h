#pragma once

namespace pellorin::site {

// Puts the site app's page under its route names.
void registerSitePages();

} // namespace pellorin::site
