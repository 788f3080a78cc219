#pragma once

namespace pellorin::health {

// The pages of the health check, registered under their names: "ProjectHealthCheckPage" (args "id"
// and "stage", the stage to open on).
void registerHealthPages();

} // namespace pellorin::health
