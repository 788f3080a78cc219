#pragma once

namespace pellorin {

// Puts the delay log's pages on their routes.
void registerDelayLogPages();

} // namespace pellorin
