// The operations of the team sheet: each starts from the week's current list, changes it and saves
// the whole week; the dialogs' answers go to their stores first.

#include "features/team_plan/presentation/team_sheet_controller.h"

#include "core/errors/app_error.h"
#include "core/values/en_gb_format.h"
#include "model/programme/data/company_programme_providers.h"
#include "model/programme/data/company_staff_provider.h"
#include "model/programme/data/master_programme_data_providers.h"
#include "model/programme/data/team_sheet_providers.h"
#include "model/projects/data/projects_providers.h"
#include "state/container.h"

namespace pellorin::team_plan {

namespace {

// The days arrive already put into words, so refusing to place a person and refusing to toggle a
// day read the same.
QString unavailableText(const QString &name, const QString &days) {
    return name + QStringLiteral(" is unavailable due to annual or sick leave on ") + days + QStringLiteral(".");
}

// Names match without regard to case or outer spaces, and the first match wins when two people
// share a name. The result points into the given list, so it must not outlive that list.
const WorkspaceMember *staffMemberNamed(const QList<WorkspaceMember> &staff, const QString &name) {
    const QString key = name.trimmed().toLower();
    for (const WorkspaceMember &member : staff) {
        if (member.displayName().trimmed().toLower() == key) {
            return &member;
        }
    }
    return nullptr;
}

// The site manager's contact details: the staff member's when there is one, else the project's own.
struct ManagerContact {
    std::optional<QString> phone;
    std::optional<QString> email;
};
// Phone and email are chosen separately: a staff member with a phone but no email gives their own
// phone together with the project's email.
ManagerContact managerContact(const QList<WorkspaceMember> &staff, const QString &name, const Project &project) {
    const WorkspaceMember *member = staffMemberNamed(staff, name);
    ManagerContact contact{project.siteManagerPhone, project.siteManagerEmail};
    if (member && member->contactPhone) {
        contact.phone = member->contactPhone;
    }
    if (member && member->invitedEmail) {
        contact.email = member->invitedEmail;
    }
    return contact;
}

// Keeps the order of the periods. The result may be empty, and manageOperativeLeave still passes
// an empty list to the store for that role.
QList<ResourceLeavePeriod> periodsOfRole(const QList<ResourceLeavePeriod> &periods, const QString &roleKey) {
    QList<ResourceLeavePeriod> kept;
    for (const ResourceLeavePeriod &period : periods) {
        if (period.roleKey == roleKey) {
            kept << period;
        }
    }
    return kept;
}

// These keys both pick the periods shown in the leave dialog and name the role each list is saved
// under, so the two uses must stay in step.
const QString annualLeaveKey = QStringLiteral("siteOperative");
const QString sickLeaveKey = QStringLiteral("siteOperativeSick");

} // namespace

// No value means there is nothing to write. An empty list is a value and is saved, so a change
// that removes the last row still reaches the store.
QCoro::Task<> TeamSheetController::saveIfChanged(std::optional<QList<TeamSheetAssignment>> rows) {
    if (rows) {
        co_await save(*rows);
    }
}

// The days and the shift come from the pool settings, not from the arguments, so what the user
// selected there decides the new row. The operations take their arguments by value because a
// coroutine may resume after the caller's own objects have gone.
QCoro::Task<> TeamSheetController::addOperative(WorkspaceMember member, MasterProgrammeProjectRow project) {
    if (!canEdit()) {
        co_return;
    }
    const std::optional<QList<TeamSheetAssignment>> rows = teamSheetPlaced(
        currentAssignments(), member, project.project.id, m_pool.proposedDays, m_pool.shift, leave(), m_weekStart);
    // No list means the person could not be placed, so the user is told which selected days were
    // asked for and nothing is saved.
    if (!rows) {
        message(unavailableText(member.displayName(),
                                QStringLiteral("the selected ") + team_plan::dayNames(m_pool.proposedDays)));
        co_return;
    }
    co_await save(*rows);
}

QCoro::Task<> TeamSheetController::moveAssignmentToProject(TeamSheetAssignment assignment,
                                                           MasterProgrammeProjectRow project) {
    if (!canEdit()) {
        co_return;
    }
    co_await saveIfChanged(teamSheetMoved(currentAssignments(), assignment, project.project.id, m_weekStart));
}

// Removal yields a plain list, so unlike the operations around it this one saves without asking
// whether anything changed.
QCoro::Task<> TeamSheetController::removeAssignment(TeamSheetAssignment assignment) {
    if (!canEdit()) {
        co_return;
    }
    co_await save(teamSheetRemoved(currentAssignments(), assignment));
}

QCoro::Task<> TeamSheetController::toggleAssignmentDay(TeamSheetAssignment assignment, int day) {
    if (!canEdit()) {
        co_return;
    }
    // Leave is checked before the day is cycled, so a refused day leaves the list untouched and
    // the user learns why.
    if (team_plan::assignmentUnavailableDays(assignment, leave(), m_weekStart).contains(day)) {
        message(unavailableText(assignment.operativeName, team_plan::dayNames(TeamSheetDaySet{day})));
        co_return;
    }
    co_await saveIfChanged(teamSheetDayCycled(currentAssignments(), assignment, day));
}

// Working hours and comments share one helper, and the enum value picks which text of the row is
// replaced.
QCoro::Task<> TeamSheetController::updateAssignmentWorkingHours(TeamSheetAssignment assignment, QString text) {
    if (!canEdit()) {
        co_return;
    }
    co_await saveIfChanged(teamSheetRowTextSet(currentAssignments(), assignment, TeamSheetRowText::workingHours, text));
}

QCoro::Task<> TeamSheetController::updateAssignmentComments(TeamSheetAssignment assignment, QString text) {
    if (!canEdit()) {
        co_return;
    }
    co_await saveIfChanged(teamSheetRowTextSet(currentAssignments(), assignment, TeamSheetRowText::comments, text));
}

// The pool setters down to setShift only replace the settings held by the controller and announce
// the change. They do not test for edit rights and write nothing to a store; the settings take
// effect when addOperative next reads them.
void TeamSheetController::setWeekendAvailability(bool weekend) {
    m_pool = m_pool.withWeekendAvailability(weekend);
    Q_EMIT changed();
}

void TeamSheetController::setSplitWeek(bool split) {
    m_pool = m_pool.withSplitWeek(split);
    Q_EMIT changed();
}

void TeamSheetController::toggleProposedDay(int day) {
    m_pool = m_pool.withProposedDayToggled(day);
    Q_EMIT changed();
}

void TeamSheetController::setShift(const QString &shift) {
    // Anything other than the exact text "night" becomes "day", including an empty string or
    // "Night", so the pool holds one of two known values after this call.
    m_pool.shift = shift == QLatin1String("night") ? QStringLiteral("night") : QStringLiteral("day");
    Q_EMIT changed();
}

QCoro::Task<> TeamSheetController::allocateTraining(WorkspaceMember member, TeamSheetDaySet available,
                                                    TeamSheetDaySet training) {
    if (!canEdit() || !m_services.trainingDays) {
        co_return;
    }
    const QPointer<TeamSheetController> self(this);
    // Days already set as training are added to the free ones so that they can be unselected. With
    // days 1 and 2 available and day 4 in training, the dialog offers 1, 2 and 4.
    const TeamSheetDaySet selectable = available.united(training);
    const std::optional<TeamSheetDaySet> chosen =
        co_await m_services.trainingDays(member.displayName(), selectable, training);
    // The controller may be gone once the dialog closes, so it is tested before any member is
    // used. A dialog without an answer ends here, but an empty set is an answer and is applied.
    if (!self || !chosen) {
        co_return;
    }
    // The list is read after the dialog has closed, so edits made while it was open are kept.
    co_await save(teamSheetTrainingSet(currentAssignments(), member, *chosen, m_weekStart));
}

QCoro::Task<> TeamSheetController::updateUnplacedComments(WorkspaceMember member, QString text) {
    if (!canEdit()) {
        co_return;
    }
    co_await saveIfChanged(teamSheetWeeklyNotesSet(currentAssignments(), member, text, m_weekStart));
}

// The shared path for changes to a manager's line. The three operations below only fill in a
// change and leave the test for edit rights to this one.
QCoro::Task<> TeamSheetController::changeManagerRow(SiteManagerDisplay line, MasterProgrammeProjectRow project,
                                                    TeamSheetManagerChange change) {
    if (!canEdit()) {
        co_return;
    }
    co_await saveIfChanged(
        teamSheetManagerRowChanged(currentAssignments(), line, project.project.id, change, m_weekStart));
}

QCoro::Task<> TeamSheetController::toggleSiteManagerDay(SiteManagerDisplay line, MasterProgrammeProjectRow project,
                                                        int day) {
    // Only the day is set; the other parts of the change keep their defaults, which is how a
    // toggle differs from a change of text.
    TeamSheetManagerChange change;
    change.day = day;
    co_await changeManagerRow(std::move(line), std::move(project), change);
}

QCoro::Task<> TeamSheetController::updateSiteManagerWorkingHours(SiteManagerDisplay line,
                                                                 MasterProgrammeProjectRow project, QString text) {
    TeamSheetManagerChange change;
    change.field = TeamSheetRowText::workingHours;
    change.text = text;
    co_await changeManagerRow(std::move(line), std::move(project), change);
}

QCoro::Task<> TeamSheetController::updateSiteManagerComments(SiteManagerDisplay line, MasterProgrammeProjectRow project,
                                                             QString text) {
    TeamSheetManagerChange change;
    change.field = TeamSheetRowText::comments;
    change.text = text;
    co_await changeManagerRow(std::move(line), std::move(project), change);
}

// Moves a site manager in stages: the cover of both projects, then the projects' managers where
// needed, then the week's rows. A stage that throws skips those after it, so the rows are changed
// only once the earlier writes have gone through.
QCoro::Task<> TeamSheetController::moveSiteManagerToProject(QString managerName, MasterProgrammeProjectRow from,
                                                            MasterProgrammeProjectRow target) {
    if (!canEdit()) {
        co_return;
    }
    const std::optional<TeamSheetManagerMove> move = teamSheetManagerMove(from, target, managerName, m_weekStart);
    // Without a planned move there is nothing to write, and the operation ends without a message.
    if (!move) {
        co_return;
    }
    const QPointer<TeamSheetController> self(this);
    // The container and the stores are held locally because the controller may be destroyed during
    // the waits, and the writes in between must not reach through it.
    const QPointer<state::ProviderContainer> container = m_container;
    const QString workspace = target.project.workspaceId.value_or(QString());
    const TeamSheetStores stores = m_services.stores;
    ++m_savesRunning;
    Q_EMIT changed();
    std::optional<QString> failure;
    bool saved = false;
    try {
        co_await stores.saveCover(move->sourceCover, from.project.id, workspace);
        co_await stores.saveCover(move->targetCover, target.project.id, workspace);
        if (!container) {
            co_return;
        }
        const QList<WorkspaceMember> staff = co_await container->future(companyStaffMembersProvider);
        // A manager who joins as an additional one leaves the target's main manager in place, so
        // the target project is written only for a main move.
        if (!move->additional) {
            const ManagerContact contact = managerContact(staff, managerName, target.project);
            co_await stores.setSiteManager(target.project, managerName.trimmed(), contact.phone, contact.email);
        }
        // The choice is based on the source's cover as it stands after the move. Where no
        // replacement is given, the source project keeps the manager it has.
        const std::optional<QString> replacement =
            teamSheetSourceManagerAfterMove(from, move->sourceCover, managerName, m_weekStart);
        if (replacement) {
            const ManagerContact contact = managerContact(staff, *replacement, from.project);
            co_await stores.setSiteManager(from.project, *replacement, contact.phone, contact.email);
        }
        if (!self) {
            co_return;
        }
        // The list is read only now, so changes made while the cover and the projects were written stay.
        saved = co_await save(teamSheetManagerRowsMoved(currentAssignments(), managerName, from.project.id,
                                                        target.project.id, m_weekStart));
    } catch (...) {
        // Only the text is kept here, so the count and the message are dealt with in one place
        // below, after the check that the controller still exists.
        failure = failureMessage(std::current_exception());
    }
    if (!self) {
        co_return;
    }
    // The count goes down after success and failure alike, and listeners hear of it before any
    // message appears.
    --m_savesRunning;
    Q_EMIT changed();
    // There are three messages, and a move whose final save returned false without throwing gets
    // none of them.
    if (failure) {
        message(QStringLiteral("Site Manager could not be moved. ") + *failure);
    } else if (saved && move->additional) {
        message(managerName + QStringLiteral(" moved to ") + target.project.projectName +
                QStringLiteral(" for this week as an additional Site Manager."));
    } else if (saved) {
        message(managerName + QStringLiteral(" moved to ") + target.project.projectName +
                QStringLiteral(" for this week as its main Site Manager."));
    }
}

QCoro::Task<> TeamSheetController::manageOperativeLeave(WorkspaceMember member) {
    if (!canEdit() || !m_services.operativeLeave) {
        co_return;
    }
    const QPointer<TeamSheetController> self(this);
    const QString name = member.displayName();
    QList<ResourceLeavePeriod> own;
    // The dialog gets only this person's periods under the two operative roles. Periods kept for
    // other roles are neither shown nor rewritten.
    for (const ResourceLeavePeriod &period : leave()) {
        const bool operativeRole = period.roleKey == annualLeaveKey || period.roleKey == sickLeaveKey;
        if (operativeRole && period.personName.toLower() == name.toLower()) {
            own << period;
        }
    }
    const std::optional<QList<ResourceLeavePeriod>> periods = co_await m_services.operativeLeave(name, own);
    // Closing the dialog without an answer stops here. An empty list is an answer, meaning no
    // periods are left, and goes on to be saved.
    if (!self || !periods) {
        co_return;
    }
    // Finding the workspace is another wait, so the controller has to be tested again afterwards.
    const std::optional<QString> workspace = co_await currentWorkspaceId();
    if (!self || !workspace) {
        co_return;
    }
    const TeamSheetStores stores = m_services.stores;
    std::optional<QString> failure;
    try {
        // The answer is split by role because the store takes one role per call. Both calls are
        // made even if one list is empty, so clearing all sick leave is passed on as well.
        co_await stores.saveLeave(periodsOfRole(*periods, annualLeaveKey), name, annualLeaveKey, *workspace);
        co_await stores.saveLeave(periodsOfRole(*periods, sickLeaveKey), name, sickLeaveKey, *workspace);
    } catch (...) {
        failure = failureMessage(std::current_exception());
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        message(QStringLiteral("Holiday and sickness could not be saved. ") + *failure);
        co_return;
    }
    // The week's rows are adjusted only after the leave itself has been stored, so a failed save
    // cannot leave rows altered for leave that was never recorded.
    const std::optional<QList<TeamSheetAssignment>> rows =
        teamSheetLeaveApplied(currentAssignments(), member, *periods, m_weekStart);
    if (rows) {
        co_await save(*rows);
        if (!self) {
            co_return;
        }
    }
    message(QStringLiteral("Holiday and sickness updated for ") + name + QStringLiteral("."));
}

QCoro::Task<> TeamSheetController::manageOperatives() {
    if (!canEdit() || !m_services.manageOperatives) {
        co_return;
    }
    const QPointer<TeamSheetController> self(this);
    // The list is taken before the dialog opens, because the people removed are found afterwards
    // by comparing it with the answer.
    const QList<TeamSheetOperative> before = operatives();
    const QList<WorkspaceMember> staff = m_staff.value();
    const std::optional<QList<TeamSheetOperative>> chosen = co_await m_services.manageOperatives(before, staff);
    if (!self || !chosen) {
        co_return;
    }
    const std::optional<QString> workspace = co_await currentWorkspaceId();
    if (!self || !workspace) {
        co_return;
    }
    const TeamSheetStores stores = m_services.stores;
    std::optional<QString> failure;
    try {
        co_await stores.saveOperatives(*chosen, *workspace);
    } catch (...) {
        failure = failureMessage(std::current_exception());
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        message(QStringLiteral("Site resources could not be saved. ") + *failure);
        co_return;
    }
    // People are compared by id, so a changed name is not a removal. If a, b and c were listed and
    // the answer holds a, c and d, only b is collected, and the newcomer d needs no change to the
    // rows.
    QStringList removed;
    for (const TeamSheetOperative &person : before) {
        const bool kept = std::any_of(chosen->begin(), chosen->end(),
                                      [&person](const TeamSheetOperative &other) { return other.id == person.id; });
        if (!kept) {
            removed << person.id;
        }
    }
    // The week is rewritten only when somebody left the list; additions and edits stop at the
    // store of operatives.
    if (!removed.isEmpty()) {
        co_await save(teamSheetWithoutOperatives(currentAssignments(), removed));
        if (!self) {
            co_return;
        }
    }
    message(QStringLiteral("Site resources updated."));
}

// Saves the workspace's hours settings and leaves the assignments alone. The workspace is settled
// before the dialog opens, so the answer is stored for the one it was opened in.
QCoro::Task<> TeamSheetController::manageStandardHours() {
    const QString workspace = workspaceId();
    if (!canEdit() || workspace.isEmpty() || !m_services.standardHours) {
        co_return;
    }
    const QPointer<TeamSheetController> self(this);
    const std::optional<TeamSheetHoursSettings> chosen = co_await m_services.standardHours(hours());
    if (!self || !chosen) {
        co_return;
    }
    const TeamSheetStores stores = m_services.stores;
    std::optional<QString> failure;
    try {
        co_await stores.saveHours(*chosen, workspace);
    } catch (...) {
        failure = failureMessage(std::current_exception());
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        message(QStringLiteral("Standard working hours could not be saved. ") + *failure);
        co_return;
    }
    message(QStringLiteral("Standard working hours saved."));
}

QCoro::Task<> TeamSheetController::previewPdf() {
    // There is no test for edit rights, so readers can make the PDF too. It waits for the sources
    // to arrive, and the flag keeps a second request from starting while one is running.
    if (m_preparingPdf || !sourcesArrived()) {
        co_return;
    }
    const QPointer<TeamSheetController> self(this);
    const TeamSheetStores stores = m_services.stores;
    setBusy(m_preparingPdf, true);
    std::optional<QString> failure;
    bool written = false;
    try {
        const ProgrammeTitleDefaults defaults = co_await stores.titleDefaults();
        if (!self) {
            co_return;
        }
        // The document is built from the controller's current state after the title defaults have
        // arrived, which is why the controller is tested just before.
        written = co_await stores.sharePdf(pdfDocument(defaults));
    } catch (...) {
        failure = failureMessage(std::current_exception());
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        message(QStringLiteral("The Team Plan PDF could not be downloaded. ") + *failure);
    } else if (written) {
        // A cancelled save panel downloaded nothing, and says nothing.
        message(QStringLiteral("Team Plan PDF downloaded."));
    }
    setBusy(m_preparingPdf, false);
}

QCoro::Task<> TeamSheetController::publishWeek() {
    // Publishing does not start while a save or another publish is running, so it does not overlap
    // with a write already under way.
    if (saving() || m_publishing || !canEdit()) {
        co_return;
    }
    const QPointer<TeamSheetController> self(this);
    const TeamSheetStores stores = m_services.stores;
    // The week is fixed before the first wait. If the user turns to another week meanwhile,
    // publishing and its message still refer to this one.
    const QDate monday = m_weekStart;
    setBusy(m_publishing, true);
    // The current list is stored first, and publishing goes ahead only if that worked, since the
    // publish call is given just the week and the workspace, not the rows.
    const bool saved = co_await save(currentAssignments());
    if (!self) {
        co_return;
    }
    const QString failed = QStringLiteral("The Team Plan could not be published. Please retry.");
    if (!saved) {
        message(failed);
        setBusy(m_publishing, false);
        co_return;
    }
    const QString workspace = workspaceId();
    if (workspace.isEmpty()) {
        setBusy(m_publishing, false);
        co_return;
    }
    std::optional<TeamPlanPublishResult> result;
    try {
        result = co_await stores.publish(monday, workspace);
    } catch (...) {
        // A throw is turned into a missing result, so it leads to the same retry message as a
        // failed save.
        result.reset();
    }
    if (!self) {
        co_return;
    }
    // No result means failure, a published result reports how many managers were notified, and the
    // remaining case is a week that had already been published, for which no second notification
    // goes out.
    if (!result) {
        message(failed);
    } else if (result->published) {
        message(QStringLiteral("Team Plan published for w/c ") + formatDatePattern(monday, u"d MMM") +
                QStringLiteral(". ") + QString::number(result->notified) + QStringLiteral(" managers notified."));
    } else {
        message(QStringLiteral("This week’s Team Plan is already published. No duplicate notification sent."));
    }
    setBusy(m_publishing, false);
}

} // namespace pellorin::team_plan
