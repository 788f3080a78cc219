#pragma once

namespace pellorin::master_programme {

// Registers the company master programme on its route.
void registerMasterProgrammePages();

} // namespace pellorin::master_programme
