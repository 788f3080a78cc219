#pragma once

namespace pellorin {

// Registers the commercial screens under their route names.
void registerCommercialPages();

} // namespace pellorin
