#pragma once

#include <QString>

namespace pellorin {

// What the labour model offers one CVR labour line. The labour model builds these from its role
// plans, actual entries and forecast; until it lives in the app, callers build them themselves.
struct LabourCvrSource {
    QString sourceKey;     // "labour-trade:" + the labour trade key
    QString name;          // the trade as first written
    double budget = 0;     // pounds
    double actualCost = 0; // pounds
    double forecast = 0;   // pounds
};

// The labour trade key: trimmed, lower case, the word "agency" dropped, each run of other characters
// than a-z and 0-9 as "-", no "-" at either end; the site manager spellings are one key.
QString normaliseLabourTrade(const QString &trade);

} // namespace pellorin
