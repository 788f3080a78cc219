/*
 * Runs the planning steps as coroutines: each one works out an address or a project, opens a page
 * or dialog, waits, and then saves or reports through the controller. The site visit, labour model
 * and programme steps share one path: push the page, wait for it to close, read the result back
 * from the records, turn it into a `TenderUpdate` and save that. The reports and procurement steps
 * first make sure there is a planning project id and hold a new one on the tender. The user can
 * leave while a step waits, so steps that use this object after a wait check a `QPointer` to it
 * first.
 */
#include "features/preconstruction/presentation/tender_planning_operations.h"

#include "core/navigation/app_navigation.h"
#include "core/ports/port.h"
#include "model/preconstruction/data/preconstruction_logging.h"
#include "features/preconstruction/domain/tender_estimator.h"
#include "features/preconstruction/domain/tender_planning_project.h"
#include "features/preconstruction/domain/tender_planning_steps.h"
#include "features/preconstruction/presentation/intelligence_page_ports.h"
#include "features/preconstruction/presentation/pipeline_controller.h"
#include "features/preconstruction/presentation/estimator_dialogs.h"
#include "features/preconstruction/presentation/planning_step_dialogs.h"
#include "shared/kit/transient_message.h"

#include <QUrl>
#include <QVariant>

#include <coroutine>
#include <exception>
#include <memory>

namespace pellorin::preconstruction {

namespace tender_planning_operations {
namespace {

// Kept as a plain UTF-8 literal and turned into a `QString` only when the message is shown.
const char *const healthCheckFailure = "Could not open the health check. Please retry.";

// Escapes an id for use in an address: "a/b" becomes "a%2Fb", so a slash or a question mark inside
// an id can't start a new path segment or query.
QString encoded(const QString &text) { return QString::fromUtf8(QUrl::toPercentEncoding(text)); }

// Pushes a page (handing it `extra`) and resumes once it has left the stack again; at once where
// there is no navigation to push on.
struct PushedPageClosed {
    // Shared by the awaiter and the navigation's callback, so the flag and the handle stay valid
    // whichever of the two is destroyed first.
    struct State {
        bool closed = false;
        std::coroutine_handle<> waiter;
    };
    std::shared_ptr<State> state = std::make_shared<State>();

    // The page is pushed here, on construction, and not when the object is awaited; `closed`
    // covers the case where it is gone before the wait begins.
    PushedPageClosed(const QString &location, const QVariant &extra) {
        AppNavigation *navigation = AppNavigation::current();
        if (!navigation) {
            state->closed = true;
            return;
        }
        // The callback captures the shared state and not `this`, so it doesn't depend on where the
        // awaiter lives.
        navigation->pushWithUntilClosed(location, extra, [state = state] {
            state->closed = true;
            // The handle is cleared before it is resumed, so a second call finds null and can't
            // resume the coroutine twice. The rest of the waiting step runs inside this callback,
            // up to its next suspension.
            if (auto waiter = std::exchange(state->waiter, nullptr))
                waiter.resume();
        });
    }
    // If the page has already closed, or was never pushed, the coroutine goes straight on without
    // suspending; no callback would come to wake it.
    bool await_ready() const noexcept { return state->closed; }
    void await_suspend(std::coroutine_handle<> h) noexcept { state->waiter = h; }
    void await_resume() const noexcept { }
};

} // namespace
} // namespace tender_planning_operations

using namespace tender_planning_operations;

// The page is the QObject parent, so this object is deleted with it, and that is what the
// `QPointer` checks in the steps detect. The controller is held as a plain pointer and has to
// outlive this object.
TenderPlanningOperations::TenderPlanningOperations(QWidget *page, PipelineController *controller)
    : QObject(page), m_page(page), m_controller(controller) { }

// False once the page is destroyed, and also while it or one of its ancestors is hidden. It reads
// a member, so after a wait the caller has to test its own `self` pointer first.
bool TenderPlanningOperations::shown() const { return m_page && m_page->isVisible(); }

// Project "p1", page "reports" and tender "t 7" give "/projects/p1/reports?tender=t%207". Only the
// ids are escaped, so `page` has to be a plain path segment already.
QString TenderPlanningOperations::planningPage(const QString &projectId, const QString &page,
                                               const TenderRecord &tender) {
    return QStringLiteral("/projects/") + encoded(projectId) + QLatin1Char('/') + page + QStringLiteral("?tender=") +
           encoded(tender.id);
}

// Hands the controller a copy that differs only in its planning project id. The caller's `tender`
// keeps its old value, so a step that goes on afterwards has to use the id itself.
void TenderPlanningOperations::holdPlanningProject(const TenderRecord &tender, const QString &projectId) {
    TenderChanges changes;
    changes.planningProjectId = projectId;
    m_controller->holdStoredTender(copyWith(tender, changes));
}

// The tender is taken by value, so the coroutine keeps its own copy across every wait, even if the
// page is given a newer one meanwhile.
QCoro::Task<> TenderPlanningOperations::openInitialSiteVisit(TenderRecord tender) {
    QPointer<TenderPlanningOperations> self(this);
    // Only a visit not yet completed brings up the question; a completed one goes directly to the
    // register.
    if (!tender.isvCompleted) {
        const SiteVisitChoice choice = co_await showInitialSiteVisitDialog(m_page, tender.name);
        if (!self)
            co_return;
        // Marking complete by hand opens no page and reads nothing back. Nothing of this object is
        // used after the wait, so `self` needs no second check here.
        if (choice == SiteVisitChoice::markComplete) {
            co_await markInitialSiteVisitComplete(tender);
            co_return;
        }
        if (choice != SiteVisitChoice::openRegister)
            co_return;
    }
    if (!shown())
        co_return;
    // The same project supplies the id in the address and is handed to the page as its `extra`, so
    // the two always agree.
    const Project project = tenderPlanningProject(tender, m_controller->state().workspaceId);
    co_await PushedPageClosed(planningPage(project.id, QStringLiteral("site-survey"), tender),
                              QVariant::fromValue(project));
    if (!self || !shown())
        co_return;
    // The starting answer is the tender's own flag. It stands when there are no records or no
    // planning project to ask; otherwise the records' answer replaces it.
    bool completed = tender.isvCompleted;
    const std::shared_ptr<PipelineRecords> records = m_controller->records();
    if (records && tender.planningProjectId) {
        try {
            completed = co_await records->hasInitialSiteVisit(*tender.planningProjectId);
        } catch (const std::exception &error) {
            // An unknown answer must not be saved as "no visit", so the step ends here and leaves
            // the stored tender as it was.
            qCWarning(lcPreconstruction) << "site visit not read back:" << error.what();
            co_return;
        }
        if (!self || !shown())
            co_return;
    }
    const TenderUpdate update = initialSiteVisitUpdate(tender, completed);
    const bool saved =
        co_await m_controller->saveTenderUpdate(update.tender, update.columns, update.eventType, update.summary);
    if (!self || !saved)
        co_return;
    m_controller->showMessage(
        tender.name + (completed ? QStringLiteral(": Initial Site Visit is linked to the pre-construction record.")
                                 : QStringLiteral(": no ISV was saved.")));
}

// Needs no page, so it doesn't test `shown()`: the save and its message go ahead even if the
// dashboard is hidden meanwhile.
QCoro::Task<> TenderPlanningOperations::markInitialSiteVisitComplete(TenderRecord tender) {
    QPointer<TenderPlanningOperations> self(this);
    const TenderUpdate update = manualSiteVisitUpdate(tender);
    const bool saved =
        co_await m_controller->saveTenderUpdate(update.tender, update.columns, update.eventType, update.summary);
    if (!self || !saved)
        co_return;
    m_controller->showMessage(tender.name + QStringLiteral(": Initial Site Visit marked complete."));
}

QCoro::Task<> TenderPlanningOperations::prepareTenderLabourModel(TenderRecord tender) {
    QPointer<TenderPlanningOperations> self(this);
    const Project project = tenderPlanningProject(tender, m_controller->state().workspaceId);
    co_await PushedPageClosed(planningPage(project.id, QStringLiteral("labour-model"), tender),
                              QVariant::fromValue(project));
    if (!self || !shown())
        co_return;
    // Without records or a planning project there is nothing to ask, and closing the page counts
    // as prepared. The site visit step differs: it falls back on the tender's flag.
    bool prepared = true;
    const std::shared_ptr<PipelineRecords> records = m_controller->records();
    if (records && tender.planningProjectId) {
        try {
            prepared = co_await records->hasLabourModel(*tender.planningProjectId);
        } catch (const std::exception &error) {
            qCWarning(lcPreconstruction) << "labour model not read back:" << error.what();
            co_return;
        }
        if (!self || !shown())
            co_return;
    }
    const TenderUpdate update = labourModelUpdate(tender, prepared);
    const bool saved =
        co_await m_controller->saveTenderUpdate(update.tender, update.columns, update.eventType, update.summary);
    if (!self || !saved)
        co_return;
    m_controller->showMessage(tender.name +
                              QStringLiteral(": full Operations Labour Model retained, including branded PDF output."));
}

QCoro::Task<> TenderPlanningOperations::prepareTenderProgramme(TenderRecord tender) {
    QPointer<TenderPlanningOperations> self(this);
    const Project project = tenderPlanningProject(tender, m_controller->state().workspaceId);
    co_await PushedPageClosed(planningPage(project.id, QStringLiteral("programme"), tender),
                              QVariant::fromValue(project));
    if (!self || !shown())
        co_return;
    bool prepared = true;
    // The tender's proposed dates are the fallback. They are replaced only when a programme is
    // found, so a missing programme leaves them as they were.
    PlanningDates dates{tender.proposedStartDate, tender.proposedHandoverDate};
    const std::shared_ptr<PipelineRecords> records = m_controller->records();
    if (records && tender.planningProjectId) {
        try {
            prepared = co_await records->hasProgramme(*tender.planningProjectId);
            if (!self)
                co_return;
            // Two reads in a row: the dates are asked for only once the programme is known to
            // exist. If the second read throws, the first answer is dropped too and nothing is
            // saved.
            if (prepared) {
                auto reading = records->planningProjectDates(*tender.planningProjectId);
                dates = co_await std::move(reading);
            }
        } catch (const std::exception &error) {
            qCWarning(lcPreconstruction) << "programme not read back:" << error.what();
            co_return;
        }
        if (!self || !shown())
            co_return;
    }
    const TenderUpdate update = programmeUpdate(tender, prepared, dates);
    const bool saved =
        co_await m_controller->saveTenderUpdate(update.tender, update.columns, update.eventType, update.summary);
    if (!self || !saved)
        co_return;
    m_controller->showMessage(
        tender.name + QStringLiteral(": full tender Programme of Works retained, including branded PDF output."));
}

QCoro::Task<> TenderPlanningOperations::openTenderReports(TenderRecord tender) {
    QPointer<TenderPlanningOperations> self(this);
    bool failed = false;
    try {
        std::optional<QString> projectId = tender.planningProjectId;
        const std::shared_ptr<PipelineRecords> records = m_controller->records();
        // A project id already on the tender is used as it is; the backend is asked for a
        // workspace only when there is none.
        if (!projectId && records) {
            projectId = co_await records->ensurePlanningWorkspace(tender.id);
            if (!self)
                co_return;
            // Held before the `shown()` test, so the id isn't lost when the user has left the page
            // during the request.
            holdPlanningProject(tender, *projectId);
        }
        if (!shown())
            co_return;
        // Reached only when the tender has no project id and there are no records to make one.
        if (!projectId) {
            m_controller->showMessage(QStringLiteral("The tender document workspace is not available yet."));
            co_return;
        }
        co_await PushedPageClosed(planningPage(*projectId, QStringLiteral("reports"), tender), QVariant());
    } catch (const std::exception &error) {
        qCWarning(lcPreconstruction) << "tender documents not opened:" << error.what();
        failed = true;
    }
    // `self` is tested before `shown()`, since the failure may arrive after this object has been
    // deleted.
    if (failed && self && shown())
        m_controller->showMessage(QStringLiteral("Could not open tender documents. Check your connection and retry."));
}

QCoro::Task<> TenderPlanningOperations::openTenderProcurement(TenderRecord tender) {
    QPointer<TenderPlanningOperations> self(this);
    const std::shared_ptr<PipelineRecords> records = m_controller->records();
    if (!records) {
        m_controller->showMessage(
            QStringLiteral("Tender procurement is available on the connected company workspace."));
        co_return;
    }
    bool failed = false;
    try {
        QString projectId;
        if (tender.planningProjectId)
            projectId = *tender.planningProjectId;
        else
            projectId = co_await records->ensurePlanningWorkspace(tender.id);
        if (!self)
            co_return;
        // An empty optional never equals a string, so a newly answered "p9" is held, while a
        // tender that already carries "p9" is not held again.
        if (tender.planningProjectId != projectId)
            holdPlanningProject(tender, projectId);
        if (!shown())
            co_return;
        // This push isn't waited for: the step ends here and reads nothing back when the schedule
        // closes.
        if (AppNavigation *navigation = AppNavigation::current())
            navigation->push(tenderProcurementAddress(projectId, tender));
    } catch (const std::exception &error) {
        qCWarning(lcPreconstruction) << "tender procurement not opened:" << error.what();
        failed = true;
    }
    if (failed && self)
        m_controller->showMessage(
            QStringLiteral("The tender procurement schedule could not be opened. Please try again."));
}

QCoro::Task<> TenderPlanningOperations::openHealthCheck(TenderRecord tender) {
    QPointer<TenderPlanningOperations> self(this);
    // The failure message goes to the page itself and not through the controller, so the page is
    // watched by a pointer of its own.
    QPointer<QWidget> page = m_page;
    bool failed = false;
    try {
        // Asked every time: the backend answers the project it already made.
        const std::shared_ptr<PipelineRecords> records = m_controller->records();
        // Thrown so that a missing backend, a missing page and a failed request all end in the one
        // handler and show the same message.
        if (!records)
            throw std::runtime_error("no backend for the planning project");
        const QString projectId = co_await records->ensurePlanningWorkspace(tender.id);
        if (!self || !shown())
            co_return;
        const IntelligencePagePorts ports = portOf(m_page, intelligencePagePort);
        if (!ports.openHealthCheck)
            throw std::runtime_error("no health check page");
        co_await ports.openHealthCheck(m_page, projectId, tenderHealthCheckStage(tender.status));
    } catch (const std::exception &error) {
        qCWarning(lcPreconstruction) << "tender health check not opened:" << error.what();
        failed = true;
    }
    if (failed && page && page->isVisible())
        showTransientMessage(page, QString::fromUtf8(healthCheckFailure), std::chrono::seconds(4));
}

QCoro::Task<> TenderPlanningOperations::openDesignRegister(TenderRecord tender) {
    if (!shown())
        co_return;
    IntelligencePagePorts ports;
    try {
        ports = portOf(m_page, intelligencePagePort);
    } catch (const std::exception &error) {
        qCWarning(lcPreconstruction) << "design register not offered:" << error.what();
    }
    // If the lookup threw, `ports` is still default constructed. With no opener set, the step ends
    // without a message.
    if (ports.openTenderDesignRegister)
        co_await ports.openTenderDesignRegister(m_page, tender.id);
}

QCoro::Task<> TenderPlanningOperations::allocateEstimator(TenderRecord tender) {
    QPointer<TenderPlanningOperations> self(this);
    // This list is kept for the whole step because the dialog answers with an index into it.
    // Reading the members again after the wait could make that index point at someone else.
    const QList<WorkspaceMember> estimators = m_controller->activeEstimatorMembers();
    if (estimators.isEmpty()) {
        co_await manageEstimators();
        co_return;
    }
    const EstimatorChoice choice =
        co_await showAssignEstimatorDialog(m_page, tender.name, estimators, preselectedEstimator(tender, estimators));
    if (!self || !shown())
        co_return;
    // Tested before `chosen`: asking for Team Access ends the step without allocating anyone.
    if (choice.openTeamAccess) {
        if (AppNavigation *navigation = AppNavigation::current())
            navigation->go(QStringLiteral("/team-access"));
        co_return;
    }
    if (!choice.chosen)
        co_return;
    const WorkspaceMember estimator = estimators.at(*choice.chosen);
    const TenderUpdate update = estimatorAllocation(tender, estimator);
    const bool saved =
        co_await m_controller->saveTenderUpdate(update.tender, update.columns, update.eventType, update.summary);
    if (!self || !saved)
        co_return;
    m_controller->showMessage(estimatorAllocatedMessage(tender, estimator));
}

QCoro::Task<> TenderPlanningOperations::manageEstimators() {
    QPointer<TenderPlanningOperations> self(this);
    const bool open = co_await showNoEstimatorDialog(m_page);
    if (!self || !open || !shown())
        co_return;
    if (AppNavigation *navigation = AppNavigation::current())
        navigation->go(QStringLiteral("/team-access"));
}

void TenderPlanningOperations::openMasterProgramme() {
    if (AppNavigation *navigation = AppNavigation::current())
        navigation->push(QStringLiteral("/pre-construction/master-programme"));
}

} // namespace pellorin::preconstruction
