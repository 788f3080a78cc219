#pragma once

#include "core/session/access_records.h"
#include "model/programme/domain/master_programme_people.h"
#include "model/programme/domain/master_programme_row.h"

#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace pellorin::master_programme {

// What the company master programme shows of its rows: a status, optionally one person of the
// project team, and a free-text search. None of it is stored.

enum class MasterProgrammeFilter { all, planned, live, defectsPeriod };
inline constexpr std::array<MasterProgrammeFilter, 4> allMasterProgrammeFilters{
    MasterProgrammeFilter::all, MasterProgrammeFilter::planned, MasterProgrammeFilter::live,
    MasterProgrammeFilter::defectsPeriod};
// "All current", "Planned", "Live", "Defects Period".
QString masterProgrammeFilterLabel(MasterProgrammeFilter filter);

struct MasterProgrammeView {
    MasterProgrammeFilter filter = MasterProgrammeFilter::all;
    std::optional<ResourcePersonFilter> team;
    QString search; // as typed; compared trimmed and lower-cased
};

// Whether the row passes the status filter, the team filter and the search. The search looks in the
// names, job number, stored and shown purchase-order state, cover managers, status label, the
// start and finish as "dd/MM/yyyy" and both progress figures.
bool isMasterProgrammeRowVisible(const MasterProgrammeProjectRow &row, const MasterProgrammeView &view);
// The rows that pass, in the given order.
QList<MasterProgrammeProjectRow> masterProgrammeVisibleRows(const QList<MasterProgrammeProjectRow> &rows,
                                                            const MasterProgrammeView &view);

// Company managers, company administrators and members with the programme right edit the master
// programme; without a member record nobody does.
bool isMasterProgrammeEditor(const std::optional<WorkspaceMember> &member);
// Only company managers and administrators add projects from it, whatever their programme right.
bool mayAddProjectsFromMasterProgramme(const std::optional<WorkspaceMember> &member);

// The chart window always starts on the Monday of a week, moved by whole calendar weeks.
QDate masterProgrammeWindowStart(const QDate &anyDay);
QDate masterProgrammeWindowMovedBy(const QDate &start, int weeks);
// A week column's caption: "w/c 06 Jan".
QString masterProgrammeWeekCaption(const QDate &monday);

} // namespace pellorin::master_programme
