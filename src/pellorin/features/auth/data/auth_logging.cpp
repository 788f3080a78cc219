/*
 * Defines the lcAuth logging category, which can be filtered by the name pellorin.auth.
 */
#include "features/auth/data/auth_logging.h"

Q_LOGGING_CATEGORY(lcAuth, "pellorin.auth")
