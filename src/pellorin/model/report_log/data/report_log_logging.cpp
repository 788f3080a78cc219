/*
 * Defines lcReportLog, the logging category named "pellorin.report_log".
 */
#include "model/report_log/data/report_log_logging.h"

Q_LOGGING_CATEGORY(lcReportLog, "pellorin.report_log")
