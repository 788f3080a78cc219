/*
 * Defines the lcSite category, whose messages appear under the name "pellorin.site".
 */
#include "features/site/data/site_logging.h"

Q_LOGGING_CATEGORY(lcSite, "pellorin.site")
