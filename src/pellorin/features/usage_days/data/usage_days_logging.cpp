/*
 * Defines the logging category under which usage-day messages are filtered and labelled.
 */
#include "features/usage_days/data/usage_days_logging.h"

Q_LOGGING_CATEGORY(lcUsageDays, "pellorin.usage_days")
