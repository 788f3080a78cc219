// Every page the app registers, in each of its states listed below, and every dialog, rendered in a
// window of each size the app is tried at, once over a company's realistic data and once empty: no
// label's text may need more room than the label has, no field or button may be cut, no widget may
// stick out of its parent and no two siblings may overlap; and every visible text must be legible
// (tests/support/legibility_check.h: contrast measured on the rendered pixels, labels cut without an
// ellipsis, a data "&" eaten as a shortcut letter, a look that changes after the first paint).
// A page joins by being registered (registerAppPages); its extra states (messages, modes) go in
// pageStates(), the data it shows in Sample; a dialog joins by a row in dialogCases().
//
// With PELLORIN_LAYOUT_SHOTS set to a folder, each rendering is also saved there as a PNG.

#include "fake_accounts_backend.h"
#include "fake_navigation.h"
#include "fake_commercial_remote.h"
#include "fake_defaults_remote.h"

#include "app/app_pages.h"
#include "app/desktop_commands_scope.h"
#include "app/desktop_update_dialog.h"
#include "core/errors/app_error.h"
#include "app/router/not_found_page.h"
#include "app_entry.h"
#include "core/navigation/launch_address.h"
#include "core/navigation/page_registry.h"
#include "core/platform/app_settings.h"
#include "core/session/auth_state.h"
#include "core/values/canonical_json.h"
#include "core/values/en_gb_format.h"
#include "features/intelligence/presentation/tender_team_dialog.h"
#include "features/admin/presentation/admin_business_record_dialog.h"
#include "features/admin/presentation/admin_filing_deadlines_panel.h"
#include "features/admin/presentation/admin_company_forms.h"
#include "features/procurement/presentation/procurement_dialogs.h"
#include "features/admin/data/admin_filing_deadlines.h"
#include "features/admin/data/admin_providers.h"
#include "features/admin/data/platform_accounting_providers.h"
#include "features/admin/domain/platform_accounting.h"
#include "model/projects/domain/project_status.h"
#include "features/reports/data/portfolio_performance_providers.h"
#include "features/reports/presentation/portfolio_performance_page/portfolio_review_view.h"
#include "features/reports/presentation/portfolio_performance_page/report_planning_basis_dialog.h"
#include "features/delay_logs/presentation/early_warning_notice_dialog.h"
#include "features/delay_logs/presentation/eot_application_dialog.h"
#include "features/delay_logs/presentation/eot_letter_essentials_panel.h"
#include "features/labour/presentation/labour_budget_rates_dialog.h"
#include "features/labour/presentation/labour_dialogs.h"
#include "features/labour/presentation/labour_entry_dialogs.h"
#include "model/commercial/data/commercial_providers.h"
#include "features/cvr/domain/cvr_postings.h"
#include "features/cvr/presentation/cvr_page/cvr_copy_dialogs.h"
#include "features/cvr/presentation/cvr_page/cvr_page.h"
#include "features/cvr/presentation/cvr_page/cvr_page_library.h"
#include "features/cvr/presentation/cvr_page/cvr_history_dialogs.h"
#include "features/cvr/presentation/cvr_page/cvr_risk_dialog.h"
#include "features/cvr/presentation/cvr_page/cvr_transfer_dialogs.h"
#include "model/records/data/design_providers.h"
#include "model/projects/data/company_procurement_providers.h"
#include "features/notifications/presentation/bid_approval_inbox.h"
#include "features/notifications/presentation/bid_decision_review_dialog.h"
#include "model/members/data/permissions_providers.h"
#include "features/permissions/presentation/member_editor_dialog.h"
#include "features/permissions/presentation/remove_member_dialog.h"
#include "model/company/data/programme_defaults_providers.h"
#include "model/programme/data/programme_providers.h"
#include "features/programme/domain/programme_text_parser.h"
#include "model/programme/data/company_programme_providers.h"
#include "features/programme/data/company_staff_provider.h"
#include "model/programme/data/master_programme_data_providers.h"
#include "features/programme/presentation/annual_leave_dialogs.h"
#include "features/programme/presentation/programme_defaults_dialog.h"
#include "features/programme/presentation/resource_plan_dialogs.h"
#include "model/programme/data/team_sheet_providers.h"
#include "features/programme/domain/team_sheet_week.h"
#include "features/programme/presentation/team_sheet_operative_dialogs.h"
#include "features/programme/presentation/team_sheet_week_dialogs.h"
#include "features/health/data/checklist_templates_providers.h"
#include "features/action_log/data/action_log_providers.h"
#include "features/health/data/health_check_providers.h"
#include "model/projects/data/projects_providers.h"
#include "features/health/domain/health_standards.h"
#include "features/projects/presentation/project_form_controls.h"
#include "features/dashboard/presentation/completion_evidence_dialog.h"
#include "features/dashboard/presentation/dashboard_project_flows.h"
#include "features/programme/presentation/planner_dialogs.h"
#include "features/dashboard/presentation/defects_workflow_dialog.h"
#include "features/dashboard/presentation/feature_breakdown_dialog.h"
#include "features/dashboard/presentation/financial_snapshot.h"
#include "features/dashboard/presentation/portfolio_insight_panel.h"
#include "features/dashboard/presentation/profitability_panel.h"
#include "features/projects/presentation/project_form_sheet.h"
#include "features/projects/presentation/project_status_sheet.h"
#include "features/projects/presentation/project_workspace_page.h"
#include "features/projects/presentation/verbal_completion_dialog.h"
#include "features/programme/presentation/programme_pdf_import_review_dialog.h"
#include "model/records/data/project_action_items_providers.h"
#include "model/report_log/data/report_export_log.h"
#include "features/reports/presentation/handover_document_log.h"
#include "features/reports/presentation/evidence_report_review_sheet.h"
#include "features/reports/presentation/progress_report_options_sheet.h"
#include "features/reports/presentation/weather_report_sheet.h"
#include "model/records/domain/record_sections.h"
#include "features/records/presentation/action_edit_dialog.h"
#include "features/reports/domain/site_visit_selection.h"
#include "features/reports/presentation/site_visit_history.h"
#include "features/reports/presentation/visit_report_pack_builder.h"
#include "features/records/presentation/client_review_page.h"
#include "features/commercial/presentation/commercial_client_review_page.h"
#include "features/records/presentation/project_actions_page.h"
#include "features/records/presentation/photo_markup_dialog.h"
#include "features/site/presentation/site_daily_diary.h"
#include "features/site/presentation/site_photo_markup.h"
#include "features/site/presentation/progress_report_questionnaire.h"
#include "features/site/presentation/site_report_pack.h"
#include "features/site/presentation/site_sheet.h"
#include "features/site/presentation/defects_workflow_sheet.h"
#include "features/records/presentation/drawing_shelf.h"
#include "features/site/presentation/snag_editor.h"
#include "features/site/presentation/variation_pricing_sheet.h"
#include "features/site/presentation/variation_status_editor.h"
#include "features/site/data/site_logging.h"
#include "model/commercial/data/commercial_statement_storage.h"
#include "async/detach.h"
#include "features/site/presentation/snag_lists_screen.h"
#include "features/site/presentation/site_survey_screen.h"
#include "features/records/presentation/plan_location_picker.h"
#include "features/report_options/presentation/programme_print_options_sheet.h"
#include "features/settings/presentation/account_deletion_dialog.h"
#include "features/settings/presentation/team_prompt_dialog.h"
#include "features/notifications/presentation/app_notifications.h"
#include "core/session/active_workspace.h"
#include "shared/input/drawing_page_selection.h"
#include "shared/input/site_photo_gallery.h"
#include "shared/input/training_video_help.h"
#include "shared/input/voice_input.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/file_open_dialog.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/review_link_share.h"
#include "shared/pdf/pdf_review_page.h"
#include "state/provider_scope.h"
#include "async/wait_for.h"
#include "core/platform/app_settings.h"
#include "model/programme/data/programme_state_storage.h"

#include <algorithm>

#include <QAbstractButton>
#include <QBuffer>
#include <QImage>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>
#include <QTemporaryDir>
#include <QtTest>

#include "composed_app.h"
#include "../features/intelligence/pipeline_fixtures.h"
#include "legibility_check.h"
#include "test_registry.h"
#include "picture_data.h"

using namespace pellorin;
using pellorin::testing::FakeAccountsBackend;

namespace {

const QList<QSize> kWindowSizes{{900, 640}, {1280, 800}, {1600, 1000}};

// The sizes this run renders at: every one, or only the one PELLORIN_LAYOUT_SIZE names ("900x640"),
// so that CTest can run one case per size side by side. A name of no size gives none.
QList<QSize> chosenSizes() {
    const QString chosen = qEnvironmentVariable("PELLORIN_LAYOUT_SIZE");
    if (chosen.isEmpty()) {
        return kWindowSizes;
    }
    QList<QSize> sizes;
    for (const QSize &s : kWindowSizes) {
        if (QStringLiteral("%1x%2").arg(s.width()).arg(s.height()) == chosen) {
            sizes << s;
        }
    }
    return sizes;
}

// ---- what the pages show ----

WorkspaceMember member(const QString &id, CompanyRole role, const QString &name, const QString &email,
                       const QString &title) {
    WorkspaceMember m;
    m.id = id;
    m.workspaceId = "w1";
    m.userId = "user-" + id;
    m.companyRole = role;
    m.storedDisplayName = name;
    m.invitedEmail = email;
    m.contactPhone = "07700 900" + id;
    m.jobTitle = title;
    m.canAssignProjects = role != CompanyRole::user;
    m.canManageUsers = role == CompanyRole::companyAdmin;
    return m;
}

Project sampleProject(const QString &id, const QString &name, ProjectStatus status) {
    Project project;
    project.id = id;
    project.workspaceId = "w1";
    project.projectName = name;
    project.siteAddress = "Unit 4, Riverside Business Park, Old Hall Lane, Wolverhampton WV10 9QT";
    project.status = status;
    project.projectStartDate = QDate(2026, 1, 12);
    return project;
}

// A workspace with an administrator viewing it, members and invitations with long texts, stored
// report defaults, and an accounts backend that answers the account pages.
struct Sample {
    QTemporaryDir folder;
    testing::AppContainer container;
    std::shared_ptr<FakeAccountsBackend> accounts = std::make_shared<FakeAccountsBackend>();
    std::shared_ptr<testing::FakeDefaultsRemote> defaults = std::make_shared<testing::FakeDefaultsRemote>();
    testing::FakeNavigation navigation;
    CompanyRole viewerRole = CompanyRole::companyAdmin;
    bool signedIn = false;
    QString launchAddress;
    QMap<QString, QString> settings; // app settings in place before the page opens
    QList<WorkspaceMember> members{
        member("1", CompanyRole::companyAdmin, "Alexandra Montgomery-Whitfield", "alexandra.montgomery@quaybuild.co.uk",
               "Managing Director"),
        member("2", CompanyRole::manager, "Sam Lee", "sam.lee@quaybuild.co.uk",
               "Senior • Project Manager • Site Manager"),
        member("3", CompanyRole::user, "Priya Chandrasekaran", "priya@quaybuild.co.uk", "Quantity Surveyor")};
    QList<WorkspaceInvitation> invitations;
    // A project in every status, one of them named with an "&".
    QList<Project> projects{
        sampleProject("p1", "Harbourside Medical Centre Refurbishment and Extension", ProjectStatus::active),
        sampleProject("p2", "Northgate Primary School Kitchen and Dining Hall Remodelling", ProjectStatus::completed),
        sampleProject("p3", "Quayside Offices", ProjectStatus::planned),
        sampleProject("p4", "Smith & Sons Warehouse Roof & Cladding", ProjectStatus::defectsPeriod),
        sampleProject("p5", "Riverside Apartments Block C", ProjectStatus::onHold)};

    Sample() {
        WorkspaceInvitation invitation;
        invitation.id = "i1";
        invitation.invitedEmail = "new.colleague.with.a.long.address@subcontractor-partners.co.uk";
        invitation.displayName = "Christopher Featherstonehaugh";
        invitation.jobTitle = "Estimator";
        invitation.contactPhone = "07700 900123";
        invitation.createdAt = QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC);
        invitations = {invitation};
    }

    // Nothing recorded yet: the administrator alone, no invitations, no projects, no records.
    void empty() {
        members = {members.first()};
        invitations.clear();
        projects.clear();
        recordsInPlace = true;
        container.overrideFamily(projectActionItemsProvider,
                                 state::FutureProviderFamily<QList<ProjectActionItem>, QString>(
                                     [](state::Ref &, QString) -> QCoro::Task<QList<ProjectActionItem>> {
                                         co_return QList<ProjectActionItem>();
                                     },
                                     state::Lifetime::AutoDispose));
    }
    bool recordsInPlace = false; // a state gave the project's records itself

    // Records of every kind the register keeps, with long titles and an "&", and a programme in the
    // local copy; left alone when a state gave its own records.
    void installRecords() {
        settings.insert(ProgrammeStateStorage::cacheKey("p1"),
                        R"({"tasks":[{"trade":"Groundworks & Drainage","startDate":"2026-02-02"},)"
                        R"({"trade":"Mechanical and Electrical Services Installation","startDate":"2026-05-04"},)"
                        R"({"trade":"Roofing","startDate":"2026-04-01"}]})");
        if (recordsInPlace) {
            return;
        }
        QList<ProjectActionItem> records;
        int number = 0;
        for (const records::RecordSection &section : records::recordSections()) {
            for (const QString &category : section.categories) {
                ++number;
                ProjectActionItem item;
                item.id = QStringLiteral("layout-record-%1").arg(number);
                item.projectId = "p1";
                item.category = category;
                item.reference = QStringLiteral("REC-%1").arg(number, 3, 10, QLatin1Char('0'));
                item.title = number % 2 ? QStringLiteral("Fire stopping & sealing at the level 2 service riser "
                                                         "penetrations beside the east stair core")
                                        : QStringLiteral("Boiler cupboard");
                item.details = QStringLiteral("Seal the riser penetrations with the agreed intumescent collars.");
                item.ownerName = QStringLiteral("Harbourside Interiors & Decorating Services Limited");
                item.status = number % 3 ? QStringLiteral("Open") : QStringLiteral("Closed");
                item.priority = number % 2 ? QStringLiteral("Red") : QStringLiteral("Amber");
                item.raisedAt = Instant::fromDateTime(QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC));
                item.dueAt = Instant::fromDateTime(QDateTime(QDate(2026, 3, 20), QTime(17, 0), Qt::UTC));
                QCborMap meta;
                if (category == QLatin1String("Snag")) {
                    item.tags = {QStringLiteral("snag-list")};
                    meta.insert(QStringLiteral("type"), QStringLiteral("snag-meta"));
                    meta.insert(QStringLiteral("list_title"), QStringLiteral("Level 2 & roof pre-handover snags"));
                    meta.insert(QStringLiteral("list_date"), QStringLiteral("2026-03-05"));
                } else if (category == QLatin1String("Site survey")) {
                    item.tags = {QStringLiteral("site-survey")};
                    meta.insert(QStringLiteral("type"), QStringLiteral("site-survey-meta"));
                    meta.insert(QStringLiteral("report_title"), QStringLiteral("Initial survey: plant room & roof"));
                    meta.insert(QStringLiteral("report_date"), QStringLiteral("2026-03-05"));
                }
                if (!meta.isEmpty()) {
                    item.clientJournal = {meta};
                }
                records.append(item);
            }
        }
        container.overrideFamily(
            projectActionItemsProvider,
            state::FutureProviderFamily<QList<ProjectActionItem>, QString>(
                [records](state::Ref &, QString) -> QCoro::Task<QList<ProjectActionItem>> { co_return records; },
                state::Lifetime::AutoDispose));
    }

    // Puts the data in place; called once the test has adjusted the fields above.
    void install() {
        detail::resetAppPlatform(folder.path());
        for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
            async::waitForTask(writeAppSetting(it.key(), it.value()));
        }
        state::setState(container, accountsBackendProvider, std::shared_ptr<AccountsBackend>(accounts));
        state::setState(container, launchAddressProvider, launchAddress);
        const bool session = signedIn;
        container.overrideProvider(authStateProvider,
                                   state::StreamProvider<backend::AuthState>(
                                       [session](state::Ref &, state::StreamSink<backend::AuthState> sink) {
                                           backend::AuthState state{backend::AuthChangeEvent::SignedOut, {}};
                                           if (session) {
                                               backend::Session s;
                                               s.user.id = "user-1";
                                               s.user.email = "alexandra.montgomery@quaybuild.co.uk";
                                               state = {backend::AuthChangeEvent::PasswordRecovery, s};
                                           }
                                           sink.add(state);
                                       }));
        container.overrideProvider(
            activeWorkspaceProvider,
            state::FutureProvider<std::optional<Workspace>>([](state::Ref &) -> QCoro::Task<std::optional<Workspace>> {
                co_return Workspace{"w1", "Quay Build", {}, {}};
            }));
        WorkspaceMember viewer = members.first();
        viewer.companyRole = viewerRole;
        container.overrideProvider(
            currentWorkspaceMemberProvider,
            state::FutureProvider<std::optional<WorkspaceMember>>(
                [viewer](state::Ref &) -> QCoro::Task<std::optional<WorkspaceMember>> { co_return viewer; }));
        const QList<WorkspaceMember> listed = members;
        container.overrideFamily(
            workspaceMembersProvider,
            state::FutureProviderFamily<QList<WorkspaceMember>, QString>(
                [listed](state::Ref &, QString) -> QCoro::Task<QList<WorkspaceMember>> { co_return listed; }));
        const QList<WorkspaceInvitation> invited = invitations;
        container.overrideFamily(
            workspaceInvitationsProvider,
            state::FutureProviderFamily<QList<WorkspaceInvitation>, QString>(
                [invited](state::Ref &, QString) -> QCoro::Task<QList<WorkspaceInvitation>> { co_return invited; }));
        container.overrideProvider(
            companyProcurementProvider,
            state::FutureProvider<CompanyProcurementMode>(
                [](state::Ref &) -> QCoro::Task<CompanyProcurementMode> { co_return CompanyProcurementMode::both; }));
        const QList<Project> register_ = projects;
        container.overrideProvider(projectsProvider, state::FutureProvider<QList<Project>>(
                                                         [register_](state::Ref &) -> QCoro::Task<QList<Project>> {
                                                             co_return QList<Project>(register_);
                                                         }));
        container.overrideFamily(projectProvider, state::FutureProviderFamily<Project, QString>(
                                                      [register_](state::Ref &, QString id) -> QCoro::Task<Project> {
                                                          for (const Project &project : register_) {
                                                              if (project.id == id) {
                                                                  co_return project;
                                                              }
                                                          }
                                                          if (id == "missing") {
                                                              throw AppError("This project could not be found. It "
                                                                             "may have been archived or removed.");
                                                          }
                                                          Project project = register_.isEmpty()
                                                                                ? sampleProject(id, "New project",
                                                                                                ProjectStatus::planned)
                                                                                : register_.first();
                                                          project.id = id;
                                                          co_return project;
                                                      }));
        // Project p3 has a programme; the app has no planner page to show in its place.
        container.overrideFamily(programmeStateExistsProvider,
                                 state::ProviderFamily<state::AsyncValue<bool>, QString>([](state::Ref &, QString id) {
                                     return state::AsyncValue<bool>::data(id == "p3");
                                 }));
        auto storage = ProgrammeDefaultsStorage::create(defaults);
        container.overrideProvider(
            programmeDefaultsStorageProvider,
            state::Provider<std::shared_ptr<ProgrammeDefaultsStorage>>([storage](state::Ref &) { return storage; }));
        AppNavigation::setCurrent(&navigation);
    }
    ~Sample() { AppNavigation::setCurrent(nullptr); }
};

// ---- finding controls the way a user does ----

QLineEdit *field(QWidget *root, const QString &hint) {
    for (QLineEdit *edit : root->findChildren<QLineEdit *>()) {
        if (edit->isVisible() && edit->placeholderText() == hint) {
            return edit;
        }
    }
    return nullptr;
}

QAbstractButton *button(QWidget *root, const QString &text) {
    for (QAbstractButton *b : root->findChildren<QAbstractButton *>()) {
        if (b->isVisible() && b->text().trimmed() == text) {
            return b;
        }
    }
    return nullptr;
}

template<typename T>
bool anyVisible(QWidget *root) {
    for (T *w : root->findChildren<T *>()) {
        if (w->isVisible()) {
            return true;
        }
    }
    return false;
}

bool showsNotice(QWidget *root) {
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (label->isVisible() && label->property("notice").isValid()) {
            return true;
        }
    }
    return false;
}

// ---- the pages' states ----

struct PageState {
    QString page; // a registered page, or empty with `build`
    QVariantMap args;
    std::function<void(Sample &)> before;         // adjusts the data before the page is made
    std::function<void(QWidget *, Sample &)> act; // what a user does once it shows
    std::function<bool(QWidget *)> ready = [](QWidget *page) { return !anyVisible<PellorinSpinner>(page); };
    std::function<QWidget *()> build{}; // a page the route table shows without registering it
};

// A project's health check with open and closed checks over several stages, one linked to a record
// that is gone, the edit right and the company template strip.
void installHealthSample(state::ProviderContainer &container) {
    Project project;
    project.id = QStringLiteral("p1");
    project.workspaceId = QStringLiteral("w1");
    project.procurementRoute = ProcurementRoute::designBuild;
    QList<ProjectActionItem> checks;
    const QList<QJsonObject> standard = healthStandard(ProcurementRoute::designBuild);
    for (int index = 0; index < standard.size(); index += 9) {
        ProjectActionItem check = healthAction(project, standard.at(index), Instant::now());
        check.status = index % 2 ? QStringLiteral("Closed") : QStringLiteral("Open");
        if (index == 45) {
            check.tags.append(QStringLiteral("health-source-action:gone"));
        }
        checks.append(check);
    }
    container.overrideFamily(projectMeetingActionsProvider,
                             state::FutureProviderFamily<QList<ProjectActionItem>, QString>(
                                 [checks](state::Ref &, QString) -> QCoro::Task<QList<ProjectActionItem>> {
                                     co_return resolveHealthSources(checks, {});
                                 },
                                 state::Lifetime::AutoDispose));
    container.overrideFamily(
        meetingActionEditProvider,
        state::FutureProviderFamily<bool, QString>([](state::Ref &, QString) -> QCoro::Task<bool> { co_return true; },
                                                   state::Lifetime::AutoDispose));
    container.overrideFamily(
        companyChecklistProvider,
        state::FutureProviderFamily<std::optional<CompanyChecklistTemplate>, std::pair<QString, QString>>(
            [](state::Ref &, std::pair<QString, QString>) -> QCoro::Task<std::optional<CompanyChecklistTemplate>> {
                co_return std::nullopt;
            },
            state::Lifetime::AutoDispose));
    container.overrideFamily(
        manageChecklistTemplatesProvider,
        state::FutureProviderFamily<bool, QString>([](state::Ref &, QString) -> QCoro::Task<bool> { co_return true; },
                                                   state::Lifetime::AutoDispose));
}

bool showsHealthStage(QWidget *page) {
    for (const QLabel *label : page->findChildren<QLabel *>()) {
        if (label->isVisible() && label->text().startsWith(QLatin1String("5. Active"))) {
            return true;
        }
    }
    return false;
}

void fill(QWidget *page, const QString &hint, const QString &text) {
    if (QLineEdit *edit = field(page, hint)) {
        edit->setText(text);
    }
}

void press(QWidget *page, const QString &text) {
    if (QAbstractButton *b = button(page, text)) {
        b->click();
    }
}

// Picks the first entry of the first drop-down, as a user choosing from it.
void chooseFirst(QWidget *page) {
    for (QComboBox *box : page->findChildren<QComboBox *>()) {
        if (box->isVisible() && box->count() > 0) {
            box->setCurrentIndex(0);
            Q_EMIT box->activated(0);
            return;
        }
    }
}

// ---- the client review page, over a fake link ----

QString layoutPictureDataUrl(int width, int height);

ProjectActionItem reviewRecord(const QString &id, const QString &category, const QString &reference,
                               const QString &title, const QStringList &tags) {
    ProjectActionItem item;
    item.id = id;
    item.projectId = QStringLiteral("p1");
    item.category = category;
    item.reference = reference;
    item.title = title;
    item.tags = tags;
    item.details = QStringLiteral("Make good the plaster around the new riser door, sand back and apply two coats of "
                                  "the agreed emulsion so the repair cannot be seen from the corridor.");
    item.ownerName = QStringLiteral("Harbourside Interiors and Decorating Services Limited");
    item.raisedAt = Instant::fromDateTime(QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC));
    item.dueAt = Instant::fromDateTime(QDateTime(QDate(2026, 3, 20), QTime(17, 0), Qt::UTC));
    return item;
}

// One drawing with three snags pinned on it and one without a place, two requests for information
// (one with an answer on record) and the project with a long name and address.
QCoro::Task<ActionReviewPayload> layoutReviewPayload(QString, QString) {
    QList<ProjectActionItem> records;
    ProjectActionItem drawing =
        reviewRecord("d1", "Project drawing", "DRG-101", "Ground floor general arrangement plan", {"project-drawing"});
    drawing.photoUrls = {layoutPictureDataUrl(1600, 1131)};
    records.append(drawing);
    const QList<QPointF> places{{0.05, 0.08}, {0.5, 0.5}, {0.96, 0.94}};
    for (int index = 0; index < 4; ++index) {
        ProjectActionItem snag = reviewRecord(
            QStringLiteral("s%1").arg(index + 1), "Snag", QStringLiteral("SG-00%1").arg(index + 1),
            QStringLiteral("Damaged plaster and paint finish beside the riser door in corridor %1").arg(index + 1),
            {"snag-list"});
        snag.linkedCommercialReference = QStringLiteral("d1");
        snag.linkedProgrammeActivity = QStringLiteral("Level 1 east corridor and stair core");
        if (index < places.size()) {
            QCborMap meta;
            meta.insert(QStringLiteral("type"), QStringLiteral("snag-meta"));
            meta.insert(QStringLiteral("location_x"), places.at(index).x());
            meta.insert(QStringLiteral("location_y"), places.at(index).y());
            snag.clientJournal = {meta};
        }
        snag.photoUrls = {layoutPictureDataUrl(800, 600)};
        records.append(snag);
    }
    for (int index = 0; index < 2; ++index) {
        ProjectActionItem rfi =
            reviewRecord(QStringLiteral("r%1").arg(index + 1), "RFI", QStringLiteral("RFI-01%1").arg(index + 1),
                         "Confirm the fire stopping detail at the service riser penetrations", {});
        rfi.photoUrls = {layoutPictureDataUrl(800, 600), QStringLiteral("storage://project-media/p1/riser-detail.pdf")};
        if (index == 1) {
            rfi.clientStatus = QStringLiteral("Answered");
            rfi.clientComment = QStringLiteral("Use the intumescent collar detail from the fire engineer's report.");
            rfi.clientResponder = QStringLiteral("Northgate Developments Limited");
        }
        records.append(rfi);
    }
    QJsonArray actions;
    for (const ProjectActionItem &item : records) {
        QJsonObject row = item.toRowWithIdentity().toJsonObject();
        row.insert("project_id", item.projectId);
        actions.append(row);
    }
    const QJsonObject project{
        {"id", "p1"},
        {"workspace_id", "w1"},
        {"project_name", "Harbourside Medical Centre Refurbishment and Extension"},
        {"client_name", "Northgate Developments Limited"},
        {"site_address", "Unit 4, Riverside Business Park, Old Hall Lane, Wolverhampton WV10 9QT"}};
    co_return ActionReviewPayload::fromJson(QJsonObject{{"project", project}, {"actions", actions}});
}

QWidget *layoutReviewPage(const QString &type) {
    ClientReviewServices services;
    services.loadPayload = layoutReviewPayload;
    services.signedIn = [] { return false; };
    services.classify = classifyReviewLoadFailure;
    return new ProjectActionsClientReviewPage({QStringLiteral("p1"), QStringLiteral("token"), type, std::nullopt},
                                              std::move(services));
}

// A client's review of a statement: long texts, an answered and a flagged line, an issued
// breakdown with a file, photos and a reference.
QCoro::Task<CommercialReviewPayload> layoutStatementReviewPayload(QString, QString) {
    QJsonArray variations;
    for (int index = 0; index < 4; ++index) {
        QJsonObject line{{"id", index + 1},
                         {"item", QStringLiteral("V%1").arg(index + 1)},
                         {"description", "Additional fire stopping to the service riser penetrations on levels 1 to 4"},
                         {"requested_by", "Northgate Developments Limited"},
                         {"requested_date", "12/03/26"},
                         {"bq_ref", "B/Q 4.12"},
                         {"quantity", "12"},
                         {"rate", "1245.50"},
                         {"add", "14946.00"}};
        if (index == 1) {
            line.insert("client_status", "Disputed");
            line.insert("client_comment", "Please confirm the rate against the tender schedule.");
            line.insert("communication_journal",
                        QJsonArray{QJsonObject{{"role", "client"},
                                               {"status", "Disputed"},
                                               {"responder", "Northgate Developments Limited"},
                                               {"comment", "Please confirm the rate against the tender schedule."},
                                               {"created_at", "2026-03-12T10:00:00Z"}},
                                   QJsonObject{{"role", "contractor"},
                                               {"status", "Contractor comment"},
                                               {"comment", "Rate taken from the tender schedule, item 4.12."},
                                               {"created_at", "2026-03-13T09:00:00Z"}}});
            line.insert("breakdown_issued_at", "2026-03-13T09:00:00Z");
            line.insert("breakdown_notes", "Labour at the tendered day rates.");
            line.insert("breakdown_items", QJsonArray{QJsonObject{{"category", "Labour"},
                                                                  {"description", "Fire stopping operative"},
                                                                  {"quantity", "16"},
                                                                  {"unit", "hr"},
                                                                  {"rate", "42.50"}}});
            line.insert("breakdown_attachments", QJsonArray{QJsonObject{{"file_name", "Fire stopping quotation.pdf"},
                                                                        {"storage_path", "p1/2/1-quote.pdf"},
                                                                        {"content_type", "application/pdf"}}});
            line.insert("photo_urls", QJsonArray{layoutPictureDataUrl(800, 600), "p1/2/riser.jpg"});
        }
        variations.append(line);
    }
    const QJsonObject document{
        {"provisional_sums",
         QJsonArray{QJsonObject{{"id", 9}, {"item", "PS1"}, {"description", "Drainage allowance"}, {"add", "5000"}}}},
        {"variations", variations}};
    const QJsonObject project{
        {"id", "p1"},
        {"project_name", "Harbourside Medical Centre Refurbishment and Extension"},
        {"client_name", "Northgate Developments Limited"},
        {"contract_value", 1250000},
        {"site_address", "Unit 4, Riverside Business Park, Old Hall Lane, Wolverhampton WV10 9QT"}};
    co_return CommercialReviewPayload::fromJson(QJsonObject{{"project", project}, {"statement_json", document}});
}

QWidget *layoutStatementReviewPage() {
    CommercialClientReviewServices services;
    services.loadPayload = layoutStatementReviewPayload;
    services.signedIn = [] { return false; };
    return new CommercialClientReviewPage({QStringLiteral("p1"), QStringLiteral("token"), std::nullopt},
                                          std::move(services));
}

// Project p1's commercial document with a live CVR of 40 lines in three summaries (long and short
// names, large and negative figures, risks) and the same period closed a month earlier.
// 60 issued PDFs of project p1 over a fortnight, of five types with long titles and references,
// kept on this computer: revisions, supersessions, periods, fingerprints and both copy states.
// A project's thirty site visits, each with its notes, photos and an open action carried forward,
// with a long title and an "&", as the site visit history and the visit pack show them.
QList<ProjectActionItem> siteVisitSampleRecords() {
    QList<ProjectActionItem> records;
    const QString photo = testing::imageDataUrl(testing::pictureBytes(QSize(8, 8), QColor(0xFFCBD5E1)));
    for (int i = 0; i < 30; ++i) {
        const Instant at = Instant::fromDateTime(QDateTime(QDate(2026, 1, 5).addDays(7 * i), QTime(10, 0), Qt::UTC));
        ProjectActionItem visit;
        visit.id = QStringLiteral("layout-visit-%1").arg(i);
        visit.projectId = QStringLiteral("p1");
        visit.category = QStringLiteral("Site meeting report");
        visit.tags = {QStringLiteral("site-report")};
        visit.title =
            QStringLiteral("Week %1 - Progress meeting & walkround with the client's project manager").arg(i + 1);
        visit.raisedAt = visit.createdAt = at;
        records << visit;
        for (int n = 0; n < 3; ++n) {
            ProjectActionItem note;
            note.id = QStringLiteral("layout-visit-%1-note-%2").arg(i).arg(n);
            note.projectId = visit.projectId;
            note.category = n == 0 ? QStringLiteral("Photo evidence") : QStringLiteral("Site note");
            note.title = QStringLiteral("Scaffold adaption at the east elevation");
            note.tags = {sitevisits::linkTag(visit)};
            if (n == 0) {
                note.photoUrls = {photo, photo};
            }
            note.raisedAt = note.createdAt = Instant::fromUtcMicroseconds(at.utcMicroseconds() - (n + 1) * 60000000LL);
            records << note;
        }
        ProjectActionItem action;
        action.id = QStringLiteral("layout-visit-%1-action").arg(i);
        action.projectId = visit.projectId;
        action.category = QStringLiteral("Action");
        action.status = QStringLiteral("Open");
        action.title = QStringLiteral("Confirm the fire stopping & sealing details");
        action.raisedAt = action.createdAt = Instant::fromUtcMicroseconds(at.utcMicroseconds() - 86400000000LL);
        records << action;
    }
    return records;
}

void installSiteVisitSample(Sample &sample) {
    sample.recordsInPlace = true;
    const QList<ProjectActionItem> records = siteVisitSampleRecords();
    sample.container.overrideFamily(
        projectActionItemsProvider,
        state::FutureProviderFamily<QList<ProjectActionItem>, QString>(
            [records](state::Ref &, QString) -> QCoro::Task<QList<ProjectActionItem>> { co_return records; },
            state::Lifetime::AutoDispose));
}

void installIssueLogSample(Sample &sample) {
    const QStringList types{"Progress Report", "Programme", "Potential Event Record", "Weather and Rainfall Report",
                            "Client Issue Register"};
    QCborArray list;
    for (int i = 59; i >= 0; --i) {
        ReportExportLogEntry entry;
        entry.id = QStringLiteral("pdf-layout-%1").arg(i);
        entry.projectId = QStringLiteral("p1");
        entry.workspaceId = QStringLiteral("w1");
        entry.reportType = types.at(i % types.size());
        entry.reference = i % 10 == 0 ? QStringLiteral("EWN-2026-0412 Basement groundwater & dewatering")
                                      : QStringLiteral("REF-%1").arg(i / 3);
        entry.title = entry.reportType + QStringLiteral(" - Harbourside Medical Centre Refurbishment and Extension");
        entry.revisionSequence = i % 3 + 1;
        entry.issuedTo = QStringLiteral("Harbourside NHS Trust Estates & Facilities");
        entry.issuedBy = QStringLiteral("Quay Build Ltd");
        entry.fileName = QStringLiteral("harbourside-medical-centre-refurbishment-%1.pdf").arg(i);
        entry.fileSizeBytes = 250000 + i * 1000;
        entry.fileSha256 = QStringLiteral("%1").arg(i, 64, 16, QLatin1Char('a'));
        entry.generatedAt = Instant::fromDateTime(QDateTime(QDate(2026, 6, 1), QTime(8, 0)).addSecs(i * 5 * 3600));
        if (i % 4 == 0) {
            entry.periodStart = reportPeriodInstant(QDate(2026, 5, 1));
            entry.periodEnd = reportPeriodInstant(QDate(2026, 5, 31));
        }
        if (i % 2 == 0) {
            entry.remoteStoragePath = QStringLiteral("w1/p1/%1.pdf").arg(entry.id);
        }
        list.append(entry.toLocalJson());
    }
    sample.settings.insert(QString::fromLatin1(reportExportLogSettingsPrefix) + QStringLiteral("p1"),
                           QString::fromUtf8(kindedJsonText(list)));
}

// Projects' commercial documents on a stand-in backend that also takes saves.
void installCommercialDocuments(Sample &sample, const QJsonArray &rows) {
    auto remote = std::make_shared<FakeCommercialRemote>();
    remote->rows = rows;
    sample.container.overrideProvider(
        commercialStatementStorageProvider,
        state::Provider<std::shared_ptr<CommercialStatementStorage>>(
            [remote](state::Ref &) {
                return std::make_shared<CommercialStatementStorage>(remote, CommercialMemoryStore().store());
            },
            state::Lifetime::KeepAlive, QStringLiteral("commercialStatementStorageProvider")));
}

void installCvrSample(Sample &sample) {
    CvrRecord live = CvrRecord::blank(QStringLiteral("main"));
    live.periodEnding = QDate(2026, 4, 30);
    const QList<CvrSection> sections{CvrSection::preliminaries, CvrSection::subcontractors, CvrSection::materials};
    live.sections.removeIf([&sections](const CvrSectionDefinition &section) {
        return !sections.contains(section.baseSection) || !section.isDefault();
    });
    for (int i = 0; i < 40; ++i) {
        CvrCostLine line;
        line.id = QStringLiteral("layout-cvr-%1").arg(i);
        line.section = sections.at(i % 3);
        line.description = i % 7 == 0 ? QStringLiteral("Mechanical, electrical and public health services installation")
                                      : QStringLiteral("Item %1").arg(i + 1);
        line.notes = i % 5 == 0 ? QStringLiteral("Awaiting final account from the subcontractor") : QString();
        line.clientValue = 12345678.9 - i * 1000;
        line.originalBudget = 9876543.21 - i * 750;
        line.actualCost = i % 4 == 0 ? 0 : 250000.5 * i;
        line.accruedCost = i % 6 == 0 ? -2500 : 0;
        line.accrualManualOverride = i % 6 == 0;
        live.lines.append(line);
    }
    CvrRiskOpportunity risk;
    risk.id = QStringLiteral("layout-risk");
    risk.description = QStringLiteral("Delay to steel frame delivery and crane re-booking");
    risk.value = 12500;
    live.risksAndOpportunities.append(risk);
    CvrRecord closed = live;
    closed.periodEnding = QDate(2026, 3, 31);
    closed.closedAt = Instant::fromDateTime(QDateTime(QDate(2026, 4, 1), QTime(9, 0), Qt::UTC));
    closed.snapshotStatementName = QStringLiteral("Main works");
    closed.snapshotCurrentAgreedValue = 450000000;
    const QJsonObject document{
        {"financial_statements", QJsonArray{QJsonObject{{"id", "main"}, {"name", "Main works"}},
                                            QJsonObject{{"id", "loi"}, {"name", "Letter of intent works"}}}},
        {"cvr_records", QJsonArray{closed.toJson(), live.toJson()}}};
    installCommercialDocuments(sample, QJsonArray{QJsonObject{
                                           {"project_id", "p1"},
                                           {"statement_json", document},
                                           {"updated_at", "2026-04-02T10:00:00+00:00"},
                                       }});
}

// The weekly resource plan's sample: site managers with a clash, leave with and without cover, a
// long name and a project nobody runs, over the twelve weeks from this Monday.
struct ResourcePlanSample {
    QList<MasterProgrammeProjectRow> rows;
    QList<WorkspaceMember> staff;
    QList<ResourceLeavePeriod> leave;
};
ResourcePlanSample resourcePlanSample() {
    const QDate monday = QDate::currentDate().addDays(1 - QDate::currentDate().dayOfWeek());
    ResourcePlanSample sample;
    const auto row = [&](const QString &id, const QString &name, const std::optional<QString> &manager, int from,
                         int to) {
        MasterProgrammeProjectRow project;
        project.project.id = id;
        project.project.workspaceId = QStringLiteral("w1");
        project.project.projectName = name;
        project.project.jobNumber = QStringLiteral("J-") + id;
        project.project.siteManagerName = manager;
        project.project.projectManagerName = QStringLiteral("Sam Lee");
        project.start = monday.addDays(from);
        project.finish = monday.addDays(to);
        sample.rows.append(project);
    };
    row("p1", "Harbourside Medical Centre Refurbishment and Extension", "Alexandra Montgomery-Whitfield", -20, 40);
    row("p2", "Smith & Sons Warehouse Roof & Cladding", "Alexandra Montgomery-Whitfield", 9, 30);
    row("p3", "Quayside Offices", "Sam Lee", 0, 60);
    row("p4", "Riverside Apartments Block C", std::nullopt, 14, 70);
    for (const auto &[id, name] : {std::pair{"1", "Alexandra Montgomery-Whitfield"}, std::pair{"2", "Sam Lee"},
                                   std::pair{"3", "Priya Chandrasekaran"}}) {
        WorkspaceMember member;
        member.id = QString::fromLatin1(id);
        member.storedDisplayName = QString::fromLatin1(name);
        member.accessRole = AccessRole::siteManager;
        sample.staff.append(member);
    }
    sample.leave = {{QStringLiteral("siteManager"), QStringLiteral("Sam Lee"), monday.addDays(21), monday.addDays(27),
                     QStringLiteral("Priya Chandrasekaran")},
                    {QStringLiteral("siteManager"), QStringLiteral("Alexandra Montgomery-Whitfield"),
                     monday.addDays(35), monday.addDays(39), std::nullopt}};
    return sample;
}
void installResourcePlanSample(state::ProviderContainer &container) {
    const ResourcePlanSample sample = resourcePlanSample();
    container.overrideProvider(
        companyMasterProgrammeProvider,
        state::FutureProvider<QList<MasterProgrammeProjectRow>>(
            [sample](state::Ref &) -> QCoro::Task<QList<MasterProgrammeProjectRow>> { co_return sample.rows; }));
    container.overrideProvider(
        companyStaffMembersProvider,
        state::FutureProvider<QList<WorkspaceMember>>(
            [sample](state::Ref &) -> QCoro::Task<QList<WorkspaceMember>> { co_return sample.staff; }));
    container.overrideProvider(
        companyResourceLeaveProvider,
        state::FutureProvider<QList<ResourceLeavePeriod>>(
            [sample](state::Ref &) -> QCoro::Task<QList<ResourceLeavePeriod>> { co_return sample.leave; }));
}
AnnualLeaveInputs resourcePlanLeaveInputs() {
    const ResourcePlanSample sample = resourcePlanSample();
    AnnualLeaveInputs inputs;
    inputs.personName = QStringLiteral("Alexandra Montgomery-Whitfield");
    inputs.role = ResourceRole::siteManager;
    inputs.rows = sample.rows;
    inputs.coverNames = resourceAvailableNames(sample.staff, ResourceRole::siteManager);
    inputs.allLeave = sample.leave;
    return inputs;
}

// The company master programme of the resource plan's projects with more on them: progress
// ahead and behind, covers splitting two bars, a project on hold and three custom columns.
void installMasterProgrammeSample(state::ProviderContainer &container) {
    QList<MasterProgrammeProjectRow> rows = resourcePlanSample().rows;
    const QDate monday = QDate::currentDate().addDays(1 - QDate::currentDate().dayOfWeek());
    rows[0].project.status = ProjectStatus::active;
    rows[0].project.quantitySurveyorName = QStringLiteral("Priya Chandrasekaran");
    rows[0].allocatedManager = QStringLiteral("Jordan Hale");
    rows[0].plannedProgress = 45;
    rows[0].actualProgress = 38;
    rows[0].lastReportDate = QDateTime(monday.addDays(-3), QTime(9, 0));
    rows[0].siteManagerCoverPeriods = {
        {QStringLiteral("Sam Lee"), rows[0].start.addDays(10), rows[0].start.addDays(24)}};
    rows[1].project.status = ProjectStatus::onHold;
    rows[1].project.purchaseOrderReference = QStringLiteral("LOI received");
    rows[1].plannedProgress = 20;
    rows[1].actualProgress = 26;
    rows[1].lastReportDate = QDateTime(monday.addDays(-1), QTime(16, 30));
    rows[2].project.status = ProjectStatus::active;
    rows[2].siteManagerCoverPeriods = {
        {QStringLiteral("Alexandra Montgomery-Whitfield"), rows[2].start, rows[2].start.addDays(20)},
        {QStringLiteral("Priya Chandrasekaran"), rows[2].start.addDays(21), rows[2].finish}};
    rows[3].project.status = ProjectStatus::planned;
    MasterProgrammeResourceData resources;
    resources.columns = {{QStringLiteral("c1"), QStringLiteral("Scaffold & hoist")},
                         {QStringLiteral("c2"), QStringLiteral("Welfare")},
                         {QStringLiteral("c3"), QStringLiteral("Crane")}};
    resources.values[QStringLiteral("c1")] = {
        {QStringLiteral("p1"), QStringLiteral("Tube & fitting, east & south elevations")},
        {QStringLiteral("p3"), QStringLiteral("System scaffold")}};
    resources.values[QStringLiteral("c2")] = {{QStringLiteral("p1"), QStringLiteral("Cabins for 40")}};
    resources.values[QStringLiteral("c3")] = {{QStringLiteral("p2"), QStringLiteral("Mobile, weeks 3 & 4")}};
    container.overrideProvider(
        companyMasterProgrammeProvider,
        state::FutureProvider<QList<MasterProgrammeProjectRow>>(
            [rows](state::Ref &) -> QCoro::Task<QList<MasterProgrammeProjectRow>> { co_return rows; }));
    container.overrideProvider(
        companyResourceLeaveProvider,
        state::FutureProvider<QList<ResourceLeavePeriod>>(
            [](state::Ref &) -> QCoro::Task<QList<ResourceLeavePeriod>> { co_return resourcePlanSample().leave; }));
    container.overrideProvider(
        masterProgrammeResourceDataProvider,
        state::FutureProvider<MasterProgrammeResourceData>(
            [resources](state::Ref &) -> QCoro::Task<MasterProgrammeResourceData> { co_return resources; }));
}

// The CVR page once its record is on screen; `closed` shows the closed period instead.
bool cvrPageShows(QWidget *view, bool closed) {
    auto *page = qobject_cast<CvrPage *>(view);
    if (!page || !page->pageState() || !page->pageState()->record() ||
        page->pageState()->record()->isClosed() != closed) {
        return false;
    }
    QWidget *body = view->findChild<QWidget *>(closed ? "cvrClosedReview" : "cvrLoadedBody");
    return body && body->isVisible() && !anyVisible<PellorinSpinner>(view);
}

// This week's Team Plan: three projects (one in its defects period, one without a site manager), a
// crew placed across them with a split Wednesday and nights, leave and sickness, training and a note.
void installTeamSheetSample(Sample &sample) {
    const QDate monday = teamsheet::detail::mondayOf(QDate::currentDate());
    const auto project = [&monday](const char *id, const char *name, ProjectStatus status, const char *manager) {
        MasterProgrammeProjectRow row;
        row.project = sampleProject(id, name, status);
        row.project.jobNumber = QStringLiteral("QB-%1").arg(QLatin1String(id));
        row.project.siteManagerName = manager ? std::optional<QString>(QString::fromLatin1(manager)) : std::nullopt;
        row.start = monday.addDays(-40);
        row.finish = monday.addDays(90);
        return row;
    };
    const QList<MasterProgrammeProjectRow> rows{
        project("p1", "Harbourside Medical Centre Refurbishment and Extension", ProjectStatus::active, "Sam Lee"),
        project("p4", "Smith & Sons Warehouse Roof & Cladding", ProjectStatus::defectsPeriod, "Jordan Hale"),
        project("p3", "Quayside Offices", ProjectStatus::planned, nullptr)};
    const auto person = [](const char *id, const char *name, const char *title) {
        WorkspaceMember member;
        member.id = QString::fromLatin1(id);
        member.userId = member.id;
        member.workspaceId = QStringLiteral("w1");
        member.storedDisplayName = QString::fromLatin1(name);
        member.jobTitle = QString::fromLatin1(title);
        member.homeLocation = QStringLiteral("Bristol");
        member.accessRole = AccessRole::siteOperative;
        return member;
    };
    const QList<WorkspaceMember> crew{person("o1", "Bartholomew Featherstonehaugh", "Groundworker"),
                                      person("o2", "Ann Archer", "Bricklayer"), person("o3", "Bob Baker", "Joiner"),
                                      person("o4", "Chris Cole", "Labourer"), person("o5", "Dee Dunn", "Scaffolder")};
    const auto placed = [&monday](const char *projectId, const WorkspaceMember &who, TeamSheetDaySet days,
                                  TeamSheetDaySet nights, const char *comments) {
        TeamSheetAssignment row;
        row.weekStart = monday;
        row.projectId = QString::fromLatin1(projectId);
        row.operativeId = who.id;
        row.operativeName = who.displayName();
        row.jobDescription = who.jobTitle.value_or(QString());
        row.days = days;
        row.nightDays = nights;
        row.comments = QString::fromLatin1(comments);
        return row;
    };
    const QList<TeamSheetAssignment> week{
        placed("p1", crew.at(0), {1, 2, 3, 4, 5}, {}, "Drainage runs & manholes to the east car park"),
        placed("p1", crew.at(1), {1, 2, 3}, {}, ""),
        placed("p4", crew.at(1), {3, 4, 5}, {3, 4}, "Night roof works"),
        placed("p4", crew.at(2), {1, 2, 3, 4, 5}, {}, ""),
        placed(teamsheet::trainingProjectId, crew.at(3), {1, 2}, {}, "CSCS renewal & first aid"),
        placed("p1", crew.at(3), {3, 4}, {}, "")};
    ResourceLeavePeriod away;
    away.roleKey = QStringLiteral("siteOperative");
    away.personName = QStringLiteral("Bob Baker");
    away.startDate = monday.addDays(3);
    away.endDate = monday.addDays(4);
    ResourceLeavePeriod sick;
    sick.roleKey = QStringLiteral("siteOperativeSick");
    sick.personName = QStringLiteral("Dee Dunn");
    sick.startDate = monday.addDays(1);
    sick.endDate = monday.addDays(1);
    const QList<ResourceLeavePeriod> leave{away, sick};
    sample.container.overrideProvider(companyTeamPlanProjectsProvider,
                                      state::FutureProvider<QList<MasterProgrammeProjectRow>>(
                                          [rows](state::Ref &) -> QCoro::Task<QList<MasterProgrammeProjectRow>> {
                                              co_return QList<MasterProgrammeProjectRow>(rows);
                                          }));
    sample.container.overrideProvider(
        companyStaffMembersProvider,
        state::FutureProvider<QList<WorkspaceMember>>(
            [crew](state::Ref &) -> QCoro::Task<QList<WorkspaceMember>> { co_return QList<WorkspaceMember>(crew); }));
    sample.container.overrideProvider(companyTeamSheetAssignmentsProvider,
                                      state::FutureProvider<QList<TeamSheetAssignment>>(
                                          [week](state::Ref &) -> QCoro::Task<QList<TeamSheetAssignment>> {
                                              co_return QList<TeamSheetAssignment>(week);
                                          }));
    sample.container.overrideProvider(
        companyTeamSheetOperativesProvider,
        state::FutureProvider<QList<TeamSheetOperative>>(
            [](state::Ref &) -> QCoro::Task<QList<TeamSheetOperative>> { co_return QList<TeamSheetOperative>(); }));
    sample.container.overrideProvider(companyResourceLeaveProvider,
                                      state::FutureProvider<QList<ResourceLeavePeriod>>(
                                          [leave](state::Ref &) -> QCoro::Task<QList<ResourceLeavePeriod>> {
                                              co_return QList<ResourceLeavePeriod>(leave);
                                          }));
    sample.container.overrideProvider(
        companyTeamSheetHoursProvider,
        state::FutureProvider<TeamSheetHoursSettings>(
            [](state::Ref &) -> QCoro::Task<TeamSheetHoursSettings> { co_return TeamSheetHoursSettings(); }));
}

// States beyond a page's first, by the page's name. The first (no arguments, nothing done) is
// rendered for every registered page.
// The owner portal of a platform administrator: long company names, a busy website, usage on both
// kinds of device and a nearly full store.
void installOwnerPortalSample(state::ProviderContainer &container) {
    AdminDashboardSummary summary;
    summary.hasAdminAccess = true;
    summary.generatedAt = QDateTime(QDate(2026, 12, 5), QTime(9, 30));
    for (int index = 1; index <= 4; ++index) {
        AdminSubscriberRow row;
        row.workspaceId = QStringLiteral("w%1").arg(index);
        row.companyName = index == 1 ? QStringLiteral("Montgomery-Whitfield Construction & Refurbishment Group Ltd")
                                     : QStringLiteral("Quay Build %1").arg(index);
        if (index == 1) {
            row.billingContactName = QStringLiteral("Alexandra Montgomery-Whitfield");
            row.billingContactEmail = QStringLiteral("accounts.payable@montgomery-whitfield-construction.co.uk");
            row.billingContactPhone = QStringLiteral("+44 161 555 0199");
            row.firstAdminEmail = row.billingContactEmail;
        }
        summary.subscribers.append(row);
    }
    summary.deletionRequests.append({QStringLiteral("r1"),
                                     QStringLiteral("christopher.featherstonehaugh@subcontractor-partners.co.uk"),
                                     QStringLiteral("company_workspace"), QStringLiteral("scheduled"),
                                     QDateTime(QDate(2026, 12, 4), QTime(16, 5))});
    summary.deletionRequests.append({QStringLiteral("r2"), QStringLiteral("Unknown requester"),
                                     QStringLiteral("personal_account"), QStringLiteral("pending"), std::nullopt});
    summary.totalWorkspaces = 1248;
    summary.totalMembers = 18342;
    summary.activeMembers = 17990;
    summary.totalProjects = 60412;
    summary.platformAdmins = 3;
    summary.pendingInvitations = 41;
    summary.suspendedMembers = 2;
    WebsiteAnalyticsSummary &site = summary.websiteAnalytics;
    site.viewsToday = 1204;
    site.views7Days = 8812;
    site.views30Days = 40231;
    site.uniqueVisitors30Days = 12030;
    site.sessions30Days = 15002;
    for (int day = 0; day < 14; ++day) {
        site.dailyViews.append({QDateTime(QDate(2026, 11, 22).addDays(day), QTime(0, 0)), (day * 37) % 400});
    }
    for (int index = 0; index < 7; ++index) {
        site.topPages.append(
            {QStringLiteral("Pricing for contractors and subcontractors page %1").arg(index), 900 - index * 40});
        site.topSources.append({QStringLiteral("news%1.example.co.uk").arg(index), 500 - index * 30});
    }
    for (int index = 0; index < 9; ++index) {
        site.recentViews.append({QStringLiteral("/features/programme-planner-%1").arg(index), "Direct", "desktop",
                                 QDateTime(QDate(2026, 12, 5), QTime(9, index))});
    }
    container.overrideProvider(platformAdminAccessProvider,
                               state::FutureProvider<bool>([](state::Ref &) -> QCoro::Task<bool> { co_return true; }));
    container.overrideProvider(
        adminDashboardSummaryProvider,
        state::FutureProvider<AdminDashboardSummary>([summary](state::Ref &) -> QCoro::Task<AdminDashboardSummary> {
            co_return AdminDashboardSummary(summary);
        }));
    StorageUsage storage;
    storage.storedBytes = 87LL * 1073741824;
    storage.quotaBytes = 100LL * 1073741824;
    storage.asOf = summary.generatedAt;
    storage.objects = 482113;
    storage.unknownSizes = 12;
    for (int month = 0; month < 12; ++month) {
        storage.months.append({QDate(2026, 12, 1).addMonths(-month), month == 0 ? 5 : 30,
                               month == 11 ? std::nullopt : std::optional<qint64>(80LL * 1073741824),
                               3LL * 1073741824});
    }
    container.overrideProvider(adminStorageUsageProvider, state::FutureProvider<StorageUsage>(
                                                              [storage](state::Ref &) -> QCoro::Task<StorageUsage> {
                                                                  co_return StorageUsage(storage);
                                                              }));
    container.overrideProvider(
        platformExpensesProvider,
        state::FutureProvider<QList<QJsonObject>>([](state::Ref &) -> QCoro::Task<QList<QJsonObject>> {
            co_return QList<QJsonObject>{
                QJsonObject{{"id", "e1"},
                            {"entry_kind", "supplier_credit"},
                            {"supplier", "Harbourside Medical Construction & Refurbishment Partners Ltd"},
                            {"invoice_date", "2026-11-30"},
                            {"category", "Subcontractor software and annual renewals"},
                            {"is_paid", true},
                            {"is_qa", true},
                            {"gross_pence", 148148146}}};
        }));
    container.overrideProvider(
        platformReservePotsProvider,
        state::FutureProvider<QList<QJsonObject>>([](state::Ref &) -> QCoro::Task<QList<QJsonObject>> {
            co_return QList<QJsonObject>{QJsonObject{{"id", "p1"},
                                                     {"pot_key", "vat"},
                                                     {"label", "VAT"},
                                                     {"scope", "company"},
                                                     {"target_pence", 1250000000},
                                                     {"recorded_balance_pence", 480000000},
                                                     {"basis_note", "Quarterly return, flat rate scheme."}}};
        }));
    container.overrideProvider(
        adminFilingDeadlinesProvider,
        state::FutureProvider<QList<FilingDeadline>>([](state::Ref &) -> QCoro::Task<QList<FilingDeadline>> {
            co_return QList<FilingDeadline>{
                FilingDeadline{"d1", "confirmation_statement",
                               "Confirmation statement for Harbourside Medical Construction Partners Ltd",
                               QDate(2026, 12, 31), false},
                FilingDeadline{"d2", "vat_return", "VAT return", QDate(2026, 11, 7), true}};
        }));
    container.overrideFamily(adminSubscriberUsageProvider,
                             state::FutureProviderFamily<QList<SubscriberUsageGroup>, int>(
                                 [](state::Ref &, int days) -> QCoro::Task<QList<SubscriberUsageGroup>> {
                                     co_return QList<SubscriberUsageGroup>{
                                         {"w1", "desktop", days / 3, 14, days * 4, QDate(2026, 12, 4)},
                                         {"w1", "mobile_tablet", 1, 1, 1, QDate(2026, 12, 1)}};
                                 },
                                 state::Lifetime::AutoDispose));
}

// A company's pipeline as the live page reads it: leads with long names, an "&", every temperature,
// contacts given in part, owners and journals; and a tender in every status, one of them lost and one
// withdrawn, with long names and clients.
void installPipelineSample(Sample &sample) {
    auto records = std::make_shared<intelligence_testing::FakeRecords>();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QStringList names{"Harbourside Medical Centre Refurbishment & Extension Phase Two", "Quayside Offices",
                            "Northgate Primary School Kitchen and Dining Hall Remodelling",
                            "Smith & Sons Warehouse Roof & Cladding Replacement",
                            "Riverside Apartments Block C Enabling Works"};
    for (int i = 0; i < names.size(); ++i) {
        QJsonObject row{{"id", QStringLiteral("4b8f0000-0000-4000-8000-1000000000%1").arg(i, 2, 10, QLatin1Char('0'))},
                        {"canonical_name", names.at(i)},
                        {"stage", "qualified"},
                        {"client_name", i % 2 ? "Northgate Academies Trust & Partners" : "Quay Estates"},
                        {"sector", i % 2 ? "Education" : "Healthcare"},
                        {"project_type", i % 2 ? "Refurbishment and extension" : "New build"},
                        {"region", "North West"},
                        {"address", "Unit 4, Riverside Business Park, Old Hall Lane, Wolverhampton WV10 9QT"},
                        {"estimated_value", 450000 + i * 1150000},
                        {"updated_at", now.addDays(-10 * i).toString(Qt::ISODate)}};
        if (i != 3) {
            // Hot, hot (already past), warm and cold by the expected tender date; one without.
            const int days = QList<int>{20, -5, 90, 0, 200}.at(i);
            row.insert("expected_tender_at", now.addDays(days).toString(Qt::ISODate));
            row.insert("expected_start", now.addDays(days + 120).toString(Qt::ISODate));
        }
        if (i % 2 == 0) {
            row.insert("lead_contact_name", "Alexandra Montgomery-Whitfield");
            row.insert("lead_contact_email", "alexandra.montgomery@northgate-academies.org.uk");
        }
        if (i != 4) {
            row.insert("lead_contact_phone", "0113 496 0000");
        }
        if (i < 3) {
            row.insert("next_action", "Called the client's project director about the revised programme and the "
                                      "tender issue date");
        }
        if (i == 0) {
            row.insert("owner_member_id", "1");
        }
        records->registers.leads.append(ManualLeadRow::fromRow(row));
        if (i < 2) {
            QList<LeadActionJournalEntry> entries;
            for (int j = 0; j < 3; ++j) {
                LeadActionJournalEntry entry;
                entry.id = QStringLiteral("journal-%1-%2").arg(i).arg(j);
                entry.summary = QStringLiteral("Spoke to the client's project manager & cost consultant about "
                                               "the scope");
                entry.recordedAt = now.addDays(-14 + 4 * j);
                entry.contacted = j % 2 == 0;
                entry.nextFollowUpAt = now.addDays(7);
                entries.append(entry);
            }
            records->journals.insert(records->registers.leads.last().id, entries);
        }
    }
    const QStringList statuses{"approved_to_contact",
                               "tender_requested",
                               "received",
                               "estimating",
                               "internal_review",
                               "submitted",
                               "won",
                               "lost",
                               "withdrawn"};
    for (int i = 0; i < statuses.size(); ++i) {
        QJsonObject row{{"id", QStringLiteral("4b8f0000-0000-4000-8000-2000000000%1").arg(i, 2, 10, QLatin1Char('0'))},
                        {"tender_name", i % 2 ? QStringLiteral("Harbourside Medical Centre Refurbishment & Extension")
                                              : QStringLiteral("Tender %1").arg(i + 1)},
                        {"client_name", i % 3 ? "Northgate Academies Trust & Partners" : "Quay Estates"},
                        {"tender_value", 150000 + i * 1250000},
                        {"status", statuses.at(i)},
                        {"tender_return_at", now.addDays(i * 9 - 20).toString(Qt::ISODate)},
                        {"planning_project_id", QStringLiteral("planning-%1").arg(i)},
                        {"lead_estimator_name", "Christopher Featherstonehaugh"},
                        {"workstream", "Education"},
                        {"site_address", "Unit 4, Riverside Business Park, Old Hall Lane, Wolverhampton WV10 9QT"},
                        {"progress", 0.1 * i},
                        {"bid_gate_status", i > 2 ? "bid" : "not_requested"}};
        if (i >= 5) {
            row.insert("submitted_at", now.addDays(-12).toString(Qt::ISODate));
            row.insert("follow_up_status", "Client reviewing the submitted tender with the cost consultant");
            row.insert("next_follow_up_at", now.addDays(3).toString(Qt::ISODate));
        }
        if (i % 2) {
            row.insert("tender_margin", 8.5);
            row.insert("margin_visible", true);
        }
        records->registers.tenders.append(TenderRegisterRow::fromRow(row));
    }
    for (const WorkspaceMember &member : sample.members) {
        records->registers.members.append(member);
    }
    const std::shared_ptr<intelligence::PipelineRecords> shared = records;
    sample.container.overrideProvider(
        intelligence::pipelineRecordsProvider,
        state::Provider<std::shared_ptr<intelligence::PipelineRecords>>([shared](state::Ref &) { return shared; }));
}

QMap<QString, PageState> extraStates() {
    QMap<QString, PageState> states;
    states.insert("LoginPage: site mode", {"LoginPage", {{"siteMode", true}}, {}, {}});
    states.insert("AdminDashboardPage: a platform administrator's portal",
                  {"AdminDashboardPage", {}, [](Sample &sample) { installOwnerPortalSample(sample.container); }, {}});
    states.insert("LoginPage: wrong password", {"LoginPage",
                                                {},
                                                {},
                                                [](QWidget *page, Sample &sample) {
                                                    sample.accounts->failWith = testing::authRefusal(
                                                        400, "invalid_credentials", "Invalid login credentials");
                                                    fill(page, "Email address", "alexandra.montgomery@quaybuild.co.uk");
                                                    fill(page, "Password", "nearly right");
                                                    press(page, "Sign in");
                                                },
                                                showsNotice});
    states.insert("SignUpPage: terms not accepted", {"SignUpPage",
                                                     {},
                                                     {},
                                                     [](QWidget *page, Sample &) {
                                                         fill(page, "Email address",
                                                              "alexandra.montgomery@quaybuild.co.uk");
                                                         fill(page, "Contact phone number", "07700 900111");
                                                         fill(page, "Password", "correct horse");
                                                         fill(page, "Confirm password", "correct horse");
                                                         press(page, "Create Account");
                                                     },
                                                     showsNotice});
    states.insert("ResetPasswordPage: reset sent", {"ResetPasswordPage",
                                                    {},
                                                    {},
                                                    [](QWidget *page, Sample &) {
                                                        fill(page, "Email address",
                                                             "alexandra.montgomery@quaybuild.co.uk");
                                                        press(page, "Send reset link");
                                                    },
                                                    showsNotice});
    states.insert("ResetPasswordPage: new password too short", {"ResetPasswordPage",
                                                                {},
                                                                [](Sample &sample) { sample.signedIn = true; },
                                                                [](QWidget *page, Sample &) {
                                                                    fill(page, "New password", "short");
                                                                    fill(page, "Confirm new password", "short");
                                                                    press(page, "Update password");
                                                                },
                                                                showsNotice});
    states.insert("ResetPasswordPage: expired link",
                  {"ResetPasswordPage",
                   {},
                   [](Sample &sample) { sample.launchAddress = "pellorin://open?type=invite"; },
                   {},
                   showsNotice});
    states.insert("SettingsPage: member",
                  {"SettingsPage", {}, [](Sample &sample) { sample.viewerRole = CompanyRole::user; }, {}});
    PageState notFound{{}, {}, {}, {}};
    notFound.build = [] { return new NotFoundPage(QStringLiteral("/dashboard")); };
    states.insert("Page not available", notFound);
    states.insert("ProjectModuleSetupPage: programme source chosen",
                  {"ProjectModuleSetupPage",
                   {{"id", "p1"}, {"module", "programme"}, {"returnPath", "/dashboard?breakdown=programme"}},
                   {},
                   [](QWidget *page, Sample &) { chooseFirst(page); }});
    states.insert("ProjectReportsPage: operations", {"ProjectReportsPage", {{"id", "p1"}}, {}, {}});
    states.insert("ProjectReportsPage: thirty site visits",
                  {"ProjectReportsPage",
                   {{"id", "p1"}},
                   [](Sample &sample) { installSiteVisitSample(sample); },
                   {},
                   [](QWidget *page) {
                       return !anyVisible<PellorinSpinner>(page) &&
                              page->findChildren<SiteVisitHistoryRow *>().size() == 30;
                   }});
    states.insert("ProjectReportsPage: commercial registers",
                  {"ProjectReportsPage", {{"id", "p1"}, {"section", "commercial"}}, {}, {}});
    states.insert("ProjectReportsPage: commercial issue log", {"ProjectReportsPage",
                                                               {{"id", "p1"}, {"section", "commercial"}},
                                                               [](Sample &sample) { installIssueLogSample(sample); },
                                                               {}});
    states.insert("ProjectReportsPage: from the breakdown",
                  {"ProjectReportsPage",
                   {{"id", "p4"}, {"section", "commercial-reports"}, {"returnPath", "/dashboard?breakdown=site"}},
                   {},
                   {}});
    states.insert("ProjectModuleSetupPage: programme exists",
                  {"ProjectModuleSetupPage", {{"id", "p3"}, {"module", "programme"}}, {}, {}});
    states.insert("ProjectModuleSetupPage: project unreadable",
                  {"ProjectModuleSetupPage", {{"id", "missing"}, {"module", "variations"}}, {}, {}});
    states.insert("ProjectModuleSetupPage: variations",
                  {"ProjectModuleSetupPage", {{"id", "p1"}, {"module", "variations"}}, {}, {}});
    states.insert("ProjectModuleSetupPage: variations duplicated",
                  {"ProjectModuleSetupPage", {{"id", "p1"}, {"module", "variations"}}, {}, [](QWidget *page, Sample &) {
                       chooseFirst(page);
                       press(page, "Duplicate variation register");
                   }});
    states.insert("ProjectHealthCheckPage: checks", {"ProjectHealthCheckPage",
                                                     {{"id", "p1"}, {"stage", 1}},
                                                     [](Sample &sample) { installHealthSample(sample.container); },
                                                     {},
                                                     showsHealthStage});
    states.insert("ProjectWorkspacePage: project", {"ProjectWorkspacePage", {{"id", "p1"}}, {}, {}});
    states.insert(
        "MasterResourcePlanPage: site managers",
        {"MasterResourcePlanPage", {}, [](Sample &sample) { installResourcePlanSample(sample.container); }, {}});
    states.insert(
        "MasterProgrammePage: a company's projects",
        {"MasterProgrammePage", {}, [](Sample &sample) { installMasterProgrammeSample(sample.container); }, {}});
    states.insert("ProjectDelayLogPage: potential events", {"ProjectDelayLogPage", {{"id", "p1"}}, {}, {}});
    states.insert("ProjectDelayLogPage: formal submissions",
                  {"ProjectDelayLogPage", {{"id", "p1"}}, {}, [](QWidget *page, Sample &) {
                       press(page, "Formal submissions");
                   }});
    states.insert("ProjectDelayLogPage: supporting information",
                  {"ProjectDelayLogPage", {{"id", "p1"}}, {}, [](QWidget *page, Sample &) {
                       press(page, "Formal submissions");
                       press(page, "Supporting project information");
                   }});
    states.insert("ProjectWorkspacePage: unreadable", {"ProjectWorkspacePage", {{"id", "missing"}}, {}, {}});
    // A programme with trades in the local copy and no schedule stored yet: the procurement rows
    // (which save themselves as the page opens), and a tender's quotations.
    const auto procurementProgramme = [](Sample &sample) {
        installCommercialDocuments(sample, {});
        sample.settings.insert(
            ProgrammeStateStorage::cacheKey("p1"),
            R"({"tasks":[{"trade":"Mechanical and Electrical Services Installation","startDate":"2026-05-04"},)"
            R"({"trade":"Roofing","startDate":"2026-04-01"},{"trade":"Glazing","startDate":"2026-06-01"}]})");
    };
    states.insert("ProcurementSchedulePage: programme trades",
                  {"ProcurementSchedulePage", {{"id", "p1"}}, procurementProgramme, {}});
    states.insert("ProcurementSchedulePage: tender",
                  {"ProcurementSchedulePage",
                   {{"id", "p1"}, {"tender", "t1"}, {"returnAt", QDateTime(QDate(2026, 4, 2), QTime(12, 0), Qt::UTC)}},
                   {},
                   {}});
    for (const QString &type : {QStringLiteral("snag"), QStringLiteral("trade-snag"), QStringLiteral("rfi")}) {
        PageState review{{}, {}, {}, {}};
        review.build = [type] { return layoutReviewPage(type); };
        states.insert("ProjectActionsClientReviewPage: " + type + " review", review);
    }
    PageState statementReview{{}, {}, {}, {}};
    statementReview.build = [] { return layoutStatementReviewPage(); };
    states.insert("CommercialClientReviewPage: statement review", statementReview);
    states.insert("TeamAccessPage: manager",
                  {"TeamAccessPage", {}, [](Sample &sample) { sample.viewerRole = CompanyRole::manager; }, {}});
    // The Snag List section: its close-out counts and list cards.
    const auto snagSample = [](Sample &sample) {
        sample.recordsInPlace = true;
        QList<ProjectActionItem> snags;
        const QStringList lists{"Level 2 pre-handover snag list for the east wing", "Roof"};
        for (int i = 0; i < 5; ++i) {
            ProjectActionItem snag;
            snag.id = QStringLiteral("layout-snag-%1").arg(i);
            snag.projectId = "p1";
            snag.category = "Snag";
            snag.tags = {"snag-list"};
            snag.reference = QStringLiteral("SN-%1").arg(i + 1, 3, 10, QLatin1Char('0'));
            snag.title = i == 0 ? "Door closer missing on the fire door beside the stair core" : "Paint touch-up";
            snag.status = i % 2 == 0 ? "Open" : "Closed";
            snag.clientStatus = i == 3 ? "Signed off" : "Pending";
            snag.details = QStringLiteral("Closer arm detached; the door does not self-close onto its rebate.");
            snag.ownerName = i == 2 ? std::optional<QString>() : std::optional<QString>("Northgate Joinery");
            snag.dueAt = Instant::fromDateTime(QDateTime(QDate::currentDate().addDays(i - 2), QTime(0, 0)));
            QCborMap meta;
            meta.insert(QStringLiteral("type"), QStringLiteral("snag-meta"));
            meta.insert(QStringLiteral("list_title"), lists.at(i % 2 == 0 ? 0 : 1));
            meta.insert(QStringLiteral("list_date"), QStringLiteral("2026-03-05"));
            if (i == 0) {
                snag.photoUrls = {layoutPictureDataUrl(800, 600)};
                meta.insert(QStringLiteral("completion_photos"), QCborArray{layoutPictureDataUrl(640, 480)});
            }
            snag.clientJournal = {meta};
            snags.append(snag);
        }
        sample.container.overrideFamily(
            projectActionItemsProvider,
            state::FutureProviderFamily<QList<ProjectActionItem>, QString>(
                [snags](state::Ref &, QString) -> QCoro::Task<QList<ProjectActionItem>> { co_return snags; },
                state::Lifetime::AutoDispose));
    };
    const auto snagPage = []() -> QWidget * {
        ProjectActionsPage::Options options;
        options.projectId = "p1";
        options.project =
            sampleProject("p1", "Harbourside Medical Centre Refurbishment and Extension", ProjectStatus::active);
        options.initialSection = QStringLiteral("Snag List");
        return new ProjectActionsPage(options);
    };
    const auto showsWidget = [](const QString &name) {
        return [name](QWidget *page) { return page->findChild<QWidget *>(name) != nullptr; };
    };
    states.insert("ProjectActionsPage: snag lists",
                  {QString(), {}, snagSample, {}, showsWidget("snag-list-chooser"), snagPage});
    states.insert("ProjectActionsPage: snag list open", {QString(),
                                                         {},
                                                         snagSample,
                                                         [](QWidget *page, Sample &) { press(page, "Open list"); },
                                                         showsWidget("snag-group-rest"),
                                                         snagPage});
    // The Site Survey section: its counts, the survey drawings panel and the report cards; then one
    // report open over its register list.
    const auto surveySample = [](Sample &sample) {
        sample.recordsInPlace = true;
        QList<ProjectActionItem> records;
        for (int i = 0; i < 4; ++i) {
            ProjectActionItem item;
            item.id = QStringLiteral("layout-survey-%1").arg(i);
            item.projectId = "p1";
            item.category = "Site survey";
            item.tags = {"site-survey"};
            item.reference = QStringLiteral("SS-%1").arg(i + 1, 3, 10, QLatin1Char('0'));
            item.title = i == 0 ? "Existing drainage run beside the north boundary wall" : "Floor level";
            QCborMap meta;
            meta.insert(QStringLiteral("type"), QStringLiteral("site-survey-meta"));
            meta.insert(QStringLiteral("report_title"),
                        i % 2 == 0 ? QStringLiteral("Initial site survey of the east wing and plant room")
                                   : QStringLiteral("Roof"));
            meta.insert(QStringLiteral("report_date"), QStringLiteral("2026-03-05"));
            meta.insert(QStringLiteral("dimensions"), QStringLiteral("12.4 m x 3.1 m"));
            item.clientJournal = {meta};
            records.append(item);
        }
        ProjectActionItem plan;
        plan.id = "layout-survey-drawing";
        plan.projectId = "p1";
        plan.category = "Site survey drawing";
        plan.tags = {"site-survey-drawing"};
        plan.reference = "SSD-001";
        plan.title = "Existing ground floor plan with drainage and services.pdf";
        records.append(plan);
        sample.container.overrideFamily(
            projectActionItemsProvider,
            state::FutureProviderFamily<QList<ProjectActionItem>, QString>(
                [records](state::Ref &, QString) -> QCoro::Task<QList<ProjectActionItem>> { co_return records; },
                state::Lifetime::AutoDispose));
    };
    const auto surveyPage = []() -> QWidget * {
        ProjectActionsPage::Options options;
        options.projectId = "p1";
        options.project =
            sampleProject("p1", "Harbourside Medical Centre Refurbishment and Extension", ProjectStatus::active);
        options.initialSection = QStringLiteral("Site Survey");
        return new ProjectActionsPage(options);
    };
    states.insert("ProjectActionsPage: survey reports",
                  {QString(), {}, surveySample, {}, showsWidget("survey-report-chooser"), surveyPage});
    states.insert("ProjectActionsPage: survey report open",
                  {QString(),
                   {},
                   surveySample,
                   [](QWidget *page, Sample &) { press(page, "Open report"); },
                   showsWidget("survey-report-detail"),
                   surveyPage});
    states.insert(
        "CvrPage: live period of 40 lines",
        {"CvrPage", {{"id", "p1"}}, installCvrSample, {}, [](QWidget *view) { return cvrPageShows(view, false); }});
    states.insert("CvrPage: closed period of 40 lines",
                  {"CvrPage",
                   {{"id", "p1"}},
                   installCvrSample,
                   [](QWidget *view, Sample &) {
                       auto *page = qobject_cast<CvrPage *>(view);
                       QVERIFY(page);
                       QTRY_VERIFY_WITH_TIMEOUT(cvrPageShows(view, false), 5000);
                       const QList<CvrRecord> periods = page->pageState()->periodRecordsForSelectedStatement();
                       QCOMPARE(periods.size(), 2);
                       async::waitForTask(page->pageState()->selectPeriod(cvrPeriodKey(periods.last())));
                   },
                   [](QWidget *view) { return cvrPageShows(view, true); }});
    // The portfolio review over a company's tenders, leads and projects with long names.
    const auto portfolioSample = [](Sample &sample) {
        PortfolioPerformanceData data;
        const QStringList statuses{"estimating", "submitted", "won", "lost", "withdrawn", "approved_to_contact"};
        for (int i = 0; i < 14; ++i) {
            PreconstructionTenderSummary tender;
            tender.id = QStringLiteral("t%1").arg(i);
            tender.name = i == 0 ? QStringLiteral("Harbourside Medical Centre Refurbishment & Extension Phase Two")
                                 : QStringLiteral("Tender %1").arg(i);
            tender.client =
                i % 3 ? QStringLiteral("Northgate Academies Trust & Partners") : QStringLiteral("Quay Estates");
            tender.value = 150000 + i * 1250000;
            tender.status = statuses.at(i % statuses.size());
            tender.workstream = QStringLiteral("Education");
            tender.region = QStringLiteral("North West");
            tender.estimator = QStringLiteral("Alexandra Montgomery-Whitfield");
            tender.returnDate = QDateTime(QDate(2026, 1 + i % 11, 10), QTime(12, 0));
            tender.submittedAt = QDateTime(QDate(2026, 1 + i % 11, 9), QTime(12, 0));
            tender.tenderMargin = 8.5 + i % 4;
            data.tenders << tender;
        }
        for (int i = 0; i < 4; ++i) {
            PortfolioLeadReportSummary lead;
            lead.name = QStringLiteral("Riverside Apartments Block %1 Enabling Works").arg(QChar('A' + i));
            lead.client = QStringLiteral("Smith & Sons Developments");
            lead.value = 2'400'000 + i * 100000;
            lead.statusText = QStringLiteral("Called the client's project director about the revised programme");
            lead.expectedTenderDate = QDateTime(QDate(2026, 9, 1), QTime(0, 0));
            data.leads << lead;
        }
        for (const Project &project : std::as_const(sample.projects)) {
            PortfolioProjectReportSummary summary;
            summary.projectName = project.projectName;
            summary.statusLabel = projectstatus::label(project.status);
            summary.approvedValue = 3'250'000;
            summary.valuedAmount = 1'100'000;
            summary.forecastCost = 2'900'000;
            summary.forecastProfit = 350'000;
            summary.forecastMarginPercent = 10.8;
            summary.hasFinancialStatement = true;
            data.projects << summary;
        }
        sample.container.overrideFamily(
            portfolioPerformanceDataProvider,
            state::FutureProviderFamily<PortfolioPerformanceData, QString>(
                [data](state::Ref &, QString) -> QCoro::Task<PortfolioPerformanceData> { co_return data; },
                state::Lifetime::AutoDispose));
    };
    states.insert("PortfolioPerformancePage: review",
                  {"PortfolioPerformancePage", {}, portfolioSample, {}, [](QWidget *page) {
                       return page->findChild<PortfolioReviewView *>() != nullptr && !anyVisible<PellorinSpinner>(page);
                   }});
    states.insert("TeamSheetPage: a seeded week", {"TeamSheetPage", {}, installTeamSheetSample, {}});
    // The live pipeline page over a company's leads and its tenders in every status, in each of its
    // three registers.
    for (const auto &[name, section] : QList<std::pair<QString, QString>>{
             {"leads", "leads"}, {"tenders", "tenders"}, {"submitted tenders", "submitted"}}) {
        PageState pipeline{{}, {}, installPipelineSample, {}, [](QWidget *view) {
                               auto *page = qobject_cast<IntelligencePage *>(view);
                               return page && page->shownBody() == QLatin1String("sections") &&
                                      !anyVisible<PellorinSpinner>(view);
                           }};
        const QString shown = section;
        pipeline.build = [shown] {
            intelligence::PipelineQuery query;
            query.section = shown;
            return new IntelligencePage(true, true, query);
        };
        states.insert("IntelligencePage: live " + name, pipeline);
    }
    // Nothing recorded yet: the empty lead register.
    PageState noLeads{
        {}, {}, [](Sample &sample) {
            const std::shared_ptr<intelligence::PipelineRecords> none =
                std::make_shared<intelligence_testing::FakeRecords>();
            sample.container.overrideProvider(
                intelligence::pipelineRecordsProvider,
                state::Provider<std::shared_ptr<intelligence::PipelineRecords>>([none](state::Ref &) { return none; }));
        }};
    noLeads.ready = [](QWidget *view) {
        auto *page = qobject_cast<IntelligencePage *>(view);
        return page && page->shownBody() == QLatin1String("sections") && !anyVisible<PellorinSpinner>(view);
    };
    noLeads.build = [] { return new IntelligencePage(true, true); };
    states.insert("IntelligencePage: live, nothing recorded", noLeads);
    return states;
}

QMap<QString, PageState> pageStates() {
    QMap<QString, PageState> states;
    for (const QString &page : registeredAppPages()) {
        states.insert(page, PageState{page, {}, {}, {}});
    }
    const auto extra = extraStates();
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) {
        if (it.value().build || isAppPageRegistered(it.value().page)) {
            states.insert(it.key(), it.value());
        }
    }
    return states;
}

// ---- the dialogs ----

struct DialogCase {
    // Opens the dialog over `window` and answers it (the coroutine-opened ones are found by name).
    std::function<QDialog *(QWidget *window, Sample &)> open;
};

template<typename Task>
QDialog *started(QWidget *window, Task &&task, const QString &name) {
    Q_UNUSED(task); // runs on; it ends when the dialog is closed
    return window->findChild<QDialog *>(name);
}

// A plain picture as an image data address, for the dialogs that draw on one.
QString layoutPictureDataUrl(int width, int height) {
    return testing::imageDataUrl(testing::pictureBytes(QSize(width, height), QColor(0xFFCBD5E1)));
}

// Two cost lines of a live CVR, for its dialogs.
CvrRecord layoutCvrRecord() {
    CvrRecord record;
    for (const auto &[id, description] :
         QList<std::pair<QString, QString>>{{"l1", "Roofing and cladding"}, {"l2", "Groundworks and drainage"}}) {
        CvrCostLine line;
        line.id = id;
        line.section = CvrSection::subcontractors;
        line.description = description;
        line.originalBudget = 25000;
        line.actualCost = 4000;
        record.lines.append(line);
    }
    return record;
}

// No saved progress report draft: the sheet shows its opening defaults.
QCoro::Task<std::optional<QString>> layoutNoProgressDraft(QString) { co_return std::nullopt; }

// A fortnight of recorded weather for the weather sheet: rain, wind, frost, a weekend and a day with
// nothing measured, from two sources.
QCoro::Task<QList<ProjectWeatherDay>> layoutWeatherDays(QString projectId) {
    QList<ProjectWeatherDay> days;
    const QStringList conditions{"Rain, Overcast", "Partially cloudy", "Clear", "Snow, Freezing fog", "Thunderstorm"};
    for (int i = 0; i < 14; ++i) {
        ProjectWeatherDay day;
        day.id = QStringLiteral("layout-weather-%1").arg(i);
        day.projectId = projectId;
        day.weatherDate = QDate(2026, 3, 2 + i).startOfDay();
        if (i != 4) {
            day.conditions = conditions.at(i % conditions.size());
            day.rainfallMm = (i % 3) * 2.4;
            day.temperatureMinC = 4.5 - i;
            day.temperatureMaxC = 11.2 - i / 2.0;
            day.windSpeedMph = 9 + i;
            day.windGustMph = 18 + 2 * i;
        }
        day.sourceName = i % 2 ? QStringLiteral("Visual Crossing Weather") : QStringLiteral("Met Office observations");
        days.append(day);
    }
    co_return days;
}

QMap<QString, DialogCase> dialogCases() {
    using namespace pellorin::teamaccess::detail;
    QMap<QString, DialogCase> cases;
    cases.insert("Plan drawings", {[](QWidget *window, Sample &) -> QDialog * {
                     QImage plan(640, 400, QImage::Format_RGB32);
                     plan.fill(Qt::white);
                     QByteArray png;
                     QBuffer buffer(&png);
                     buffer.open(QIODevice::WriteOnly);
                     plan.save(&buffer, "PNG");
                     QList<ProjectActionItem> drawings;
                     for (int i = 0; i < 5; ++i) {
                         ProjectActionItem drawing;
                         drawing.id = QStringLiteral("layout-drawing-%1").arg(i);
                         drawing.category = "Project drawing";
                         drawing.tags = {"project-drawing"};
                         drawing.reference = QStringLiteral("DRG-%1").arg(i + 1, 3, 10, QLatin1Char('0'));
                         drawing.title = i == 0 ? "Level 2 general arrangement plan with the east wing extension.pdf"
                                                : "Roof plan.png";
                         if (i != 1) {
                             drawing.photoUrls = {QStringLiteral("data:image/png;base64,") +
                                                  QString::fromLatin1(png.toBase64())};
                         }
                         drawings.append(drawing);
                     }
                     auto *panel = new DrawingShelfPanel(records::DrawingShelf::snag, drawings, {}, window);
                     return panel->showDrawings();
                 }});
    cases.insert("Pre-construction team", {[](QWidget *window, Sample &sample) -> QDialog * {
                     intelligence::TenderTeamSelection selection;
                     selection.selected = {sample.members.first().id, sample.members.at(1).id};
                     selection.lockedScopes.insert(sample.members.first().id, QStringLiteral("Primary manager"));
                     selection.roles.insert(sample.members.at(1).id, QStringLiteral("Quantity Surveyor"));
                     const intelligence::GaDrawingPicker picker =
                         [](QWidget *) -> QCoro::Task<QList<intelligence::PendingGaDrawing>> {
                         const QList<intelligence::PendingGaDrawing> plans{
                             {QStringLiteral("Level 2 general arrangement plan with the east wing extension.pdf"),
                              QStringLiteral("Level 2 general arrangement plan with the east wing extension"),
                              QStringLiteral("data:image/png;base64,")}};
                         co_return plans;
                     };
                     auto *dialog = new intelligence::TenderTeamDialog(
                         window, QStringLiteral("Harbourside mixed-use regeneration, phase two residential blocks"),
                         sample.members, selection,
                         {QStringLiteral("Ground floor general arrangement"), QStringLiteral("Roof plan")}, picker);
                     if (auto *add = dialog->findChild<QAbstractButton *>(QStringLiteral("addPlans")))
                         add->click();
                     return dialog;
                 }});
    cases.insert("Edit team member", {[](QWidget *window, Sample &sample) -> QDialog * {
                     return new MemberEditorDialog(sample.members.at(1), sample.members.first(), window);
                 }});
    cases.insert("Notifications inbox", {[](QWidget *window, Sample &) -> QDialog * {
                     DashboardAlertNotification alert;
                     alert.key = QStringLiteral("client:r-1");
                     alert.title = QStringLiteral("Kings Road · Door ironmongery");
                     alert.message = QStringLiteral("Jo accepted the response.");
                     alert.createdAt = QDateTime(QDate(2026, 6, 9), QTime(10, 0));
                     alert.sourceLabel = QStringLiteral("Action tracker");
                     return new BidApprovalInboxDialog(window, QStringLiteral("w-1"), {alert}, [] {});
                 }});
    cases.insert("Bid decision review", {[](QWidget *window, Sample &) -> QDialog * {
                     BidApprovalNotification notice;
                     notice.id = QStringLiteral("n-1");
                     notice.tenderId = QStringLiteral("t-1");
                     notice.tenderName = QStringLiteral("Riverside Primary School extension");
                     notice.clientName = QStringLiteral("Northshire Council");
                     notice.notificationRole = QStringLiteral("approver");
                     notice.sentAt = QDateTime(QDate(2026, 6, 9), QTime(10, 0));
                     return new BidDecisionReviewDialog(window, QStringLiteral("w-1"), notice);
                 }});
    cases.insert("Defects breakdown", {[](QWidget *window, Sample &sample) -> QDialog * {
                     QList<DashboardFeatureProjectRow> rows;
                     for (const Project &project : sample.projects) {
                         DashboardFeatureProjectRow row;
                         row.project = project;
                         row.project.status = ProjectStatus::defectsPeriod;
                         row.project.defectsEndDate = QDate(2026, 9, 30);
                         row.project.retentionPercentage = 2.5;
                         row.project.contractValue = 1250000;
                         row.defectsWorkflow.stage = DefectsWorkflowStage::snaggingArranged;
                         row.defectsWorkflow.scheduledDate = QDate(2026, 7, 14);
                         rows << row;
                     }
                     FeatureBreakdownOptions options;
                     options.mayChangeStage = true;
                     options.followSummary = false;
                     return new FeatureBreakdownDialog(window, DashboardFeatureSummary(rows),
                                                       DashboardFeatureBreakdown::defects, options);
                 }});
    cases.insert("Project profitability breakdown", {[](QWidget *window, Sample &sample) -> QDialog * {
                     QList<PeriodCommercialRow> rows;
                     for (const Project &project : sample.projects) {
                         CommercialStatementSummary summary =
                             CommercialStatementSummary::fromProjectAndJson(project, std::nullopt);
                         summary.contractSum = 1250000;
                         summary.approvedMovement = 48500;
                         summary.cvrForecastCost = 1135250.75;
                         rows << PeriodCommercialRow{project, summary, summary, std::nullopt, std::nullopt};
                     }
                     return new CvrPortfolioDialog(window, rows);
                 }});
    cases.insert("Client breakdown", {[](QWidget *window, Sample &sample) -> QDialog * {
                     auto *dialog = new ClientBreakdownDialog(window, sample.projects);
                     dialog->setExpanded(0, true);
                     return dialog;
                 }});
    cases.insert("Project commercial breakdown", {[](QWidget *window, Sample &sample) -> QDialog * {
                     QList<CommercialStatementSummary> summaries;
                     for (const Project &project : sample.projects) {
                         CommercialStatementSummary summary =
                             CommercialStatementSummary::fromProjectAndJson(project, std::nullopt);
                         summary.contractSum = 1250000;
                         summary.approvedMovement = -20500.5;
                         summary.pendingMovement = 12750;
                         summaries << summary;
                     }
                     return new FinancialBreakdownDialog(window, summaries);
                 }});
    cases.insert(
        "Update defects stage", {[](QWidget *window, Sample &) -> QDialog * {
            DefectsWorkflowState state;
            state.stage = DefectsWorkflowStage::completed;
            ProjectCompletionEvidence document;
            document.type = CompletionEvidenceType::clientLetter;
            document.fileName = QStringLiteral("Client letter confirming practical completion of phase two.pdf");
            document.storagePath = QStringLiteral("p1/completion-evidence/1-letter.pdf");
            document.uploadedAt = QDateTime(QDate(2026, 6, 9), QTime(10, 0), Qt::UTC);
            state.handoverDocuments << document;
            return new DefectsWorkflowDialog(window, QStringLiteral("p1"), state, 2, DefectsWorkflowServices{});
        }});
    cases.insert("Visit report pack", {[](QWidget *window, Sample &sample) -> QDialog * {
                     const QList<ProjectActionItem> records = siteVisitSampleRecords();
                     return new VisitReportPackBuilder(window, VisitPackServices{}, sample.projects.first(),
                                                       records.first(), records, true);
                 }});
    cases.insert("Upload project document", {[](QWidget *window, Sample &) -> QDialog * {
                     return new ReportHandoverUploadDialog(window, ReportHandoverPickers{});
                 }});
    cases.insert("Move to defects period", {[](QWidget *window, Sample &sample) -> QDialog * {
                     return new CompletionEvidenceDialog(window, sample.projects.first(), CompletionEvidenceServices{});
                 }});
    cases.insert("Report planning basis", {[](QWidget *window, Sample &) -> QDialog * {
                     return new ReportPlanningBasisDialog(window, ReportPeriod{QDate(2026, 1, 1), QDate(2026, 12, 15)},
                                                          PlanningTargets());
                 }});
    cases.insert("Remove team member", {[](QWidget *window, Sample &sample) -> QDialog * {
                     return new RemoveMemberDialog(sample.members.first(), window);
                 }});
    cases.insert("Add your team", {[](QWidget *window, Sample &) {
                     return started(window, showTeamPromptDialog(window), "teamPromptDialog");
                 }});
    cases.insert("Request account deletion", {[](QWidget *window, Sample &) {
                     return started(window, showAccountDeletionDialog(window, true), "accountDeletionDialog");
                 }});
    cases.insert("Request received", {[](QWidget *window, Sample &) {
                     return started(window, showAccountDeletionReceivedDialog(window, true, "support@pellorin.app"),
                                    "accountDeletionReceivedDialog");
                 }});
    cases.insert("Record editor", {[](QWidget *window, Sample &) -> QDialog * {
                     ProjectActionItem rfi;
                     rfi.id = QStringLiteral("r1");
                     rfi.projectId = QStringLiteral("p1");
                     rfi.category = QStringLiteral("RFI");
                     rfi.reference = QStringLiteral("RFI-014");
                     rfi.title = QStringLiteral("Confirm the fire stopping detail at the level 2 riser penetrations");
                     rfi.clientComment = QStringLiteral("Please send the manufacturer's test evidence.");
                     rfi.photoUrls = {layoutPictureDataUrl(320, 200), layoutPictureDataUrl(200, 320)};
                     QCborMap evidence;
                     evidence.insert(QStringLiteral("type"), QStringLiteral("rfi-evidence"));
                     evidence.insert(QStringLiteral("file_name"), QStringLiteral("Riser penetration test report.pdf"));
                     evidence.insert(QStringLiteral("storage_path"), QStringLiteral("p1/action-r1/1-report.pdf"));
                     evidence.insert(QStringLiteral("uploaded_at"), QStringLiteral("2026-03-02T09:30:00Z"));
                     rfi.clientJournal = {evidence};
                     return new ActionEditDialog(window, rfi, {}, {}, QStringLiteral("dd/MM/yy"),
                                                 ActionEditorServices());
                 }});
    cases.insert("Record editor, site survey", {[](QWidget *window, Sample &) -> QDialog * {
                     ProjectActionItem survey;
                     survey.id = QStringLiteral("s1");
                     survey.projectId = QStringLiteral("p1");
                     survey.category = QStringLiteral("Site survey");
                     survey.reference = QStringLiteral("SS-003");
                     survey.title = QStringLiteral("Existing ceiling void, north corridor");
                     QCborMap meta;
                     meta.insert(QStringLiteral("type"), QStringLiteral("site-survey-meta"));
                     meta.insert(QStringLiteral("sketch_image"), layoutPictureDataUrl(280, 200));
                     survey.clientJournal = {meta};
                     return new ActionEditDialog(window, survey, {}, {}, QStringLiteral("dd/MM/yy"),
                                                 ActionEditorServices());
                 }});
    cases.insert("Photo markup", {[](QWidget *window, Sample &) -> QDialog * {
                     return new DesktopPhotoMarkupDialog(window, layoutPictureDataUrl(400, 300),
                                                         QStringLiteral("Survey sketch"));
                 }});
    cases.insert("Site photo markup", {[](QWidget *window, Sample &) {
                     return started(window, showMobilePhotoMarkupSheet(window, layoutPictureDataUrl(400, 300)),
                                    "mobilePhotoMarkupDialog");
                 }});
    cases.insert("Plan location picker", {[](QWidget *window, Sample &) -> QDialog * {
                     ProjectActionItem drawing;
                     drawing.id = QStringLiteral("d1");
                     drawing.title = QStringLiteral("Level 2 general arrangement");
                     drawing.photoUrls = {layoutPictureDataUrl(1400, 1000)};
                     return new PlanLocationPickerDialog(window, drawing, QPointF(0.4, 0.5), QColor(0xFF14B8A6));
                 }});
    cases.insert("Weekly projects", {[](QWidget *window, Sample &) -> QDialog * {
                     const ResourcePlanSample sample = resourcePlanSample();
                     const QList<ResourcePersonLoad> loads =
                         resourceLoads(sample.rows, resourceWeeks(QDate::currentDate()), ResourceRole::siteManager,
                                       resourceAvailableNames(sample.staff, ResourceRole::siteManager), sample.leave);
                     const ResourcePersonLoad &person = loads.first();
                     return new ResourceWeekDetailDialog(
                         person, person.weeks.at(2),
                         resourceWeekCandidates(sample.staff, ProjectStaffRole::siteManager, person.name), sample.rows,
                         true, window);
                 }});
    cases.insert("Allocate project", {[](QWidget *window, Sample &) -> QDialog * {
                     MasterProgrammeProjectRow covered = resourcePlanSample().rows.first();
                     covered.siteManagerCoverPeriods = {
                         {QStringLiteral("Sam Lee"), covered.start, covered.start.addDays(9)},
                         {QStringLiteral("Sam Lee"), covered.start.addDays(20), covered.start.addDays(29)}};
                     QList<MasterProgrammeProjectRow> rows = resourcePlanSample().rows;
                     rows.first() = covered;
                     return new DirectResourceAllocationDialog(QStringLiteral("Priya Chandrasekaran"),
                                                               ResourceRole::siteManager, rows, window);
                 }});
    cases.insert("Annual leave", {[](QWidget *window, Sample &) -> QDialog * {
                     const AnnualLeaveInputs inputs = resourcePlanLeaveInputs();
                     return new AnnualLeavePlanDialog(inputs, {inputs.allLeave.last()}, window);
                 }});
    cases.insert("Add annual leave", {[](QWidget *window, Sample &) -> QDialog * {
                     const AnnualLeaveInputs inputs = resourcePlanLeaveInputs();
                     return new AnnualLeavePeriodDialog(inputs, inputs.allLeave.last(), window);
                 }});
    cases.insert("Programme defaults", {[](QWidget *window, Sample &sample) -> QDialog * {
                     return new ProgrammeDefaultsDialog(sample.container, window);
                 }});
    cases.insert("Review imported programme", {[](QWidget *window, Sample &) -> QDialog * {
                     QString text;
                     for (int i = 0; i < 16; ++i) {
                         const QDate start = QDate(2026, 1, 5).addDays(7 * i);
                         text += QStringLiteral("%1 Level %2 partitions, ceilings and decoration to the east wing "
                                                "5 days Mon %3 %4\n")
                                     .arg(i + 1)
                                     .arg(i % 4)
                                     .arg(start.toString("dd/MM/yy"), start.addDays(4).toString("dd/MM/yy"));
                     }
                     return new ProgrammePdfImportReviewDialog("Harbourside Medical Centre programme revision C.pdf",
                                                               parseExtractedText(text, "p1"), window);
                 }});
    cases.insert("Programme print options", {[](QWidget *window, Sample &) -> QDialog * {
                     ProgrammePrintSheetInputs inputs;
                     inputs.revision = QStringLiteral("Rev C");
                     inputs.contentLabel = QStringLiteral("Mechanical and electrical services · Level 2 fit-out");
                     inputs.titleDefaults.projectManagerTitle = QStringLiteral("Contracts Manager");
                     inputs.project.id = QStringLiteral("p1");
                     inputs.project.projectName = QStringLiteral("Harbourside Medical Centre, Phase 2 / Block A");
                     inputs.project.siteAddress = QStringLiteral("Unit 4, Harbourside Business Park, Quay Road");
                     inputs.project.projectManagerName = QStringLiteral("Alexandra Whitfield-Brown");
                     inputs.project.projectManagerPhone = QStringLiteral("07700 900123");
                     inputs.project.projectManagerEmail = QStringLiteral("alexandra.whitfield-brown@northgate.example");
                     inputs.project.siteManagerName = QStringLiteral("Sam Site");
                     ProgrammeTask frame;
                     frame.taskName = QStringLiteral("Frame");
                     frame.startDate = QDate(2026, 3, 2);
                     frame.endDate = QDate(2026, 9, 30);
                     inputs.tasks = {frame};
                     return new ProgrammePrintOptionsSheet(window, inputs);
                 }});
    cases.insert("Progress Report", {[](QWidget *window, Sample &sample) -> QDialog * {
                     ProgressReportInputs inputs;
                     inputs.project = sample.projects.first();
                     inputs.project.projectStartDate = QDate(2026, 3, 2);
                     inputs.project.siteAddress = QStringLiteral("Unit 4, Harbourside Business Park, Quay Road");
                     inputs.project.projectManagerName = QStringLiteral("Alexandra Whitfield-Brown");
                     inputs.titleDefaults.projectManagerTitle = QStringLiteral("Contracts Manager");
                     for (int i = 0; i < 3; ++i) {
                         ProjectActionItem rfi;
                         rfi.id = QStringLiteral("layout-rfi-%1").arg(i);
                         rfi.reference = QStringLiteral("RFI-%1").arg(i + 1);
                         rfi.category = QStringLiteral("RFI");
                         rfi.title =
                             QStringLiteral("Confirm the fire-stopping detail at the level 2 riser penetrations");
                         rfi.raisedAt = *Instant::parse(QStringLiteral("2026-03-01"));
                         rfi.dueAt = *Instant::parse(QStringLiteral("2026-03-05"));
                         inputs.records << rfi;
                     }
                     ProgrammeTask frame;
                     frame.taskName = QStringLiteral("Frame");
                     frame.startDate = QDate(2026, 3, 2);
                     frame.endDate = QDate(2026, 9, 30);
                     inputs.programmeTasks = {frame};
                     ProgressReportSheetServices services;
                     services.loadDraft = layoutNoProgressDraft;
                     services.now = [] { return QDateTime(QDate(2026, 3, 15), QTime(9, 0)); };
                     return new ProgressReportOptionsSheetDialog(window, inputs, std::nullopt, services);
                 }});
    cases.insert("Review Project Evidence Report", {[](QWidget *window, Sample &sample) -> QDialog * {
                     EvidenceReviewInputs inputs;
                     inputs.project = sample.projects.first();
                     inputs.project.projectName = QStringLiteral("Harbourside Business Park - Phase 2 Fit-Out");
                     inputs.project.projectStartDate = QDate(2026, 3, 2);
                     for (int i = 0; i < 10; ++i) {
                         ProjectActionItem record;
                         record.id = QStringLiteral("layout-evidence-%1").arg(i);
                         record.category = i % 2 ? QStringLiteral("RFI") : QStringLiteral("Action");
                         record.ownerCompany = QStringLiteral("Northern Mechanical & Electrical Services %1").arg(i);
                         record.delayDaysClaimed = i + 1;
                         inputs.records << record;
                     }
                     ProjectWeatherDay wet;
                     wet.weatherDate = QDateTime(QDate(2026, 3, 7), QTime(0, 0));
                     wet.rainfallMm = 14;
                     inputs.weatherDays = {wet};
                     return new AdjudicationReportReviewSheet(window, inputs);
                 }});
    cases.insert("Weather and Rainfall Report", {[](QWidget *window, Sample &sample) -> QDialog * {
                     WeatherSheetSubject subject;
                     subject.project = sample.projects.first();
                     subject.project.projectStartDate = QDate(2026, 3, 2);
                     subject.project.siteAddress = QStringLiteral("Unit 4, Harbourside Business Park, Quay Road");
                     subject.thresholds = {3, 3, 23};
                     WeatherReportSheetServices services;
                     services.listDays = layoutWeatherDays;
                     services.today = [] { return QDate(2026, 3, 15); };
                     auto *sheet = new WeatherReportSheetDialog(window, subject, services);
                     sheet->load();
                     return sheet;
                 }});
    cases.insert("Report pack", {[](QWidget *window, Sample &sample) -> QDialog * {
                     ReportPackSubject subject;
                     subject.project = sample.projects.first();
                     subject.visit.id = QStringLiteral("visit-12");
                     subject.visit.title = QStringLiteral("Week 12 - Progress meeting - 28/10/2026");
                     subject.visit.raisedAt = *Instant::parse(QStringLiteral("2026-10-28"));
                     QList<ReportPackOption> options;
                     for (const site::ReportPackOptionInfo &info :
                          site::fixedReportPackOptions(subject.project, subject.visit, false, 3)) {
                         options.append({info, {}});
                     }
                     options.append({site::captureGroupReportPackOption(
                                         subject.project, subject.visit, QStringLiteral("diary-"),
                                         QStringLiteral("2026-10-27"), QStringLiteral("Daily Site Diary"),
                                         QDate(2026, 10, 27), QStringLiteral("Live Daily Site Diary PDF")),
                                     {}});
                     auto *form = new MobileReportPackSheet(
                         std::make_shared<ReportPackServices>(), subject, options,
                         {QStringLiteral("site-notes"), QStringLiteral("photo-log"), QStringLiteral("progress")}, true,
                         std::make_shared<std::optional<ProgressReportPack>>());
                     return new MobileBottomSheetShell(window, QStringLiteral("folder"), QColor(0xFFFACC15),
                                                       QStringLiteral("Report Pack"), form);
                 }});
    cases.insert("Progress report questions", {[](QWidget *window, Sample &sample) -> QDialog * {
                     ProgressReportPack pack;
                     pack.project = sample.projects.first();
                     pack.reportStartDate = QDate(2026, 10, 22);
                     pack.reportEndDate = QDate(2026, 10, 28);
                     pack.reportReference = QStringLiteral("PR - 28/10/2026");
                     pack.preparedBy = QStringLiteral("Alexandra Montgomery-Whitfield");
                     pack.clientName = QStringLiteral("Harbourside Health Trust Estates Team");
                     pack.summary = QStringLiteral("The frame is complete and the envelope is under way.");
                     auto *form = new MobileProgressReportQuestionnaire(pack);
                     return new MobileBottomSheetShell(window, QStringLiteral("picture_as_pdf"), QColor(0xFF6C63FF),
                                                       QStringLiteral("Progress Report"), form);
                 }});
    cases.insert("Add snag list", {[](QWidget *window, Sample &sample) -> QDialog * {
                     return new MobileBottomSheetShell(window, QStringLiteral("checklist"), QColor(0xFF6C63FF),
                                                       QStringLiteral("Add snag list"),
                                                       new MobileSnagListStartSheet(sample.projects.first()));
                 }});
    cases.insert("Update Snag", {[](QWidget *window, Sample &sample) -> QDialog * {
                     ProjectActionItem drawing;
                     drawing.id = QStringLiteral("drawing-1");
                     drawing.category = QStringLiteral("Snag drawing");
                     drawing.title = QStringLiteral("Ground floor general arrangement - Level 00 - Revision C03");
                     drawing.tags = {QStringLiteral("snag-drawing")};
                     drawing.photoUrls = {layoutPictureDataUrl(400, 300)};
                     ProjectActionItem snag;
                     snag.id = QStringLiteral("snag-1");
                     snag.category = QStringLiteral("Snag");
                     snag.title = QStringLiteral("Cracked floor tile beside the accessible WC door frame");
                     snag.photoUrls = {layoutPictureDataUrl(120, 90)};
                     snag.ownerName = QStringLiteral("Tiling and Flooring Contractors Ltd");
                     const site::MobileSnagListPreset preset{QStringLiteral("Handover snag list"),
                                                             QStringLiteral("Handover"), QDate(2026, 3, 3)};
                     auto *form = new MobileSnagEditorSheet(SiteSnagServices{}, sample.projects.first(), {drawing},
                                                            preset, snag);
                     form->saveButton()->show();
                     return new MobileBottomSheetShell(window, QStringLiteral("checklist"), QColor(0xFF6C63FF),
                                                       QStringLiteral("Update Snag"), form, form->saveButton());
                 }});
    cases.insert("Variation Status", {[](QWidget *window, Sample &sample) -> QDialog * {
                     VariationEditorServices services;
                     services.watchMember = [](QObject *, std::function<void(std::optional<WorkspaceMember>)> told) {
                         WorkspaceMember member;
                         member.companyRole = CompanyRole::manager;
                         member.workspaceId = QStringLiteral("w1");
                         told(member);
                     };
                     Project project = sample.projects.first();
                     project.workspaceId = QStringLiteral("w1");
                     site::MobileVariationStatus status;
                     status.index = 0;
                     status.title = QStringLiteral("Additional fire-stopping to riser cupboards on levels 2 to 5");
                     status.reference = QStringLiteral("VAR-12");
                     status.requestedBy = QStringLiteral("Architect / Main contractor");
                     status.requestedDate = QStringLiteral("04 Mar 2026");
                     status.status = QStringLiteral("Approved");
                     status.clientResponder = QStringLiteral("Cleo Client");
                     status.clientRespondedAt = Instant::parse(QStringLiteral("2026-03-06T10:30:00Z"));
                     VariationResourceEstimate estimate;
                     estimate.items = {VariationResourceItem{
                         VariationResourceType::labour, QStringLiteral("Fire-stopping operative"), 2, 8, {}, {}}};
                     auto *form = new MobileVariationStatusEditor(services, project, status, estimate);
                     form->saveButton()->show();
                     return new MobileBottomSheetShell(window, QStringLiteral("swap_horiz"), QColor(0xFFF472B6),
                                                       QStringLiteral("Variation Status"), form, form->saveButton());
                 }});
    cases.insert("Price Variation", {[](QWidget *window, Sample &sample) -> QDialog * {
                     auto remote = std::make_shared<FakeCommercialRemote>();
                     remote->rpcAnswer = QJsonDocument::fromJson(R"({"__pellorin_read_revision":"r",
                         "variations":[{"id":1,"description":"Additional fire-stopping to riser cupboards",
                         "breakdown_items":[{"id":"a","category":"Labour","description":"Fire-stopping operative",
                         "quantity":"16","unit":"hours","rate":"42.50"},
                         {"id":"b","category":"Materials","description":"Intumescent sealant and batts",
                         "quantity":"12","unit":"tubes","rate":"18"}]}]})")
                                             .object();
                     VariationEditorServices services;
                     services.storage =
                         std::make_shared<CommercialStatementStorage>(remote, CommercialMemoryStore().store());
                     site::PricingInputs inputs;
                     inputs.projectId = sample.projects.first().id;
                     inputs.rowIndex = 0;
                     inputs.rowDescription = QStringLiteral("Additional fire-stopping to riser cupboards");
                     inputs.initialDescription = inputs.rowDescription;
                     auto *form = new MobileVariationPricingSheet(services, sample.projects.first(), inputs);
                     async::detach(form->load(), form, lcSite);
                     return new MobileBottomSheetShell(window, QStringLiteral("request_quote"), QColor(0xFFF472B6),
                                                       QStringLiteral("Price Variation"), form, form->footer());
                 }});
    cases.insert("Defects review", {[](QWidget *window, Sample &) -> QDialog * {
                     DefectsWorkflowState state;
                     state.stage = DefectsWorkflowStage::meetingScheduled;
                     state.scheduledDate = QDate(2026, 3, 5);
                     auto *form = new MobileDefectsWorkflowSheet(state);
                     return new MobileBottomSheetShell(window, QStringLiteral("assignment_turned_in"), form->accent(),
                                                       QStringLiteral("Defects review"), form);
                 }});
    cases.insert("Client report link ready", {[](QWidget *window, Sample &sample) -> QDialog * {
                     ReportPackSubject subject;
                     subject.project = sample.projects.first();
                     subject.visit.title = QStringLiteral("Week 12 - Progress meeting");
                     return started(window,
                                    showClientReportLinkDialog(
                                        window, std::make_shared<ReportPackServices>(), subject,
                                        QStringLiteral("https://backend.example.com/functions/v1/"
                                                       "client-report-pack?token=0f6c2d5e8a9b4c1d9e7f3a2b1c0d4e5f"),
                                        true),
                                    "clientReportLinkDialog");
                 }});
    cases.insert("Update Status", {[](QWidget *window, Sample &) -> QDialog * {
                     return new ProjectStatusSheet(ProjectStatus::active, "p1", window);
                 }});
    cases.insert("Add Project", {[](QWidget *window, Sample &sample) -> QDialog * {
                     ProjectFormOptions options;
                     options.workspaceId = "w1";
                     return new ProjectFormSheet(
                         options, ProjectFormSheet::Services::fromContainer(sample.container, window), window);
                 }});
    cases.insert("Edit Project in defects", {[](QWidget *window, Sample &sample) -> QDialog * {
                     ProjectFormOptions options;
                     Project project = sample.projects.first();
                     project.status = ProjectStatus::defectsPeriod;
                     project.defectsLiabilityMonths = 18;
                     project.letterOfIntentValue = 125000;
                     options.project = project;
                     return new ProjectFormSheet(
                         options, ProjectFormSheet::Services::fromContainer(sample.container, window), window);
                 }});
    cases.insert("Enter PO value", {[](QWidget *window, Sample &) -> QDialog * {
                     return new AuthorisedValueDialog(true, 50000.0, 125000.0, window);
                 }});
    cases.insert("Verbal client sign-off", {[](QWidget *window, Sample &) -> QDialog * {
                     return new VerbalCompletionDialog("p1", nullptr, window);
                 }});
    cases.insert("Manual company setup", {[](QWidget *window, Sample &) -> QDialog * {
                     return new AdminCompanySetupDialog(nullptr, nullptr, window);
                 }});
    cases.insert("Manage subscriber company", {[](QWidget *window, Sample &) -> QDialog * {
                     AdminSubscriberRow row;
                     row.workspaceId = "w1";
                     row.companyName = "Harbourside Medical Construction & Refurbishment Partners Ltd";
                     row.firstAdminName = "Christopher Featherstonehaugh";
                     row.firstAdminEmail = "christopher.featherstonehaugh@harbourside-construction.co.uk";
                     row.billingContactName = "Accounts Payable";
                     row.billingContactEmail = "accounts.payable@harbourside-construction.co.uk";
                     row.billingContactPhone = "+44 161 555 0199";
                     row.billingNotes = "Invoiced quarterly in advance; purchase order required on every invoice.";
                     return new AdminEditSubscriberDialog(row, nullptr, window);
                 }});
    cases.insert("Expense or supplier credit", {[](QWidget *window, Sample &) -> QDialog * {
                     const QJsonObject row{
                         {"id", "e1"},
                         {"entry_kind", "supplier_credit"},
                         {"supplier", "Harbourside Medical Construction & Refurbishment Partners Ltd"},
                         {"invoice_date", "2026-11-30"},
                         {"is_paid", true},
                         {"paid_date", "2026-12-04"},
                         {"net_pence", 123456789},
                         {"vat_pence", 24691357},
                         {"receipt_path", "e1/receipt.pdf"},
                         {"receipt_filename", "credit-note-november-2026-harbourside.pdf"}};
                     return new BusinessRecordDialog(nullptr, false, row, window);
                 }});
    cases.insert("Reserve pot", {[](QWidget *window, Sample &) -> QDialog * {
                     return new BusinessRecordDialog(nullptr, true, defaultReservePotRow(standardReservePots().last()),
                                                     window);
                 }});
    cases.insert("Filing deadline", {[](QWidget *window, Sample &) -> QDialog * {
                     return new FilingDeadlineEditor(
                         nullptr,
                         FilingDeadline{"d1", "other",
                                        "Confirmation statement and annual accounts for Harbourside Medical Ltd",
                                        QDate(2026, 12, 31), false},
                         window);
                 }});
    cases.insert("Archive project", {[](QWidget *window, Sample &) {
                     return started(window,
                                    confirmAction(window, "Archive project?",
                                                  "This will remove Harbourside Medical Centre Refurbishment "
                                                  "and Extension from the live project register without "
                                                  "permanently deleting it.",
                                                  "Archive"),
                                    "confirmActionDialog");
                 }});
    cases.insert("Date picker", {[](QWidget *window, Sample &) {
                     return started(
                         window,
                         showPellorinDatePicker(window, QDate(2026, 3, 2), QDate(2020, 1, 1), QDate(2030, 12, 31)),
                         "pellorinDatePicker");
                 }});
    cases.insert("Delete project records", {[](QWidget *window, Sample &) {
                     return started(window,
                                    confirmDeleteProjectRecords(window, 3, "Level 2 snag list",
                                                                []() -> QCoro::Task<> { co_return; }),
                                    "confirmDeleteRecords");
                 }});
    cases.insert("PDF review", {[](QWidget *window, Sample &) -> QDialog * {
                     QBuffer buffer;
                     buffer.open(QIODevice::WriteOnly);
                     QPdfWriter writer(&buffer);
                     QPainter painter(&writer);
                     painter.drawText(QPointF(200, 200), "Programme");
                     painter.end();
                     PdfPreviewRequest request;
                     request.bytes = buffer.data();
                     request.onPrint = []() -> QCoro::Task<bool> { co_return false; };
                     request.onDownload = []() -> QCoro::Task<> { co_return; };
                     return started(window, showPdfReviewPage(window, request), "pdfReviewPage");
                 }});
    cases.insert("Find on this screen", {[](QWidget *window, Sample &) {
                     showFindOnScreenDialog(window, {});
                     return window->findChild<QDialog *>("findOnScreenDialog");
                 }});
    cases.insert("Help", {[](QWidget *window, Sample &) {
                     auto *scope = new DesktopCommandsScope(nullptr, window);
                     return started(window, scope->runCommand("help"), "helpDialog");
                 }});
    cases.insert("About", {[](QWidget *window, Sample &) {
                     auto *scope = new DesktopCommandsScope(nullptr, window);
                     scope->setOffline(true);
                     return started(window, scope->runCommand("about"), "aboutDialog");
                 }});
    cases.insert("Pellorin Updates",
                 {[](QWidget *window, Sample &) -> QDialog * { return new DesktopUpdateDialog(window); }});
    cases.insert("Notifications", {[](QWidget *window, Sample &) {
                     showAppNotificationsInbox(window);
                     return window->findChild<QDialog *>("notificationsInbox");
                 }});
    cases.insert("Email secure review link", {[](QWidget *window, Sample &) {
                     return started(window,
                                    showReviewEmailDialog(window, QUrl("https://app.pellorin.app/?clientReview=t")),
                                    "reviewEmailDialog");
                 }});
    cases.insert("Link ready to send", {[](QWidget *window, Sample &sample) {
                     bindPort(sample.container, mailLauncherPort,
                              MailLauncher([](QUrl) -> QCoro::Task<bool> { co_return false; }));
                     return started(window,
                                    shareExternalReviewLink(window, "Shared Yard - Snag list",
                                                            "Shared Yard snag list\nhttps://example.org/list?id=7"),
                                    "linkReadyDialog");
                 }});
    cases.insert("Training lesson", {[](QWidget *window, Sample &) {
                     return started(window, openTrainingLesson(window, trainingLesson(9), true),
                                    "trainingLessonDialog");
                 }});
    cases.insert("Training videos", {[](QWidget *window, Sample &) {
                     return started(window, showTrainingLibrary(window, false), "trainingLibrary");
                 }});
    cases.insert("Voice input", {[](QWidget *window, Sample &) {
                     return started(window, showVoiceInputDialog(window), "voiceInputDialog");
                 }});
    cases.insert("Choose drawing pages", {[](QWidget *window, Sample &) {
                     QByteArray pdf;
                     QBuffer buffer(&pdf);
                     buffer.open(QIODevice::WriteOnly);
                     QPdfWriter writer(&buffer);
                     QPainter painter(&writer);
                     for (int page = 0; page < 6; ++page) {
                         if (page > 0) {
                             writer.newPage();
                         }
                         painter.drawText(QPointF(300, 300), QStringLiteral("Level %1 plan").arg(page));
                     }
                     painter.end();
                     return started(window, showDrawingPageSelectionSheet(window, pdf, 6), "drawingPageSelection");
                 }});
    cases.insert("Edit labour type", {[](QWidget *window, Sample &) {
                     return started(window,
                                    showLabourTypeDialog(window, QStringLiteral("Edit labour type"),
                                                         QStringLiteral("Site Manager"), true),
                                    "labourTypeDialog");
                 }});
    cases.insert("Delete labour type", {[](QWidget *window, Sample &) {
                     return started(window, showDeleteLabourTypeDialog(window, QStringLiteral("Groundworker")),
                                    "deleteLabourTypeDialog");
                 }});
    cases.insert("Labour week", {[](QWidget *window, Sample &) {
                     LabourWeekDialogRequest request;
                     request.roleName = QStringLiteral("Joiner");
                     request.week = QDate(2026, 6, 8);
                     request.start = {QDate(2026, 6, 8), 3, {1, 2, 3, 4, 5, 6}};
                     request.extension = true;
                     return started(window, showLabourWeekDialog(window, request), "labourWeekDialog");
                 }});
    cases.insert("Budget rates", {[](QWidget *window, Sample &) {
                     return started(window, showBudgetRatesDialog(window, QStringLiteral("Site Manager"), {32.5, 8, 0}),
                                    "labourBudgetRatesDialog");
                 }});
    cases.insert("Actual labour", {[](QWidget *window, Sample &) {
                     LabourActualDialogRequest request;
                     request.editing = true;
                     request.start = {QDate(2026, 6, 8),
                                      QStringLiteral("Joiner"),
                                      QStringLiteral("Sam Lee"),
                                      QStringLiteral("37.5"),
                                      QStringLiteral("24.50"),
                                      true,
                                      QStringLiteral("Northern Labour Supply"),
                                      QStringLiteral("Timesheet 4471")};
                     request.roleNames = {QStringLiteral("Site Manager"), QStringLiteral("Joiner")};
                     request.today = QDate(2026, 6, 10);
                     return started(window, showActualLabourDialog(window, request), "labourActualDialog");
                 }});
    cases.insert("Forecast labour", {[](QWidget *window, Sample &) {
                     LabourForecastDialogRequest request;
                     request.start = {QDate(2026, 6, 15),
                                      QStringLiteral("Labourer"),
                                      QStringLiteral("2"),
                                      QStringLiteral("40"),
                                      QStringLiteral("18"),
                                      false,
                                      QString(),
                                      QString()};
                     request.roleNames = {QStringLiteral("Site Manager"), QStringLiteral("Labourer")};
                     request.firstWeek = QDate(2026, 6, 15);
                     request.lastDay = QDate(2026, 12, 31);
                     return started(window, showForecastLabourDialog(window, request), "labourForecastDialog");
                 }});
    cases.insert("Confirm labour removal", {[](QWidget *window, Sample &) {
                     return started(window,
                                    showConfirmLabourRemovalDialog(
                                        window, QStringLiteral("Delete actual labour entry?"),
                                        QStringLiteral("Remove Sam Lee \u00B7 Joiner \u00B7 \u00A3918.75?")),
                                    "labourRemovalDialog");
                 }});
    cases.insert("Add procurement package", {[](QWidget *window, Sample &) {
                     return started(window, showAddProcurementPackageDialog(window), "addProcurementPackageDialog");
                 }});
    cases.insert("Hidden procurement packages", {[](QWidget *window, Sample &) {
                     const QStringList hidden{"Roofing", "Mechanical & electrical services", "Groundworks"};
                     return started(window,
                                    showHiddenProcurementPackagesDialog(window, hidden,
                                                                        [hidden](const QString &) { return hidden; }),
                                    "hiddenProcurementPackagesDialog");
                 }});
    cases.insert("CVR risk or opportunity", {[](QWidget *window, Sample &) {
                     CvrRiskOpportunity entry;
                     entry.description = QStringLiteral("Delay to steel frame delivery and crane re-booking");
                     entry.value = 12500;
                     entry.notes = QStringLiteral("Supplier has confirmed a revised date; crane provisionally held.");
                     return started(window, showCvrRiskOpportunityDialog(window, entry, CvrRiskOpportunityType::risk),
                                    "cvrRiskDialog");
                 }});
    cases.insert("CVR contra-charge", {[](QWidget *window, Sample &) {
                     CvrRecord record = layoutCvrRecord();
                     return started(window,
                                    showCvrContraChargeDialog(window, record, *cvrNewPostingForm(record), false),
                                    "cvrPostingDialog");
                 }});
    cases.insert("CVR transfers menu", {[](QWidget *window, Sample &) {
                     return started(window, showCvrTransfersMenu(window, 3), "cvrTransfersMenuDialog");
                 }});
    cases.insert("CVR transfer register", {[](QWidget *window, Sample &) {
                     auto record = std::make_shared<CvrRecord>(layoutCvrRecord());
                     postCvrBudgetTransfer(*record, "l1", "l2", 2500, "Re-measure of the external works");
                     postCvrIncomeTransfer(*record, "l2", "l1", 1200, QString());
                     postCvrContraCharge(*record, "l1", "l2", CvrContraChargeStatus::pending, 480, "Damage");
                     CvrRegisterAccess access;
                     access.record = [record] { return record.get(); };
                     access.remove = [record](CvrPostingKind kind, const QString &id) {
                         return removeCvrPosting(*record, kind, id);
                     };
                     return started(window, showCvrTransferRegister(window, access), "cvrTransferRegister");
                 }});
    cases.insert("CVR cost history", {[](QWidget *window, Sample &) {
                     auto record = std::make_shared<CvrRecord>(layoutCvrRecord());
                     CvrCostEntry entry;
                     entry.amount = 1840.5;
                     entry.supplier = QStringLiteral("Northern Roofing and Cladding Contractors Ltd");
                     entry.reference = QStringLiteral("INV-20931");
                     entry.notes = QStringLiteral("Second interim valuation, retention held");
                     record->lines[0].addCostEntry(entry);
                     CvrHistoryAccess access;
                     access.line = [record] { return &record->lines[0]; };
                     access.record = [record] { return record.get(); };
                     return started(window, showCvrCostHistory(window, access), "cvrCostHistory");
                 }});
    cases.insert("CVR first-visit set-up", {[](QWidget *window, Sample &) {
                     return started(window, showInitialCvrSetupDialog(window), "cvrInitialSetupDialog");
                 }});
    cases.insert("CVR duplicate choice", {[](QWidget *window, Sample &) {
                     QList<CvrDuplicateChoice> choices;
                     for (const QString &name : {QStringLiteral("Harbour View residential and retail scheme phase 2"),
                                                 QStringLiteral("Quay")}) {
                         CvrRecord record = layoutCvrRecord();
                         record.periodEnding = QDate(2026, 3, 31);
                         choices.append(CvrDuplicateChoice{name, QStringLiteral("Combined project"), record});
                     }
                     return started(window, showCvrDuplicateChoiceDialog(window, choices, true), "cvrDuplicateDialog");
                 }});
    cases.insert("Select CVR destination", {[](QWidget *window, Sample &) {
                     ProcurementScheduleRow row;
                     row.trade = QStringLiteral("Roofing");
                     row.companyName = QStringLiteral("Northern Roofing and Cladding Contractors Ltd");
                     return started(window, showProcurementCvrDestinationDialog(window, StoredCommercialDocument(), row),
                                    "procurementCvrDestinationDialog");
                 }});
    cases.insert(
        "Site diary editor", {[](QWidget *window, Sample &) {
            ProjectActionItem entry;
            entry.id = QStringLiteral("diary-1");
            entry.reference = QStringLiteral("DSD-004");
            entry.category = QStringLiteral("Daily site diary");
            entry.clientJournal = {
                QCborMap{{QStringLiteral("type"), QStringLiteral("daily-site-diary-meta")},
                         {QStringLiteral("answers"),
                          QCborMap{{QStringLiteral("work_carried_out"),
                                    QStringLiteral("Second fix electrics to flats 3 and 4, first fix plumbing to the "
                                                   "communal stair core and snagging of the level 2 corridor")}}}}};
            Project project;
            project.id = QStringLiteral("p1");
            project.projectName = QStringLiteral("Oak Court");
            return started(window,
                           showMobileDailyDiaryEditor(window, {}, nullptr, project, {entry},
                                                      {QStringLiteral("Daily Site Diary"), QDate(2025, 1, 31)}, entry),
                           "dailyDiaryEditorSheet");
        }});
    cases.insert("Site survey editor", {[](QWidget *window, Sample &) {
                     ProjectActionItem drawing;
                     drawing.id = QStringLiteral("drawing-1");
                     drawing.category = QStringLiteral("Site survey drawing");
                     drawing.title = QStringLiteral("Level 2 general arrangement and setting out plan");
                     drawing.photoUrls = {layoutPictureDataUrl(1400, 1000)};
                     ProjectActionItem item;
                     item.id = QStringLiteral("survey-1");
                     item.reference = QStringLiteral("SS-012");
                     item.category = QStringLiteral("Site survey");
                     item.title = QStringLiteral("Boiler cupboard");
                     item.linkedCommercialReference = drawing.id;
                     item.photoUrls = {layoutPictureDataUrl(400, 300)};
                     item.clientJournal = {QCborMap{{QStringLiteral("type"), QStringLiteral("site-survey-meta")},
                                                    {QStringLiteral("report_title"), QStringLiteral("Level 2 survey")},
                                                    {QStringLiteral("location_x"), 0.4},
                                                    {QStringLiteral("location_y"), 0.5}}};
                     Project project;
                     project.id = QStringLiteral("p1");
                     project.projectName = QStringLiteral("Smith House");
                     return started(window,
                                    showMobileSiteSurveyEditor(window, {}, nullptr, project, {drawing, item},
                                                               {QStringLiteral("Site Survey"), QDate(2024, 5, 3)},
                                                               item),
                                    "siteSurveyEditorSheet");
                 }});
    cases.insert("Set dependency timing", {[](QWidget *window, Sample &) {
                     return started(window,
                                    showDependencyTimingDialog(
                                        window, QStringLiteral("Groundworks & drainage to the east car park"),
                                        QStringLiteral("Steel frame erection"), DependencyType::finishStart,
                                        [](int lag) {
                                            return QPair<QDate, QDate>(QDate(2027, 1, 18).addDays(lag),
                                                                       QDate(2027, 1, 22).addDays(lag));
                                        }),
                                    "dependencyTiming");
                 }});
    cases.insert("Where should this project start?", {[](QWidget *window, Sample &) {
                     return started(window, selectNewProjectDestination(window, false), "newProjectDestinationDialog");
                 }});
    // The kit's file chooser (a drawing, a logo, a programme PDF): a window of its own.
    cases.insert("Choose a drawing", {[](QWidget *, Sample &sample) -> QDialog * {
                     auto task = chooseFileToOpen(QStringLiteral("Choose a drawing"), sample.folder.path(),
                                                  QStringLiteral("Drawings (*.pdf *.png *.jpg)"));
                     Q_UNUSED(task); // runs on; it ends when the dialog is closed
                     for (QWidget *window : QApplication::topLevelWidgets()) {
                         if (auto *dialog = qobject_cast<QFileDialog *>(window); dialog && dialog->isVisible()) {
                             return dialog;
                         }
                     }
                     return nullptr;
                 }});
    cases.insert("Site photos", {[](QWidget *window, Sample &) {
                     QImage image(1024, 768, QImage::Format_RGB32);
                     image.fill(Qt::darkGray);
                     QByteArray jpeg;
                     QBuffer buffer(&jpeg);
                     buffer.open(QIODevice::WriteOnly);
                     image.save(&buffer, "JPEG");
                     const QString photo = "data:image/jpeg;base64," + QString::fromLatin1(jpeg.toBase64());
                     return started(
                         window,
                         showSitePhotoGallery(window, {photo, photo, "https:///broken"}, 1, "Level 2 snag photos"),
                         "sitePhotoGallery");
                 }});
    cases.insert("Formal Submission Record", {[](QWidget *window, Sample &) -> QDialog * {
                     EotApplicationRequest request;
                     request.event.id = "delay-layout";
                     request.event.reference = "EOT-004";
                     request.event.title = "Client instruction delayed ceiling works on levels 2 and 3";
                     request.event.responseDueDate = QDate(2020, 1, 6); // overdue
                     for (const QString &name : {QStringLiteral("EOT-004 letter to the contract administrator.pdf"),
                                                 QStringLiteral("Reply.pdf")}) {
                         ProjectEventAttachment attachment;
                         attachment.fileName = name;
                         attachment.storagePath = "p/delay-layout/1-" + name;
                         request.event.attachments << attachment;
                     }
                     request.project.id = "p-layout";
                     request.project.proposedHandoverDate = QDate(2026, 9, 1);
                     auto *dialog = new EotApplicationDialog(window, request);
                     dialog->panel()->setSectionOpen(EotLetterEssentialsPanel::Section::assessment, true);
                     return dialog;
                 }});
    cases.insert("Manage site resources", {[](QWidget *window, Sample &) -> QDialog * {
                     TeamSheetOperative agency;
                     agency.id = QStringLiteral("op-1");
                     agency.name = QStringLiteral("Alexandra Montgomery-Whitfield");
                     agency.jobDescription = QStringLiteral("Scaffolder");
                     agency.resourceType = QStringLiteral("agency_labour");
                     agency.agencyName = QStringLiteral("Northern Labour Supply");
                     agency.agencyEmail = QStringLiteral("desk@northernlabour.co.uk");
                     TeamSheetOperative manager;
                     manager.id = QStringLiteral("op-2");
                     manager.name = QStringLiteral("Sam Bell");
                     manager.jobDescription = QStringLiteral("Site Manager");
                     manager.resourceType = QStringLiteral("site_manager");
                     manager.contactPhone = QStringLiteral("07700 900123");
                     return new ManageOperativesDialog({agency, manager}, {}, window);
                 }});
    cases.insert("Edit site resource", {[](QWidget *window, Sample &) -> QDialog * {
                     TeamSheetOperative agency;
                     agency.id = QStringLiteral("op-1");
                     agency.name = QStringLiteral("Alexandra Montgomery-Whitfield");
                     agency.jobDescription = QStringLiteral("Scaffolder");
                     agency.resourceType = QStringLiteral("agency_labour");
                     agency.agencyName = QStringLiteral("Northern Labour Supply");
                     return new OperativeDetailsDialog(agency, QString(), window);
                 }});
    cases.insert("Standard working hours", {[](QWidget *window, Sample &) -> QDialog * {
                     return new StandardHoursDialog(TeamSheetHoursSettings(), window);
                 }});
    cases.insert("Allocate training days", {[](QWidget *window, Sample &) -> QDialog * {
                     StatusDaysOptions options;
                     options.title = QStringLiteral("Allocate training days");
                     options.saveLabel = QStringLiteral("Save training");
                     options.note = QStringLiteral("Only days not already allocated to a live project can be used.");
                     options.name = QStringLiteral("Alexandra Montgomery-Whitfield");
                     options.selectable = {2, 3, 4};
                     options.selected = {3};
                     return new StatusDaysDialog(options, window);
                 }});
    cases.insert("Holiday and sickness", {[](QWidget *window, Sample &) -> QDialog * {
                     ResourceLeavePeriod sick;
                     sick.roleKey = QStringLiteral("siteOperativeSick");
                     sick.personName = QStringLiteral("Sam Bell");
                     sick.startDate = QDate(2026, 6, 10);
                     sick.endDate = QDate(2026, 6, 12);
                     ResourceLeavePeriod annual = sick;
                     annual.roleKey = QStringLiteral("siteOperative");
                     annual.startDate = QDate(2026, 8, 3);
                     annual.endDate = QDate(2026, 8, 14);
                     return new OperativeLeaveDialog(QStringLiteral("Sam Bell"), {annual, sick}, window);
                 }});
    cases.insert("Potential Event Record", {[](QWidget *window, Sample &) -> QDialog * {
                     ProjectActionItem record;
                     record.id = "pe-layout";
                     record.projectId = "p-layout";
                     record.reference = "PE-012";
                     record.title = "Structural steel drawings for the level 3 transfer beams are late";
                     record.details = "Contract framework: JCT\n\nDescription of matter / risk:\nThe engineer has "
                                      "not issued the revised steel drawings.\n\nThis matter may affect:\n- the "
                                      "Completion Date\n\nPotential impact:\nTwo weeks.\n\nProposed mitigation / "
                                      "action required:\nChase the engineer.";
                     QCborMap letter;
                     letter.insert(QStringLiteral("type"), QStringLiteral("project-event-correspondence"));
                     letter.insert(QStringLiteral("file_name"),
                                   QStringLiteral("PE-012 letter to the employer's agent about the steel.pdf"));
                     letter.insert(QStringLiteral("storage_path"), QStringLiteral("p-layout/pe-layout/1-letter.pdf"));
                     letter.insert(QStringLiteral("uploaded_at"), QStringLiteral("2026-06-05T09:30:00Z"));
                     record.clientJournal = {letter};
                     EarlyWarningNoticeRequest request;
                     request.project.id = "p-layout";
                     request.project.projectName = "Harbourside Medical Centre";
                     request.initialItem = record;
                     return new EarlyWarningNoticeDialog(window, request, EarlyWarningNoticeServices{});
                 }});
    return cases;
}

// ---- the checks ----

QString describeWidget(const QWidget *w) {
    QString text;
    if (const auto *label = qobject_cast<const QLabel *>(w)) {
        text = label->text();
    } else if (const auto *b = qobject_cast<const QAbstractButton *>(w)) {
        text = b->text();
    } else if (const auto *edit = qobject_cast<const QLineEdit *>(w)) {
        text = edit->placeholderText();
    }
    text = text.simplified();
    if (text.size() > 48) {
        text = text.left(45) + "...";
    }
    return QStringLiteral("%1%2 \"%3\"")
        .arg(QString::fromLatin1(w->metaObject()->className()),
             w->objectName().isEmpty() ? QString() : "#" + w->objectName(), text);
}

QString size(const QSize &s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); }

// Widgets whose insides are Qt's own business.
bool opaque(const QWidget *w) {
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w) ||
           qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QAbstractButton *>(w) ||
           qobject_cast<const QScrollBar *>(w) || qobject_cast<const QAbstractItemView *>(w) ||
           qobject_cast<const QCalendarWidget *>(w) || qobject_cast<const QFileDialog *>(w) ||
           (qobject_cast<const QAbstractScrollArea *>(w) && !qobject_cast<const QScrollArea *>(w));
}

// The room each kind of widget needs for what it shows.
void checkRoom(const QWidget *w, QStringList &problems) {
    constexpr int slack = 1;
    if (const auto *label = qobject_cast<const QLabel *>(w)) {
        if (label->text().isEmpty() || label->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored) {
            return; // no text, or text the label elides by design
        }
        if (label->wordWrap()) {
            const int needed = label->heightForWidth(label->width());
            if (needed > label->height() + slack) {
                problems << QStringLiteral("%1 needs %2 high at %3 wide, has %4")
                                .arg(describeWidget(w))
                                .arg(needed)
                                .arg(label->width())
                                .arg(label->height());
            }
        } else {
            const QSize needed = label->sizeHint();
            if (needed.width() > label->width() + slack || needed.height() > label->height() + slack) {
                problems
                    << QStringLiteral("%1 needs %2, has %3").arg(describeWidget(w), size(needed), size(label->size()));
            }
        }
        return;
    }
    if (qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w) ||
        qobject_cast<const QComboBox *>(w)) {
        const QSize hint = w->sizeHint();
        // Fields may be narrower than they would like; their text must still have its height.
        const int neededWidth = qobject_cast<const QLineEdit *>(w) ? 0 : w->minimumSizeHint().width();
        if (hint.height() > w->height() + slack || neededWidth > w->width() + slack) {
            problems << QStringLiteral("%1 needs %2, has %3")
                            .arg(describeWidget(w), size(QSize(neededWidth, hint.height())), size(w->size()));
        }
    }
}

bool isScrolledContent(const QWidget *w) {
    const QWidget *viewport = w->parentWidget();
    const auto *area = viewport ? qobject_cast<const QAbstractScrollArea *>(viewport->parentWidget()) : nullptr;
    return area && area->viewport() == viewport;
}

void inspect(const QWidget *w, QStringList &problems) {
    checkRoom(w, problems);
    // Content that only scrolls up and down must fit across.
    if (const auto *area = qobject_cast<const QScrollArea *>(w);
        area && area->widget() && area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
        area->widget()->width() > area->viewport()->width()) {
        problems << QStringLiteral("%1 is %2 wide in a scroll area %3 wide that does not scroll across")
                        .arg(describeWidget(area->widget()))
                        .arg(area->widget()->width())
                        .arg(area->viewport()->width());
    }
    if (opaque(w)) {
        return;
    }
    QList<const QWidget *> shown;
    for (const QObject *object : w->children()) {
        const auto *child = qobject_cast<const QWidget *>(object);
        if (!child || child->isWindow() || !child->isVisible() || child->property("overlay").toBool()) {
            continue;
        }
        shown << child;
        if (!isScrolledContent(child) && !w->rect().contains(child->geometry())) {
            problems << QStringLiteral("%1 at %2+%3+%4 lies outside its parent %5 (%6)")
                            .arg(describeWidget(child), size(child->size()))
                            .arg(child->x())
                            .arg(child->y())
                            .arg(describeWidget(w), size(w->size()));
        }
    }
    for (int i = 0; i < shown.size(); ++i) {
        for (int j = i + 1; j < shown.size(); ++j) {
            if (shown[i]->geometry().intersects(shown[j]->geometry())) {
                problems << QStringLiteral("%1 and %2 overlap in %3")
                                .arg(describeWidget(shown[i]), describeWidget(shown[j]), describeWidget(w));
            }
        }
    }
    for (const QWidget *child : shown) {
        inspect(child, problems);
    }
}

// Faults the legibility check finds that are not fixed yet: each names the page state or dialog
// (a regular expression over the start of the problem: state, "(empty)", size) and a part of the
// problem's text (the widget and what was measured). A problem they match is printed, not failed;
// every other fails. An entry goes when its fault is fixed; the list only shrinks.
struct KnownFault {
    QRegularExpression where;
    QString problem;
};

const QList<KnownFault> &knownFaults() {
    static const QList<KnownFault> faults{};
    return faults;
}

// The geometry problems, each prefixed with where it was seen.
QStringList placed(const QString &where, const QStringList &problems) {
    QStringList prefixed;
    for (const QString &problem : problems) {
        prefixed << where + QStringLiteral(": ") + problem;
    }
    return prefixed;
}

// The known faults this run has met, by their place in knownFaults().
QSet<qsizetype> &knownFaultsSeen() {
    static QSet<qsizetype> seen;
    return seen;
}

// The problems that fail: all but the known faults, which are printed.
QStringList unexcused(const QStringList &problems) {
    QStringList failing;
    for (const QString &problem : problems) {
        bool known = false;
        for (qsizetype i = 0; i < knownFaults().size(); ++i) {
            const KnownFault &fault = knownFaults().at(i);
            if (fault.where.match(problem).hasMatch() && problem.contains(fault.problem)) {
                knownFaultsSeen().insert(i);
                known = true;
            }
        }
        if (known) {
            qInfo().noquote() << "known fault:" << problem;
        } else {
            failing << problem;
        }
    }
    return failing;
}

// Every problem on a line of its own (a test failure's message is cut short), and the count.
QString reported(const QStringList &problems) {
    for (const QString &problem : problems) {
        qInfo().noquote() << "problem:" << problem;
    }
    return QStringLiteral("%1 problems, each printed above as \"problem:\"; the first:\n  %2")
        .arg(problems.size())
        .arg(problems.value(0));
}

void saveShot(QWidget *window, const QString &name) {
    const QString folder = qEnvironmentVariable("PELLORIN_LAYOUT_SHOTS");
    if (folder.isEmpty()) {
        return;
    }
    QDir().mkpath(folder);
    QString file = name;
    file.replace(QRegularExpression("[^A-Za-z0-9@-]+"), "_");
    window->grab().save(QDir(folder).filePath(file + ".png"));
}

} // namespace

class TestLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        prepareApplication(); // the app's locale, look and pages
        QVERIFY(!registeredAppPages().isEmpty());
        QVERIFY2(!chosenSizes().isEmpty(), "PELLORIN_LAYOUT_SIZE names none of the window sizes");
    }
    // A known fault no run meets any more is fixed and leaves the list: each run names those it did
    // not meet (a run of one size or one kind of window meets only some of them).
    void cleanupTestCase() {
        for (qsizetype i = 0; i < knownFaults().size(); ++i) {
            if (!knownFaultsSeen().contains(i)) {
                qInfo().noquote() << "known fault not met:" << knownFaults().at(i).where.pattern()
                                  << knownFaults().at(i).problem;
            }
        }
    }
    // A symbol a screen names must be one the icon font has (else its place stays empty).
    void init() { QTest::failOnWarning(QRegularExpression("no material symbol named")); }

    void pages_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QSize>("windowSize");
        QTest::addColumn<bool>("withData");
        const auto states = pageStates();
        for (auto it = states.cbegin(); it != states.cend(); ++it) {
            for (const bool withData : {true, false}) {
                if (!withData && it.value().before) {
                    continue; // a state that brings its own data is rendered over it only
                }
                for (const QSize &s : chosenSizes()) {
                    QTest::newRow(qPrintable(it.key() + (withData ? " @" : " (empty) @") + size(s)))
                        << it.key() << s << withData;
                }
            }
        }
    }
    void pages() {
        QFETCH(QString, state);
        QFETCH(QSize, windowSize);
        QFETCH(bool, withData);
        const PageState page = pageStates().value(state);
        Sample sample;
        if (!withData) {
            sample.empty();
        }
        if (page.before) {
            page.before(sample);
        }
        if (withData) {
            sample.installRecords();
        }
        sample.install();
        QWidget window;
        state::attachProviderContainer(&window, &sample.container);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        QWidget *view = page.build
                            ? page.build()
                            : appPageFactory(page.page)(AppPageRequest{{}, page.page, page.args, &sample.container});
        QVERIFY(view);
        layout->addWidget(view);
        window.resize(windowSize);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (page.act) {
            page.act(view, sample);
        }
        QTRY_VERIFY_WITH_TIMEOUT(page.ready(view), 5000);
        // The first paint a user sees is in an active window (activation repaints in the active
        // colours, which is no late style).
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const QString where = QStringLiteral("%1%2 at %3").arg(state, withData ? "" : " (empty)", size(windowSize));
        const testing::PaintSnapshot first = testing::firstPaint(&window);
        const QStringList late = testing::lateStyleProblems(&window, first, where);
        QCOMPARE(window.size(), windowSize);
        saveShot(&window, state + (withData ? "@" : " empty@") + size(windowSize));
        // A page whose data arrives in stages lays out again as each stage lands: what is judged is
        // the layout it settles on, so a fault that stays still fails after the wait.
        QStringList problems;
        QElapsedTimer settling;
        settling.start();
        for (;;) {
            problems.clear();
            inspect(&window, problems);
            if (problems.isEmpty() || settling.hasExpired(2000)) {
                break;
            }
            QTest::qWait(20);
        }
        problems = unexcused(placed(where, problems) + late + testing::legibilityProblems(&window, where));
        QVERIFY2(problems.isEmpty(), qPrintable(reported(problems)));
    }

    void dialogs_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("windowSize");
        const auto cases = dialogCases();
        for (auto it = cases.cbegin(); it != cases.cend(); ++it) {
            for (const QSize &s : chosenSizes()) {
                QTest::newRow(qPrintable(it.key() + " @" + size(s))) << it.key() << s;
            }
        }
    }
    void dialogs() {
        QFETCH(QString, name);
        QFETCH(QSize, windowSize);
        Sample sample;
        sample.install();
        QWidget window;
        state::attachProviderContainer(&window, &sample.container);
        window.resize(windowSize);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QPointer<QDialog> dialog = dialogCases().value(name).open(&window, sample);
        QVERIFY(dialog);
        if (!dialog->isVisible()) {
            dialog->open();
        }
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        const QString where = QStringLiteral("dialog %1 at %2").arg(name, size(windowSize));
        const testing::PaintSnapshot first = testing::firstPaint(dialog);
        const QStringList late = testing::lateStyleProblems(dialog, first, where);
        QStringList problems;
        saveShot(dialog, "dialog " + name + "@" + size(windowSize));
        if (dialog->height() > windowSize.height() || dialog->width() > windowSize.width()) {
            problems << QStringLiteral("the dialog (%1) is larger than the window").arg(size(dialog->size()));
        }
        inspect(dialog, problems);
        problems = unexcused(placed(where, problems) + late + testing::legibilityProblems(dialog, where));
        dialog->reject();
        QVERIFY2(problems.isEmpty(), qPrintable(reported(problems)));
    }
};

PELLORIN_TEST_MAIN(TestLayout)
#include "test_layout.moc"
