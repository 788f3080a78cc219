/*
 * Defines the logging category for report options, named pellorin.report_options.
 */
#include "features/report_options/data/report_options_logging.h"

Q_LOGGING_CATEGORY(lcReportOptions, "pellorin.report_options")
