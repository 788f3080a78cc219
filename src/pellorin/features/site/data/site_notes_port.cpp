/*
 * Binds the function members of SiteNotesPort to the providers of one container, and runs the
 * multi-step note jobs on top of that port. Each bound lambda copies a guarded container pointer
 * and its arguments into a plain coroutine, which looks up its repository or storage when it is
 * called. The note jobs see only the port, so they run the same against a fake. Writing a
 * Variation is the one job that spans several stores: the note comes first, its id then keys the
 * estimate and the statement item, and a failure in either step withdraws what was written before
 * it.
 */
#include "features/site/data/site_notes_port.h"

#include "core/errors/app_error.h"
#include "core/values/tolerant_json.h"
#include "model/commercial/data/commercial_providers.h"
#include "model/commercial/data/commercial_statement_storage.h"
#include "model/commercial/data/site_variations.h"
#include "model/company/data/programme_defaults_providers.h"
#include "model/projects/data/project_data_providers.h"
#include "model/records/data/project_action_items_providers.h"
#include "model/records/domain/record_references.h"
#include "model/records/domain/site_reports.h"
#include "model/report_log/data/report_export_log.h"
#include "model/report_log/data/report_log_providers.h"
#include "state/container.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPointer>

namespace pellorin::site {

namespace {

// Kept apart from lcSite so that the note messages can be filtered on their own. It takes the
// failures that are swallowed here: the undo steps and the link-back.
Q_LOGGING_CATEGORY(lcSiteNotes, "pellorin.site.notes")

using Container = QPointer<state::ProviderContainer>;

// A destroyed container and a provider that answers null end the same way, in an AppError with the
// no-backend message, so callers never test the result. They hold the returned shared pointer in
// their coroutine frame, which keeps the repository alive while a request is pending even if the
// container goes away.
std::shared_ptr<ProjectActionItemsRepository> recordsRepositoryOf(const Container &container) {
    auto repository = container ? container->read(projectActionItemsRepositoryProvider) : nullptr;
    if (!repository) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    return repository;
}

// The record is taken by value because the coroutine may resume after the caller's copy is gone. A
// missing repository surfaces as an exception when the task is awaited, since the lookup runs
// inside the coroutine.
QCoro::Task<ProjectActionItem> createRecord(Container container, ProjectActionItem record) {
    const auto repository = recordsRepositoryOf(container);
    co_return co_await repository->create(std::move(record));
}

QCoro::Task<> createRecordQuietly(Container container, ProjectActionItem record) {
    const auto repository = recordsRepositoryOf(container);
    co_await repository->createWithoutResponse(std::move(record));
}

QCoro::Task<ProjectActionItem> updateRecord(Container container, ProjectActionItem record) {
    const auto repository = recordsRepositoryOf(container);
    co_return co_await repository->update(std::move(record));
}

QCoro::Task<> updateRecordQuietly(Container container, ProjectActionItem record) {
    const auto repository = recordsRepositoryOf(container);
    co_await repository->updateWithoutResponse(std::move(record));
}

// Works from the id alone; withdrawVariation reaches this through the port to take back a note.
QCoro::Task<> deleteRecordById(Container container, QString id) {
    const auto repository = recordsRepositoryOf(container);
    co_await repository->deleteRecord(std::move(id));
}

QCoro::Task<> deleteRecordOfProject(Container container, QString id, QString projectId) {
    const auto repository = recordsRepositoryOf(container);
    co_await repository->deleteForProject(std::move(id), std::move(projectId));
}

QCoro::Task<> deleteRecordGroupOfProject(Container container, QString projectId, QList<ProjectActionItem> records) {
    const auto repository = recordsRepositoryOf(container);
    co_await repository->deleteRecordsForProject(std::move(projectId), std::move(records));
}

// Without a repository this throws instead of answering false, so a caller can tell "no backend"
// from "offline".
QCoro::Task<bool> routeAvailable(Container container) {
    const auto repository = recordsRepositoryOf(container);
    co_return co_await repository->hasNetworkRoute(true);
}

// Through the variation lines' read, which every member who may record a
// Variation can make.
QCoro::Task<QList<ProjectFinancialStatement>> statementsOf(Container container, Project project) {
    auto storage = container ? container->read(commercialStatementStorageProvider) : nullptr;
    // A destroyed container is not refused here: the storage is then null and is handed on as it
    // is.
    co_return co_await loadSiteFinancialStatements(storage, std::move(project));
}

// The counterpart of recordsRepositoryOf for resource estimates, with the same error when there is
// nothing to read from.
std::shared_ptr<VariationResourceEstimatesRepository> estimatesOf(const Container &container) {
    auto repository = container ? container->read(variationResourceEstimatesRepositoryProvider) : nullptr;
    if (!repository) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    return repository;
}

// The key ties the estimate to its source note: writeSiteNote passes the stored note's id, and
// removeEstimateOf must get the same project id and key to find it again.
QCoro::Task<> upsertEstimateOf(Container container, QString createdBy, QList<VariationResourceItem> items,
                               QString notes, QString projectId, QString key, QString workspaceId) {
    const auto repository = estimatesOf(container);
    co_await repository->upsert(createdBy, items, notes, projectId, key, workspaceId);
}

QCoro::Task<> removeEstimateOf(Container container, QString projectId, QString key) {
    const auto repository = estimatesOf(container);
    co_await repository->remove(projectId, key);
}

QCoro::Task<ProgrammeTitleDefaults> defaultsOf(Container container, std::optional<QString> workspaceId) {
    auto storage = container ? container->read(programmeDefaultsStorageProvider) : nullptr;
    // Reports can still be built without storage, so this falls back to the built-in defaults
    // where the record functions throw.
    if (!storage) {
        co_return ProgrammeTitleDefaults::builtIn();
    }
    // A project without a workspace asks with an empty id. The answer may be empty too, and
    // fromStoredText takes that case.
    const std::optional<QString> text = co_await storage->loadProgrammeDefaultsJson(workspaceId.value_or(QString()));
    co_return ProgrammeTitleDefaults::fromStoredText(text);
}

QCoro::Task<> logSitePdf(Container container, QByteArray bytes, QString fileName, std::optional<QString> clientName,
                         QString projectId, QString reference, QString reportType, QString title,
                         std::optional<QString> workspaceId) {
    // Fields are set by name because several parameters are plain strings that would swap without
    // a compile error. The client name is stored as issuedTo.
    PdfReportExport pdf;
    pdf.bytes = std::move(bytes);
    pdf.fileName = std::move(fileName);
    pdf.issuedTo = std::move(clientName);
    pdf.projectId = std::move(projectId);
    pdf.reference = std::move(reference);
    pdf.reportType = std::move(reportType);
    pdf.title = std::move(title);
    pdf.workspaceId = std::move(workspaceId);
    co_await recordPdfReportExport(reportExportRemoteOf(container), std::move(pdf));
}

// Undoes a Variation note whose commercial step failed; a failure to undo is
// logged, the first failure is what the caller reports.
QCoro::Task<> withdrawVariation(std::shared_ptr<SiteNotesPort> port, QString noteId, QString projectId,
                                bool estimateToo) {
    // Each removal has its own try block, so a note that cannot be deleted does not keep the
    // estimate from being removed.
    try {
        auto deleting = port->deleteRecord(noteId);
        co_await std::move(deleting);
    } catch (const std::exception &error) {
        qCWarning(lcSiteNotes) << "Variation note could not be withdrawn:" << error.what();
    }
    // False after the estimate step itself failed. True after the statement step failed, even if
    // the note had no estimate to write, so the removal may find nothing.
    if (!estimateToo) {
        co_return;
    }
    try {
        auto removing = port->deleteEstimate(projectId, noteId);
        co_await std::move(removing);
    } catch (const std::exception &error) {
        qCWarning(lcSiteNotes) << "Variation estimate could not be withdrawn:" << error.what();
    }
}

} // namespace

namespace {

QCoro::Task<> openReportPackOf(Container container, QWidget *context, QList<ProjectActionItem> records,
                               QList<site::PhotoLogEntry> photos, Project project, ProjectActionItem visit,
                               std::function<void()> onReady) {
    if (!container) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    // Read on each call, so the binding in force at that moment is used. The local copy keeps the
    // callable alive while its task is pending.
    const auto open = container->read(siteReportPackOpenerPort);
    co_await open(context, std::move(records), std::move(photos), std::move(project), std::move(visit),
                  std::move(onReady));
}

QCoro::Task<> shareRfiLinkOf(Container container, QWidget *context, QList<ProjectActionItem> records, Project project) {
    if (!container) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    const auto share = container->read(siteRfiLinkSharerPort);
    co_await share(context, std::move(records), std::move(project));
}

} // namespace

// Only a QPointer to the container is kept, so the port may outlive it: the pointer turns null and
// each call takes its own path for a missing container.
std::shared_ptr<SiteNotesPort> containerSiteNotesPort(state::ProviderContainer &container) {
    Container at(&container);
    auto port = std::make_shared<SiteNotesPort>();
    port->create = [at](ProjectActionItem record) { return createRecord(at, std::move(record)); };
    port->createWithoutResponse = [at](ProjectActionItem record) { return createRecordQuietly(at, std::move(record)); };
    port->update = [at](ProjectActionItem record) { return updateRecord(at, std::move(record)); };
    port->updateWithoutResponse = [at](ProjectActionItem record) { return updateRecordQuietly(at, std::move(record)); };
    port->deleteRecord = [at](QString id) { return deleteRecordById(at, std::move(id)); };
    port->deleteForProject = [at](QString id, QString projectId) {
        return deleteRecordOfProject(at, std::move(id), std::move(projectId));
    };
    port->deleteRecordGroup = [at](QString projectId, QList<ProjectActionItem> records) {
        return deleteRecordGroupOfProject(at, std::move(projectId), std::move(records));
    };
    port->hasNetworkRoute = [at] { return routeAvailable(at); };
    port->financialStatements = [at](Project project) { return statementsOf(at, std::move(project)); };
    port->upsertEstimate = [at](QString createdBy, QList<VariationResourceItem> items, QString notes, QString projectId,
                                QString key, QString workspaceId) {
        return upsertEstimateOf(at, createdBy, items, notes, projectId, key, workspaceId);
    };
    port->deleteEstimate = [at](QString projectId, QString key) { return removeEstimateOf(at, projectId, key); };
    port->reportDefaults = [at](std::optional<QString> workspaceId) { return defaultsOf(at, workspaceId); };
    // Empty while unbound: the callers refuse before they start what these would
    // finish.
    port->appendPendingVariation = boundPort(container, sitePendingVariationPort).value_or(nullptr);
    // These two members are read once, while the port is assembled; a binding made later does not
    // reach this object. The report pack opener and the RFI link sharer are looked up per call
    // instead.
    port->buildSiteVisitNotesPdf = boundPort(container, siteVisitNotesPdfPort).value_or(nullptr);
    port->recordPdfReportExport = [at](QByteArray bytes, QString fileName, std::optional<QString> clientName,
                                       QString projectId, QString reference, QString reportType, QString title,
                                       std::optional<QString> workspaceId) {
        return logSitePdf(at, std::move(bytes), std::move(fileName), std::move(clientName), std::move(projectId),
                          std::move(reference), std::move(reportType), std::move(title), std::move(workspaceId));
    };
    port->openReportPack = [at](QWidget *context, QList<ProjectActionItem> records, QList<site::PhotoLogEntry> photos,
                                Project project, ProjectActionItem visit, std::function<void()> onReady) {
        return openReportPackOf(at, context, std::move(records), std::move(photos), std::move(project),
                                std::move(visit), std::move(onReady));
    };
    port->shareRfiClientLink = [at](QWidget *context, QList<ProjectActionItem> records, Project project) {
        return shareRfiLinkOf(at, context, std::move(records), std::move(project));
    };
    return port;
}

QCoro::Task<> writeSiteNote(std::shared_ptr<SiteNotesPort> port, Project project, ProjectActionItem note,
                            std::optional<SiteVariationExtras> variation) {
    // The presence of the extras alone decides the path; the note's category is not looked at. A
    // caller must therefore pass extras for every Variation, even empty ones.
    if (!variation) {
        auto creating = port->createWithoutResponse(note);
        co_await std::move(creating);
        co_return;
    }
    // Tested before the first write, because calling an empty function later would fail with the
    // note already stored.
    if (!port->appendPendingVariation) {
        throw UnboundPortError(sitePendingVariationPort.name());
    }
    // Has to come before create, which would queue the note when offline and leave the commercial
    // steps without a connection.
    auto checking = port->hasNetworkRoute();
    const bool online = co_await std::move(checking);
    if (!online) {
        throw VariationNeedsConnection();
    }
    // The variant that answers the stored record is needed, since every later step uses its id.
    auto creating = port->create(note);
    ProjectActionItem stored = co_await std::move(creating);

    // Notes of blanks only count as none: no resources and "  " skip the estimate, while no
    // resources and "two days" write one. A project without a workspace id also skips it, and the
    // note goes straight on to the statement.
    const bool hasEstimate = !variation->resources.isEmpty() || !variation->resourceNotes.trimmed().isEmpty();
    if (hasEstimate && project.workspaceId) {
        // C++ does not allow co_await inside a catch handler, so the exception is parked here and
        // the undo runs after the block.
        std::exception_ptr failure;
        try {
            auto writing = port->upsertEstimate(stored.raisedBy.value_or(QString()), variation->resources,
                                                variation->resourceNotes, project.id, stored.id, *project.workspaceId);
            co_await std::move(writing);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            co_await withdrawVariation(port, stored.id, project.id, false);
            std::rethrow_exception(failure);
        }
    }

    // Same parking for the statement step. The item text is filled only when the append succeeds,
    // and nothing below reads it otherwise.
    std::exception_ptr failure;
    QString item;
    try {
        auto appending = port->appendPendingVariation(project, stored, variation->statementId);
        item = co_await std::move(appending);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await withdrawVariation(port, stored.id, project.id, true);
        std::rethrow_exception(failure);
    }

    // The statement now holds the item, so a failure from here on must not withdraw the note: that
    // would leave an item without its source. With an answer of "Variation item 4", that text
    // becomes the note's commercial reference.
    try {
        ProjectActionItem linked = stored.editedCopy();
        linked.linkedCommercialReference = item;
        linked.updatedAt = Instant::now();
        auto linking = port->updateWithoutResponse(linked);
        co_await std::move(linking);
    } catch (const std::exception &error) {
        qCWarning(lcSiteNotes) << "Variation link-back update failed:" << error.what();
    }
}

QCoro::Task<> renumberSiteItems(std::shared_ptr<SiteNotesPort> port, QList<ProjectActionItem> records) {
    // The whole list of changes is worked out before the first save, with one timestamp for the
    // run. An empty list saves nothing.
    const QList<ProjectActionItem> writes = records::renumberedSiteItems(records, Instant::now());
    for (const ProjectActionItem &changed : writes) {
        auto saving = port->update(changed);
        co_await std::move(saving);
    }
}

QCoro::Task<QByteArray> buildSiteRecordsReport(std::shared_ptr<SiteNotesPort> port, Project project,
                                               QList<ProjectActionItem> meeting, QList<ProjectActionItem> carried,
                                               ProjectActionItem report) {
    // Refuses before the defaults are loaded, so an unbound PDF port costs no read.
    if (!port->buildSiteVisitNotesPdf) {
        throw UnboundPortError(siteVisitNotesPdfPort.name());
    }
    auto loading = port->reportDefaults(project.workspaceId);
    const ProgrammeTitleDefaults defaults = co_await std::move(loading);
    // The port takes the carried records first and the meeting records third, the reverse of this
    // function's order. Both are lists of the same type, so a swap would compile and print them in
    // the wrong sections.
    auto building = port->buildSiteVisitNotesPdf(carried, defaults, meeting, project, report);
    co_return co_await std::move(building);
}

} // namespace pellorin::site
