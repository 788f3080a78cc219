#pragma once

namespace pellorin {

// Registers the company master programme on its route.
void registerMasterProgrammePages();

} // namespace pellorin
