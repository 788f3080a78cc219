/*
 * Defines the log category that the portal's failed reads report to.
 */
#include "features/admin/data/admin_logging.h"

Q_LOGGING_CATEGORY(lcAdmin, "pellorin.admin")
