#include "app/app_pages.h"

#include "app/client_action_review_app.h"
#include "app/record_pdf_ports.h"
#include "app/startup_view.h"

#include "features/auth/presentation/auth_pages.h"
#include "features/action_log/presentation/action_log_pages.h"
#include "features/procurement/presentation/procurement_pages.h"
#include "features/dashboard/presentation/dashboard_page.h"
#include "features/dashboard/presentation/dashboard_pages.h"
#include "features/design/presentation/design_workspace_page.h"
#include "features/design/presentation/preconstruction_design_card.h"
#include "features/notifications/presentation/app_notifications.h"
#include "features/notifications/presentation/bid_approval_inbox.h"
#include "features/permissions/presentation/permissions_pages.h"
#include "features/preconstruction/presentation/preconstruction_pages.h"
#include "features/programme/data/programme_defaults_providers.h"
#include "features/programme/presentation/programme_pages.h"
#include "features/programme/presentation/programme_planner_page.h"
#include "features/health/presentation/health_pages.h"
#include "features/projects/presentation/projects_pages.h"
#include "features/health/presentation/company_checklist_templates.h"
#include "features/projects/presentation/design_workspace_link.h"
#include "features/health/presentation/project_health_check_page.h"
#include "features/projects/presentation/project_form_sheet.h"
#include "features/projects/presentation/project_workspace_page.h"
#include "features/projects/presentation/verbal_completion_dialog.h"
#include "features/records/presentation/project_actions_page.h"
#include "features/records/presentation/records_pages.h"
#include "features/report_options/presentation/programme_print_options_sheet.h"
#include "features/settings/presentation/settings_pages.h"
#include "features/site/presentation/site_account.h"
#include "features/site/presentation/site_pages.h"
#include "features/site/presentation/site_project_ports.h"
#include "shared/kit/dialog_result.h"
#include "state/provider_scope.h"

#include <QDialog>
#include <QVBoxLayout>

#include <QPointer>

namespace pellorin {

namespace {

QList<QJsonObject> checklistItems(const QList<records::ChecklistEntry> &entries) {
    QList<QJsonObject> items;
    for (const records::ChecklistEntry &entry : entries) {
        items.append(QJsonObject{{QStringLiteral("key"), entry.key},
                                 {QStringLiteral("title"), entry.title},
                                 {QStringLiteral("category"), entry.category.value_or(QString())}});
    }
    return items;
}

// The records register offers the company checklist templates of its section's sheet.
QWidget *recordsChecklistControl(ChecklistControlRequest request) {
    CompanyChecklistTemplates::Options options;
    if (!request.workspaceId.isEmpty()) {
        options.workspaceId = request.workspaceId;
    }
    options.sheetKey = request.sheetKey;
    options.onApply = [import = request.importEntries](QList<QJsonObject> items) -> QCoro::Task<> {
        // Copied into the coroutine before it can suspend: the closure may go with the control.
        const auto run = import;
        QList<records::ChecklistEntry> entries;
        for (const QJsonObject &item : items) {
            const QJsonValue category = item.value(QStringLiteral("category"));
            entries.append(records::ChecklistEntry{
                item.value(QStringLiteral("key")).toString(), item.value(QStringLiteral("title")).toString(),
                category.isString() ? std::optional<QString>(category.toString()) : std::nullopt});
        }
        co_await run(std::move(entries));
    };
    auto *control = new CompanyChecklistTemplates(std::move(options));
    control->setEntries(checklistItems(request.currentEntries));
    return control;
}

// The design register offers the company template of its "design:management" sheet.
// An inbox alert opened from the notifications button: the page marks it and goes to its route.
QCoro::Task<> openDashboardInboxAlert(std::function<void(const DashboardAlertNotification &)> open,
                                      DashboardAlertNotification alert) {
    open(alert);
    co_return;
}

// The dashboard header's notifications entry: the bid approvals inbox with the page's alerts.
void bindDashboardNotifications() {
    DashboardPagePorts ports = DashboardPage::ports();
    ports.notificationsButton = [](const QString &workspaceId,
                                   std::function<void(const DashboardAlertNotification &)> openAlert,
                                   std::function<void()> markAllReviewed) {
        auto *button = new BidApprovalNotificationButton(
            workspaceId, {},
            [openAlert](DashboardAlertNotification alert) { return openDashboardInboxAlert(openAlert, alert); },
            markAllReviewed);
        const QPointer<BidApprovalNotificationButton> guard(button);
        return DashboardNotificationsEntry{button, [guard](QList<DashboardAlertNotification> alerts) {
                                               if (guard) {
                                                   guard->setAlerts(std::move(alerts));
                                               }
                                           }};
    };
    ports.openProjectForm = [](QWidget *context, std::optional<QString> workspaceId, ProjectStatus initialStatus) {
        ProjectFormOptions options;
        options.workspaceId = workspaceId;
        options.initialStatus = initialStatus;
        return showProjectFormSheet(context, options);
    };
    DashboardPage::setPorts(std::move(ports));
}

// The health check of a lead's or tender's project, opened from the design card over the window
// that asked for it; finishes when it is closed.
QCoro::Task<> pushProjectHealthCheck(QWidget *context, QString projectId, int phase) {
    QWidget *top = context ? context->window() : nullptr;
    auto *frame = new QDialog(top);
    frame->setObjectName(QStringLiteral("projectHealthCheckWindow"));
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setWindowTitle(QStringLiteral("Project Health Check"));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ProjectHealthCheckPage(std::move(projectId), phase));
    if (top) {
        frame->setGeometry(top->geometry());
    }
    DialogResult finished(frame);
    frame->open();
    co_await finished;
}

void bindDesignWorkspace() {
    DesignWorkspacePage::setTemplateControlPort(DesignTemplateControlPort{
        [](QString workspaceId, QString sheetKey, std::function<QCoro::Task<>(QList<QJsonObject>)> apply) -> QWidget * {
            CompanyChecklistTemplates::Options options;
            if (!workspaceId.isEmpty()) {
                options.workspaceId = workspaceId;
            }
            options.sheetKey = sheetKey;
            options.onApply = std::move(apply);
            return new CompanyChecklistTemplates(std::move(options));
        },
        [](QWidget *control, QList<QJsonObject> entries) {
            if (auto *templates = qobject_cast<CompanyChecklistTemplates *>(control)) {
                templates->setEntries(std::move(entries));
            }
        }});
    DesignWorkspaceLink::setOpener([](QWidget *context, const Project &project) {
        pushDesignWorkspacePage(context, DesignWorkspaceOpening{project.id, false, false, std::nullopt});
    });
    setPreconstructionDesignPorts(PreconstructionDesignPorts{{}, pushProjectHealthCheck, {}});
}

// The planner's print goes to the print options sheet, with the title-block defaults loaded first.
class ProgrammePrintSheetBinding : public ProgrammePrintService {
public:
    QCoro::Task<> showPrintOptions(QWidget *context, ProgrammePrintRequest request) override {
        const QPointer<QWidget> guard(context);
        ProgrammeTitleDefaults defaults = ProgrammeTitleDefaults::builtIn();
        const QPointer<state::ProviderContainer> container = state::providerContainerOf(context);
        if (container) {
            auto &controller = state::notifierOf(*container, programmeTitleDefaultsProvider);
            co_await controller.load();
            if (!guard || !container) {
                co_return;
            }
            defaults = container->read(programmeTitleDefaultsProvider);
        }
        ProgrammePrintSheetInputs inputs;
        inputs.revision = request.revision;
        inputs.titleDefaults = defaults;
        inputs.extraWorkingDates = request.extraWorkingDates;
        inputs.contentLabel = request.contentLabel;
        inputs.nonWorkingPeriods = request.nonWorkingPeriods;
        inputs.project = request.project;
        inputs.tasks = request.tasks;
        inputs.workBankHolidays = request.workBankHolidays;
        inputs.workingWeekDays = request.workingWeekDays;
        co_await showProgrammePrintOptionsSheet(guard, std::move(inputs));
    }
};

} // namespace

void bindProgrammePrintSheet() { setProgrammePrintService(std::make_shared<ProgrammePrintSheetBinding>()); }

void registerAppPages() {
    bindRecordPdfs();
    bindProgrammePrintSheet();
    bindDesignWorkspace();
    bindDashboardNotifications();
    ProjectActionsPage::setStandardChecklistControl(
        ChecklistControlPort{recordsChecklistControl, [](QWidget *control, QList<records::ChecklistEntry> entries) {
                                 if (auto *templates = qobject_cast<CompanyChecklistTemplates *>(control)) {
                                     templates->setEntries(checklistItems(entries));
                                 }
                             }});
    MobileDashboardHeader::setPorts(MobileDashboardHeader::Ports{
        [](std::function<void(QDate)> openTeamPlan) -> QWidget * {
            return new AppNotificationsButton([openTeamPlan](std::optional<QDate> weekStart) -> QCoro::Task<> {
                if (weekStart) {
                    openTeamPlan(*weekStart);
                }
                co_return;
            });
        },
        {}});
    setSiteProjectPorts(SiteProjectPorts{
        [](QWidget *context, QString workspaceId, std::optional<ProjectStatus> initialStatus,
           QString creationStage) -> QCoro::Task<> {
            ProjectFormOptions options;
            options.workspaceId = std::move(workspaceId);
            options.initialStatus = initialStatus;
            options.creationStage = std::move(creationStage);
            options.mobile = true;
            co_await showProjectFormSheet(context, std::move(options));
        },
        showVerbalCompletionDialog,
        [](QString projectId) -> QWidget * { return new ProjectCompletionSignoffHistory(std::move(projectId)); },
        [](QWidget *context, QString title, QString message, QString confirmLabel) {
            return confirmProjectAction(context, std::move(title), std::move(message), std::move(confirmLabel), true);
        }});
    registerAuthPages();
    registerActionLogPages();
    registerProcurementPages();
    registerDashboardPages();
    registerDesignPages();
    registerPermissionsPages();
    registerPreconstructionPages();
    registerProgrammePages();
    registerProjectsPages();
    registerHealthPages();
    registerRecordsPages();
    registerSettingsPages();
    registerSitePages();
    registerClientView(LaunchMode::ClientActionReview, clientActionReviewView);
}

} // namespace pellorin
