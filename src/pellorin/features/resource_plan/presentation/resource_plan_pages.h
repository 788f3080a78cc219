#pragma once

namespace pellorin::resource_plan {

// Registers the company resource plan on its route.
void registerResourcePlanPages();

} // namespace pellorin::resource_plan
