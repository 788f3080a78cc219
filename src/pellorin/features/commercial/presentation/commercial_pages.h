#pragma once

namespace pellorin::commercial {

// Registers the commercial screens under their route names.
void registerCommercialPages();

} // namespace pellorin::commercial
