#pragma once

#include "model/records/domain/health_check.h"
#include "model/projects/domain/project_status.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin::health {

// What the health check page shows and how it adds entries: the stage a project opens on, which
// checks are visible under the filters, the stage headings, and the plan of writes that adds a list
// of entries without doubling what is already there.

// The stage the page opens on: active 5, defects period 6, completed 7, on hold 0 (all stages),
// otherwise the stage the opening screen gave.
int healthDefaultStage(ProjectStatus status, int givenStage);

// The page's filters. A chosen stage of 0 means all stages; none means the default view, which shows
// the default stage and every open check of the stages before it.
struct HealthCheckFilter {
    bool outstandingOnly = false;
    QString search;
    std::optional<int> chosenStage;

    int shownStage(int defaultStage) const { return chosenStage.value_or(defaultStage); }
    // "All stages".
    void chooseAllStages() { chosenStage = 0; }
    // One stage's chip: that stage only, outstanding-only off.
    void chooseStage(int stage);
    // "Outstanding across stages": switching it on shows all stages.
    void setOutstandingOnly(bool on);
};

// The project's checks among its records, in page order.
QList<ProjectActionItem> healthChecksOf(const QList<ProjectActionItem> &records);
// The checks the filters let through, in the given order.
QList<ProjectActionItem> visibleHealthChecks(const QList<ProjectActionItem> &checks, const HealthCheckFilter &filter,
                                             int defaultStage);
// "4. Pre-start · 3/20 closed", counted over every check of the stage, visible or not.
QString healthStageSectionHeading(int stage, const QList<ProjectActionItem> &checks);
// "Traditional · 3 of 20 closed · 2 overdue", counted over every check.
QString healthSummaryLine(ProcurementRoute route, const QList<ProjectActionItem> &checks,
                          const QDate &today = QDate::currentDate());
// The status line of a check's row.
QString healthRowStatusLine(const ProjectActionItem &check);

// One write of an apply run.
struct HealthApplyStep {
    enum class Kind { insert, restore };
    Kind kind = Kind::insert;
    // The check to insert, or the removed row as read (to restore).
    ProjectActionItem record;
    // The restored row's tags (its tags without the removal marker).
    QStringList restoredTags;
};

// The writes that add `entries` to a project, in entry order. An entry is skipped when a record of
// the project has its check's id, or is a check with the same title and stage (entries of this run
// count once planned); a removed check with its id is restored instead of inserted. The n-th entry
// is built at `now` + n microseconds. An entry whose stage is outside 1 to 7 or whose title is
// blank stops the plan: `invalidEntry` names it and the steps before it stand.
struct HealthApplyPlan {
    QList<HealthApplyStep> steps;
    std::optional<int> invalidEntry;
};
HealthApplyPlan planHealthApply(const Project &project, const QList<QJsonObject> &entries,
                                const QList<ProjectActionItem> &records, const QList<ProjectActionItem> &removedRows,
                                const Instant &now);

// The columns a row edit of a check writes: "title" (required, trimmed), "owner" (owner_name, none
// when blank), "due_date" (due_at, "yyyy-MM-dd" or none), "status" ("open", "complete" or
// "notApplicable", with the closing day), "current_update" (a progress update of at most 500
// characters) and "package" (the responsible role, kept in the role tag). Owner, date, status and
// update go through the meeting-action patch, so a status change or an update adds its journal
// entry by `userId` at `now`. A status change of a check linked to a source is refused: the source
// decides it.
QJsonObject healthCheckUpdate(const ProjectActionItem &check, const QJsonObject &changes, const QDateTime &now,
                              const QString &userId);

// The entry of a new check from the check dialog, with a fresh random key.
QJsonObject newHealthCheckEntry(const QString &title, const QString &role, int stage, const QString &area);
// The tag rewrite of an existing check's classification from the check dialog.
QStringList classifiedHealthTags(const QStringList &tags, const QString &role, int stage, const QString &area);
// The tags of a check linked to a design record (`designId`), to another record (`actionId`), or to
// nothing (both empty): every earlier "health-source-" tag goes.
QStringList linkedHealthTags(const QStringList &tags, const QString &designId, const QString &actionId);

} // namespace pellorin::health
