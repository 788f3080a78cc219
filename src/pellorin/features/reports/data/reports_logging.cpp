/*
 * Defines the Qt logging category of the reports code, named "pellorin.reports".
 */
#include "features/reports/data/reports_logging.h"

Q_LOGGING_CATEGORY(lcReports, "pellorin.reports")
