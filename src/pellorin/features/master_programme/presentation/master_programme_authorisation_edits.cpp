// The master programme's purchase-order pill: the status of a project's authorisations, the LOI and
// PO values with their financial statements, and their removal.

#include "features/master_programme/presentation/company_master_programme_page.h"

#include "core/errors/app_error.h"
#include "features/master_programme/presentation/authorisation_dialogs.h"
#include "features/master_programme/presentation/company_master_programme_dialogs.h"
#include "model/projects/data/projects_providers.h"
#include "shared/kit/transient_message.h"
#include "state/provider_scope.h"

namespace pellorin::master_programme {

namespace {

const QString poStatusFailure = QStringLiteral("PO status could not be updated. ");

// Throws when the container is gone or yields no repository, so call it inside the try blocks
// below, which turn the error into a message.
std::shared_ptr<ProjectsRepository> authorisationProjects(const QPointer<state::ProviderContainer> &container) {
    auto repository = container ? container->read(projectsRepositoryProvider) : nullptr;
    if (!repository) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    return repository;
}

} // namespace

// Runs as a chain of dialogs and saves, each of which may outlive the page. After each wait, self
// is checked before the page is touched again; a cancelled dialog ends the edit with nothing
// written.
QCoro::Task<> MasterProgrammePage::editPoStatus(QString projectId) {
    const std::optional<MasterProgrammeProjectRow> row = shownRow(projectId);
    if (!row || !m_container || !isEditor()) {
        co_return;
    }
    QPointer<MasterProgrammePage> self(this);
    const QPointer<state::ProviderContainer> container = m_container;
    // A copy, so the later steps all work from the project as it was when the edit began, whatever
    // happens to the rows while a dialog is open.
    const Project project = row->project;
    auto ask = choosePurchaseOrderAction(this, project);
    const std::optional<PurchaseOrderStatusAction> action = co_await std::move(ask);
    if (!self || !action) {
        co_return;
    }
    // A removal takes precedence over any status in the same answer and has its own confirmation.
    // Nothing after it touches the page, so no further check of self is needed.
    if (action->removal) {
        co_await removeAuthorisation(project, *action->removal);
        co_return;
    }
    const PurchaseOrderStatus status = action->status.value_or(PurchaseOrderStatus::awaitingPo);
    // Choosing the stored status again writes nothing and asks for no value. After a failed
    // project save the stored status is still the old one, so a retry gets past this check.
    if (status == purchaseOrderStatusFromStored(project.purchaseOrderReference)) {
        co_return;
    }
    // Stays empty for awaitingPo, which needs no value; the statement step below is then skipped
    // and just the project is updated.
    std::optional<AuthorisationAnswer> answer;
    if (status != PurchaseOrderStatus::awaitingPo) {
        // With awaitingPo ruled out, loiReceived means a letter of intent and any other status a
        // purchase order. The same choice is made again before the statement is recorded; keep the
        // two alike, or the value would be filed under a kind the user was not asked about.
        const AuthorisationKind kind = status == PurchaseOrderStatus::loiReceived ? AuthorisationKind::letterOfIntent
                                                                                  : AuthorisationKind::purchaseOrder;
        auto request = requestAuthorisationValue(this, project, kind);
        answer = co_await std::move(request);
        if (!self || !answer) {
            co_return;
        }
    }
    const ProjectUpdate update = purchaseOrderStatusUpdate(project, status, answer);
    const MasterProgrammePagePorts ports = portOf(this, masterProgrammePagePort);
    try {
        // The statement first: a refused or conflicting statement leaves the project as it was, so
        // that choosing the status again does both.
        if (answer) {
            // An unset port would otherwise throw std::bad_function_call; this gives the user a
            // readable reason instead.
            if (!ports.recordAuthorisation) {
                throw AppError(QStringLiteral("The financial statement cannot be reached."));
            }
            const AuthorisationKind kind = status == PurchaseOrderStatus::loiReceived
                                               ? AuthorisationKind::letterOfIntent
                                               : AuthorisationKind::purchaseOrder;
            auto statement = ports.recordAuthorisation(project.id, kind, answer->value);
            co_await std::move(statement);
            if (!self) {
                co_return;
            }
        }
        auto write = authorisationProjects(container)->updateProject(project, update);
        co_await std::move(write);
    } catch (...) {
        // Covers failures of the statement and of the project save alike. The message is shown
        // without waiting, as a handler cannot contain co_await; if the page has gone, the failure
        // goes unreported.
        if (self) {
            showTransientMessage(this, poStatusFailure + failureMessage(std::current_exception()));
        }
        co_return;
    }
    if (!self) {
        co_return;
    }
    showTransientMessage(this, project.projectName + QStringLiteral(" is now ") + purchaseOrderStatusLabel(status) +
                                   QStringLiteral(". Project status will move to Active on its start-on-site date."));
}

// Reached from editPoStatus once a removal is chosen. The parameters are taken by value because
// the coroutine still reads them after its waits, when a reference might no longer be valid.
QCoro::Task<> MasterProgrammePage::removeAuthorisation(Project project, AuthorisationKind kind) {
    QPointer<MasterProgrammePage> self(this);
    const QPointer<state::ProviderContainer> container = m_container;
    const QString name = authorisationShortName(kind);
    auto ask = confirmMasterProgrammeEdit(
        this, QStringLiteral("Remove ") + name + QStringLiteral("?"),
        QStringLiteral("This removes the ") + name +
            QStringLiteral(" value and its dashboard financial-statement row. Other custom financial statements will "
                           "remain."),
        QStringLiteral("Remove ") + name, true);
    const bool confirmed = co_await std::move(ask);
    // Declining leaves both the statement and the project untouched.
    if (!self || !confirmed) {
        co_return;
    }
    const MasterProgrammePagePorts ports = portOf(this, masterProgrammePagePort);
    try {
        // The statement first, so that a failure leaves the value the project still offers to remove.
        if (!ports.removeAuthorisation) {
            throw AppError(QStringLiteral("The financial statement cannot be reached."));
        }
        auto statement = ports.removeAuthorisation(project.id, kind);
        co_await std::move(statement);
        if (!self) {
            co_return;
        }
        // The removal update is worked out from the project as passed in, and for this kind alone.
        auto write =
            authorisationProjects(container)->updateProject(project, authorisationRemovalUpdate(project, kind));
        co_await std::move(write);
    } catch (...) {
        if (self) {
            showTransientMessage(this, poStatusFailure + failureMessage(std::current_exception()));
        }
        co_return;
    }
    // Success is announced once both the statement and the project value are gone, since either
    // failure leaves through the handler above.
    if (!self) {
        co_return;
    }
    showTransientMessage(this, name + QStringLiteral(" and its dashboard row were removed."));
}

} // namespace pellorin::master_programme
