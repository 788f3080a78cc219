/*
 * Defines the logging category that filter rules address as "pellorin.settings".
 */
#include "features/settings/data/settings_logging.h"

Q_LOGGING_CATEGORY(lcSettings, "pellorin.settings")
