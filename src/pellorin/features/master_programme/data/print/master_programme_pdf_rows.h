#pragma once

#include "model/programme/data/master_programme_resource_repository.h"
#include "model/programme/domain/master_programme_pdf_records.h"
#include "model/programme/domain/master_programme_row.h"
#include "model/programme/domain/resource_cover_periods.h"

#include <QList>
#include <QStringList>

namespace pellorin::master_programme {

// The master programme PDF's rows from the lines the page shows: earliest start first (lines that
// start together keep their order), each with its effective cover after leave without placeholder
// managers, its people without placeholders and a value for every custom column ("" for none).
QList<MasterProgrammePdfRow> masterProgrammePdfRows(QList<MasterProgrammeProjectRow> shown,
                                                    const QList<ResourceLeavePeriod> &leave,
                                                    const MasterProgrammeResourceData &resources);
// The custom columns' names in display order.
QStringList masterProgrammePdfColumns(const MasterProgrammeResourceData &resources);

} // namespace pellorin::master_programme
