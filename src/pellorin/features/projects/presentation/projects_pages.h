#pragma once

namespace pellorin {

// The pages of the projects feature, registered under their names: "ProjectHealthCheckPage" (args
// "id" and "stage", the stage to open on).
void registerProjectsPages();

} // namespace pellorin
