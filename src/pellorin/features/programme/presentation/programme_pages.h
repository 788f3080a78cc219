#pragma once

namespace pellorin {

// Registers the programme screens on their routes: the module set-up page behind a project's
// "/programme" and "/variations" addresses.
void registerProgrammePages();

} // namespace pellorin
