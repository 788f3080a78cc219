/*
 * Defines the logging category through which dashboard messages can be filtered as
 * "pellorin.dashboard".
 */
#include "features/dashboard/data/dashboard_logging.h"

Q_LOGGING_CATEGORY(lcDashboard, "pellorin.dashboard")
