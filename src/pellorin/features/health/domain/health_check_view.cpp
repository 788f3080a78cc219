/*
 * Decides which health checks a project page shows and prepares the data for changing them,
 * without writing anything itself. Records are first narrowed and sorted by healthChecksOf, then
 * filtered by visibleHealthChecks, while headings and summaries count the list they are handed.
 * Additions are planned as insert or restore steps against the records already present, and edits
 * become a JSON object of changed columns. A check's classification and its source link live in
 * its tags, so those edits rewrite the tag list. The functions keep no state between calls.
 */
#include "features/health/domain/health_check_view.h"

#include "core/errors/app_error.h"
#include "features/action_log/domain/meeting_actions.h"
#include "core/values/ids.h"

#include <QJsonArray>

#include <algorithm>

namespace pellorin::health {

int healthDefaultStage(ProjectStatus status, int givenStage) {
    switch (status) {
    case ProjectStatus::active: return 5;
    case ProjectStatus::defectsPeriod: return 6;
    case ProjectStatus::completed: return 7;
    case ProjectStatus::onHold: return 0;
    // A planned project leaves the switch and takes the given stage, as no fixed stage belongs to
    // that status.
    case ProjectStatus::planned: break;
    }
    return givenStage;
}

void HealthCheckFilter::chooseStage(int stage) {
    chosenStage = stage;
    outstandingOnly = false;
}

void HealthCheckFilter::setOutstandingOnly(bool on) {
    outstandingOnly = on;
    // Switching off leaves the chosen stage at 0, so the page stays on all stages and does not
    // fall back to the default view.
    if (on) {
        chosenStage = 0;
    }
}

QList<ProjectActionItem> healthChecksOf(const QList<ProjectActionItem> &records) {
    QList<ProjectActionItem> checks;
    for (const ProjectActionItem &record : records) {
        if (isHealthCheck(record)) {
            checks.append(record);
        }
    }
    // Stable, so checks that compare as equal keep the order of the records.
    std::stable_sort(checks.begin(), checks.end(), [](const ProjectActionItem &a, const ProjectActionItem &b) {
        return compareHealthActions(a, b) < 0;
    });
    return checks;
}

QList<ProjectActionItem> visibleHealthChecks(const QList<ProjectActionItem> &checks, const HealthCheckFilter &filter,
                                             int defaultStage) {
    const int shown = filter.shownStage(defaultStage);
    const QString search = filter.search.toLower();
    QList<ProjectActionItem> visible;
    for (const ProjectActionItem &check : checks) {
        // Outstanding-only is tested first and skips the stage test altogether, so open checks of
        // every stage pass whatever stage is set.
        if (filter.outstandingOnly) {
            if (check.isClosed()) {
                continue;
            }
        } else if (shown != 0 && healthMilestone(check) != shown) {
            // This tests whether a stage was picked, not its value. A picked 0 cannot get here,
            // because the shown stage would then be 0 and the branch is skipped.
            if (filter.chosenStage) {
                continue;
            }
            // In the default view the open checks of earlier stages are carried forward. With
            // default stage 5, an open check of stage 3 is shown, a closed one of stage 3 is
            // hidden, and anything of stage 6 is hidden.
            if (healthMilestone(check) >= defaultStage || check.isClosed()) {
                continue;
            }
        }
        // Title, owner and role are searched as one lower-case text, matching the lowered search.
        // A check without an owner contributes an empty part, and an empty search matches every
        // check.
        const QString haystack = (check.title + QLatin1Char(' ') + check.ownerName.value_or(QString()) +
                                  QLatin1Char(' ') + healthTag(check, QStringLiteral("role")))
                                     .toLower();
        if (!haystack.contains(search)) {
            continue;
        }
        visible.append(check);
    }
    return visible;
}

QString healthStageSectionHeading(int stage, const QList<ProjectActionItem> &checks) {
    int total = 0;
    int closed = 0;
    for (const ProjectActionItem &check : checks) {
        if (healthMilestone(check) == stage) {
            ++total;
            closed += check.isClosed() ? 1 : 0;
        }
    }
    // The heading is added outside the numbered pattern, so a percent sign in it cannot be taken
    // for a placeholder.
    return health::stageHeading(stage) + QStringLiteral(" · %1/%2 closed").arg(closed).arg(total);
}

QString healthSummaryLine(ProcurementRoute route, const QList<ProjectActionItem> &checks, const QDate &today) {
    int closed = 0;
    int overdue = 0;
    for (const ProjectActionItem &check : checks) {
        closed += check.isClosed() ? 1 : 0;
        overdue += check.isOverdue(today) ? 1 : 0;
    }
    return procurementroute::label(route) +
           QStringLiteral(" · %1 of %2 closed · %3 overdue").arg(closed).arg(checks.size()).arg(overdue);
}

QString healthRowStatusLine(const ProjectActionItem &check) {
    if (!hasHealthSource(check)) {
        return QStringLiteral("Project check");
    }
    // Reached only for a check that has a source, so this tag on an unlinked check has no effect
    // on its line.
    if (check.tags.contains(QLatin1String(health::sourceUnavailableTag))) {
        return QStringLiteral("Linked source unavailable — review link");
    }
    return QStringLiteral("Completion linked to source");
}

// Works on copies and returns the steps for the caller to carry out. Planned checks join the
// present list at once, which is how a repeat within the same entries is caught: two entries with
// equal title and stage give one step.
HealthApplyPlan planHealthApply(const Project &project, const QList<QJsonObject> &entries,
                                const QList<ProjectActionItem> &records, const QList<ProjectActionItem> &removedRows,
                                const Instant &now) {
    HealthApplyPlan plan;
    // What counts as present: the project's records that are not removed, then every check planned.
    QList<ProjectActionItem> present;
    for (const ProjectActionItem &record : records) {
        if (!record.tags.contains(QLatin1String(health::removedTag))) {
            present.append(record);
        }
    }
    for (int index = 0; index < entries.size(); ++index) {
        // Held outside the try block because the check is used after it, while building it may
        // throw.
        std::optional<ProjectActionItem> built;
        int stage = 0;
        try {
            const QJsonObject entry = normalizeHealthEntry(entries.at(index));
            stage = entry.value(QLatin1String("milestone")).toInt();
            // The stage and title are tested after normalising, so the values judged are the ones
            // the check is built from. A milestone that is missing or not a number reads as 0 and
            // is refused as below the first stage.
            if (stage < health::firstStage || stage > health::lastStage ||
                entry.value(QLatin1String("title")).toString().trimmed().isEmpty()) {
                plan.invalidEntry = index;
                return plan;
            }
            // The offset is the entry's index, counting skipped entries too. The first entry is
            // built at now and the third at now plus 2 microseconds, so no two share an instant.
            built = healthAction(project, entry, Instant::fromUtcMicroseconds(now.utcMicroseconds() + index));
        } catch (const AppError &) {
            plan.invalidEntry = index;
            return plan;
        }
        const ProjectActionItem &check = *built;
        // An id match counts for any record, but a title and stage match counts for health checks
        // alone, so another kind of action with the same title does not block an entry.
        const bool already = std::any_of(present.cbegin(), present.cend(), [&](const ProjectActionItem &record) {
            return record.id == check.id ||
                   (isHealthCheck(record) && record.title == check.title && healthMilestone(record) == stage);
        });
        if (already) {
            continue;
        }
        // Looked up only after the presence test: when a live record already has this id, the
        // removed row is left alone.
        const auto removed = std::find_if(removedRows.cbegin(), removedRows.cend(),
                                          [&](const ProjectActionItem &row) { return row.id == check.id; });
        HealthApplyStep step;
        if (removed != removedRows.cend()) {
            step.kind = HealthApplyStep::Kind::restore;
            // The step keeps the row as it was read, removal marker included, with the cleaned
            // tags beside it. The copy added to the present list carries the cleaned tags, so
            // later entries are compared with the row's own title and stage.
            step.record = *removed;
            step.restoredTags = removed->tags;
            step.restoredTags.removeAll(QString::fromUtf8(health::removedTag));
            ProjectActionItem restored = *removed;
            restored.tags = step.restoredTags;
            present.append(restored);
        } else {
            step.record = check;
            present.append(check);
        }
        plan.steps.append(step);
    }
    return plan;
}

QJsonObject healthCheckUpdate(const ProjectActionItem &check, const QJsonObject &changes, const QDateTime &now,
                              const QString &userId) {
    // The title is required even when it is not being changed: without a "title" change the stored
    // one is tested, so a check whose stored title is blank refuses other edits as well.
    const QString title =
        changes.contains(QLatin1String("title")) ? changes.value(QLatin1String("title")).toString() : check.title;
    if (title.trimmed().isEmpty()) {
        throw AppError(QStringLiteral("Title required"));
    }
    // The row's fields arrive as typed: a blank owner clears it and a due date keeps its day.
    QJsonObject rowChanges = changes;
    if (changes.contains(QLatin1String("owner"))) {
        const QString owner = changes.value(QLatin1String("owner")).toString().trimmed();
        // A null is stored under the key instead of dropping it, so that a cleared owner stays
        // distinct from an owner that was not edited.
        rowChanges.insert(QStringLiteral("owner"), owner.isEmpty() ? QJsonValue() : QJsonValue(owner));
    }
    if (changes.contains(QLatin1String("due_date"))) {
        // The first ten characters are the day: "2025-03-14T09:30:00" becomes "2025-03-14". Empty
        // or unreadable text gives an invalid date and is written as null.
        const QDate due = QDate::fromString(changes.value(QLatin1String("due_date")).toString().left(10), Qt::ISODate);
        rowChanges.insert(QStringLiteral("due_date"),
                          due.isValid() ? QJsonValue(due.toString(Qt::ISODate)) : QJsonValue());
    }
    // Owner, due date, status and progress update are written as for every meeting action, with the
    // update's journal entry.
    QJsonObject update = action_log::meetingActionPatch(check, rowChanges, now, userId);
    if (changes.contains(QLatin1String("title"))) {
        update.insert(QStringLiteral("title"), title.trimmed());
    }
    if (changes.contains(QLatin1String("package"))) {
        QStringList current = check.tags;
        // The patch may already carry a new tag list. The role is then applied on top of that
        // list, since starting from the check's old tags would undo the patch's tag changes.
        if (update.contains(QLatin1String("tags"))) {
            current.clear();
            for (const auto list = update.value(QLatin1String("tags")).toArray(); const QJsonValue &tag : list) {
                current.append(tag.toString());
            }
        }
        const QStringList tags =
            replaceHealthTags(current, {{QStringLiteral("role"), changes.value(QLatin1String("package")).toString()}});
        update.insert(QStringLiteral("tags"), QJsonArray::fromStringList(tags));
    }
    return update;
}

QJsonObject newHealthCheckEntry(const QString &title, const QString &role, int stage, const QString &area) {
    // The stage goes into both "milestone" and "phase", as classifiedHealthTags also does for an
    // existing check, so the two agree.
    return QJsonObject{{"key", newUuidV4()}, {"title", title.trimmed()}, {"role", role},
                       {"milestone", stage}, {"phase", stage},           {"area", area}};
}

QStringList classifiedHealthTags(const QStringList &tags, const QString &role, int stage, const QString &area) {
    return replaceHealthTags(tags, {{QStringLiteral("role"), role},
                                    {QStringLiteral("milestone"), QString::number(stage)},
                                    {QStringLiteral("phase"), QString::number(stage)},
                                    {QStringLiteral("area"), area}});
}

QStringList linkedHealthTags(const QStringList &tags, const QString &designId, const QString &actionId) {
    QStringList linked;
    for (const QString &tag : tags) {
        if (!tag.startsWith(QLatin1String("health-source-"))) {
            linked.append(tag);
        }
    }
    // One source at most is linked; when both ids are given, the design record wins.
    if (!designId.isEmpty()) {
        linked.append(QStringLiteral("health-source-design:") + designId);
    } else if (!actionId.isEmpty()) {
        linked.append(QStringLiteral("health-source-action:") + actionId);
    }
    return linked;
}

} // namespace pellorin::health
