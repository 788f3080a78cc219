/*
 * Defines the logging category under which the photo loader's warnings appear.
 */
#include "model/records/data/records_logging.h"

Q_LOGGING_CATEGORY(lcRecords, "pellorin.records")
