#pragma once

namespace pellorin {

// Registers the CVR screen under its route name.
void registerCvrPages();

} // namespace pellorin
