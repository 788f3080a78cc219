#pragma once

#include <QLoggingCategory>

// The company defaults' log: failures a background read or save cannot show to the user are written here.
Q_DECLARE_LOGGING_CATEGORY(lcCompany)
