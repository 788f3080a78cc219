/*
 * Defines the logging category that CVR code writes under, "pellorin.cvr".
 */
#include "features/cvr/data/cvr_logging.h"

Q_LOGGING_CATEGORY(lcCvr, "pellorin.cvr")
