#pragma once

#include "features/labour/domain/labour_commercial_plan.h"
#include "features/labour/domain/labour_programme_calendar.h"
#include "model/labour/domain/project_labour_model.h"
#include "model/projects/domain/project.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin::labour {

// The operations plan of the labour model page: which weeks it shows, what its figures count and
// how its dialogs change the model. Pure functions; the edits change the model in place.

// The most weeks a project's own dates lay out when nothing else names any.
inline constexpr int labourWeeksFromDatesLimit = 104;
// The most operatives one week of a plan holds.
inline constexpr int labourMaxOperatives = 999;

// The ascending Mondays either view shows (and the operations PDF prints), without repeats. The
// commercial view (`commercial`, with `statementId`) starts from the programme's and the planning
// weeks and every role's forecast plan for the statement; otherwise, and when that names none: the
// programme's weeks, else the planning weeks, else every week the plans, entries and overrides name,
// else every Monday from the project's start to its hand-over (proposed, else forecast), at most 104.
QList<QDate> labourProjectWeeks(const ProjectLabourModel &model, const LabourProgrammeCalendar &calendar,
                                const Project &project, bool commercial = false, const QString &statementId = {});

// The days any role works in the week (a role without a plan for it counts Monday to Friday); with
// none, the programme's working days of the week, else Monday to Friday.
QList<int> labourWorkingDaysForWeek(const ProjectLabourModel &model, const LabourProgrammeCalendar &calendar,
                                    const QDate &week);
// "Planned working days": the days of labourWorkingDaysForWeek summed over the weeks.
int labourPlannedWorkingDays(const ProjectLabourModel &model, const LabourProgrammeCalendar &calendar,
                             const QList<QDate> &weeks);
int labourTotalOperativeDays(const ProjectLabourModel &model);
int labourTotalWeekendOperativeDays(const ProjectLabourModel &model);

// "MON–SUN", "MON–SAT", "MON–FRI" for those exact runs; otherwise one letter a day, ascending,
// joined by " · " ("M · W · F"); empty for no days.
QString labourDaysText(const QList<int> &days);

// A new labour type named `name` (trimmed), appended; none for a blank name. In the operations view
// it gets an empty commercial plan under every statement some role is priced in, so that those
// plans do not take over its operational weeks; in the commercial view the statement's plan is
// ensured for it.
std::optional<QString> addLabourRole(ProjectLabourModel &model, const QString &name, bool commercial,
                                     const QString &statementId);
// A blank name keeps the present one.
void renameLabourRole(ProjectLabourModel &model, const QString &roleId, const QString &name);
// The role goes with every plan and costing of it; actual entries and forecast overrides stay.
bool removeLabourRole(ProjectLabourModel &model, const QString &roleId);

// The week dialog's figures: the operatives field read as a whole number (anything else reads 0).
int labourOperativesFromText(const QString &text);
// "3 operatives × 5 days = 15 operative days", or "No allowance this week." for 0.
QString labourWeekSummary(int quantity, int dayCount);

// What the week dialog of a role and week opens with: the proposal's week when reviewing one; in
// the commercial view the role's forecast week for the statement; else its operational week. A
// week without operatives opens on the programme's working days of the week, else Monday to Friday.
LabourWeekPlan labourWeekDialogStart(const LabourRolePlan &role, const QDate &week,
                                     const LabourProgrammeCalendar &calendar, bool commercial,
                                     const QString &statementId,
                                     const std::optional<LabourExtensionProposal> &proposal = std::nullopt);

// Keeps the weeks on screen as the model's planning weeks when it holds none: weeks laid out from the
// project's dates would otherwise give way to the few weeks the first edit names. False when the
// model already holds planning weeks or there are no weeks.
bool keepLabourPlanningWeeks(ProjectLabourModel &model, const QList<QDate> &shownWeeks);

// What the week dialog saves.
struct LabourWeekEdit {
    QString roleId;
    QDate week;
    int quantity = 0;
    QList<int> days;
};

// Stores the edit in the role's operational plan (operations view), its extension plan for the
// statement (an extension week) or its commercial plan for the statement (ensured first): at most
// 999 operatives on the chosen days, or no entry at all for 0 or fewer. An extension week is then
// marked reviewed with the proposal it was opened with (else the role's operational week). False
// when the role is not in the model.
bool applyLabourWeekEdit(ProjectLabourModel &model, const LabourWeekEdit &edit, bool commercial,
                         const QString &statementId, bool extensionWeek,
                         const std::optional<LabourExtensionProposal> &proposal = std::nullopt);

} // namespace pellorin::labour
