#pragma once

namespace pellorin::team_plan {

// Registers the "Team Plan" screen on its route, with the week and the return address it was
// opened with.
void registerTeamPlanPages();

} // namespace pellorin::team_plan
