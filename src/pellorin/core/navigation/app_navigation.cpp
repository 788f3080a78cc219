/*
 * Keeps one process-wide pointer to the navigation in use, not owned, null until set.
 */
#include "core/navigation/app_navigation.h"

namespace pellorin {

namespace {
AppNavigation *installed = nullptr;
}

AppNavigation *AppNavigation::current() { return installed; }

void AppNavigation::setCurrent(AppNavigation *navigation) { installed = navigation; }

} // namespace pellorin
