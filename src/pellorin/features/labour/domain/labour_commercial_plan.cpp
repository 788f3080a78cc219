/*
 * Divides the roles' operational weeks at a baseline end held per statement: weeks up to the end
 * are copied into the statement's commercial plan, later ones are returned as proposals. The end
 * is stored as a week key, so weeks are compared with it as text. It is frozen before plans are
 * copied or operational weeks are moved, because it is derived from those same weeks. Proposals
 * are worked out afresh on each call; what the model keeps is the fingerprint of a reviewed one,
 * which holds it back while the week still looks the same.
 */
#include "features/labour/domain/labour_commercial_plan.h"

#include <QSet>

#include <algorithm>

namespace pellorin::labour {

namespace {

const QString commercialLoiWorks = QStringLiteral("loi-works");
const QString commercialMainWorks = QStringLiteral("main-works");

// The distinct Mondays of the dates, ascending.
QList<QDate> commercialMondays(const QList<QDate> &dates) {
    // Invalid dates are left out, so the result can be empty even when the input is not. A
    // Wednesday and a Friday of one week become a single Monday.
    QList<QDate> mondays;
    mondays.reserve(dates.size());
    for (const QDate &date : dates) {
        if (date.isValid()) {
            mondays.append(labourMondayOf(date));
        }
    }
    std::sort(mondays.begin(), mondays.end());
    // std::unique drops adjacent repeats only, so the sort has to come first.
    mondays.erase(std::unique(mondays.begin(), mondays.end()), mondays.end());
    return mondays;
}

QStringList commercialWeekKeys(const QList<QDate> &mondays) {
    QStringList keys;
    keys.reserve(mondays.size());
    for (const QDate &monday : mondays) {
        keys.append(labourWeekKey(monday));
    }
    return keys;
}

} // namespace

QString LabourExtensionProposal::reviewKey(const QString &statementId) const {
    return statementId + u'|' + role.id + u'|' + labourWeekKey(week.weekStart);
}

bool freezeCommercialBaselineEnd(ProjectLabourModel &model, const QString &statementId) {
    // The first stored end wins: weeks added to the plan later never move it.
    if (model.commercialBaselineEnds.contains(statementId)) {
        return false;
    }
    QString latest;
    const auto consider = [&latest](const QDate &week) {
        const QString key = labourWeekKey(week);
        // The keys are compared as text, which relies on them sorting in date order.
        if (latest.isEmpty() || key > latest) {
            latest = key;
        }
    };
    for (const QDate &week : model.planningWeeks) {
        consider(week);
    }
    for (const LabourRolePlan &role : model.roles) {
        for (const LabourWeekPlan &plan : role.commercialPlan(statementId)) {
            consider(plan.weekStart);
        }
    }
    // Nothing is stored without a known week, so a later call can still set the end.
    if (latest.isEmpty()) {
        return false;
    }
    model.commercialBaselineEnds.insert(statementId, latest);
    return true;
}

bool ensureCommercialLabourPlan(ProjectLabourModel &model, const QString &statementId) {
    // This has to run before the copying below, which reads the stored end to decide how far to
    // copy.
    bool changed = freezeCommercialBaselineEnd(model, statementId);
    // The allowance moves in one direction: once it stands on "main-works", a call for "loi-works"
    // leaves it there.
    if (!model.commercialAllowanceStatementId ||
        (statementId == commercialMainWorks && *model.commercialAllowanceStatementId == commercialLoiWorks)) {
        model.commercialAllowanceStatementId = statementId;
        changed = true;
    }
    const auto end = model.commercialBaselineEnds.constFind(statementId);
    const bool hasEnd = end != model.commercialBaselineEnds.cend();
    for (LabourRolePlan &role : model.roles) {
        // The presence of the key decides, not its contents: an empty plan counts as a plan and is
        // not filled. addLabourRole relies on this to keep a new operational role out of plans
        // that are already priced.
        if (role.commercialWeeks.contains(statementId)) {
            continue;
        }
        LabourWeekMap copy;
        for (const LabourWeekPlan &plan : role.weeks) {
            // The end itself is included. With operational weeks 8 to 12 and an end at week 10,
            // weeks 8, 9 and 10 are copied, and 11 and 12 are left for labourExtensionProposals.
            if (!hasEnd || labourWeekKey(plan.weekStart) <= *end) {
                copy.insert(plan);
            }
        }
        role.commercialWeeks.insert(statementId, copy);
        changed = true;
    }
    return changed;
}

QList<LabourExtensionProposal> labourExtensionProposals(const ProjectLabourModel &model, const QString &statementId) {
    QList<LabourExtensionProposal> proposals;
    const auto end = model.commercialBaselineEnds.constFind(statementId);
    if (end == model.commercialBaselineEnds.cend()) {
        return proposals;
    }
    for (const LabourRolePlan &role : model.roles) {
        const auto extensionIt = role.commercialExtensionWeeks.constFind(statementId);
        const LabourWeekMap *extension =
            extensionIt == role.commercialExtensionWeeks.cend() ? nullptr : &extensionIt.value();
        QList<QDate> weeks;
        QSet<QDate> seen;
        // A week found in both maps is taken once. The extension map is read as well because an
        // accepted week may no longer exist in the operational plan and would otherwise go
        // unnoticed.
        const auto collect = [&](const LabourWeekMap &map) {
            for (const LabourWeekPlan &plan : map) {
                if (plan.weekStart.isValid() && !seen.contains(plan.weekStart)) {
                    seen.insert(plan.weekStart);
                    weeks.append(plan.weekStart);
                }
            }
        };
        collect(role.weeks);
        if (extension) {
            collect(*extension);
        }
        for (const QDate &date : weeks) {
            if (labourWeekKey(date) <= *end) {
                continue;
            }
            // The proposal holds its own copy of the role, so it stays usable after the model
            // changes. The week is the operational one, even where the date came from the
            // extension map.
            LabourExtensionProposal proposal{role, role.week(date)};
            // A week without labour matters only if an extension was accepted for it. With 3
            // operatives accepted and 0 now planned it is offered; with nothing accepted it is
            // skipped.
            if (proposal.week.quantity < 1 && !(extension && extension->contains(date))) {
                continue;
            }
            // A review silences just the form it saw. After a review of "3:1,2,3,4,5", a change to
            // 4 operatives gives "4:1,2,3,4,5", which no longer matches, and the week is offered
            // again.
            const auto reviewed = model.extensionReviews.constFind(proposal.reviewKey(statementId));
            if (reviewed != model.extensionReviews.cend() && *reviewed == proposal.fingerprint()) {
                continue;
            }
            proposals.append(std::move(proposal));
        }
    }
    // Being stable, the sort leaves roles of the same name in the same week in the model's order.
    std::stable_sort(proposals.begin(), proposals.end(),
                     [](const LabourExtensionProposal &a, const LabourExtensionProposal &b) {
                         if (a.week.weekStart != b.week.weekStart) {
                             return a.week.weekStart < b.week.weekStart;
                         }
                         return a.role.name < b.role.name;
                     });
    return proposals;
}

void reviewLabourExtension(ProjectLabourModel &model, const QString &statementId,
                           const LabourExtensionProposal &proposal) {
    // A newer review replaces the earlier one for the same statement, role and week.
    model.extensionReviews.insert(proposal.reviewKey(statementId), proposal.fingerprint());
}

bool isLabourExtensionWeek(const ProjectLabourModel &model, const QString &statementId, const QDate &date) {
    const auto end = model.commercialBaselineEnds.constFind(statementId);
    return end != model.commercialBaselineEnds.cend() && labourWeekKey(date) > *end;
}

bool rebaseLabourPlanningWeeks(ProjectLabourModel &model, const QList<QDate> &weeks,
                               const std::function<QList<int>(const QDate &)> &workingDays) {
    // Anchor every existing commercial plan before the operational weeks move.
    QStringList statements;
    for (const LabourRolePlan &role : model.roles) {
        for (auto it = role.commercialWeeks.cbegin(); it != role.commercialWeeks.cend(); ++it) {
            if (!statements.contains(it.key())) {
                statements.append(it.key());
            }
        }
    }
    for (const QString &statementId : statements) {
        freezeCommercialBaselineEnd(model, statementId);
    }

    const QList<QDate> newWeeks = commercialMondays(weeks);
    // Going on without new weeks would strip the roles of their planned weeks.
    if (newWeeks.isEmpty()) {
        return false;
    }
    QList<QDate> oldWeeks;
    if (!model.planningWeeks.isEmpty()) {
        oldWeeks = commercialMondays(model.planningWeeks);
    } else {
        // Without stored planning weeks, the old positions come from the weeks of all roles
        // together, so that every role is moved by the same list.
        for (const LabourRolePlan &role : model.roles) {
            for (const LabourWeekPlan &plan : role.weeks) {
                oldWeeks.append(plan.weekStart);
            }
        }
        oldWeeks = commercialMondays(oldWeeks);
    }
    // With the same weeks on both sides no labour moves; at most the list itself is stored for the
    // first time.
    if (commercialWeekKeys(oldWeeks) == commercialWeekKeys(newWeeks)) {
        if (!model.planningWeeks.isEmpty()) {
            return false;
        }
        model.planningWeeks = newWeeks;
        return true;
    }

    const QSet<QDate> oldSet(oldWeeks.begin(), oldWeeks.end());
    for (LabourRolePlan &role : model.roles) {
        // Reads go to this copy and writes to a new map, so a week already laid down is never
        // taken as the source of a later one.
        const LabourWeekMap before = role.weeks;
        LabourWeekMap after;
        for (const LabourWeekPlan &plan : before) {
            // A week outside the old list has no position to move from and is carried over as it
            // stands.
            if (!oldSet.contains(plan.weekStart)) {
                after.insert(plan);
            }
        }
        // With old weeks 1, 2, 3 and new weeks 2, 3, 4, weeks 2 and 3 keep their own figures, week
        // 4 sits at index 2 and takes those of old week 3, and week 1 is dropped.
        for (qsizetype i = 0; i < newWeeks.size(); ++i) {
            const QDate &monday = newWeeks.at(i);
            const LabourWeekPlan *source = before.find(monday);
            // A stored week of 0 operatives counts as found, so it is not filled from the old
            // position. New weeks beyond the length of the old list get nothing.
            if (!source && i < oldWeeks.size()) {
                source = before.find(oldWeeks.at(i));
            }
            if (!source || source->quantity <= 0) {
                continue;
            }
            const QList<int> programmeDays = workingDays(monday);
            QList<int> days;
            for (const int day : source->workingDays) {
                // Days 1,2,3,4,5,6 against a programme of 1,2,3,4 become 1,2,3,4,6: Friday goes,
                // the planned Saturday stays.
                if (day >= 6 || programmeDays.contains(day)) {
                    days.append(day);
                }
            }
            // If no planned day survives, the programme's days stand in, so the operatives are not
            // left without the days the programme does work.
            if (days.isEmpty()) {
                days = programmeDays;
                std::sort(days.begin(), days.end());
            }
            after.insert({monday, source->quantity, days});
        }
        role.weeks = after;
    }
    model.planningWeeks = newWeeks;
    return true;
}

} // namespace pellorin::labour
