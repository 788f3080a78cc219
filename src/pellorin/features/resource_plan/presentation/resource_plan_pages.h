#pragma once

namespace pellorin {

// Registers the company resource plan on its route.
void registerResourcePlanPages();

} // namespace pellorin
