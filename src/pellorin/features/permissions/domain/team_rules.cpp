/*
 * Turns what is typed and ticked about team members into job titles, access roles, refusals and
 * ready-to-send updates. Functions travel in a circle: memberSpecialisms reads them out of a
 * member's role and title, the editor values hold them while they change, and
 * jobTitleWithSpecialisms and accessRoleForSpecialisms write them back. An invitation passes
 * inviteRefusal before invitationDraft builds it; an edit passes editRefusalBeforeEditor,
 * MemberEditorValues, editRefusalAfterEditor and then memberEditPlan. The builders do not repeat
 * the refusals' tests, so the refusal has to be asked first. Nothing is remembered between calls
 * except constant lists and patterns.
 */
#include "features/permissions/domain/team_rules.h"

#include <QRegularExpression>

#include <algorithm>

namespace pellorin::permissions::detail {

namespace {

// An absent text and one made only of spaces both come out empty, so callers need a single isEmpty
// test.
QString trimmedOrEmpty(const std::optional<QString> &text) { return text ? text->trimmed() : QString(); }

} // namespace

// The list is built on the first call and lives until the program ends, so the reference may be
// kept. A new enumerator must be added here too: the invite tiles and the clean-up in
// jobTitleWithSpecialisms walk this list, not the enumeration.
const QList<TeamSpecialism> &allSpecialisms() {
    static const QList<TeamSpecialism> all{TeamSpecialism::preconstruction, TeamSpecialism::seniorManager,
                                           TeamSpecialism::projectManager,  TeamSpecialism::quantitySurveyor,
                                           TeamSpecialism::estimator,       TeamSpecialism::siteManager};
    return all;
}

// These words are also written into job titles and stripped from them again. If one changes,
// titles saved with the old wording are no longer cleaned, and the phrases memberSpecialisms looks
// for must be checked against the new one.
QString label(TeamSpecialism specialism) {
    switch (specialism) {
    case TeamSpecialism::preconstruction: return QStringLiteral("Preconstruction");
    case TeamSpecialism::seniorManager: return QStringLiteral("Account Manager");
    case TeamSpecialism::projectManager: return QStringLiteral("Project Manager");
    case TeamSpecialism::quantitySurveyor: return QStringLiteral("Quantity Surveyor");
    case TeamSpecialism::estimator: return QStringLiteral("Estimator");
    case TeamSpecialism::siteManager: return QStringLiteral("Site Manager");
    }
    // Reached only for a value outside the enumeration; such a function has an empty label.
    return {};
}

QString symbol(TeamSpecialism specialism) {
    switch (specialism) {
    case TeamSpecialism::preconstruction: return QStringLiteral("architecture");
    case TeamSpecialism::seniorManager: return QStringLiteral("supervisor_account");
    case TeamSpecialism::projectManager: return QStringLiteral("engineering");
    case TeamSpecialism::quantitySurveyor: return QStringLiteral("currency_pound");
    case TeamSpecialism::estimator: return QStringLiteral("calculate");
    case TeamSpecialism::siteManager: return QStringLiteral("construction");
    }
    return {};
}

// Safe to run on its own output, so saving a member repeatedly does not pile up labels. "Contracts
// Manager • Estimator" with only siteManager ticked loses "Estimator", then the bullet, and comes
// back as "Contracts Manager • Site Manager".
QString jobTitleWithSpecialisms(const QString &jobTitle, const TeamSpecialisms &functions) {
    QString title = jobTitle.trimmed();
    // Labels go wherever they appear, inside words too: the title keeps only what they do not say.
    for (TeamSpecialism specialism : allSpecialisms()) {
        title.remove(label(specialism), Qt::CaseInsensitive);
    }
    // The bullet is in this set because the function joins its own parts with it; removing the
    // labels leaves such separators stranded.
    static const QRegularExpression separators(QStringLiteral("\\s*[\u2022|/,]+\\s*"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    title.replace(separators, QStringLiteral(" "));
    // Needed after the separators: each run became one space, so two neighbouring runs leave two
    // spaces that have to shrink to one.
    title.replace(spaces, QStringLiteral(" "));
    title = title.trimmed();

    QStringList parts;
    if (!title.isEmpty()) {
        parts << title;
    }
    // The set iterates in enumeration order, so the title does not depend on the order of ticking.
    // With no title and no functions the result is empty, and the rows then show the access role
    // instead.
    for (TeamSpecialism specialism : functions) {
        parts << label(specialism);
    }
    return parts.join(QStringLiteral(" \u2022 "));
}

// The order of the tests is the ranking: a project manager who is also a quantity surveyor gets
// projectManager. A ticked function outranks the company role, so a company administrator ticked
// as site manager gets siteManager, not director.
AccessRole accessRoleForSpecialisms(CompanyRole companyRole, const TeamSpecialisms &functions) {
    if (functions.contains(TeamSpecialism::seniorManager)) {
        return AccessRole::seniorManager;
    }
    if (functions.contains(TeamSpecialism::projectManager)) {
        return AccessRole::projectManager;
    }
    if (functions.contains(TeamSpecialism::quantitySurveyor)) {
        return AccessRole::qs;
    }
    if (functions.contains(TeamSpecialism::siteManager)) {
        return AccessRole::siteManager;
    }
    // Preconstruction and estimator give no role of their own, so a plain user ticked only as
    // estimator ends here and becomes siteOperative.
    switch (companyRole) {
    case CompanyRole::companyAdmin: return AccessRole::director;
    case CompanyRole::manager: return AccessRole::projectManager;
    case CompanyRole::user: break;
    }
    return AccessRole::siteOperative;
}

// Role and title each suffice on their own, and the findings add up: a member with role
// siteManager and the title "Project Manager" gets both functions.
TeamSpecialisms memberSpecialisms(const WorkspaceMember &member) {
    const QString title = member.jobTitle.value_or(QString()).toLower();
    // "qs" standing alone ("PM / QS"), not inside another word ("requests").
    static const QRegularExpression qsWord(QStringLiteral("(^|\\W)qs($|\\W)"));
    const AccessRole role = member.accessRole;
    TeamSpecialisms functions;
    if (member.isPreconstruction()) {
        functions.insert(TeamSpecialism::preconstruction);
    }
    if (role == AccessRole::seniorManager || role == AccessRole::accountManager ||
        title.contains(QLatin1String("senior manager")) || title.contains(QLatin1String("account manager"))) {
        functions.insert(TeamSpecialism::seniorManager);
    }
    if (role == AccessRole::projectManager || title.contains(QLatin1String("project manager"))) {
        functions.insert(TeamSpecialism::projectManager);
    }
    // Two roles lead to one function here, as with seniorManager above. accessRoleForSpecialisms
    // gives back qs for it, never commercialManager.
    if (role == AccessRole::qs || role == AccessRole::commercialManager ||
        title.contains(QLatin1String("quantity surveyor")) || qsWord.match(title).hasMatch()) {
        functions.insert(TeamSpecialism::quantitySurveyor);
    }
    if (member.isEstimator()) {
        functions.insert(TeamSpecialism::estimator);
    }
    if (role == AccessRole::siteManager || title.contains(QLatin1String("site manager")) ||
        title.contains(QLatin1String("site lead"))) {
        functions.insert(TeamSpecialism::siteManager);
    }
    return functions;
}

// The code is tested before the change, and whatever finds no text of its own falls through to the
// backend's message at the end.
QString teamChangeRefusal(TeamChange change, const QString &code, const QString &message) {
    if (code == QLatin1String("42501")) { // insufficient privilege: a policy or a guard refused
        return QStringLiteral("You do not have permission to make that change.");
    }
    if (code == QLatin1String("23505")) { // unique violation
        switch (change) {
        case TeamChange::invite:
            return QStringLiteral("That email already has a pending invitation for this company team.");
        case TeamChange::editMember:
            return QStringLiteral("That email address is already used by another Pellorin login.");
        case TeamChange::cancelInvitation:
        // No wording for a unique violation here: the break leaves the switch and the message is
        // returned unchanged.
        case TeamChange::removeMember: break;
        }
    }
    if (code == QLatin1String("42703") && change == TeamChange::editMember) { // undefined column
        return QStringLiteral("The team member name field needs the small Supabase update before it can save.");
    }
    return message;
}

// No viewer counts as no administrator, so the rules built on this take the stricter branch while
// the viewer is unknown.
bool viewerIsAdmin(const std::optional<WorkspaceMember> &viewer) { return viewer && viewer->isCompanyAdmin(); }

bool mayManageTeam(const std::optional<WorkspaceMember> &viewer) {
    return viewer && (viewer->companyRole == CompanyRole::manager || viewer->isCompanyAdmin());
}

// An administrator who is not active does not count, since the last-administrator rules ask who
// can still run the company.
int activeAdminCount(const QList<WorkspaceMember> &members) {
    return int(std::count_if(members.begin(), members.end(),
                             [](const WorkspaceMember &m) { return m.isActive() && m.isCompanyAdmin(); }));
}

bool canEditMember(const std::optional<WorkspaceMember> &viewer, const WorkspaceMember &member) {
    return viewerIsAdmin(viewer) || !member.isCompanyAdmin();
}

// Nobody may remove themselves, administrators included. The last-administrator rule is not
// covered here, as it needs the member list; removalRefusal applies it.
bool canRemoveMember(const std::optional<WorkspaceMember> &viewer, const WorkspaceMember &member) {
    if (viewer && viewer->id == member.id) {
        return false;
    }
    return canEditMember(viewer, member);
}

// The order decides which reason is shown: a sole administrator who tries to remove themselves
// reads about their own access, not about the last admin.
std::optional<QString> removalRefusal(const std::optional<WorkspaceMember> &viewer, const WorkspaceMember &member,
                                      const QList<WorkspaceMember> &members) {
    if (viewer && viewer->id == member.id) {
        return QStringLiteral("You cannot remove your own access.");
    }
    if (!viewerIsAdmin(viewer) && member.isCompanyAdmin()) {
        return QStringLiteral("Managers cannot remove contractor admin users.");
    }
    if (member.isCompanyAdmin() && activeAdminCount(members) <= 1) {
        return QStringLiteral("Add another company admin before removing the last admin.");
    }
    return std::nullopt;
}

// Text counts untrimmed, so a single space is already a draft. The company role is left out:
// choosing one alone does not make a draft.
bool InviteForm::holdsDraft() const {
    return !email.isEmpty() || !name.isEmpty() || !phone.isEmpty() || !jobTitle.isEmpty() || !functions.empty();
}

// Inside this function viewerIsAdmin is the flag passed in and hides the function of that name.
// The tests run in the order email, phone, role, and the first failure is the one reported.
std::optional<QString> inviteRefusal(const InviteForm &form, bool viewerIsAdmin) {
    const QString email = form.email.trimmed().toLower();
    // Both characters must appear, in any position; nothing more of the address is examined here.
    if (!email.contains(QLatin1Char('@')) || !email.contains(QLatin1Char('.'))) {
        return QStringLiteral("Enter a valid email address.");
    }
    if (form.phone.trimmed().isEmpty()) {
        return QStringLiteral("Enter a contact phone number.");
    }
    // An administrator needs no project function, so the functions are asked for only with the
    // other company roles. MemberEditorValues::canSave makes the same exception.
    if (form.companyRole == CompanyRole::companyAdmin) {
        if (!viewerIsAdmin) {
            return QStringLiteral("Only contractor admins can invite another admin.");
        }
    } else if (form.functions.empty()) {
        return QStringLiteral("Select at least one project function, such as Estimator, Project Manager, Quantity "
                              "Surveyor or Site Manager.");
    }
    return std::nullopt;
}

// Expects a form that inviteRefusal let through. The email is trimmed and put in lower case just
// as it was for the test, so what was checked is what is sent.
members::InvitationDraft invitationDraft(const InviteForm &form, const QString &workspaceId) {
    members::InvitationDraft draft;
    draft.accessRole = accessRoleForSpecialisms(form.companyRole, form.functions);
    draft.companyRole = form.companyRole;
    draft.contactPhone = form.phone.trimmed();
    draft.displayName = form.name.trimmed();
    draft.email = form.email.trimmed().toLower();
    draft.jobTitle = jobTitleWithSpecialisms(form.jobTitle, form.functions);
    draft.workspaceId = workspaceId;
    return draft;
}

QString invitationSentMessage(const std::optional<QString> &emailId) {
    if (!emailId) {
        return QStringLiteral(
            "Invitation email sent. Allocate their projects from the Master Programme after they join.");
    }
    return QStringLiteral("Invitation email sent. Resend ID: ") + *emailId;
}

// Only the exact status "cancelled" is dropped, so invitations that are no longer pending stay in
// the list.
QList<WorkspaceInvitation> listedInvitations(const QList<WorkspaceInvitation> &invitations) {
    QList<WorkspaceInvitation> listed;
    for (const WorkspaceInvitation &invitation : invitations) {
        if (invitation.status != QLatin1String("cancelled")) {
            listed.append(invitation);
        }
    }
    return listed;
}

// The order is fixed, but the positions are not: the email and phone pills may be missing. Company
// role, title or access role, status and date are present on every row, so there are at least four
// pills.
QStringList invitationPills(const WorkspaceInvitation &invitation) {
    QStringList pills;
    // When the row's heading already shows the email address, a pill would say it twice.
    if (invitation.invitedEmail != invitation.displayLabel()) {
        pills << invitation.invitedEmail;
    }
    pills << roles::label(invitation.companyRole);
    const QString title = trimmedOrEmpty(invitation.jobTitle);
    pills << (title.isEmpty() ? roles::label(invitation.accessRole) : title);
    const QString phone = trimmedOrEmpty(invitation.contactPhone);
    if (!phone.isEmpty()) {
        pills << phone;
    }
    pills << invitation.status;
    pills << (invitation.createdAt ? invitation.createdAt->toLocalTime().toString(QStringLiteral("dd/MM/yy HH:mm"))
                                   : QStringLiteral("Not dated"));
    return pills;
}

// Email and phone lines appear only when they hold text; the role line is always there. The rights
// share one last line, left out when the member has neither.
QStringList memberDetailLines(const WorkspaceMember &member) {
    QStringList lines;
    for (const QString &text : {trimmedOrEmpty(member.invitedEmail), trimmedOrEmpty(member.contactPhone)}) {
        if (!text.isEmpty()) {
            lines << text;
        }
    }
    const QString title = trimmedOrEmpty(member.jobTitle);
    lines << roles::label(member.companyRole) + QStringLiteral(" \u00B7 ") +
                 (title.isEmpty() ? roles::label(member.accessRole) : title);
    QStringList rights;
    if (member.canAssignProjects) {
        rights << QStringLiteral("Can allocate projects");
    }
    if (member.canManageUsers) {
        rights << QStringLiteral("Can manage users");
    }
    if (!rights.isEmpty()) {
        lines << rights.join(QStringLiteral(" \u00B7 "));
    }
    return lines;
}

MemberEditorValues MemberEditorValues::startFor(const WorkspaceMember &member,
                                                const std::optional<WorkspaceMember> &viewer) {
    MemberEditorValues values;
    // The names the member was given, not the e-mail or business name a row falls back to.
    if (members::hasText(member.storedDisplayName)) {
        values.name = *member.storedDisplayName;
    } else if (members::hasText(member.profileFullName)) {
        values.name = *member.profileFullName;
    }
    // The title is taken with its function labels still in it; result() strips them and adds those
    // of the functions ticked by then.
    values.jobTitle = member.jobTitle.value_or(QString());
    values.phone = member.contactPhone.value_or(QString());
    values.email = member.invitedEmail.value_or(QString());
    values.functions = memberSpecialisms(member);
    values.companyRole = member.companyRole;
    // An administrator always starts with user management and a manager with project allocation,
    // even where the stored flag is off.
    values.canManageUsers = member.canManageUsers || member.isCompanyAdmin();
    values.canAssignProjects = member.canAssignProjects || member.companyRole == CompanyRole::manager;
    // Qualified with detail because the struct's own viewerIsAdmin field hides the function here.
    values.viewerIsAdmin = detail::viewerIsAdmin(viewer);
    return values;
}

// Use this rather than setting companyRole directly, or the flags keep the values of the old role.
// Manager leaves canManageUsers as it was: it stays true when coming from administrator.
void MemberEditorValues::chooseCompanyRole(CompanyRole role) {
    companyRole = role;
    switch (role) {
    case CompanyRole::companyAdmin:
        canManageUsers = true;
        canAssignProjects = true;
        break;
    case CompanyRole::manager: canAssignProjects = true; break;
    case CompanyRole::user:
        canManageUsers = false;
        canAssignProjects = false;
        break;
    }
}

// Asks for the same things as inviteRefusal but answers only yes or no. Whether the viewer may
// give the administrator role is left to editRefusalAfterEditor.
bool MemberEditorValues::canSave() const {
    return (companyRole == CompanyRole::companyAdmin || !functions.empty()) && !phone.trimmed().isEmpty() &&
           email.contains(QLatin1Char('@')) && email.contains(QLatin1Char('.'));
}

// The access role is worked out afresh from the ticked functions, so the member's earlier role
// survives only as far as memberSpecialisms turned it into functions.
MemberEditResult MemberEditorValues::result() const {
    MemberEditResult result;
    result.companyRole = companyRole;
    result.accessRole = accessRoleForSpecialisms(companyRole, functions);
    result.displayName = name.trimmed();
    result.jobTitle = jobTitleWithSpecialisms(jobTitle, functions);
    result.contactPhone = phone.trimmed();
    result.email = email.trimmed().toLower();
    result.canManageUsers = canManageUsers;
    result.canAssignProjects = canAssignProjects;
    return result;
}

std::optional<QString> editRefusalBeforeEditor(const std::optional<WorkspaceMember> &viewer,
                                               const WorkspaceMember &member) {
    if (!viewerIsAdmin(viewer) && member.isCompanyAdmin()) {
        return QStringLiteral("Managers cannot edit contractor admin users.");
    }
    return std::nullopt;
}

// Looks at the role chosen in the editor, which is not known before it closes; the earlier check
// sees only the role the member has now.
std::optional<QString> editRefusalAfterEditor(const std::optional<WorkspaceMember> &viewer,
                                              const MemberEditResult &result) {
    if (!viewerIsAdmin(viewer) && result.companyRole == CompanyRole::companyAdmin) {
        return QStringLiteral("Only contractor admins can create another admin.");
    }
    return std::nullopt;
}

// With one active administrator, changing that member to user sets keptAdmin: the company role
// stays companyAdmin and both rights stay on, while name, phone, email and title are still
// updated. With two, the change goes through as chosen.
MemberEditPlan memberEditPlan(const QString &workspaceId, const WorkspaceMember &member, const MemberEditResult &result,
                              const QList<WorkspaceMember> &members) {
    MemberEditPlan plan;
    // Every company keeps at least one administrator: the last one stays one whatever the editor says.
    plan.keptAdmin =
        member.isCompanyAdmin() && result.companyRole != CompanyRole::companyAdmin && activeAdminCount(members) < 2;
    // A reference into the plan, so the fields set below are part of what is returned.
    members::MemberEdit &edit = plan.edit;
    edit.accessRole = result.accessRole;
    edit.companyRole = plan.keptAdmin ? CompanyRole::companyAdmin : result.companyRole;
    edit.canAssignProjects = plan.keptAdmin || result.canAssignProjects;
    edit.canManageUsers = plan.keptAdmin || result.canManageUsers;
    edit.email = result.email;
    edit.contactPhone = result.contactPhone;
    edit.displayName = result.displayName;
    edit.jobTitle = result.jobTitle;
    edit.memberId = member.id;
    edit.previousDisplayName = member.displayName();
    edit.workspaceId = workspaceId;
    // Only "owner" is carried over; any other stored role, an empty one included, is sent as
    // "member".
    edit.legacyRole = member.role == QLatin1String("owner") ? QStringLiteral("owner") : QStringLiteral("member");
    return plan;
}

// Takes the keptAdmin of the plan that was sent, so that the user learns why the chosen role did
// not take effect.
QString memberUpdatedMessage(bool keptAdmin) {
    return keptAdmin
               ? QStringLiteral("Job title updated. Kept as Admin because every company needs at least one admin.")
               : QStringLiteral("Team member updated.");
}

} // namespace pellorin::permissions::detail
