#pragma once
// Renders a checked plan as one SQL statement and its parameters. Pure: no catalog, no database.
// Identifiers come from the plan (checked against the catalog) and are quoted; every value a
// client sent is a bound parameter; JSON array indexes are printed from their parsed integers.
//
// A statement answers one row: the rows as JSON array text, their count, and (for reads that
// asked for it) the total count of matching rows. A read of known columns without a total answers
// its rows instead, each value's text to be written as JSON by the type the result names.

#include "pg.h"
#include "rest_plan.h"

namespace localbase::rest {

struct Statement {
    QByteArray text;
    PgParams params;
    bool textRows = false; // answers the rows themselves
};

Statement renderRead(const ReadPlan &plan, bool countTotal);
Statement renderMutation(const MutatePlan &plan);
Statement renderCall(const CallPlan &plan);

} // namespace localbase::rest
