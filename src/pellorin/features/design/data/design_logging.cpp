/*
 * Defines the logging category whose messages are filtered as "pellorin.design".
 */
#include "features/design/data/design_logging.h"

Q_LOGGING_CATEGORY(lcDesign, "pellorin.design")
