/*
 * Gathers the portfolio review's data in two stages. over() binds the repositories into four read
 * functions, and loadPortfolioPerformanceData() runs them: tenders, leads and projects are under
 * way together, then the commercial documents are read for the project ids that came back. The
 * first stage shares one exception slot, which is looked at after all three reads have ended.
 */
#include "features/reports/data/portfolio_performance_loading.h"

#include "async/timeout.h"
#include "core/errors/app_error.h"
#include "model/commercial/data/commercial_statement_storage.h"
#include "model/commercial/domain/stored_commercial_document.h"
#include "model/preconstruction/data/preconstruction_providers.h"
#include "model/projects/data/projects_repository.h"

#include <exception>
#include <optional>

namespace pellorin::reports {

namespace {

// Inside the coroutines below the exception is stored in the task and comes out when the task is
// awaited, which is where settled() catches it.
[[noreturn]] void noBackend() { throw AppError(QString::fromUtf8(noBackendMessage)); }

QCoro::Task<QList<PreconstructionTenderSummary>> readTenders(std::shared_ptr<PreconstructionRepository> repository,
                                                             QString workspaceId) {
    // The repository is a by-value parameter, so the coroutine frame holds a share of it while the
    // read is suspended.
    if (!repository) {
        noBackend();
    }
    co_return co_await repository->listTenderSummaries(std::move(workspaceId));
}

QCoro::Task<QList<PotentialLeadSummary>> readLeads(std::shared_ptr<PreconstructionRepository> repository,
                                                   QString workspaceId) {
    if (!repository) {
        noBackend();
    }
    co_return co_await repository->listPotentialLeadSummaries(std::move(workspaceId));
}

QCoro::Task<QList<Project>> readProjects(std::shared_ptr<ProjectsRepository> repository, QString workspaceId) {
    if (!repository) {
        noBackend();
    }
    auto listing = repository->listProjects(std::move(workspaceId));
    // The time limit is put on here for the projects, while the tender and lead reads are awaited
    // directly.
    co_return co_await async::withTimeout(std::move(listing), ProjectsRepository::readLimit,
                                          QStringLiteral("Loading the projects timed out."));
}

QCoro::Task<QHash<QString, QString>> readDocuments(std::shared_ptr<CommercialStatementStorage> storage,
                                                   QStringList projectIds) {
    // A missing storage gives an empty hash and no error, so the projects go on without document
    // text.
    if (!storage) {
        co_return QHash<QString, QString>();
    }
    co_return co_await storage->loadCommercialStatementsJson(std::move(projectIds));
}

// Waits for the task and keeps its failure instead of throwing it, so that every read started
// together is awaited before one failure ends the load.
template<typename T>
QCoro::Task<std::optional<T>> settled(QCoro::Task<T> task, std::exception_ptr &failure) {
    // `failure` refers to a local of the caller, so the caller has to await the task before that
    // local goes out of scope.
    try {
        co_return co_await std::move(task);
    } catch (...) {
        // The first failure to arrive is kept and later ones are dropped: if the leads fail before
        // the tenders, the leads' error is the one reported.
        if (!failure) {
            failure = std::current_exception();
        }
    }
    co_return std::nullopt;
}

} // namespace

PortfolioPerformanceReads PortfolioPerformanceReads::over(std::shared_ptr<PreconstructionRepository> preconstruction,
                                                          std::shared_ptr<ProjectsRepository> projects,
                                                          std::shared_ptr<CommercialStatementStorage> commercial) {
    PortfolioPerformanceReads reads;
    // The lambdas are plain functions that hand a copy of their pointer to a coroutine, so a
    // running read does not depend on the lambda still existing.
    reads.tenders = [preconstruction](QString id) { return readTenders(preconstruction, std::move(id)); };
    reads.leads = [preconstruction](QString id) { return readLeads(preconstruction, std::move(id)); };
    reads.projects = [projects](QString id) { return readProjects(projects, std::move(id)); };
    reads.commercialDocuments = [commercial](QStringList ids) { return readDocuments(commercial, std::move(ids)); };
    return reads;
}

QCoro::Task<PortfolioPerformanceData> loadPortfolioPerformanceData(PortfolioPerformanceReads reads,
                                                                   QString workspaceId) {
    // All three start before the first is awaited, so they run together.
    std::exception_ptr failure;
    auto tenders = settled(reads.tenders(workspaceId), failure);
    auto leads = settled(reads.leads(workspaceId), failure);
    auto projects = settled(reads.projects(workspaceId), failure);
    std::optional<QList<PreconstructionTenderSummary>> tenderRows = co_await std::move(tenders);
    std::optional<QList<PotentialLeadSummary>> leadRows = co_await std::move(leads);
    std::optional<QList<Project>> projectRows = co_await std::move(projects);
    // Past this point all three optionals hold a value, which the unchecked dereferences below
    // rely on.
    if (failure) {
        std::rethrow_exception(failure);
    }

    QStringList ids;
    for (const Project &project : std::as_const(*projectRows)) {
        ids << project.id;
    }
    // Awaited without settled(), because no other read is running that would have to finish first.
    const QHash<QString, QString> documents = co_await reads.commercialDocuments(ids);

    PortfolioPerformanceData data;
    data.tenders = std::move(*tenderRows);
    for (const PotentialLeadSummary &lead : std::as_const(*leadRows)) {
        data.leads << portfolio_performance_data::leadSummary(lead);
    }
    for (const Project &project : std::as_const(*projectRows)) {
        const auto found = documents.constFind(project.id);
        // A project missing from the answer becomes nullopt, which stays distinct from a document
        // that is there but empty.
        const std::optional<QString> text =
            found == documents.constEnd() ? std::optional<QString>() : std::optional<QString>(*found);
        const CommercialStatementSummary commercial =
            commercialSummaryOf(project, StoredCommercialDocument::read(text));
        data.projects << portfolio_performance_data::projectSummary(project, commercial);
    }
    co_return data;
}

} // namespace pellorin::reports
