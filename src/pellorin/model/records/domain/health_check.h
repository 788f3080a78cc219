#pragma once

#include "model/records/domain/design_record.h"
#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace pellorin {

// The project health check: a staged checklist from the first lead to completion. A check is not a
// table of its own but a project record marked and classified by tags ("health-" key ":" value).
// A check entry (a JSON object with "key", "title", "phase", "milestone", "role", "area" and an
// optional "sequence") describes a check; standards, company templates and the page's dialogs all
// speak in entries.
namespace health {

inline constexpr int firstStage = 1;
inline constexpr int lastStage = 7;

inline const char *const checkTag = "project-health-check";
inline const char *const createdTag = "health-created";
inline const char *const removedTag = "health-removed";
inline const char *const sourceUnavailableTag = "health-source-unavailable";
inline const char *const commercialTag = "commercial-action";
inline const char *const category = "Project Health Check";

// "Leads", "Tendering", "Submitted", "Pre-start", "Active", "Defects Period", "Completed"; empty
// outside 1 to 7.
QString stageLabel(int stage);
// "4. Pre-start".
QString stageHeading(int stage);
// The areas of the application a check can lead to, in the order they are offered.
QStringList areas();

} // namespace health

// The value of the record's first "health-<key>:" tag; empty when there is none.
QString healthTag(const ProjectActionItem &record, const QString &key);
// A record tagged as a check and not removed from the checklist.
bool isHealthCheck(const ProjectActionItem &record);
// A check whose completion follows a design record or another project record.
bool hasHealthSource(const ProjectActionItem &record);
// The company template's sheet key of a route's checklist: "health-check:" + the route's name.
QString healthTemplateKey(ProcurementRoute route);

// A milestone of the older nine-step scale to a stage (1-3 kept, 4-6 to 4, 7-8 to 5, 9 to 6,
// anything else 1).
int legacyHealthPhase(int milestone);
// A copy of the entry with "phase" and "milestone" both set to its stage: its "phase", else the
// older-scale conversion of its "milestone", else 1. A "phase" or "milestone" that is present but
// not a whole number fails (AppError "Invalid check").
QJsonObject normalizeHealthEntry(const QJsonObject &entry);
// The stage of a check: its "phase" tag, else its older "milestone" tag converted, else 1.
int healthMilestone(const ProjectActionItem &record);
// The record id of an entry's check in a project: the same project and key always give the same id.
QString healthCheckId(const QString &projectId, const QString &key);
// The check record built from an entry at `time` (see the tag order in the implementation).
ProjectActionItem healthAction(const Project &project, const QJsonObject &entry, const Instant &time);
// A check back to an entry, for a company template.
QJsonObject healthTemplateEntry(const ProjectActionItem &record);
// The order of checks: stage, then due date (dated first), then "sequence" (100000 when none), then
// creation time, then id. Negative, zero or positive.
int compareHealthActions(const ProjectActionItem &a, const ProjectActionItem &b);
// The area of the application a check's title points to.
QString healthArea(const QString &title);

// The tags without every "health-<key>:" tag of the given keys, then one tag per value, in order.
QStringList replaceHealthTags(const QStringList &tags, const QList<std::pair<QString, QString>> &values);

// A design record as far as a linked check needs it.
struct HealthDesignSource {
    QString id;
    bool complete = false;
    bool notApplicable = false;
    QString title;
};

// What a linked check reads of a design record: only a complete or a not-applicable record closes it
// (an issued or approved record still has its completion to come).
HealthDesignSource healthDesignSource(const DesignRecord &record);

// The records with every linked check's status worked out from its source: a design record or a
// project record of the same list that is not itself a check. A check whose source is missing stays
// open and is tagged "health-source-unavailable".
QList<ProjectActionItem> resolveHealthSources(const QList<ProjectActionItem> &records,
                                              const QList<HealthDesignSource> &designs);

} // namespace pellorin
