/*
 * Defines the logging category used for the permissions repository's debug messages.
 */
#include "model/members/data/permissions_logging.h"

Q_LOGGING_CATEGORY(lcPermissions, "pellorin.permissions")
