#pragma once

namespace pellorin {

// Puts every feature's pages on their routes: each feature registers its own.
void registerAppPages();

// Lets the programme planner's "Export PDF" open the programme print options sheet with the active
// workspace's title-block defaults (part of registerAppPages).
void bindProgrammePrintSheet();

} // namespace pellorin
