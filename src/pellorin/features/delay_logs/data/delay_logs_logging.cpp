/*
 * Defines the logging category whose messages are filtered as "pellorin.delay_logs".
 */
#include "features/delay_logs/data/delay_logs_logging.h"

Q_LOGGING_CATEGORY(lcDelayLogs, "pellorin.delay_logs")
