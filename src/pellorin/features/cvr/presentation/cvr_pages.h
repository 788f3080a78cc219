#pragma once

namespace pellorin::cvr {

// Registers the CVR screen under its route name.
void registerCvrPages();

} // namespace pellorin::cvr
