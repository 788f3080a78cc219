/*
 * Turns member, assignment and invitation data into the JSON that the backend takes, and turns
 * replies into records, messages or an AppError. No function keeps state between calls. For the
 * member list, liveMemberRows filters the rows, distinctUserIds gathers the ids to look up and
 * membersWithProfiles joins the profiles found. For an edit, memberLoginBody and
 * memberUpdateParams write the requests, and verifyMemberUpdate compares the row read back with
 * the same edit.
 */
#include "model/members/domain/member_rules.h"

#include "core/errors/app_error.h"
#include "core/values/row_reader.h"

#include <algorithm>

namespace pellorin::members {

namespace {

// Absent text becomes an explicit null, so the key stays in the object. An empty string is passed
// on as it is; callers that want null for blank text run cleanText first.
QJsonValue orNull(const std::optional<QString> &text) {
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// Gives e-mail text one form for copying and comparing: " ANN " becomes "ann", and blank text
// becomes none.
std::optional<QString> lowerCleanText(const std::optional<QString> &text) {
    auto cleaned = cleanText(text);
    if (cleaned) {
        *cleaned = cleaned->toLower();
    }
    return cleaned;
}

} // namespace

std::optional<QString> cleanText(const std::optional<QString> &text) {
    if (!text) {
        return std::nullopt;
    }
    QString trimmed = text->trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    return trimmed;
}

// Gives the same answer as asking whether cleanText returns a value.
bool hasText(const std::optional<QString> &text) { return text && !text->trimmed().isEmpty(); }

QList<QJsonObject> liveMemberRows(const QJsonArray &rows) {
    QList<QJsonObject> live;
    for (const QJsonValue &value : rows) {
        // Entries that are not objects are skipped without an error, so one malformed entry does
        // not lose the rest of the list.
        if (value.isObject() && !isRemovedStatus(value.toObject().value(QLatin1String("status")))) {
            live.append(value.toObject());
        }
    }
    return live;
}

QStringList distinctUserIds(const QList<QJsonObject> &rows) {
    QStringList ids;
    for (const QJsonObject &row : rows) {
        const auto id = rows::textForm(row.value(QLatin1String("user_id")));
        // User ids "u2", "", "u1", "u2" give "u2", "u1". A row without a user id adds nothing here
        // but still becomes a member later.
        if (id && !id->isEmpty() && !ids.contains(*id)) {
            ids.append(*id);
        }
    }
    return ids;
}

QList<WorkspaceMember> membersWithProfiles(const QList<QJsonObject> &rows,
                                           const QHash<QString, QJsonObject> &profilesById) {
    QList<WorkspaceMember> members;
    members.reserve(rows.size());
    // Each row is taken by value, so adding the profile names leaves the caller's rows unchanged.
    for (QJsonObject row : rows) {
        const auto userId = rows::textForm(row.value(QLatin1String("user_id")));
        if (userId && profilesById.contains(*userId)) {
            const QJsonObject profile = profilesById.value(*userId);
            // Inserting an undefined value removes the key in Qt, so a profile row without this
            // column also clears a name already present in the member row.
            row.insert(QStringLiteral("profile_full_name"), profile.value(QLatin1String("full_name")));
            row.insert(QStringLiteral("profile_business_name"), profile.value(QLatin1String("business_name")));
        }
        members.append(WorkspaceMember::fromJson(row));
    }
    return members;
}

QList<ProjectAssignment> mergeAssignmentRows(const QJsonArray &byMember, const QJsonArray &byUser) {
    // QHash has no stable order, so `order` remembers where each id was first seen. With a and b
    // found by member, then b and c by user, the result is a, b, c, with b taken from the user
    // rows.
    QStringList order;
    QHash<QString, QJsonObject> byId;
    for (const QJsonArray *rows : {&byMember, &byUser}) {
        for (const QJsonValue &value : *rows) {
            if (!value.isObject()) {
                continue;
            }
            const QJsonObject row = value.toObject();
            const QString id = rows::requiredText(row, "id", "project_assignments");
            if (!byId.contains(id)) {
                order.append(id);
            }
            byId.insert(id, row);
        }
    }
    QList<ProjectAssignment> result;
    result.reserve(order.size());
    for (const QString &id : order) {
        result.append(ProjectAssignment::fromJson(byId.value(id)));
    }
    return result;
}

// Viewing, editing and reports are granted by every saved assignment; the other permissions follow
// the draft. The null `revoked_at` makes the assignment live again when the row is written over a
// revoked one. The draft's `id` is not part of the row, so a caller that needs it must use it
// separately.
QJsonObject assignmentRow(const AssignmentDraft &d) {
    return QJsonObject{
        {QStringLiteral("project_id"), d.projectId},
        {QStringLiteral("workspace_id"), d.workspaceId},
        {QStringLiteral("member_id"), orNull(d.memberId)},
        {QStringLiteral("user_id"), orNull(d.userId)},
        {QStringLiteral("assignment_role"), roles::databaseValue(d.accessRole)},
        {QStringLiteral("assignment_company_role"), roles::databaseValue(d.companyRole)},
        {QStringLiteral("assignment_scope"), roles::databaseValue(d.scope)},
        {QStringLiteral("can_view"), true},
        {QStringLiteral("can_edit"), true},
        {QStringLiteral("can_view_commercial"), d.canViewCommercial},
        {QStringLiteral("can_update_programme"), d.canUpdateProgramme},
        {QStringLiteral("can_manage_variations"), d.canManageVariations},
        {QStringLiteral("can_manage_delays"), d.canManageDelays},
        {QStringLiteral("can_assign_users"), d.canAssignUsers},
        {QStringLiteral("can_generate_reports"), true},
        {QStringLiteral("can_send_client_links"), d.canSendClientLinks},
        {QStringLiteral("assigned_by_member_id"), d.assignedByMemberId},
        {QStringLiteral("notes"), orNull(d.notes)},
        {QStringLiteral("revoked_at"), QJsonValue(QJsonValue::Null)},
    };
}

QJsonObject auditRow(const AssignmentAudit &a) {
    return QJsonObject{
        {QStringLiteral("project_assignment_id"), orNull(a.assignmentId)},
        {QStringLiteral("project_id"), orNull(a.projectId)},
        {QStringLiteral("workspace_id"), orNull(a.workspaceId)},
        {QStringLiteral("member_id"), orNull(a.memberId)},
        {QStringLiteral("user_id"), orNull(a.userId)},
        {QStringLiteral("action"), a.action},
        {QStringLiteral("assignment_scope"), roles::databaseValue(a.scope)},
        {QStringLiteral("changed_by_member_id"), orNull(a.changedByMemberId)},
        {QStringLiteral("notes"), orNull(a.notes)},
    };
}

// An absent e-mail is sent as null but a blank one as an empty string, whereas a blank display
// name is sent as null.
QJsonObject memberLoginBody(const MemberEdit &edit) {
    return QJsonObject{
        {QStringLiteral("workspaceId"), edit.workspaceId},
        {QStringLiteral("memberId"), edit.memberId},
        {QStringLiteral("email"), edit.email ? QJsonValue(edit.email->trimmed().toLower()) : QJsonValue()},
        {QStringLiteral("displayName"), orNull(cleanText(edit.displayName))},
    };
}

void verifyMemberUpdate(const QJsonValue &answer, const MemberEdit &edit) {
    const QJsonObject row = answer.toObject();
    // The id is checked first, so the later comparisons are known to concern the edited member. A
    // reply that is not an object, or has no id, fails here too.
    if (!answer.isObject() || rows::textForm(row.value(QLatin1String("id"))) != edit.memberId) {
        throw AppError(QStringLiteral("Team member update was not saved. Check your company admin permissions."));
    }
    // Both sides are cleaned, so null, missing and blank count as equal and outer spaces do not
    // matter. Inner spacing does: "01 23" against "0123" throws.
    if (cleanText(rows::textForm(row.value(QLatin1String("contact_phone")))) != cleanText(edit.contactPhone)) {
        throw AppError(QStringLiteral("The contact phone number was not saved. Apply the latest team contact "
                                      "database update before continuing."));
    }
    // Letter case is ignored as well, because the address may be stored in lower case while the
    // edit holds it as typed.
    if (lowerCleanText(rows::textForm(row.value(QLatin1String("invited_email")))) != lowerCleanText(edit.email)) {
        throw AppError(QStringLiteral("The contact email address was not saved."));
    }
}

ContactCopy contactCopyFor(const MemberEdit &edit) {
    ContactCopy copy;
    const QString previous = edit.previousDisplayName.value_or(QString()).trimmed();
    // An edit without a name keeps the previous one. The result is empty only when both are blank,
    // and then `matchNames` is empty too.
    copy.newName = cleanText(edit.displayName).value_or(previous);
    for (const QString &name : {previous, copy.newName}) {
        // An empty name is never offered for matching, as it would stand for contacts that have no
        // name. "Ann" renamed to "Ann Lee" gives both names; an unchanged "Ann" gives one. The
        // comparison is case-sensitive.
        if (!name.isEmpty() && !copy.matchNames.contains(name)) {
            copy.matchNames.append(name);
        }
    }
    copy.phone = cleanText(edit.contactPhone);
    copy.email = lowerCleanText(edit.email);
    return copy;
}

// The member's own values go out as typed, while the contact copy is cleaned: a phone of " 123 "
// is sent unchanged in `p_member_phone` and as "123" in `p_contact_phone`. verifyMemberUpdate
// accepts either form in the row read back.
QJsonObject memberUpdateParams(const MemberEdit &edit) {
    const ContactCopy copy = contactCopyFor(edit);
    return QJsonObject{
        {QStringLiteral("p_workspace_id"), edit.workspaceId},
        {QStringLiteral("p_member_id"), edit.memberId},
        {QStringLiteral("p_company_role"), roles::databaseValue(edit.companyRole)},
        {QStringLiteral("p_access_role"), roles::databaseValue(edit.accessRole)},
        {QStringLiteral("p_role"), edit.legacyRole},
        {QStringLiteral("p_display_name"), orNull(edit.displayName)},
        {QStringLiteral("p_job_title"), orNull(edit.jobTitle)},
        {QStringLiteral("p_member_phone"), orNull(edit.contactPhone)},
        {QStringLiteral("p_invited_email"), orNull(edit.email)},
        {QStringLiteral("p_can_assign_projects"), edit.canAssignProjects},
        {QStringLiteral("p_can_manage_users"), edit.canManageUsers},
        {QStringLiteral("p_contact_names"), QJsonArray::fromStringList(copy.matchNames)},
        {QStringLiteral("p_contact_name"), copy.newName},
        {QStringLiteral("p_contact_phone"), orNull(copy.phone)},
        {QStringLiteral("p_contact_email"), orNull(copy.email)},
    };
}

std::optional<QString> functionReplyFailure(std::optional<int> status, const QJsonValue &data,
                                            const QString &fallback) {
    // A missing status counts as success. Below 400 the body is not looked at, so an `error`
    // inside a 200 reply is not reported here.
    if (status.value_or(200) < 400) {
        return std::nullopt;
    }
    if (data.isObject()) {
        if (auto error = rows::textForm(data.toObject().value(QLatin1String("error")))) {
            return *error;
        }
    }
    return fallback;
}

// Blank optional texts are sent as null. The e-mail is not optional in the draft, so a blank one
// is sent as an empty string.
QJsonObject invitationBody(const InvitationDraft &d, const QString &redirectTo) {
    return QJsonObject{
        {QStringLiteral("workspaceId"), d.workspaceId},
        {QStringLiteral("email"), d.email.trimmed().toLower()},
        {QStringLiteral("displayName"), orNull(cleanText(d.displayName))},
        {QStringLiteral("jobTitle"), orNull(cleanText(d.jobTitle))},
        {QStringLiteral("contactPhone"), orNull(cleanText(d.contactPhone))},
        {QStringLiteral("companyRole"), roles::databaseValue(d.companyRole)},
        {QStringLiteral("accessRole"), roles::databaseValue(d.accessRole)},
        {QStringLiteral("redirectTo"), redirectTo},
    };
}

QString inviteRedirectUrl(const QString &configured, const QUrl &baseAddress) {
    if (!configured.trimmed().isEmpty()) {
        return configured.trimmed();
    }
    const QString scheme = baseAddress.scheme();
    const QString authority = baseAddress.authority();
    // Only the scheme and authority are kept: a port survives, while the path and query of the
    // base address are dropped. Other schemes, or an address without a host part, fall through to
    // the plain text below.
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !authority.isEmpty()) {
        return scheme + QStringLiteral("://") + authority + QStringLiteral("/reset-password?auth=reset-password");
    }
    return baseAddress.toString();
}

QString functionErrorMessage(const QString &errorText, const QJsonValue &details, bool isFunctionClientFailure) {
    if (details.isObject()) {
        const QJsonValue error = details.toObject().value(QLatin1String("error"));
        // Details are tried before the fixed message, so a specific reason wins even for a
        // function client failure.
        if (!error.isNull() && !error.isUndefined()) {
            const QString text = rows::textForm(error).value_or(QString());
            // An empty object as text tells the user nothing, so it counts as no message. Trimming
            // serves only the test; the text is returned with its spaces.
            if (!text.trimmed().isEmpty() && text != QLatin1String("{}")) {
                return text;
            }
        }
    }
    if (isFunctionClientFailure) {
        return QStringLiteral("The invitation email could not be sent. Please try again.");
    }
    return errorText;
}

// None means only that the reply named no e-mail; it is not treated as a failure. An id that is
// found is returned untrimmed.
std::optional<QString> invitationEmailId(const QJsonValue &data) {
    if (!data.isObject()) {
        return std::nullopt;
    }
    const auto id = rows::textForm(data.toObject().value(QLatin1String("emailId")));
    if (!id || id->trimmed().isEmpty()) {
        return std::nullopt;
    }
    return id;
}

} // namespace pellorin::members
