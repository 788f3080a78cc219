#pragma once

namespace pellorin {

// Puts the project screens on their routes.
void registerProjectsPages();

} // namespace pellorin
