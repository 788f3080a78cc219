#include "app/app_pages.h"

#include "features/auth/presentation/auth_pages.h"
#include "features/notifications/presentation/app_notifications.h"
#include "features/permissions/presentation/permissions_pages.h"
#include "features/preconstruction/presentation/preconstruction_pages.h"
#include "features/programme/presentation/programme_pages.h"
#include "features/projects/presentation/projects_pages.h"
#include "features/projects/presentation/company_checklist_templates.h"
#include "features/records/presentation/project_actions_page.h"
#include "features/records/presentation/records_pages.h"
#include "features/settings/presentation/settings_pages.h"
#include "features/site/presentation/site_account.h"
#include "features/site/presentation/site_pages.h"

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

} // namespace

void registerAppPages() {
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
    registerAuthPages();
    registerPermissionsPages();
    registerPreconstructionPages();
    registerProgrammePages();
    registerProjectsPages();
    registerRecordsPages();
    registerSettingsPages();
    registerSitePages();
}

} // namespace pellorin
