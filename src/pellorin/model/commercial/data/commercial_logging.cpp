/*
 * Defines the logging category under which commercial messages are filtered and labelled.
 */
#include "model/commercial/data/commercial_logging.h"

Q_LOGGING_CATEGORY(lcCommercial, "pellorin.commercial")
