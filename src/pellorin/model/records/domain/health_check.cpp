/*
 * Turns checklist entries into project actions and back, keeping what is special to a check in
 * "health-...:" tags on the action. healthAction normalises an entry and writes the tags;
 * healthTag reads them, and the stage, the sort order and the template entry are built on it.
 * Stage, role, area and sequence are stored only in those tags, so a changed prefix must be
 * changed for writer and reader alike. A check may instead follow a design or another action, and
 * resolveHealthSources then works out its status from that source.
 */
#include "model/records/domain/health_check.h"

#include "core/errors/app_error.h"
#include "core/values/ids.h"
#include "core/values/json_number.h"

#include <QCborArray>
#include <QHash>

#include <algorithm>
#include <cmath>

namespace pellorin {

namespace health {

QString stageLabel(int stage) {
    switch (stage) {
    case 1: return QStringLiteral("Leads");
    case 2: return QStringLiteral("Tendering");
    case 3: return QStringLiteral("Submitted");
    case 4: return QStringLiteral("Pre-start");
    case 5: return QStringLiteral("Active");
    case 6: return QStringLiteral("Defects Period");
    case 7: return QStringLiteral("Completed");
    default: break;
    }
    return {};
}

// A stage outside 1 to 7 has no label: stageHeading(5) gives "5. Active", stageHeading(9) gives
// "9. ".
QString stageHeading(int stage) { return QString::number(stage) + QStringLiteral(". ") + stageLabel(stage); }

// Each area that healthArea can return is in this list, and "actions" is also what healthAction
// writes for an empty area. A new area needs adding in both places.
QStringList areas() {
    return {QStringLiteral("actions"),      QStringLiteral("design"),     QStringLiteral("programme"),
            QStringLiteral("cvr"),          QStringLiteral("commercial"), QStringLiteral("variations"),
            QStringLiteral("labour-model"), QStringLiteral("snag-list"),  QStringLiteral("photo-log"),
            QStringLiteral("site-survey")};
}

} // namespace health

namespace {

// The whole text must be a number: "" and "3a" both give none, which lets callers treat a missing
// tag and an unreadable one alike.
std::optional<int> healthTagNumber(const QString &text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The colon is part of the prefix, so asking for "source" does not pick up a
// "health-source-design:" tag.
QString healthTagPrefix(const QString &key) { return QStringLiteral("health-") + key + QLatin1Char(':'); }

[[noreturn]] void invalidHealthCheck() { throw AppError(QStringLiteral("Invalid check")); }

} // namespace

// The first tag with the prefix wins. A missing tag and one with nothing after its colon both give
// empty text, so callers cannot tell them apart.
QString healthTag(const ProjectActionItem &record, const QString &key) {
    const QString prefix = healthTagPrefix(key);
    for (const QString &tag : record.tags) {
        if (tag.startsWith(prefix)) {
            return tag.mid(prefix.size());
        }
    }
    return {};
}

// The removed tag outweighs the check tag, so a check that was taken out can stay stored, with its
// id and tags, and no longer count as one.
bool isHealthCheck(const ProjectActionItem &record) {
    return record.tags.contains(QLatin1String(health::checkTag)) &&
           !record.tags.contains(QLatin1String(health::removedTag));
}

bool hasHealthSource(const ProjectActionItem &record) {
    return !healthTag(record, QStringLiteral("source-design")).isEmpty() ||
           !healthTag(record, QStringLiteral("source-action")).isEmpty();
}

QString healthTemplateKey(ProcurementRoute route) {
    return QStringLiteral("health-check:") + procurementroute::name(route);
}

// Maps the older nine milestones onto phases: 1 to 3 stay, 4 to 6 become 4, 7 and 8 become 5, 9
// becomes 6, and any other number becomes 1. It must be applied once only, as its results are on
// another scale: 7 gives 5, and 5 put through again gives 4.
int legacyHealthPhase(int milestone) {
    switch (milestone) {
    case 1:
    case 2:
    case 3: return milestone;
    case 4:
    case 5:
    case 6: return 4;
    case 7:
    case 8: return 5;
    case 9: return 6;
    default: break;
    }
    return 1;
}

// The milestone is read only when the phase is absent or null, and is then taken as an older
// number. Both keys receive the resulting stage, so {"milestone": 8} becomes phase 5 and milestone
// 5. A second pass changes nothing, because the phase is now there and is used as it stands.
QJsonObject normalizeHealthEntry(const QJsonObject &entry) {
    const QJsonValue phase = entry.value(QLatin1String("phase"));
    const QJsonValue milestone = entry.value(QLatin1String("milestone"));
    int stage = 1;
    if (const auto whole = intRange(jsonWhole(phase, Fraction::refused, NumberText::refused))) {
        stage = *whole;
    } else if (!phase.isUndefined() && !phase.isNull()) {
        // A phase that is present but not accepted as a whole number, such as the text "5", ends
        // in an error; it does not fall back to the milestone.
        invalidHealthCheck();
    } else if (const auto older = intRange(jsonWhole(milestone, Fraction::refused, NumberText::refused))) {
        stage = legacyHealthPhase(*older);
    } else if (!milestone.isUndefined() && !milestone.isNull()) {
        invalidHealthCheck();
    }
    QJsonObject normalised = entry;
    normalised.insert(QStringLiteral("phase"), stage);
    normalised.insert(QStringLiteral("milestone"), stage);
    return normalised;
}

// The phase tag has to be tried first. healthAction writes the same stage into both tags, so
// reading the milestone tag of a stage 5 check as an older number would give 4. With neither tag
// readable the stage is 1.
int healthMilestone(const ProjectActionItem &record) {
    if (const auto phase = healthTagNumber(healthTag(record, QStringLiteral("phase")))) {
        return *phase;
    }
    return legacyHealthPhase(healthTagNumber(healthTag(record, QStringLiteral("milestone"))).value_or(1));
}

// A name-based UUID: the same project and key give the same id each time, so making a check again
// leads to the same record id, not a second one. Changing the text put together here would change
// the ids of existing checks.
QString healthCheckId(const QString &projectId, const QString &key) {
    return uuidV5Url(QStringLiteral("pellorin:") + projectId + QStringLiteral(":health:") + key);
}

// Throws "Invalid check" when the title is not a string or normalizeHealthEntry refuses the stage.
// A role other than the two tested below sets no owner name but is still kept in the role tag.
ProjectActionItem healthAction(const Project &project, const QJsonObject &entry, const Instant &time) {
    const QJsonObject normalised = normalizeHealthEntry(entry);
    const QJsonValue title = normalised.value(QLatin1String("title"));
    if (!title.isString()) {
        invalidHealthCheck();
    }
    // Goes through a variant so that a numeric key such as 12 becomes "12"; toString() on the JSON
    // value would give empty text.
    const QString key = normalised.value(QLatin1String("key")).toVariant().toString();
    const QString role = normalised.value(QLatin1String("role")).toString();
    const QString area = normalised.value(QLatin1String("area")).toString();
    // Reading the milestone is enough, since normalising has put the stage under both keys.
    const int stage = normalised.value(QLatin1String("milestone")).toInt();

    ProjectActionItem check;
    check.id = healthCheckId(project.id, key);
    check.projectId = project.id;
    check.workspaceId = project.workspaceId;
    check.title = title.toString();
    check.category = QString::fromUtf8(health::category);
    check.source = QString::fromUtf8(health::category);
    check.status = QStringLiteral("Open");
    check.priority = QStringLiteral("Amber");
    check.riskAllocation = QStringLiteral("Under review");
    check.ownerType = QStringLiteral("Contractor");
    if (role == QLatin1String("Project Manager")) {
        check.ownerName = project.projectManagerName;
    } else if (role == QLatin1String("Quantity Surveyor")) {
        check.ownerName = project.quantitySurveyorName;
    }
    check.raisedAt = time;
    check.createdAt = time;
    check.updatedAt = time;
    check.delayDaysClaimed = 0;
    check.delayDaysAgreed = 0;
    check.costImpact = QCborValue(qint64(0));
    check.requiresClientResponse = false;
    check.clientStatus = QStringLiteral("Pending");

    QStringList tags{QString::fromUtf8(health::checkTag), QString::fromUtf8(health::createdTag),
                     QStringLiteral("health-key:") + key, QStringLiteral("health-milestone:") + QString::number(stage),
                     QStringLiteral("health-phase:") + QString::number(stage)};
    // Without a whole sequence number no sequence tag is written, and the check then sorts after
    // the numbered ones.
    if (const auto sequence =
            intRange(jsonWhole(normalised.value(QLatin1String("sequence")), Fraction::refused, NumberText::refused))) {
        tags.append(QStringLiteral("health-sequence:") + QString::number(*sequence));
    }
    tags.append(QStringLiteral("health-role:") + role);
    tags.append(QStringLiteral("health-area:") + (area.isEmpty() ? QStringLiteral("actions") : area));
    tags.append(QStringLiteral("health-route:") + procurementroute::name(project.procurementRoute));
    if (role == QLatin1String("Quantity Surveyor")) {
        tags.append(QString::fromUtf8(health::commercialTag));
    }
    check.tags = tags;
    return check;
}

// The way back from healthAction. A record without a key tag uses its own id as the key. Writing
// the stage as the phase too keeps normalizeHealthEntry from reading it as an older milestone when
// the entry is used again.
QJsonObject healthTemplateEntry(const ProjectActionItem &record) {
    const QString key = healthTag(record, QStringLiteral("key"));
    const int stage = healthMilestone(record);
    QJsonObject entry{{"key", key.isEmpty() ? record.id : key},
                      {"title", record.title},
                      {"milestone", stage},
                      {"phase", stage},
                      {"role", healthTag(record, QStringLiteral("role"))},
                      {"area", healthTag(record, QStringLiteral("area"))}};
    if (const auto sequence = healthTagNumber(healthTag(record, QStringLiteral("sequence")))) {
        entry.insert(QStringLiteral("sequence"), *sequence);
    }
    return entry;
}

// Compares by stage, due date, sequence, creation time and last by id, and returns a value below,
// equal to or above zero. The id settles remaining ties, so only records with equal ids can
// compare as equal.
int compareHealthActions(const ProjectActionItem &a, const ProjectActionItem &b) {
    const int stageA = healthMilestone(a);
    const int stageB = healthMilestone(b);
    if (stageA != stageB) {
        return stageA < stageB ? -1 : 1;
    }
    if (a.dueAt.has_value() != b.dueAt.has_value()) {
        return a.dueAt ? -1 : 1;
    }
    // Past the check above, either both have a due date or neither has, so *b.dueAt holds a value
    // whenever a.dueAt does.
    if (a.dueAt && *a.dueAt != *b.dueAt) {
        return *a.dueAt < *b.dueAt ? -1 : 1;
    }
    // A missing sequence counts as 100000, which puts it behind checks numbered 1, 2, 3 within the
    // same stage and due date.
    const int sequenceA = healthTagNumber(healthTag(a, QStringLiteral("sequence"))).value_or(100000);
    const int sequenceB = healthTagNumber(healthTag(b, QStringLiteral("sequence"))).value_or(100000);
    if (sequenceA != sequenceB) {
        return sequenceA < sequenceB ? -1 : 1;
    }
    if (a.createdAt != b.createdAt) {
        return a.createdAt < b.createdAt ? -1 : 1;
    }
    return QString::compare(a.id, b.id, Qt::CaseSensitive);
}

// Looks for words anywhere in the lowered title, and the first group that matches wins, so the
// order of the tests matters. "Design programme issued" gives "programme", not "design", and
// "Agree variation account" gives "variations", not "commercial".
QString healthArea(const QString &title) {
    const QString lower = title.toLower();
    const auto any = [&lower](std::initializer_list<const char *> words) {
        for (const char *word : words) {
            if (lower.contains(QLatin1String(word))) {
                return true;
            }
        }
        return false;
    };
    if (any({"cvr", "profit"})) {
        return QStringLiteral("cvr");
    }
    if (any({"variation"})) {
        return QStringLiteral("variations");
    }
    if (any({"programme"})) {
        return QStringLiteral("programme");
    }
    if (any({"labour"})) {
        return QStringLiteral("labour-model");
    }
    if (any({"snag"})) {
        return QStringLiteral("snag-list");
    }
    if (any({"photo"})) {
        return QStringLiteral("photo-log");
    }
    if (any({"isv", "survey"})) {
        return QStringLiteral("site-survey");
    }
    if (any({"valuation", "cashflow", "account", "payment", "retention"})) {
        return QStringLiteral("commercial");
    }
    if (any({"design"})) {
        return QStringLiteral("design");
    }
    return QStringLiteral("actions");
}

// Drops each tag of the named keys, repeated ones too, then adds the new ones at the end in the
// order of `values`. Setting phase to 3 on ["health-phase:2", "desktop"] gives ["desktop",
// "health-phase:3"]. An empty value still adds a tag, which healthTag reads as empty text.
QStringList replaceHealthTags(const QStringList &tags, const QList<std::pair<QString, QString>> &values) {
    QStringList kept;
    for (const QString &tag : tags) {
        bool replaced = false;
        for (const auto &value : values) {
            if (tag.startsWith(healthTagPrefix(value.first))) {
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            kept.append(tag);
        }
    }
    for (const auto &value : values) {
        kept.append(healthTagPrefix(value.first) + value.second);
    }
    return kept;
}

HealthDesignSource healthDesignSource(const DesignRecord &record) {
    return HealthDesignSource{record.id, record.status == DesignRecordStatus::complete,
                              record.status == DesignRecordStatus::notApplicable, record.title};
}

// Returns the records in the same order, with each check that names a source rewritten from that
// source's present state; the others pass through as they are. The check's own stored status has
// no say in the result.
QList<ProjectActionItem> resolveHealthSources(const QList<ProjectActionItem> &records,
                                              const QList<HealthDesignSource> &designs) {
    const auto sourced = [](const ProjectActionItem &record) {
        return isHealthCheck(record) && hasHealthSource(record);
    };
    if (std::none_of(records.cbegin(), records.cend(), sourced)) {
        return records; // nothing to resolve: the list is shared, not copied record by record
    }
    // Holds pointers into `records`, which stays unchanged while they are in use. Sources are
    // therefore seen as they came in, not as resolved. If an id occurs twice, the later record is
    // the one found.
    QHash<QString, const ProjectActionItem *> byId;
    for (const ProjectActionItem &record : records) {
        byId.insert(record.id, &record);
    }
    QList<ProjectActionItem> resolved;
    resolved.reserve(records.size());
    for (const ProjectActionItem &record : records) {
        if (!sourced(record)) {
            resolved.append(record);
            continue;
        }
        const QString designId = healthTag(record, QStringLiteral("source-design"));
        const QString sourceId = healthTag(record, QStringLiteral("source-action"));
        const HealthDesignSource *design = nullptr;
        for (const HealthDesignSource &candidate : designs) {
            if (!designId.isEmpty() && candidate.id == designId) {
                design = &candidate;
                break;
            }
        }
        const ProjectActionItem *source = sourceId.isEmpty() ? nullptr : byId.value(sourceId, nullptr);
        // A source action that is itself a health check does not count as available, so checks
        // cannot follow each other in a chain or a loop.
        const bool available = design || (source && !isHealthCheck(*source));
        // A design that was found decides on its own: if it is complete, the check is done even
        // while its source action is open. Without a design, `available` is true only for a source
        // that was found, which keeps isClosed() from being called through a null pointer.
        const bool done = design ? design->complete || design->notApplicable : available && source->isClosed();
        const bool noActionRequired =
            (design && design->notApplicable) || (source && source->status == QLatin1String("No action required"));
        QCborMap row = record.toRowWithIdentity();
        row.insert(QStringLiteral("status"),
                   done ? (noActionRequired ? QStringLiteral("No action required") : QStringLiteral("Closed"))
                        : QStringLiteral("Open"));
        row.insert(QStringLiteral("client_status"), QStringLiteral("Pending"));
        // The closing date comes from a source action only, so a check that is done through its
        // design alone gets a null closed_at.
        const bool sourceClosedAt = done && source && source->closedAt;
        row.insert(QStringLiteral("closed_at"),
                   sourceClosedAt ? actionrows::datePart(source->closedAt) : QCborValue(QCborValue::Null));
        QStringList tags = record.tags;
        // Removed first and added again only when needed, so resolving repeatedly never piles up
        // copies, and the tag disappears once a source can be found.
        tags.removeAll(QString::fromUtf8(health::sourceUnavailableTag));
        if (!available) {
            tags.append(QString::fromUtf8(health::sourceUnavailableTag));
        }
        row.insert(QStringLiteral("tags"), QCborArray::fromStringList(tags));
        resolved.append(ProjectActionItem::fromJson(row));
    }
    return resolved;
}

} // namespace pellorin
