/*
 * Turns workspaces, members, leads, tenders and name maps into JSON for the offline copies, reads
 * leads, tenders and names back, and prepares the open leads from leads, tenders, journal and
 * owners. Nothing is stored here: the functions give keys and texts, and the caller does the
 * saving and loading. Reading fills gaps with fallback texts but is strict about numbers, where
 * one wrong value makes a whole list unreadable. Writer and reader of a record share their member
 * names, so a renamed member has to change in both.
 */
#include "features/dashboard/domain/dashboard_copies.h"

#include "core/errors/app_error.h"
#include "core/values/instant.h"
#include "core/values/json_text_writer.h"
#include "core/values/row_reader.h"
#include "core/values/tolerant_json.h"
#include "core/session/roles.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>

namespace pellorin::dashboard {

namespace {

constexpr qint64 freshForMilliseconds = 900'000; // 15 minutes, the limit included

// A default QJsonValue is null, not undefined, so an absent text keeps its member in the object.
// An undefined value would leave the member out.
QJsonValue copyTextOrNull(const std::optional<QString> &text) { return text ? QJsonValue(*text) : QJsonValue(); }

// An invalid time is written as null, just like an absent one, so no unreadable date text gets
// into a copy.
QJsonValue timeOrNull(const std::optional<QDateTime> &time) {
    return time && time->isValid() ? QJsonValue(formatIsoText(*time)) : QJsonValue();
}

// A missing member reads as undefined and goes through textForm like any other value; the fallback
// steps in whenever that gives no text.
QString copyText(const QJsonObject &json, const char *key, const QString &fallback) {
    return rows::textForm(json.value(QLatin1String(key))).value_or(fallback);
}

std::optional<QString> copyOptionalText(const QJsonObject &json, const char *key) {
    return rows::textForm(json.value(QLatin1String(key)));
}

// Missing and null both mean none. A text such as "12" is not converted but throws, and
// decodeArray then gives up the whole copy.
std::optional<double> copyNumber(const QJsonObject &json, const char *key) {
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    if (!value.isDouble()) {
        throw RowTypeError(QStringLiteral("%1 is not a number").arg(QLatin1String(key)));
    }
    return value.toDouble();
}

std::optional<QDateTime> copyTime(const QJsonObject &json, const char *key) {
    return rows::lenientDateTime(json.value(QLatin1String(key)));
}

// The elements of an array copy read one by one; none when the text is not an array or any
// element that is an object cannot be read.
template<typename T, typename Read>
std::optional<QList<T>> decodeArray(const QString &text, Read read) {
    const std::optional<QJsonArray> array = parseJsonArray(text);
    if (!array) {
        return std::nullopt;
    }
    QList<T> items;
    try {
        for (const QJsonValue &element : *array) {
            // Elements that are not objects are passed over without failing the copy: an array of
            // the number 1 and one good lead gives one lead.
            if (element.isObject()) {
                items.append(read(element.toObject()));
            }
        }
    } catch (const std::exception &) {
        // The items read so far are dropped as well. A shortened list would look complete to the
        // caller, whereas none tells it that the copy cannot be used.
        return std::nullopt;
    }
    return items;
}

} // namespace

// A copy is found only under its exact key, so changing a prefix or its version number leaves
// copies already stored out of reach. Projects and workspace are keyed by user; leads, tenders and
// account managers by workspace, so users of one workspace share them.
QString projectsKey(const QString &userId) { return QStringLiteral("pellorin.dashboard.projects.v2.") + userId; }
QString workspaceKey(const QString &userId) { return QStringLiteral("pellorin.dashboard.workspace.v1.") + userId; }
// Needs both ids, because one user can have a different member record in each workspace. Workspace
// w1 and user u1 end the key with "w1.u1".
QString memberKey(const QString &workspaceId, const QString &userId) {
    return QStringLiteral("pellorin.dashboard.member.v1.") + workspaceId + QLatin1Char('.') + userId;
}
QString leadsKey(const QString &workspaceId) { return QStringLiteral("pellorin.dashboard.leads.v1.") + workspaceId; }
QString tendersKey(const QString &workspaceId) {
    return QStringLiteral("pellorin.dashboard.tenders.v1.") + workspaceId;
}
QString accountManagersKey(const QString &workspaceId) {
    return QStringLiteral("pellorin.dashboard.accountManagers.v1.") + workspaceId;
}

// The text carries no offset, so it names the same moment only as long as the device stays in the
// same time zone.
QString cachedAtText(const QDateTime &localTime) {
    return localTime.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

bool isFreshStamp(const QString &cachedAt, const QDateTime &now) {
    const std::optional<QDateTime> stamp = parseDateTime(cachedAt.trimmed());
    if (!stamp || !stamp->isValid()) {
        return false;
    }
    // The difference is negative for a stamp later than now, which is why such a stamp passes. A
    // stamp exactly 900,000 ms old is still fresh, one of 900,001 ms is not.
    return stamp->msecsTo(now) <= freshForMilliseconds;
}

QJsonObject workspaceJson(const Workspace &workspace) {
    return QJsonObject{{"id", workspace.id},
                       {"name", workspace.name},
                       {"created_by", copyTextOrNull(workspace.createdBy)},
                       {"created_at", timeOrNull(workspace.createdAt)}};
}

// The company and access roles go through roles::databaseValue, while role and status are written
// as they are held. Absent texts and times become nulls, so the object has the same members for
// each member record.
QJsonObject memberJson(const WorkspaceMember &member) {
    return QJsonObject{{"id", member.id},
                       {"workspace_id", member.workspaceId},
                       {"user_id", member.userId},
                       {"role", member.role},
                       {"company_role", roles::databaseValue(member.companyRole)},
                       {"status", member.status},
                       {"access_role", roles::databaseValue(member.accessRole)},
                       {"job_title", copyTextOrNull(member.jobTitle)},
                       {"contact_phone", copyTextOrNull(member.contactPhone)},
                       {"home_location", copyTextOrNull(member.homeLocation)},
                       {"manager_member_id", copyTextOrNull(member.managerMemberId)},
                       {"invited_email", copyTextOrNull(member.invitedEmail)},
                       {"display_name", copyTextOrNull(member.storedDisplayName)},
                       {"profile_full_name", copyTextOrNull(member.profileFullName)},
                       {"profile_business_name", copyTextOrNull(member.profileBusinessName)},
                       {"can_view_commercial", member.canViewCommercial},
                       {"can_manage_programme", member.canManageProgramme},
                       {"can_manage_variations", member.canManageVariations},
                       {"can_manage_delays", member.canManageDelays},
                       {"can_approve_reports", member.canApproveReports},
                       {"can_manage_users", member.canManageUsers},
                       {"can_assign_projects", member.canAssignProjects},
                       {"last_seen_at", timeOrNull(member.lastSeenAt)}};
}

// The lead's latest action and next follow-up are not part of the copy. For a lead read back from
// it, latestLeadAction therefore has only the journal to draw on.
QJsonObject leadJson(const PotentialLeadSummary &lead) {
    return QJsonObject{{"id", lead.id},
                       {"name", lead.name},
                       {"client", lead.client},
                       {"value", lead.value},
                       {"expected_tender_date", timeOrNull(lead.expectedTenderDate)},
                       {"stage", lead.stage},
                       {"origin", lead.origin},
                       {"workstream", lead.workstream},
                       {"region", lead.region},
                       {"contact_route", lead.contactRoute},
                       {"owner_name", copyTextOrNull(lead.ownerName)}};
}

// The fallbacks keep a sparse lead presentable: without a name it is shown as "Lead opportunity",
// and without a value it counts as 0. An id that is missing becomes an empty text and does not
// fail the lead.
PotentialLeadSummary leadFromCopy(const QJsonObject &json) {
    PotentialLeadSummary lead;
    lead.id = copyText(json, "id", QString());
    lead.name = copyText(json, "name", QStringLiteral("Lead opportunity"));
    lead.client = copyText(json, "client", QStringLiteral("Client to be confirmed"));
    lead.value = copyNumber(json, "value").value_or(0);
    lead.expectedTenderDate = copyTime(json, "expected_tender_date");
    lead.stage = copyText(json, "stage", QStringLiteral("discovered"));
    lead.origin = copyText(json, "origin", QStringLiteral("ai_discovered"));
    lead.workstream = copyText(json, "workstream", QString());
    lead.region = copyText(json, "region", QString());
    lead.contactRoute = copyText(json, "contact_route", QStringLiteral("Route to confirm"));
    lead.ownerName = copyOptionalText(json, "owner_name");
    return lead;
}

QJsonObject tenderJson(const PreconstructionTenderSummary &tender) {
    return QJsonObject{{"id", tender.id},
                       {"name", tender.name},
                       {"client", tender.client},
                       {"value", tender.value},
                       {"return_date", timeOrNull(tender.returnDate)},
                       {"status", tender.status},
                       {"progress", tender.progress},
                       {"estimator", copyTextOrNull(tender.estimator)},
                       {"bid_gate_status", tender.bidGateStatus},
                       {"workstream", tender.workstream},
                       {"outcome_at", timeOrNull(tender.outcomeAt)},
                       {"master_programme_status", tender.masterProgrammeStatus},
                       {"master_programme_probability", tender.masterProgrammeProbability
                                                            ? QJsonValue(*tender.masterProgrammeProbability)
                                                            : QJsonValue()},
                       {"planning_project_id", copyTextOrNull(tender.planningProjectId)},
                       {"won_project_id", copyTextOrNull(tender.wonProjectId)},
                       {"region", tender.region},
                       {"tender_margin", QJsonValue()},
                       {"opportunity_id", copyTextOrNull(tender.opportunityId)},
                       {"follow_up_status", copyTextOrNull(tender.followUpStatus)},
                       {"last_follow_up_at", timeOrNull(tender.lastFollowUpAt)},
                       {"next_follow_up_at", timeOrNull(tender.nextFollowUpAt)},
                       {"submitted_at", timeOrNull(tender.submittedAt)}};
}

// Follows the rules of leadFromCopy: texts fall back, optional members stay none, and a member of
// the wrong kind where a number belongs throws.
PreconstructionTenderSummary tenderFromCopy(const QJsonObject &json) {
    PreconstructionTenderSummary tender;
    tender.id = copyText(json, "id", QString());
    tender.name = copyText(json, "name", QStringLiteral("Tender"));
    tender.client = copyText(json, "client", QStringLiteral("Client to be confirmed"));
    tender.value = copyNumber(json, "value").value_or(0);
    tender.returnDate = copyTime(json, "return_date");
    tender.status = copyText(json, "status", QStringLiteral("received"));
    tender.progress = copyNumber(json, "progress").value_or(0);
    tender.estimator = copyOptionalText(json, "estimator");
    tender.bidGateStatus = copyText(json, "bid_gate_status", QStringLiteral("not_requested"));
    tender.workstream = copyText(json, "workstream", QString());
    tender.outcomeAt = copyTime(json, "outcome_at");
    tender.masterProgrammeStatus = copyText(json, "master_programme_status", QStringLiteral("provisional"));
    // JSON numbers are doubles, while the record holds a whole number. llround takes halves away
    // from zero, so 62.5 becomes 63; a missing probability stays none and does not turn into 0.
    const std::optional<double> probability = copyNumber(json, "master_programme_probability");
    tender.masterProgrammeProbability =
        probability ? std::optional<int>(int(std::llround(*probability))) : std::nullopt;
    tender.planningProjectId = copyOptionalText(json, "planning_project_id");
    tender.wonProjectId = copyOptionalText(json, "won_project_id");
    tender.region = copyText(json, "region", QString());
    // None for a copy written by tenderJson, which stores null here. A number is still read if the
    // text holds one.
    tender.tenderMargin = copyNumber(json, "tender_margin");
    tender.opportunityId = copyOptionalText(json, "opportunity_id");
    tender.followUpStatus = copyOptionalText(json, "follow_up_status");
    tender.lastFollowUpAt = copyTime(json, "last_follow_up_at");
    tender.nextFollowUpAt = copyTime(json, "next_follow_up_at");
    tender.submittedAt = copyTime(json, "submitted_at");
    return tender;
}

// An empty list is written as an empty array, which decodeLeads gives back as an empty list. That
// keeps "no leads" apart from "no usable copy", which is none.
QString encodeLeads(const QList<PotentialLeadSummary> &leads) {
    QJsonArray array;
    for (const PotentialLeadSummary &lead : leads) {
        array.append(leadJson(lead));
    }
    return compactJsonText(array);
}

QString encodeTenders(const QList<PreconstructionTenderSummary> &tenders) {
    QJsonArray array;
    for (const PreconstructionTenderSummary &tender : tenders) {
        array.append(tenderJson(tender));
    }
    return compactJsonText(array);
}

std::optional<QList<PotentialLeadSummary>> decodeLeads(const QString &text) {
    return decodeArray<PotentialLeadSummary>(text, leadFromCopy);
}

std::optional<QList<PreconstructionTenderSummary>> decodeTenders(const QString &text) {
    return decodeArray<PreconstructionTenderSummary>(text, tenderFromCopy);
}

QString encodeNames(const QMap<QString, QString> &names) {
    QJsonObject object;
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        object.insert(it.key(), it.value());
    }
    return compactJsonText(object);
}

std::optional<QMap<QString, QString>> decodeNames(const QString &text) {
    const std::optional<QJsonObject> object = parseJsonObject(text);
    if (!object) {
        return std::nullopt;
    }
    QMap<QString, QString> names;
    for (auto it = object->begin(); it != object->end(); ++it) {
        // A value without a text form becomes the text "null" and does not drop its key, so the
        // map has an entry for each member of the object. Unlike in decodeArray, one odd value
        // does not void the copy.
        names.insert(it.key(), rows::textForm(it.value()).value_or(QStringLiteral("null")));
    }
    return names;
}

QString opportunityNameKey(const QString &name) {
    // By hand rather than by pattern: the dashboard keys every tender and lead on each change of its
    // sources (thousands of names), and two pattern replacements per name cost tens of milliseconds.
    // A run of anything but a-z and 0-9 (white space among it) becomes one space.
    const QString lowered = name.trimmed().toLower();
    QString key;
    // Each character adds at most one to the key, so the lowered length is enough and the key does
    // not grow again.
    key.reserve(lowered.size());
    // True while the last character written is the space of a run. "A & B" gives "a", one space
    // for " & ", then "b". Accented letters belong to a run as well: "Café One" gives "caf one".
    bool inRun = false;
    for (const QChar c : lowered) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9')) {
            key.append(c);
            inRun = false;
        } else if (!inRun) {
            key.append(QLatin1Char(' '));
            inRun = true;
        }
    }
    return key;
}

std::optional<LeadActionJournalEntry> latestLeadAction(const std::optional<QList<LeadActionJournalEntry>> &entries,
                                                       const PotentialLeadSummary &lead, const QDateTime &now) {
    // Takes the last element without comparing times, so it relies on the journal being kept with
    // its newest entry at the end. The journal wins even if the lead's own action is later.
    if (entries && !entries->isEmpty()) {
        return entries->last();
    }
    // Trimmed first, so a summary of nothing but white space counts as no action.
    const QString summary = lead.latestActionSummary.value_or(QString()).trimmed();
    if (summary.isEmpty()) {
        return std::nullopt;
    }
    LeadActionJournalEntry entry;
    entry.id = QStringLiteral("persisted-") + lead.id;
    entry.summary = summary;
    // now is passed in, so leads prepared in one call that lack an action time all get the same
    // one.
    entry.recordedAt = lead.latestActionAt.value_or(now);
    entry.nextFollowUpAt = lead.nextFollowUpAt;
    entry.contacted = false;
    entry.contactName = lead.latestActionContactName;
    return entry;
}

QList<PotentialLeadSummary> prepareOpenLeads(const QList<PotentialLeadSummary> &leads,
                                             const QList<PreconstructionTenderSummary> &tenders,
                                             const LeadJournalMap &journal, const LeadOwnerMap &owners,
                                             const QDateTime &now) {
    // Both sets are filled before the leads are looked at, so each lead costs two look-ups and not
    // a pass over all tenders.
    QSet<QString> tenderLeadIds;
    QSet<QString> tenderNameKeys;
    for (const PreconstructionTenderSummary &tender : tenders) {
        // An empty id is kept out of the set. Otherwise a lead whose own id is empty, as
        // leadFromCopy can give, would be taken for one that has become a tender.
        if (tender.opportunityId && !tender.opportunityId->isEmpty()) {
            tenderLeadIds.insert(*tender.opportunityId);
        }
        const QString key = opportunityNameKey(tender.name);
        // A blank name gives an empty key. In the set it would hide each lead with a blank name.
        if (!key.isEmpty()) {
            tenderNameKeys.insert(key);
        }
    }
    QList<PotentialLeadSummary> prepared;
    for (const PotentialLeadSummary &lead : leads) {
        // Either match is enough, and the state of the tender does not matter: a lost one hides
        // its lead too. By name, "Mill-Lane Flats" and "mill lane flats" share the key "mill lane
        // flats".
        if (tenderLeadIds.contains(lead.id) || tenderNameKeys.contains(opportunityNameKey(lead.name))) {
            continue;
        }
        // A lead without an assignment is passed on with none, not with an empty name.
        const auto owner = owners.constFind(lead.id);
        const PotentialLeadSummary owned =
            lead.withOwnerName(owner == owners.cend() ? std::nullopt : std::optional<QString>(*owner));
        const auto entries = journal.constFind(lead.id);
        const std::optional<QList<LeadActionJournalEntry>> leadEntries =
            entries == journal.cend() ? std::nullopt : std::optional<QList<LeadActionJournalEntry>>(*entries);
        // The action is worked out from the lead as it came in. Owner and action go into new lead
        // values, so the caller's list stays unchanged, and the order of the leads is kept.
        prepared.append(owned.withLatestAction(latestLeadAction(leadEntries, lead, now)));
    }
    return prepared;
}

} // namespace pellorin::dashboard
