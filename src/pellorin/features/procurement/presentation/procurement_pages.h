#pragma once

namespace pellorin::procurement {

// Puts the commercial screens on their routes: the procurement schedule.
void registerProcurementPages();

} // namespace pellorin::procurement
