#pragma once

#include "model/labour/domain/project_labour_model.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

namespace pellorin::labour {

// Keeping a statement's priced labour plan in step with the site team's operational plan: the
// plan is copied once per role and statement, the statement's baseline end is frozen the first
// time any week is known, and operational labour after that end is offered as an extension until
// someone reviews it in its present form. Every function changes the model in place; a true
// result means the model changed and needs saving.

// Operational labour after a statement's baseline end: the role and its operational week (the
// zero week where the plan holds none).
struct LabourExtensionProposal {
    LabourRolePlan role;
    LabourWeekPlan week;

    // "3:1,2,3,4,5": the week's quantity and working days; a review holds the one it saw.
    QString fingerprint() const { return week.fingerprint(); }
    // "<statement>|<role id>|<week key>".
    QString reviewKey(const QString &statementId) const;
};

// Stores the statement's baseline end once: the latest week of the planning weeks and of every
// role's commercial plan for the statement (its operational weeks when it has none), weeks of 0
// operatives included. False when an end is already stored or no week is known.
bool freezeCommercialBaselineEnd(ProjectLabourModel &model, const QString &statementId);

// Freezes the baseline end; makes the statement the allowance statement when there is none (and
// moves it from "loi-works" to "main-works"); gives every role without a commercial plan for the
// statement a copy of its operational weeks up to the baseline end (all of them without an end).
bool ensureCommercialLabourPlan(ProjectLabourModel &model, const QString &statementId);

// Operational weeks after the statement's baseline end whose present fingerprint is not the
// reviewed one, plus accepted extension weeks whose operational labour has fallen to none; by
// week, then role name. None without a baseline end.
QList<LabourExtensionProposal> labourExtensionProposals(const ProjectLabourModel &model, const QString &statementId);

// Records the proposal's present fingerprint, so it is offered again only once the week changes.
void reviewLabourExtension(ProjectLabourModel &model, const QString &statementId,
                           const LabourExtensionProposal &proposal);

// Whether the date's week lies after the statement's baseline end (never without one).
bool isLabourExtensionWeek(const ProjectLabourModel &model, const QString &statementId, const QDate &date);

// Lays the operational plan on the programme's new weeks: a week in both keeps its own operatives,
// a new week takes those of the old week at the same position, dropped weeks lose theirs; working
// days follow `workingDays` of the new week, keeping a planned Saturday or Sunday. Freezes the
// baseline end of every statement with a commercial plan first; never touches commercial or
// extension weeks, costings, entries or overrides. False when there are no new weeks or the
// stored planning weeks are already these.
bool rebaseLabourPlanningWeeks(ProjectLabourModel &model, const QList<QDate> &weeks,
                               const std::function<QList<int>(const QDate &)> &workingDays);

} // namespace pellorin::labour
