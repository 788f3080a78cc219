#pragma once

namespace pellorin {

// Puts the commercial screens on their routes: the procurement schedule.
void registerProcurementPages();

} // namespace pellorin
