/*
 * Clamps the summed fit components, so -5 gives 0 and 130 gives 100.
 */
#include "model/preconstruction/domain/intelligence_opportunity.h"

#include <algorithm>

namespace pellorin {

int FitBreakdown::score() const { return std::clamp(total(), 0, 100); }

} // namespace pellorin
