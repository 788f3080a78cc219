/*
 * Stands in for the real writer so that a test can check which writes an allocation makes, and in
 * which order. Every override first passes through step(), which either throws or tells the
 * readers, and only then records its data, so a refused write leaves no trace. Writes add a line
 * to the log, and drafts, audits and leave are also kept whole for closer checks. The two reads
 * add no line and return the lists the test filled in beforehand.
 */
#pragma once

// A stand-in for the resource plan's writes: each write becomes a line of text, and the first
// write of the kind named in `failOn` throws. A write that lands tells `readers`, as the stores do.

#include "core/errors/app_error.h"
#include "features/resource_plan/data/resource_plan_allocations.h"
#include "state/change_notice.h"

#include <QStringList>

namespace pellorin::testing {

// Only an unset text becomes a dash. A text that is set but empty stays empty, so the log tells
// the two apart.
inline QString orDash(const std::optional<QString> &text) { return text.value_or(QStringLiteral("-")); }

// There is no default case, so a compiler can warn when a scope is added; the return after the
// switch covers a value outside the enum.
inline QString scopeName(ProjectAssignmentScope scope) {
    switch (scope) {
    case ProjectAssignmentScope::primaryManager: return QStringLiteral("primary");
    case ProjectAssignmentScope::sharedManager: return QStringLiteral("shared");
    case ProjectAssignmentScope::assignedUser: return QStringLiteral("assigned");
    case ProjectAssignmentScope::clientViewer: return QStringLiteral("client");
    }
    return {};
}

class RecordingWriter : public resource_plan::ResourcePlanWriter {
public:
    QStringList log;
    // Saves and revokes do not change this list, so a later read in the same test sees the rows
    // the test put in.
    QList<ProjectAssignment> assignments;
    QList<WorkspaceMember> members;
    QList<members::AssignmentDraft> drafts;
    QList<members::AssignmentAudit> audits;
    QList<ResourceLeavePeriod> savedLeave;
    // Must equal the word an override passes to step(), such as "save" or "contact".
    QString failOn;
    state::ChangeNotifier readers;

    QCoro::Task<Project> updateTeamContact(Project project, ProjectStaffRole role, QString name,
                                           std::optional<QString> phone, std::optional<QString> email) override {
        step(QStringLiteral("contact"));
        log << QStringLiteral("contact %1 %2 %3 %4")
                   .arg(projectStaffRoleLabel(role), name, orDash(phone), orDash(email));
        // Only the site manager's name is carried into the returned project. Phone, e-mail and the
        // other roles' names come back as they went in.
        if (role == ProjectStaffRole::siteManager) {
            project.siteManagerName = name;
        }
        co_return project;
    }
    // The id is ignored and every row is returned, revoked ones too, so leaving those out is up to
    // the caller.
    QCoro::Task<QList<ProjectAssignment>> listProjectAssignments(QString) override {
        step(QStringLiteral("list"));
        co_return QList<ProjectAssignment>(assignments);
    }
    QCoro::Task<ProjectAssignment> saveProjectAssignment(members::AssignmentDraft draft) override {
        step(QStringLiteral("save"));
        drafts << draft;
        log << QStringLiteral("save %1 %2 %3").arg(scopeName(draft.scope), orDash(draft.memberId), orDash(draft.id));
        ProjectAssignment saved;
        // A draft with an id updates that row and keeps the id; one without gets "new", which the
        // audit line that follows then shows.
        saved.id = draft.id.value_or(QStringLiteral("new"));
        saved.memberId = draft.memberId;
        saved.assignmentScope = draft.scope;
        co_return saved;
    }
    QCoro::Task<> revokeProjectAssignment(QString assignmentId) override {
        step(QStringLiteral("revoke"));
        log << QStringLiteral("revoke ") + assignmentId;
        co_return;
    }
    QCoro::Task<> recordProjectAssignmentAudit(members::AssignmentAudit audit) override {
        step(QStringLiteral("audit"));
        audits << audit;
        log << QStringLiteral("audit %1 %2 %3").arg(audit.action, orDash(audit.assignmentId), orDash(audit.notes));
        co_return;
    }
    QCoro::Task<QList<WorkspaceMember>> listWorkspaceMembers(QString) override {
        step(QStringLiteral("members"));
        co_return QList<WorkspaceMember>(members);
    }
    QCoro::Task<> saveSiteManagerCover(QList<SiteManagerCoverPeriod> periods, QString, QString) override {
        step(QStringLiteral("cover"));
        QStringList parts;
        for (const SiteManagerCoverPeriod &p : periods) {
            // Only the day of the month is written, as in "Ann 1-2", so periods should stay within
            // one month to be told apart.
            parts << QStringLiteral("%1 %2-%3").arg(p.managerName).arg(p.startDate.day()).arg(p.endDate.day());
        }
        log << QStringLiteral("cover ") + parts.join(QStringLiteral(", "));
        co_return;
    }
    QCoro::Task<> saveTrialManager(QString name, QString, QString) override {
        step(QStringLiteral("trial"));
        log << QStringLiteral("trial ") + name;
        co_return;
    }
    QCoro::Task<> clearTrialManager(QString, QString) override {
        step(QStringLiteral("clearTrial"));
        log << QStringLiteral("clearTrial");
        co_return;
    }
    QCoro::Task<> saveLeave(QList<ResourceLeavePeriod> periods, QString personName, QString roleKey, QString) override {
        step(QStringLiteral("leave"));
        // Replaces what an earlier call left, unlike the drafts and audits, which pile up.
        savedLeave = periods;
        log << QStringLiteral("leave %1 %2 %3").arg(periods.size()).arg(personName, roleKey);
        co_return;
    }

private:
    // Throws for the write named in `failOn`; any other write lands and its readers are told
    // (reads tell nobody, which costs nothing).
    void step(const QString &kind) {
        if (kind == failOn) {
            // Cleared before the throw, so a second try of the same write goes through.
            failOn.clear();
            // The overrides are coroutines, so the exception is held in the task and comes out
            // where the task is awaited.
            throw AppError(QStringLiteral("refused"));
        }
        readers.notifyChanged();
    }
};

} // namespace pellorin::testing
