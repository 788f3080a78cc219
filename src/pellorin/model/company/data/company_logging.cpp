/*
 * Defines the category whose messages logging rules select as "pellorin.company".
 */
#include "model/company/data/company_logging.h"

Q_LOGGING_CATEGORY(lcCompany, "pellorin.company")
