#pragma once

namespace pellorin::planner {

// Registers the project programme's screens on their routes: the module set-up page behind a
// project's "/programme" and "/variations" addresses, and the programme builder.
void registerPlannerPages();

} // namespace pellorin::planner
