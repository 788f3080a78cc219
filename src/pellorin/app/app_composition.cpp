/*
 * Fills the ports of one state container, so that a screen, sheet or store asked for through a
 * port is supplied by another feature, by the platform or by a repository. composeApp is the one
 * function outside the anonymous namespace; it passes the container to the bind functions.
 * bindPort takes a ready value, while bindPortWith takes a function of a state::Ref, for values
 * built from other providers. Work that may finish after the container is gone holds it through a
 * QPointer and tests it before reading. Lambda coroutines copy the repository they captured into
 * their own frame before they first suspend.
 */
#include "app/app_composition.h"
#include <QCoreApplication>
#include "core/errors/app_logging.h"
#include "async/detach.h"

#include "app/record_pdf_ports.h"
#include "app/report_pack_ports.h"
#include "app/reports_page_ports.h"
#include "core/errors/app_error.h"
#include "core/pdf/pdf_output.h"
#include "core/platform/file_download.h"
#include "core/sync/shared_project_state.h"
#include "features/project_events/data/delay_eot_state_keys.h"
#include "features/project_events/presentation/early_warning_notice_dialog.h"
#include "model/programme/data/company_programme_providers.h"
#include "model/programme/data/programme_providers.h"
#include "model/programme/data/programme_state_storage.h"
#include "model/projects/data/defects_workflow_storage.h"
#include "features/reports/data/master_programme_report_reader.h"
#include "features/reports/data/progress_report_draft_storage_shared.h"
#include "features/reports/data/site_visit_notes_pdf.h"
#include "features/reports/presentation/visit_report_pack_builder.h"
#include "features/site/data/report_pack_service.h"
#include "features/admin/presentation/admin_dashboard_page.h"
#include "model/members/data/account_providers.h"
#include "model/commercial/data/commercial_providers.h"
#include "model/commercial/data/financial_statement_writers.h"
#include "model/commercial/data/cvr_labour_sync_storage.h"
#include "model/commercial/data/labour_statement_reading.h"
#include "model/labour/data/labour_cvr_sync_storage.h"
#include "model/labour/data/labour_statement_source.h"
#include "model/labour/data/project_labour_model_provider.h"
#include "model/labour/domain/labour_forecast.h"
#include "features/dashboard/presentation/dashboard_pages.h"
#include "features/dashboard/presentation/financial_period_panel.h"
#include "features/design/presentation/design_workspace_page.h"
#include "features/design/presentation/preconstruction_design_card.h"
#include "features/notifications/presentation/app_notifications.h"
#include "features/notifications/presentation/bid_approval_inbox.h"
#include "model/preconstruction/data/preconstruction_providers.h"
#include "model/programme/data/print/company_planning_pdf_service.h"
#include "model/company/data/programme_defaults_providers.h"
#include "model/projects/data/project_form_pipeline.h"
#include "model/records/data/pdf/record_pdf_builders.h"
#include "model/commercial/data/site_variations.h"
#include "features/master_programme/presentation/company_master_programme_page.h"
#include "features/planner/presentation/programme_planner_page.h"
#include "features/team_plan/presentation/team_sheet_ports.h"
#include "features/notifications/data/notifications_providers.h"
#include "model/projects/data/project_data_providers.h"
#include "features/health/presentation/company_checklist_templates.h"
#include "features/project_records/domain/checklist_template_items.h"
#include "features/projects/presentation/design_workspace_link.h"
#include "features/projects/presentation/project_form_sheet.h"
#include "features/health/presentation/project_health_check_window.h"
#include "features/preconstruction/presentation/intelligence_page.h"
#include "features/projects/presentation/project_workspace_page.h"
#include "features/projects/presentation/verbal_completion_dialog.h"
#include "model/records/data/project_action_items_providers.h"
#include "features/project_records/presentation/project_actions_page.h"
#include "features/programme_print/data/logo_file_picker_native.h"
#include "features/programme_print/presentation/programme_print_options_sheet.h"
#include "features/site/presentation/site_account.h"
#include "features/site/presentation/site_drawings_library.h"
#include "features/site/presentation/site_project_ports.h"
#include "features/site/presentation/site_report_pack.h"
#include "features/site/presentation/team_plan_notice.h"
#include "features/site/presentation/change_control_screen.h"
#include "features/site/presentation/variation_status_editor.h"
#include "core/session/active_workspace.h"
#include "shared/input/drawing_page_selection.h"
#include "shared/kit/dialogs.h"
#include "shared/input/site_photo_picker.h"
#include "shared/input/training_video_help.h"
#include "shared/input/voice_input.h"
#include "shared/kit/review_link_share.h"
#include "shared/portal/desktop_portal_shell.h"
#include "shared/sync/project_data_sync.h"
#include "speech/speech_listener.h"
#include "state/container.h"
#include "state/provider_scope.h"

#include <QDesktopServices>
#include <QPointer>

namespace pellorin {

namespace {

using AppContainer = QPointer<state::ProviderContainer>;

// ---- platform and shared kit ---------------------------------------------------------------------

void bindPlatform(state::ProviderContainer &container) {
    // Downloads and PDFs have separate save location ports, so their choosers can differ. The PDF
    // one is also handed to shareTeamPlanPdf when composeApp binds the team sheet port.
    bindPort(container, downloadSaveLocationPort, SaveLocationChooser(choosePlatformSaveLocation));
    bindPort(container, pdfSaveLocationPort, SaveLocationChooser(chooseNativePdfSaveLocation));
    bindPort(container, shareSheetPort, ShareSheet(openDesktopShareSheet));
    bindPort(container, mailLauncherPort, MailLauncher(launchSystemMailProgram));
    bindPortWith(container, reviewLinkBackendPort, [](state::Ref &ref) { return ref.watch(accountsBackendProvider); });
    bindPort(container, sitePhotoSourcePort, makeFileDialogPhotoSource());
    bindPort(container, trainingUrlOpenerPort,
             TrainingUrlOpener([](const QUrl &address) { return QDesktopServices::openUrl(address); }));
    // With no backend client the port holds a null pointer, so code that takes the links has to
    // test it first. The written return type gives both outcomes the same shared_ptr type.
    bindPortWith(container, trainingVideoLinksPort, [](state::Ref &ref) -> std::shared_ptr<TrainingVideoLinks> {
        backend::BackendClient *client = ref.watch(backendClientProvider);
        return client ? makeStorageTrainingVideoLinks(*client) : nullptr;
    });
    bindPort(container, speechServiceFactoryPort, SpeechServiceFactory(makeDeviceSpeechService));
    bindPort(container, helpButtonFactoryPort, trainingHelpButtonFactory());
    bindPort(container, programme_print::logoFileDialogPort,
             programme_print::LogoFileDialog(programme_print::openLogoFileDialog));
    bindPort(container, site::drawingFilePickerPort, site::DrawingFilePicker(site::pickDrawingFileFromDisk));
    bindPort(container, site::drawingPageChooserPort, site::DrawingPageChooser(showDrawingPageSelectionSheet));
}

// ---- offline uploads -----------------------------------------------------------------------------

// The project data refresher's uploads: first the record writes queued offline, then the shared
// project documents of the active workspace and the contract settings saved while offline.
QCoro::Task<> flushQueuedRecordWrites(AppContainer container, QString workspaceId) {
    // The container may already be gone when this runs. A missing container and a missing
    // repository end the step the same way: nothing is flushed and the caller gets no error.
    const auto records = container ? container->read(projectActionItemsRepositoryProvider) : nullptr;
    if (!records) {
        co_return;
    }
    co_await records->flushPendingWrites(false, workspaceId);
}

// Every shared document kind, each as the concept or feature that owns the document describes it.
QList<SharedProjectDocument> sharedProjectDocuments() {
    // syncPendingStatesOf hands this list to SharedProjectStateSync, so a new kind of shared
    // document has to be added here to be part of that sync.
    return {programmeStateDocument(), reports::progressReportDraftDocument(), project_events::delayEotStateDocument(),
            defectsWorkflowDocument()};
}

// Works in two stages, the shared documents and then the contract settings, and without a backend
// neither runs. Nothing is caught here, so an exception from the first stage leaves the coroutine
// before the contract settings are reached.
QCoro::Task<> syncPendingStatesOf(AppContainer container, QString workspaceId) {
    const auto backend = container ? container->read(accountsBackendProvider) : nullptr;
    if (!backend) {
        co_return;
    }
    // The programme keeps apart rows that two machines added under one id: its own storage is the
    // one uploader of programme copies, with its merge and its lock.
    const auto programmes = container ? container->read(programmeStateStorageProvider) : nullptr;
    // Uploaders are keyed by document name. The programme is the one kind given its own here; the
    // other three kinds in sharedProjectDocuments have no entry in this map.
    SharedProjectStateUploaders uploaders;
    uploaders[programmeStateDocument().name] = [programmes](QString projectId) -> QCoro::Task<> {
        // A lambda coroutine reaches its captures through the closure object, which its frame does
        // not keep alive. The local copy belongs to the frame, so the storage stays usable while
        // syncProgrammeState is suspended. With no storage the uploader ends without uploading.
        const auto storage = programmes;
        if (storage) {
            co_await storage->syncProgrammeState(projectId);
        }
    };
    // A local of this coroutine, so it lives in the frame and survives the suspension below. Its
    // task has to be awaited here; handing the task out instead would let it outlast the object it
    // runs on.
    SharedProjectStateSync sync(backend, sharedProjectDocuments(), {}, std::move(uploaders));
    co_await sync.syncPendingProjectStates(workspaceId);
    // Tested afresh because the container may have been destroyed during the document sync. Unlike
    // the two uploads keyed by workspaceId, uploadPending is not told which workspace is meant.
    const auto contractSettings = container ? container->read(contractSettingsStorageProvider) : nullptr;
    if (contractSettings) {
        co_await contractSettings->uploadPending();
    }
}

// The returned steps keep no reference to app. The two upload steps capture a QPointer that turns
// null with the container, and activeWorkspaceId is given the container on each call.
ProjectUploadSteps uploadStepsOf(state::ProviderContainer &app) {
    ProjectUploadSteps steps;
    steps.activeWorkspaceId = [](state::ProviderContainer &container) -> std::optional<QString> {
        const auto workspace = container.read(activeWorkspaceProvider);
        // Two kinds of absence end as nullopt: the provider has no value to point at, or it has
        // one that holds no workspace. Testing the pointer alone would dereference an empty
        // workspace on the next line.
        if (const auto *value = workspace.valuePtr(); value && *value) {
            return (*value)->id;
        }
        return std::nullopt;
    };
    const AppContainer container(&app);
    steps.flushPendingWrites = [container](QString workspaceId) {
        // This lambda is not a coroutine itself. It calls one that takes its parameters by value,
        // and those are stored in the coroutine's frame, so the task stays valid even if the
        // closure is destroyed first. The next step works the same way.
        return flushQueuedRecordWrites(container, std::move(workspaceId));
    };
    steps.syncPendingProjectStates = [container](QString workspaceId) {
        return syncPendingStatesOf(container, std::move(workspaceId));
    };
    return steps;
}

// ---- project screens other features open ---------------------------------------------------------

// The records register offers the company checklist templates of its section's sheet.
QWidget *recordsChecklistControl(project_records::ChecklistControlRequest request) {
    health::CompanyChecklistTemplates::Options options;
    // An empty id leaves the option unset, so the control sees no workspace rather than a
    // workspace whose id is an empty string.
    if (!request.workspaceId.isEmpty()) {
        options.workspaceId = request.workspaceId;
    }
    options.sheetKey = request.sheetKey;
    // The templates deal in JSON items and the register in its own entries. Applying a template
    // converts items to entries here, and setEntries below converts the other way; both directions
    // have to change together when an entry gains a field.
    options.onApply = [import = request.importEntries](QList<QJsonObject> items) -> QCoro::Task<> {
        // Copied into the coroutine before it can suspend: the closure may go with the control.
        const auto run = import;
        co_await run(project_records::checklistEntriesOfTemplateItems(items));
    };
    auto *control = new health::CompanyChecklistTemplates(std::move(options));
    // Fills the new control with the entries the sheet has now. Later changes reach it through the
    // second function of the port bound in bindProjectScreens.
    control->setEntries(project_records::checklistTemplateItems(request.currentEntries));
    return control;
}

// A project form saved at a pipeline stage makes its lead and tender in preconstruction's store.
ProjectFormPipeline preconstructionPipeline(state::Ref &ref) {
    const std::shared_ptr<PreconstructionRepository> precon = ref.watch(preconstructionRepositoryProvider);
    // Moves the failure from building the pipeline to using it. Without a repository the pipeline
    // can still be made and handed out, and a step throws the AppError once it is called for.
    const auto requirePrecon = [precon] {
        if (!precon) {
            throw AppError(QString::fromUtf8(noBackendMessage));
        }
        return precon;
    };
    ProjectFormPipeline pipeline;
    pipeline.createLead = [requirePrecon](ManualLeadInput lead) -> QCoro::Task<PipelineLead> {
        // Read before the first suspension: the closure may be gone by the time the write answers.
        auto repository = requirePrecon();
        // Only the id of the stored lead goes back, so the project form stays independent of
        // preconstruction's own record type.
        const StoredLead stored = co_await repository->createManualLead(lead);
        co_return PipelineLead{stored.id};
    };
    pipeline.receiveTender = [requirePrecon](LeadTenderInput tender) -> QCoro::Task<PipelineTender> {
        auto repository = requirePrecon();
        // Two ids leave the summary: the tender's own and that of its planning project. They are
        // different ids, and updateTender below expects the first.
        const PreconstructionTenderSummary received = co_await repository->receiveTenderFromLead(tender);
        co_return PipelineTender{received.id, received.planningProjectId};
    };
    // Unlike the other three steps this is a plain function that returns the repository's own
    // task. A missing repository therefore throws from the call itself, not from awaiting the
    // task, so a caller that handles the error needs the call inside its try block as well.
    pipeline.updateTender = [requirePrecon](QString tenderId, QJsonObject fields) {
        return requirePrecon()->updateTender(tenderId, fields);
    };
    // The arguments are passed on in the order they arrive. leadId, summary and workspaceId are
    // neighbouring strings, so swapping two of them would still compile and write the wrong
    // values.
    pipeline.addJournalEntry = [requirePrecon](bool contacted, std::optional<QDateTime> followUp, QString leadId,
                                               QString summary, QString workspaceId, std::optional<QString> contactName,
                                               std::optional<QDateTime> completedAt) -> QCoro::Task<> {
        // Read before the first suspension: the closure may be gone by the time the write answers.
        auto repository = requirePrecon();
        co_await repository->addLeadActionJournalEntry(contacted, followUp, leadId, summary, workspaceId, contactName,
                                                       completedAt);
    };
    return pipeline;
}

// The planner writes its programme's dates to the tender whose planning project it edits.
planner::ProgrammeTenderDates preconstructionTenderDates(state::Ref &ref) {
    const std::shared_ptr<PreconstructionRepository> precon = ref.watch(preconstructionRepositoryProvider);
    planner::ProgrammeTenderDates dates;
    dates.findTenderForProject = [precon](QString projectId) -> QCoro::Task<std::optional<QString>> {
        // Read before the first suspension: the closure may be gone by the time the read answers.
        const auto repository = precon;
        // Without a repository the lookup answers nullopt instead of failing, so the planner can
        // go on as it would with no tender to update.
        if (!repository) {
            co_return std::nullopt;
        }
        co_return co_await repository->findTenderIdForProject(projectId);
    };
    dates.updateTenderDates = [precon](QString tenderId, QDate start, QDate handover) -> QCoro::Task<> {
        const auto repository = precon;
        // The write throws where the lookup stays quiet: returning normally would let the caller
        // believe the dates had been stored.
        if (!repository) {
            throw AppError(QString::fromUtf8(noBackendMessage));
        }
        co_await repository->updateTenderProposedDates(tenderId, start, handover);
    };
    return dates;
}

// Binds what project screens show from other features. The checklist ports come as pairs: the
// first function makes a control and the second puts new entries into such a control, which it
// receives as a plain QWidget.
void bindProjectScreens(state::ProviderContainer &container) {
    bindPort(container, project_records::standardChecklistControlPort,
             project_records::ChecklistControlPort{
                 recordsChecklistControl, [](QWidget *control, QList<project_records::ChecklistEntry> entries) {
                     // Uses the same conversion as the first fill in recordsChecklistControl, so a
                     // refreshed control shows entries in the same form as a new one.
                     health::setCompanyChecklistEntries(control, project_records::checklistTemplateItems(entries));
                 }});
    // The design register offers the company template of its "design:management" sheet.
    bindPort(container, design::designTemplateControlPort,
             design::DesignTemplateControlPort{[](QString workspaceId, QString sheetKey,
                                                  std::function<QCoro::Task<>(QList<QJsonObject>)> apply) -> QWidget * {
                                                   // Set up like the records control but without
                                                   // conversion: the design register already deals in
                                                   // JSON items, so apply goes straight into onApply
                                                   // and setCompanyChecklistEntries is bound below as
                                                   // it is.
                                                   health::CompanyChecklistTemplates::Options options;
                                                   if (!workspaceId.isEmpty()) {
                                                       options.workspaceId = workspaceId;
                                                   }
                                                   options.sheetKey = sheetKey;
                                                   options.onApply = std::move(apply);
                                                   return new health::CompanyChecklistTemplates(std::move(options));
                                               },
                                               health::setCompanyChecklistEntries});
    bindPort(container, projects::designWorkspaceOpenerPort,
             projects::DesignWorkspaceLink::Opener([](QWidget *context, const Project &project) {
                 // Opening the page is a task, but the lambda returns nothing that a caller could
                 // await, so the task is detached. It is given the application object rather than
                 // the context widget, which may be closed long before the application ends.
                 async::detach(design::pushDesignWorkspacePage(
                                   context, design::DesignWorkspaceOpening{project.id, false, false, std::nullopt}),
                               QCoreApplication::instance(), lcApp);
             }));
    // Starts from the standard set and replaces only the health check opener; the other members
    // keep their standard values. The change has to come before bindPort is given the struct.
    design::PreconstructionDesignPorts designPorts = design::standardPreconstructionDesignPorts();
    designPorts.openHealthCheck = health::openProjectHealthCheckWindow;
    bindPort(container, design::preconstructionDesignPort, designPorts);
    bindPort(container, project_events::earlyWarningNoticeSheetPort,
             project_events::EarlyWarningNoticeSheet(project_events::showStandardEarlyWarningNoticeSheet));
}

// ---- programme print -----------------------------------------------------------------------------

// The planner's print goes to the print options sheet, with the title-block defaults loaded first.
class ProgrammePrintSheetBinding : public planner::ProgrammePrintService {
public:
    QCoro::Task<> showPrintOptions(QWidget *context, planner::ProgrammePrintRequest request) override {
        // Taken before anything suspends. The raw context pointer must not be used after the load
        // below, since the widget may have been deleted by then, so the sheet is opened on guard.
        const QPointer<QWidget> guard(context);
        // These stand when the context has no container, so the print sheet still opens, with
        // built-in title-block values.
        ProgrammeTitleDefaults defaults = ProgrammeTitleDefaults::builtIn();
        const QPointer<state::ProviderContainer> container = state::providerContainerOf(context);
        if (container) {
            auto &controller = state::notifierOf(*container, programmeTitleDefaultsProvider);
            // Awaited so that the read below sees the loaded defaults and not what the provider
            // held before. The widget and the container can go away separately during the load, so
            // both are tested afterwards; if either is gone, no sheet opens. controller refers
            // into the container and must not be used past that point without the test.
            co_await controller.load();
            if (!guard || !container) {
                co_return;
            }
            defaults = container->read(programmeTitleDefaultsProvider);
        }
        // Copied field by field from the request, with titleDefaults the one input from elsewhere.
        // A field added to the request reaches the sheet only if it is also copied here.
        programme_print::ProgrammePrintSheetInputs inputs;
        inputs.revision = request.revision;
        inputs.titleDefaults = defaults;
        inputs.extraWorkingDates = request.extraWorkingDates;
        inputs.contentLabel = request.contentLabel;
        inputs.nonWorkingPeriods = request.nonWorkingPeriods;
        inputs.project = request.project;
        inputs.tasks = request.tasks;
        inputs.workBankHolidays = request.workBankHolidays;
        inputs.workingWeekDays = request.workingWeekDays;
        co_await programme_print::showProgrammePrintOptionsSheet(guard, std::move(inputs));
    }
};

// ---- the dashboard and the site home -------------------------------------------------------------

dashboard::DashboardPagePorts dashboardPagePorts() {
    // The notifications button and the project form opener are replaced below because they come
    // from other features; the rest of the standard set is kept.
    dashboard::DashboardPagePorts ports = dashboard::standardDashboardPagePorts();
    // The header's notifications entry: the bid approvals inbox with the page's alerts.
    // An opened alert completes when its page closes, so the inbox waits for the user to look.
    ports.notificationsButton = [](const QString &workspaceId,
                                   std::function<QCoro::Task<>(dashboard::DashboardAlertNotification)> openAlert,
                                   std::function<void()> markAllReviewed) {
        auto *button =
            new notifications::BidApprovalNotificationButton(workspaceId, {}, std::move(openAlert), markAllReviewed);
        // The entry returns the button together with a function that sets its alerts, and the page
        // may hold that function longer than the button exists. Once the button is deleted guard
        // is null and new alerts are dropped.
        const QPointer<notifications::BidApprovalNotificationButton> guard(button);
        return dashboard::DashboardNotificationsEntry{button,
                                                      [guard](QList<dashboard::DashboardAlertNotification> alerts) {
                                                          if (guard) {
                                                              guard->setAlerts(std::move(alerts));
                                                          }
                                                      }};
    };
    // The sheet's result is returned without being awaited here, so the dashboard itself can wait
    // for the form and act when it is done.
    ports.openProjectForm = [](QWidget *context, std::optional<QString> workspaceId, ProjectStatus initialStatus) {
        projects::ProjectFormOptions options;
        options.workspaceId = workspaceId;
        options.initialStatus = initialStatus;
        return projects::showProjectFormSheet(context, options);
    };
    return ports;
}

void bindMasterProgrammePage(state::ProviderContainer &container) {
    bindPortWith(container, master_programme::masterProgrammePagePort, [](state::Ref &ref) {
        // std::bind_front stores a copy of this shared pointer in both authorisation callables, so
        // the storage lives at least as long as they do and the page passes only the remaining
        // arguments.
        const std::shared_ptr<CommercialStatementStorage> storage = ref.watch(commercialStatementStorageProvider);
        master_programme::MasterProgrammePagePorts ports;
        ports.openProjectForm = [](QWidget *context, std::optional<QString> workspaceId) {
            projects::ProjectFormOptions options;
            options.workspaceId = workspaceId;
            return projects::showProjectFormSheet(context, options);
        };
        // Each authorisation is a financial statement of the project's commercial document.
        ports.recordAuthorisation = std::bind_front(recordAuthorisationStatement, storage);
        ports.removeAuthorisation = std::bind_front(removeAuthorisationStatement, storage);
        return ports;
    });
}

void bindHomeScreens(state::ProviderContainer &container) {
    bindPort(container, dashboard::dashboardPagePort, dashboardPagePorts());
    preconstruction::IntelligencePagePorts pipeline;
    // The card's options are filled by position, so the order of the three flags matters. A lead
    // card passes true, false, false.
    pipeline.leadDesignCard = [](QString leadId) -> QWidget * {
        return new design::PreconstructionDesignCard(
            design::PreconstructionDesignCard::Options{leadId, true, false, false});
    };
    pipeline.openHealthCheck = health::openProjectHealthCheckWindow;
    pipeline.bidChecklistTemplates = [](QString workspaceId,
                                        std::function<QCoro::Task<>(QList<QJsonObject>)> apply) -> QWidget * {
        health::CompanyChecklistTemplates::Options options;
        options.workspaceId = workspaceId;
        // The sheet key is fixed here, while the records and design registers pass in their own.
        // This is also the one template control that sets replacesResponse.
        options.sheetKey = QStringLiteral("tender:bid-no-bid");
        options.onApply = std::move(apply);
        options.replacesResponse = true;
        return new health::CompanyChecklistTemplates(std::move(options));
    };
    pipeline.setBidChecklistEntries = health::setCompanyChecklistEntries;
    // Exactly one of the last two flags is true. With withDesignSteps true the options are
    // tenderId, false, true, false; with it false they are tenderId, false, false, true.
    pipeline.tenderDesignCard = [](QString tenderId, bool withDesignSteps) -> QWidget * {
        return new design::PreconstructionDesignCard(
            design::PreconstructionDesignCard::Options{tenderId, false, withDesignSteps, !withDesignSteps});
    };
    pipeline.tenderDesignSteps = [](QString tenderId, std::optional<QString> planningProjectId, ProcurementRoute route,
                                    int firstNumber) -> QWidget * {
        return new design::TenderDesignSteps(
            design::TenderDesignSteps::Options{tenderId, planningProjectId, route, true, firstNumber});
    };
    pipeline.openTenderDesignRegister = design::openTenderDesignRegister;
    bindPort(container, preconstruction::intelligencePagePort, pipeline);
    // This button is made without a team plan callback; the site header's button further down is
    // the one that gets it.
    bindPort(container, admin::adminDashboardPagePort,
             admin::AdminDashboardPagePorts{[]() -> QWidget * { return new notifications::AppNotificationsButton; }});
    bindMasterProgrammePage(container);
    bindPortWith(container, dashboard::financialPeriodExportSourcesPort,
                 [](state::Ref &ref) { return dashboard::FinancialPeriodExportSources::of(ref.container()); });
    bindPort(container, site::siteNotificationsButtonPort,
             site::MobileDashboardHeader::NotificationsButton([](std::function<void(QDate)> openTeamPlan) -> QWidget * {
                 return new notifications::AppNotificationsButton(
                     [openTeamPlan](std::optional<QDate> weekStart) -> QCoro::Task<> {
                         // A notification without a week opens nothing. QCoro starts a task at
                         // once and this one does not suspend, so openTeamPlan is read while the
                         // closure still exists and needs no local copy.
                         if (weekStart) {
                             openTeamPlan(*weekStart);
                         }
                         // The only coroutine keyword in this lambda. Without it the body would be
                         // an ordinary function that ends without returning the task it promises.
                         co_return;
                     });
             }));
    bindPort(container, site::teamPlanNoticePort,
             site::MobileDashboardHeader::TeamPlanNotice(site::showMobileTeamPlanNotice));
    // The four members are given by position: the project form, the verbal completion dialog, the
    // sign-off history and the confirmation. Their order has to follow the struct.
    bindPort(container, site::siteProjectPort,
             site::SiteProjectPorts{
                 [](QWidget *context, QString workspaceId, std::optional<ProjectStatus> initialStatus,
                    QString creationStage) -> QCoro::Task<> {
                     projects::ProjectFormOptions options;
                     options.workspaceId = std::move(workspaceId);
                     options.initialStatus = initialStatus;
                     options.creationStage = std::move(creationStage);
                     // The dashboard and master programme openers leave this at its default. The
                     // sheet is awaited rather than returned, because the port promises a task
                     // without a result.
                     options.mobile = true;
                     co_await projects::showProjectFormSheet(context, std::move(options));
                 },
                 projects::showVerbalCompletionDialog,
                 [](QString projectId) -> QWidget * {
                     return new projects::ProjectCompletionSignoffHistory(std::move(projectId));
                 },
                 [](QWidget *context, QString title, QString message, QString confirmLabel) {
                     return confirmAction(context, std::move(title), std::move(message), std::move(confirmLabel), true);
                 }});
    // The callable's type is taken from the matching member of SiteNotesPort, so a change of that
    // member's signature carries over to this binding. The RFI link and visit notes PDF ports
    // below do the same.
    bindPort(container, site::siteReportPackOpenerPort,
             decltype(site::SiteNotesPort::openReportPack)(site::openSiteReportPack));
    bindPort(container, site::siteRfiLinkSharerPort,
             decltype(site::SiteNotesPort::shareRfiClientLink)(site::shareRfiLinkOfContainer));
    bindPortWith(container, site::sitePendingVariationPort, pendingVariationAppenderOf);
    bindPort(container, site::siteVisitNotesPdfPort,
             decltype(site::SiteNotesPort::buildSiteVisitNotesPdf)(reports::buildSharedSiteVisitNotesPdf));
    bindPort(container, site::variationStatusEditorPort, site::VariationStatusEditor(site::openVariationStatusEditor));
}

// The desktop visit pack publishes through the same client report pack store as the site app's packs;
// while that store is unbound it takes no packs.
QCoro::Task<bool> visitPackStoreAvailable(QPointer<state::ProviderContainer> scope) {
    // Looked up on each call and not when the port is built, so a store bound later is still
    // found. A destroyed container, an unbound port and a store without packsAvailable all answer
    // false rather than raising an error.
    const std::optional<site::ClientReportPackStore> store =
        scope ? boundPort(*scope, site::clientReportPackStorePort) : std::nullopt;
    if (!store || !store->packsAvailable) {
        co_return false;
    }
    // store is a local of the coroutine, so the function it holds stays alive while its task is
    // suspended.
    co_return co_await store->packsAvailable();
}

QCoro::Task<QString> createVisitPack(QPointer<state::ProviderContainer> scope,
                                     QList<reports::site_visit_pack_files::VisitPackFile> files, QString projectId,
                                     QString siteReportId, QString title, QString weekLabel, QString workspaceId) {
    const std::optional<site::ClientReportPackStore> store =
        scope ? boundPort(*scope, site::clientReportPackStorePort) : std::nullopt;
    // Here a missing store is an error, since the caller expects the id of a pack that was really
    // made. The same exception, naming the port, is thrown when the container is gone, the port is
    // unbound or createPack is empty.
    if (!store || !store->createPack) {
        throw UnboundPortError(site::clientReportPackStorePort.name());
    }
    // Five strings follow the converted files, so their order is not checked by the compiler:
    // project, site report, title, week label, workspace.
    co_return co_await store->createPack(reports::site_visit_pack_files::clientReportPackFiles(files),
                                         std::move(projectId), std::move(siteReportId), std::move(title),
                                         std::move(weekLabel), std::move(workspaceId));
}

// The team sheet's allowance of a project follows its labour model; a model not loaded counts as blank.
state::Subscription followTeamSheetLabourAllowance(state::ProviderContainer &scope, QObject *owner, QString projectId,
                                                   std::function<void(team_plan::TeamSheetAllowanceReader)> onChange) {
    return scope.listen(
        projectLabourModelProvider(projectId), owner,
        [projectId, onChange](const state::AsyncValue<ProjectLabourModel> &value) {
            // A value that also carries an error counts as not loaded: with hasValue() and
            // hasError() both true the blank model is used, not the older figures.
            const ProjectLabourModel model =
                value.hasValue() && !value.hasError() ? value.value() : ProjectLabourModel::blank(projectId);
            // Each reader owns a copy of the model it was made from and works out a week's
            // allowance when asked. It does not change afterwards; a new model arrives as a new
            // reader through onChange, which should replace the old one.
            onChange([model](QDate week) { return labourAllowanceForWeek(model, week); });
        },
        true);
}

// Each labour model save brings the CVR labour lines of the commercial document in line with it.
void bindLabourCvrSync(state::ProviderContainer &container) {
    bindPortWith(container, labourCvrSyncPort, [](state::Ref &ref) {
        // Copied into the returned function, so a labour model saved long after this builder has
        // ended still has a store to write to.
        LabourCvrCommercialStore store = LabourCvrCommercialStore::over(ref.watch(commercialStatementStorageProvider));
        return LabourCvrSync{
            [store](ProjectLabourModel model) { return syncSavedLabourCvrs(store, std::move(model)); }};
    });
}

// The labour model page prices against the statements of the project's commercial document.
void bindLabourStatements(state::ProviderContainer &container) {
    // Watches the same storage provider as the CVR sync and the master programme authorisations,
    // so pricing reads the statements that those two write.
    bindPortWith(container, labourStatementSourcePort, [](state::Ref &ref) {
        return labourStatementSourceOver(ref.watch(commercialStatementStorageProvider));
    });
}

// The Team Plan of a week, saved where the user chooses.
QCoro::Task<bool> shareTeamPlanPdf(SaveLocationChooser choose, TeamSheetPdfDocument document) {
    // The service is a temporary, but it lives until the end of the full expression, which
    // includes the co_await, so it is still there when the task resumes. The answer depends only
    // on whether bytes came back: no value gives false, while a present but empty array would give
    // true.
    const std::optional<QByteArray> written =
        co_await MasterProgrammePdfService().previewTeamSheet(std::move(choose), std::move(document));
    co_return written.has_value();
}

} // namespace

// Nothing here is awaited, so the bind calls have all been made by the time it returns.
void composeApp(state::ProviderContainer &container) {
    bindPlatform(container);
    // The builder takes the container from its Ref instead of capturing the parameter, so it keeps
    // no reference of its own.
    bindPortWith(container, projectUploadStepsPort, [](state::Ref &ref) { return uploadStepsOf(ref.container()); });
    bindProjectScreens(container);
    // Converted to a pointer to the interface, because that is the type the port is given. The
    // binding has no fields, so a single instance can serve several print requests, even
    // overlapping ones.
    bindPort(container, planner::programmePrintServicePort,
             std::shared_ptr<planner::ProgrammePrintService>(std::make_shared<ProgrammePrintSheetBinding>()));
    bindRecordPdfPorts(container);
    bindReportsPagePorts(container);
    bindReportPackPorts(container);
    bindPortWith(container, reports::visitReportPackStorePort, [](state::Ref &ref) {
        // Both functions below keep this pointer and not a reference, as a page may call them
        // after the container is gone. isAvailable then answers false and createPack throws.
        const QPointer<state::ProviderContainer> scope(&ref.container());
        reports::VisitReportPackStore store;
        store.isAvailable = [scope] { return visitPackStoreAvailable(scope); };
        store.createPack = [scope](QList<reports::site_visit_pack_files::VisitPackFile> files, QString projectId,
                                   QString siteReportId, QString title, QString weekLabel, QString workspaceId) {
            return createVisitPack(scope, std::move(files), std::move(projectId), std::move(siteReportId),
                                   std::move(title), std::move(weekLabel), std::move(workspaceId));
        };
        return store;
    });
    bindHomeScreens(container);
    bindPortWith(container, projectFormPipelinePort, preconstructionPipeline);
    bindPortWith(container, planner::programmeTenderDatesPort, preconstructionTenderDates);
    bindPortWith(container, masterProgrammeReportReaderPort, [](state::Ref &ref) {
        return reports::progressReportSnapshotReader(ref.watch(accountsBackendProvider));
    });
    bindPort(container, team_plan::teamSheetLabourAllowancesPort,
             team_plan::TeamSheetLabourAllowances(followTeamSheetLabourAllowance));
    bindPortWith(container, team_plan::teamSheetPdfPort, [](state::Ref &ref) {
        // The save location port is read through the Ref like any provider, which brings in the
        // PDF chooser from bindPlatform. It is bound as the first argument of shareTeamPlanPdf, so
        // the team sheet supplies only the document.
        return team_plan::TeamSheetPdfSharer(std::bind_front(shareTeamPlanPdf, ref.watch(pdfSaveLocationPort)));
    });
    bindLabourCvrSync(container);
    bindLabourStatements(container);
}

} // namespace pellorin
