// Every page the app registers, in each of its states listed below, and every dialog, rendered in a
// window of each size the app is tried at, once over a company's realistic data and once empty: no
// label's text may need more room than the label has, no field or button may be cut, no widget may
// stick out of its parent and no two siblings may overlap; and every visible text must be legible
// (tests/support/legibility_check.h: contrast measured on the rendered pixels, labels cut without an
// ellipsis, a data "&" eaten as a shortcut letter, a look that changes after the first paint).
// A page joins by being registered (registerAppPages); what it reads, its extra states (messages,
// modes) and the data they show go in its area's source (layout_sample.h); a dialog joins by a row
// in dialogCases(). The rendering over data must show more than the empty one, and neither may
// show a failure to load (pagesAwaitingData() names the pages not yet given their data).
//
// With PELLORIN_LAYOUT_SHOTS set to a folder, each rendering is also saved there as a PNG.

#include "fake_accounts_backend.h"
#include "fake_navigation.h"
#include "fake_commercial_remote.h"
#include "fake_defaults_remote.h"

#include "app/app_pages.h"
#include "app/app_view_frame.h"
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
#include "features/preconstruction/presentation/tender_intake_dialogs.h"
#include "features/preconstruction/presentation/tender_team_dialog.h"
#include "host/host_window.h"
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
#include "features/project_events/presentation/early_warning_notice_dialog.h"
#include "features/project_events/presentation/eot_application_dialog.h"
#include "features/project_events/presentation/eot_letter_essentials_panel.h"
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
#include "features/planner/domain/programme_text_parser.h"
#include "model/programme/data/company_programme_providers.h"
#include "model/programme/data/company_staff_provider.h"
#include "model/programme/data/master_programme_data_providers.h"
#include "features/resource_plan/presentation/annual_leave_dialogs.h"
#include "features/planner/presentation/programme_defaults_dialog.h"
#include "features/resource_plan/presentation/resource_plan_dialogs.h"
#include "model/programme/data/team_sheet_providers.h"
#include "features/team_plan/domain/team_sheet_week.h"
#include "features/team_plan/presentation/team_sheet_operative_dialogs.h"
#include "features/team_plan/presentation/team_sheet_week_dialogs.h"
#include "features/health/data/checklist_templates_providers.h"
#include "features/action_log/data/action_log_providers.h"
#include "features/health/data/health_check_providers.h"
#include "model/projects/data/projects_providers.h"
#include "features/health/domain/health_standards.h"
#include "features/projects/presentation/project_form_controls.h"
#include "features/project_records/presentation/completion_evidence_dialog.h"
#include "features/dashboard/presentation/dashboard_project_flows.h"
#include "features/planner/presentation/planner_dialogs.h"
#include "features/project_records/presentation/defects_workflow_dialog.h"
#include "features/dashboard/presentation/feature_breakdown_dialog.h"
#include "features/dashboard/presentation/financial_snapshot.h"
#include "features/dashboard/presentation/portfolio_insight_panel.h"
#include "features/dashboard/presentation/profitability_panel.h"
#include "features/projects/presentation/project_form_sheet.h"
#include "features/projects/presentation/project_status_sheet.h"
#include "features/projects/presentation/project_workspace_page.h"
#include "features/projects/presentation/verbal_completion_dialog.h"
#include "features/planner/presentation/programme_pdf_import_review_dialog.h"
#include "model/records/data/project_action_items_providers.h"
#include "model/report_log/data/report_export_log.h"
#include "features/reports/presentation/handover_document_log.h"
#include "features/reports/presentation/evidence_report_review_sheet.h"
#include "features/reports/presentation/progress_report_options_sheet.h"
#include "features/reports/presentation/weather_report_sheet.h"
#include "model/records/domain/record_sections.h"
#include "features/project_records/presentation/action_edit_dialog.h"
#include "features/reports/domain/site_visit_selection.h"
#include "features/reports/presentation/site_visit_history.h"
#include "features/reports/presentation/visit_report_pack_builder.h"
#include "features/project_records/presentation/client_review_page.h"
#include "features/commercial/presentation/commercial_client_review_page.h"
#include "features/project_records/presentation/project_actions_page.h"
#include "features/project_records/presentation/photo_markup_dialog.h"
#include "features/site/presentation/site_daily_diary.h"
#include "features/site/presentation/site_photo_markup.h"
#include "features/site/presentation/progress_report_questionnaire.h"
#include "features/site/presentation/site_report_pack.h"
#include "features/site/presentation/site_sheet.h"
#include "features/site/presentation/defects_workflow_sheet.h"
#include "features/project_records/presentation/drawing_shelf.h"
#include "features/site/presentation/snag_editor.h"
#include "features/site/presentation/variation_pricing_sheet.h"
#include "features/site/presentation/variation_status_editor.h"
#include "features/site/data/site_logging.h"
#include "model/commercial/data/commercial_statement_storage.h"
#include "async/detach.h"
#include "features/site/presentation/snag_lists_screen.h"
#include "features/site/presentation/site_survey_screen.h"
#include "features/project_records/presentation/plan_location_picker.h"
#include "features/programme_print/presentation/programme_print_options_sheet.h"
#include "features/settings/presentation/account_deletion_dialog.h"
#include "features/settings/presentation/team_prompt_dialog.h"
#include "features/notifications/presentation/app_notifications.h"
#include "core/session/active_workspace.h"
#include "shared/input/drawing_page_selection.h"
#include "shared/input/site_photo_gallery.h"
#include "shared/input/training_video_help.h"
#include "shared/input/voice_input.h"
#include "shared/kit/dialog_frame.h"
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
#include <QCheckBox>
#include <QRadioButton>
#include <QImage>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QTabBar>
#include <QTextDocumentFragment>
#include <QVBoxLayout>
#include <QTemporaryDir>
#include <QtTest>

#include "composed_app.h"
#include "../features/preconstruction/pipeline_fixtures.h"
#include "layout_sample.h"
#include "legibility_check.h"
#include "text_recorder.h"
#include "test_registry.h"
#include "picture_data.h"
#include "condition_wait.h"

using pellorin::testing::waitFor;

using namespace pellorin;
using pellorin::testing::FakeAccountsBackend;

namespace {

using layoutsamples::layoutPictureDataUrl;
using layoutsamples::PageSample;
using layoutsamples::PageState;
using layoutsamples::Sample;
using layoutsamples::companyarea::resourcePlanLeaveInputs;
using layoutsamples::companyarea::ResourcePlanSample;
using layoutsamples::companyarea::resourcePlanSample;
using layoutsamples::recordsarea::siteVisitSampleRecords;

// Builds a table of page states and a table of dialog openers, makes a test row of each entry at
// each chosen window size, and puts the row's widget through shared checks. The row functions look
// their entry up by name, show it in a host window and collect problems as strings, so one run
// reports many faults; unexcused() then sets the known ones aside. Two function statics carry
// state between rows: dataRenderings() holds a data rendering until its empty twin comes, and
// knownFaultsSeen() is read at the end. Row order therefore matters, data before empty.
const QList<QSize> kWindowSizes{{900, 640}, {1280, 800}, {1600, 1000}};

// The sizes this run renders at: every one, or only the one PELLORIN_LAYOUT_SIZE names ("900x640"),
// so that CTest can run one case per size side by side. A name of no size gives none.
QList<QSize> chosenSizes() {
    // An unset variable and one set to nothing both read as an empty string here, so both mean the
    // full list of sizes.
    const QString chosen = qEnvironmentVariable("PELLORIN_LAYOUT_SIZE");
    if (chosen.isEmpty()) {
        return kWindowSizes;
    }
    QList<QSize> sizes;
    for (const QSize &s : kWindowSizes) {
        // The match is on exact text: "1280x800" picks the second size, while "1280X800" or "1280
        // x 800" picks none. The list then comes back empty and initTestCase() fails on it, so a
        // mistyped size cannot pass as a run with nothing to do.
        if (QStringLiteral("%1x%2").arg(s.width()).arg(s.height()) == chosen) {
            sizes << s;
        }
    }
    return sizes;
}

// ---- the pages' states ----

// The areas' entries in one map; a name two areas give is a mistake in the fixture, not a state.
template<typename T>
QMap<QString, T> merged(const QList<QMap<QString, T>> &areas) {
    // The order of the areas does not affect the result: a name given twice ends the run, and QMap
    // sorts the rest by key. The rows made from the map therefore come in name order, whichever
    // area gave them.
    QMap<QString, T> all;
    for (const QMap<QString, T> &area : areas) {
        for (auto it = area.cbegin(); it != area.cend(); ++it) {
            if (all.contains(it.key())) {
                // qFatal ends the whole process, not one row. QMap::insert would replace the
                // earlier entry without a word, and one area's state would then go unrendered with
                // nothing to show for it.
                qFatal("the layout samples name \"%s\" twice", qPrintable(it.key()));
            }
            all.insert(it.key(), it.value());
        }
    }
    return all;
}

// What each registered page's first state reads, by page name.
QMap<QString, PageSample> pageSamples() {
    // The type is spelled out because a braced list gives the compiler nothing to deduce T from.
    // The three areas must hold disjoint names, or merged() ends the run.
    return merged<PageSample>({layoutsamples::commercialPageSamples(), layoutsamples::companyPageSamples(),
                               layoutsamples::recordsPageSamples()});
}

// Every registered page's first state (its sample's arguments, nothing done) and the areas' states
// beyond it, by name.
QMap<QString, PageState> pageStates() {
    // The key is the state's name. It becomes the test row's name, the picture's file name, the
    // key in dataRenderings() and the text that pagesAwaitingData() and knownFaults() are matched
    // against, so renaming a state means looking at those lists too.
    QMap<QString, PageState> states;
    const QMap<QString, PageSample> samples = pageSamples();
    for (const QString &page : registeredAppPages()) {
        // value() gives a default PageSample for a page that no area has an entry for, so a newly
        // registered page is rendered at once, with no arguments, instead of being left out until
        // someone writes a sample.
        const PageSample sample = samples.value(page);
        PageState first{page, sample.args, {}, {}};
        // Copied when the sample has one and otherwise left as PageState sets it up. An
        // unconditional copy could replace it with an empty function, and pages() calls ready
        // without testing it first.
        if (sample.ready) {
            first.ready = sample.ready;
        }
        // When build is set, pages() makes the widget with it and does not ask the page registry
        // for a factory. An empty one leaves the registered factory in charge.
        first.build = sample.build;
        // Carried over so that dataShownProblems() skips the comparison with the empty twin for a
        // page whose two renderings are expected to look alike. Its search for load failure texts
        // still runs.
        first.showsNoData = sample.showsNoData;
        // The state is keyed by the bare page name. pages() relies on this: it treats a state as a
        // page's first one when the state's name equals its page, and only then applies the
        // sample's data or none step.
        states.insert(page, first);
    }
    const auto extra = merged<PageState>(
        {layoutsamples::commercialStates(), layoutsamples::companyStates(), layoutsamples::recordsStates()});
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) {
        // The names of registered pages are taken by their first states. An extra state of the
        // same name would replace the first state in the map, so it stops the run; extra states
        // use a longer name, such as "MobileSiteAppPage: programme".
        if (states.contains(it.key())) {
            qFatal("the layout state \"%s\" has a registered page's name", qPrintable(it.key()));
        }
        // A state needs either its own build or a registered page, as pages() has no other way to
        // make the widget. One with neither is left out of the rows.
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

// The search for the dialog runs once, without waiting, so the dialog must exist by the time the
// task argument has been evaluated. The name is the dialog's object name; with a wrong one
// findChild returns null and dialogs() fails the row at its check of the returned pointer.
template<typename Task>
QDialog *started(QWidget *window, Task &&task, const QString &name) {
    Q_UNUSED(task); // runs on; it ends when the dialog is closed
    // Parented to the view or to the window around it.
    return window->window()->findChild<QDialog *>(name);
}

// Two cost lines of a live CVR, for its dialogs.
CvrRecord layoutCvrRecord() {
    // The ids "l1" and "l2" are used again by the transfer register case, which posts transfers
    // and a charge between these two lines. Change them here and there together. Both lines start
    // with the same figures, a budget of 25000 and 4000 spent.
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
QCoro::Task<QList<reports::ProjectWeatherDay>> layoutWeatherDays(QString projectId) {
    // The coroutine never suspends, so its days are ready as soon as it has been called. It puts
    // the asked-for project id on each day, so the days belong to whichever project the sheet was
    // given.
    QList<reports::ProjectWeatherDay> days;
    const QStringList conditions{"Rain, Overcast", "Partially cloudy", "Clear", "Snow, Freezing fog", "Thunderstorm"};
    // The days run from Monday 2 March (i = 0) to Sunday 15 March 2026 (i = 13), across two
    // weekends. The weather sheet's case sets its project start to the first of these days and its
    // today to the last; move the three together.
    for (int i = 0; i < 14; ++i) {
        reports::ProjectWeatherDay day;
        day.id = QStringLiteral("layout-weather-%1").arg(i);
        day.projectId = projectId;
        day.weatherDate = QDate(2026, 3, 2 + i).startOfDay();
        // Day 4, Friday 6 March, gets a date and a source but no readings, so the sheet meets a
        // day that was recorded but not measured. Its fields keep the defaults of
        // ProjectWeatherDay.
        if (i != 4) {
            // The five conditions repeat in turn. The last one would first fall on i = 4, the
            // unmeasured day, so it shows up once in the fortnight, at i = 9 (9 % 5 = 4), which is
            // 11 March.
            day.conditions = conditions.at(i % conditions.size());
            // Rainfall cycles through 0, 2.4 and 4.8, so dry and wet days both occur.
            day.rainfallMm = (i % 3) * 2.4;
            // The minimum falls by a degree a day, from 4.5 to -8.5, and is below zero from i = 5
            // (4.5 - 5 = -0.5) on. The maximum falls half as fast, from 11.2 to 4.7, so it stays
            // above the minimum throughout.
            day.temperatureMinC = 4.5 - i;
            day.temperatureMaxC = 11.2 - i / 2.0;
            day.windSpeedMph = 9 + i;
            // The gust is twice the mean speed: 18 over 9 on the first day, 44 over 22 on the
            // last.
            day.windGustMph = 18 + 2 * i;
        }
        day.sourceName = i % 2 ? QStringLiteral("Visual Crossing Weather") : QStringLiteral("Met Office observations");
        days.append(day);
    }
    co_return days;
}

// Maps a dialog's name to a function that builds it. Building the map runs none of the functions;
// dialogs() rebuilds it for each row and calls the one it needs. An opener may return a dialog
// that is already open or one not yet shown, and a null return fails the row. Names must be
// unique, as a second insert under the same key replaces the first without notice.
QMap<QString, DialogCase> dialogCases() {
    using namespace pellorin::permissions::detail;
    QMap<QString, DialogCase> cases;
    cases.insert("Plan drawings", {[](QWidget *window, Sample &) -> QDialog * {
                     // The picture is drawn and encoded in memory and then passed as a data URL,
                     // so the case reads no file and needs no network.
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
                         // Pads the number to three digits in base ten, so the five references run
                         // from DRG-001 to DRG-005.
                         drawing.reference = QStringLiteral("DRG-%1").arg(i + 1, 3, 10, QLatin1Char('0'));
                         drawing.title = i == 0 ? "Level 2 general arrangement plan with the east wing extension.pdf"
                                                : "Roof plan.png";
                         // The second drawing gets no picture, so the shelf is laid out with a
                         // drawing that has nothing to preview among four that have. The first
                         // carries a long title instead, to press on the room for text.
                         if (i != 1) {
                             drawing.photoUrls = {QStringLiteral("data:image/png;base64,") +
                                                  QString::fromLatin1(png.toBase64())};
                         }
                         drawings.append(drawing);
                     }
                     auto *panel =
                         new project_records::DrawingShelfPanel(records::DrawingShelf::snag, drawings, {}, window);
                     return panel->showDrawings();
                 }});
    cases.insert("Pre-construction team", {[](QWidget *window, Sample &sample) -> QDialog * {
                     preconstruction::TenderTeamSelection selection;
                     // The case uses the first two members, so the sample must hold at least two;
                     // first() and at(1) do no checking that could fail gently. The first is
                     // selected with a locked scope, the second with a role, so both kinds of row
                     // are laid out.
                     selection.selected = {sample.members.first().id, sample.members.at(1).id};
                     selection.lockedScopes.insert(sample.members.first().id, QStringLiteral("Primary manager"));
                     selection.roles.insert(sample.members.at(1).id, QStringLiteral("Quantity Surveyor"));
                     const preconstruction::GaDrawingPicker picker =
                         [](QWidget *) -> QCoro::Task<QList<preconstruction::PendingGaDrawing>> {
                         const QList<preconstruction::PendingGaDrawing> plans{
                             {QStringLiteral("Level 2 general arrangement plan with the east wing extension.pdf"),
                              QStringLiteral("Level 2 general arrangement plan with the east wing extension"),
                              QStringLiteral("data:image/png;base64,")}};
                         co_return plans;
                     };
                     auto *dialog = new preconstruction::TenderTeamDialog(
                         window, QStringLiteral("Harbourside mixed-use regeneration, phase two residential blocks"),
                         sample.members, selection,
                         {QStringLiteral("Ground floor general arrangement"), QStringLiteral("Roof plan")}, picker);
                     // The click is what asks for more plans, so the long-named one can join the
                     // two short ones passed in. It comes before the dialog is returned, and so
                     // before it is shown and measured. A dialog without such a button is still
                     // returned.
                     if (auto *add = dialog->findChild<QAbstractButton *>(QStringLiteral("addPlans")))
                         add->click();
                     return dialog;
                 }});
    cases.insert("Edit team member", {[](QWidget *window, Sample &sample) -> QDialog * {
                     // The two arguments are different members of the sample, which must therefore
                     // hold at least two.
                     return new MemberEditorDialog(sample.members.at(1), sample.members.first(), window);
                 }});
    cases.insert("Notifications inbox", {[](QWidget *window, Sample &) -> QDialog * {
                     dashboard::DashboardAlertNotification alert;
                     alert.key = QStringLiteral("client:r-1");
                     alert.title = QStringLiteral("Kings Road · Door ironmongery");
                     alert.message = QStringLiteral("Jo accepted the response.");
                     alert.createdAt = QDateTime(QDate(2026, 6, 9), QTime(10, 0));
                     alert.sourceLabel = QStringLiteral("Action tracker");
                     // The callback does nothing: the row draws the inbox and then rejects it, and
                     // presses nothing in between.
                     return new notifications::BidApprovalInboxDialog(window, QStringLiteral("w-1"), {alert}, [] {});
                 }});
    cases.insert("Bid decision review", {[](QWidget *window, Sample &) -> QDialog * {
                     BidApprovalNotification notice;
                     notice.id = QStringLiteral("n-1");
                     notice.tenderId = QStringLiteral("t-1");
                     notice.tenderName = QStringLiteral("Riverside Primary School extension");
                     notice.clientName = QStringLiteral("Northshire Council");
                     notice.notificationRole = QStringLiteral("approver");
                     notice.sentAt = QDateTime(QDate(2026, 6, 9), QTime(10, 0));
                     return new notifications::BidDecisionReviewDialog(window, QStringLiteral("w-1"), notice);
                 }});
    cases.insert("Defects breakdown", {[](QWidget *window, Sample &sample) -> QDialog * {
                     QList<dashboard::DashboardFeatureProjectRow> rows;
                     // Each sample project is forced into the defects period with the same dates,
                     // retention and stage, whatever its own status is. The breakdown thus has a
                     // full row for each project, and the number of rows follows the sample.
                     for (const Project &project : sample.projects) {
                         dashboard::DashboardFeatureProjectRow row;
                         row.project = project;
                         row.project.status = ProjectStatus::defectsPeriod;
                         row.project.defectsEndDate = QDate(2026, 9, 30);
                         row.project.retentionPercentage = 2.5;
                         row.project.contractValue = 1250000;
                         row.defectsWorkflow.stage = DefectsWorkflowStage::snaggingArranged;
                         row.defectsWorkflow.scheduledDate = QDate(2026, 7, 14);
                         rows << row;
                     }
                     dashboard::FeatureBreakdownOptions options;
                     // The row's stage control is allowed here, so that it takes part in the
                     // layout; inspect() passes over hidden widgets and could not measure a
                     // control the user is not shown.
                     options.mayChangeStage = true;
                     options.followSummary = false;
                     return new dashboard::FeatureBreakdownDialog(window, dashboard::DashboardFeatureSummary(rows),
                                                                  dashboard::DashboardFeatureBreakdown::defects,
                                                                  options);
                 }});
    cases.insert("Project profitability breakdown", {[](QWidget *window, Sample &sample) -> QDialog * {
                     QList<dashboard::PeriodCommercialRow> rows;
                     for (const Project &project : sample.projects) {
                         // The summary is first built from the project with no stored statement,
                         // then three of its sums are overwritten with large ones. The forecast
                         // cost carries pence while the other two are whole pounds, so both
                         // lengths of figure must fit.
                         CommercialStatementSummary summary =
                             CommercialStatementSummary::fromProjectAndJson(project, std::nullopt);
                         summary.contractSum = 1250000;
                         summary.approvedMovement = 48500;
                         summary.cvrForecastCost = 1135250.75;
                         // The same summary is used for two of the fields and the two optional
                         // ones stay empty, so the dialog is laid out without the values those
                         // would bring.
                         rows << dashboard::PeriodCommercialRow{project, summary, summary, std::nullopt, std::nullopt};
                     }
                     return new dashboard::CvrPortfolioDialog(window, rows);
                 }});
    cases.insert("Client breakdown", {[](QWidget *window, Sample &sample) -> QDialog * {
                     auto *dialog = new dashboard::ClientBreakdownDialog(window, sample.projects);
                     // Opens the first client's row. inspect() skips children that are not
                     // visible, so with the row closed its contents would go unmeasured. The
                     // sample needs at least one project for there to be a row 0.
                     dialog->setExpanded(0, true);
                     return dialog;
                 }});
    cases.insert("Project commercial breakdown", {[](QWidget *window, Sample &sample) -> QDialog * {
                     QList<CommercialStatementSummary> summaries;
                     for (const Project &project : sample.projects) {
                         CommercialStatementSummary summary =
                             CommercialStatementSummary::fromProjectAndJson(project, std::nullopt);
                         summary.contractSum = 1250000;
                         // A negative movement with half a pound in it, next to a positive pending
                         // one, so the columns have to make room for a sign and for decimals.
                         summary.approvedMovement = -20500.5;
                         summary.pendingMovement = 12750;
                         summaries << summary;
                     }
                     return new dashboard::FinancialBreakdownDialog(window, summaries);
                 }});
    cases.insert("Update defects stage", {[](QWidget *window, Sample &) -> QDialog * {
                     DefectsWorkflowState state;
                     // The stage is the completed one and a handover document with a long file
                     // name is attached, so the dialog lays out its list of documents as well as
                     // its stage. The services are left at their defaults because the row calls
                     // none of them.
                     state.stage = DefectsWorkflowStage::completed;
                     ProjectCompletionEvidence document;
                     document.type = CompletionEvidenceType::clientLetter;
                     document.fileName =
                         QStringLiteral("Client letter confirming practical completion of phase two.pdf");
                     document.storagePath = QStringLiteral("p1/completion-evidence/1-letter.pdf");
                     document.uploadedAt = QDateTime(QDate(2026, 6, 9), QTime(10, 0), Qt::UTC);
                     state.handoverDocuments << document;
                     return new project_records::DefectsWorkflowDialog(window, QStringLiteral("p1"), state, 2,
                                                                       project_records::DefectsWorkflowServices{});
                 }});
    cases.insert("Visit report pack", {[](QWidget *window, Sample &sample) -> QDialog * {
                     // The first record is passed on its own as well as inside the whole list, so
                     // siteVisitSampleRecords() must not be empty and its first entry must be the
                     // visit the pack is for.
                     const QList<ProjectActionItem> records = siteVisitSampleRecords();
                     return new reports::VisitReportPackBuilder(
                         window, reports::VisitPackServices{}, sample.projects.first(), records.first(), records, true);
                 }});
    cases.insert("Upload project document", {[](QWidget *window, Sample &) -> QDialog * {
                     return new reports::ReportHandoverUploadDialog(window, reports::ReportHandoverPickers{});
                 }});
    cases.insert("Move to defects period", {[](QWidget *window, Sample &sample) -> QDialog * {
                     return new project_records::CompletionEvidenceDialog(
                         window, sample.projects.first(), project_records::CompletionEvidenceServices{});
                 }});
    cases.insert("Report planning basis", {[](QWidget *window, Sample &) -> QDialog * {
                     return new reports::ReportPlanningBasisDialog(
                         window, reports::ReportPeriod{QDate(2026, 1, 1), QDate(2026, 12, 15)},
                         reports::PlanningTargets());
                 }});
    cases.insert("Remove team member", {[](QWidget *window, Sample &sample) -> QDialog * {
                     return new RemoveMemberDialog(sample.members.first(), window);
                 }});
    cases.insert("Add your team", {[](QWidget *window, Sample &) {
                     // The function that shows this dialog returns a task instead of a dialog,
                     // which is why started() has to find it by object name. The other cases
                     // written this way depend on their names in the same manner.
                     return started(window, settings::showTeamPromptDialog(window), "teamPromptDialog");
                 }});
    cases.insert("Request account deletion", {[](QWidget *window, Sample &) {
                     return started(window, settings::showAccountDeletionDialog(window, true), "accountDeletionDialog");
                 }});
    cases.insert("Request received", {[](QWidget *window, Sample &) {
                     return started(window,
                                    settings::showAccountDeletionReceivedDialog(window, true, "support@pellorin.app"),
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
                     // One picture is wide (320 by 200) and one is tall (200 by 320), so the
                     // thumbnails have to cope with both shapes.
                     rfi.photoUrls = {layoutPictureDataUrl(320, 200), layoutPictureDataUrl(200, 320)};
                     // An attached document is not a field of the record: it is an entry in the
                     // journal, told from the others by its "type". The keys are written as the
                     // editor is to find them, so they must change along with whatever reads them.
                     QCborMap evidence;
                     evidence.insert(QStringLiteral("type"), QStringLiteral("rfi-evidence"));
                     evidence.insert(QStringLiteral("file_name"), QStringLiteral("Riser penetration test report.pdf"));
                     evidence.insert(QStringLiteral("storage_path"), QStringLiteral("p1/action-r1/1-report.pdf"));
                     evidence.insert(QStringLiteral("uploaded_at"), QStringLiteral("2026-03-02T09:30:00Z"));
                     rfi.clientJournal = {evidence};
                     // No lists and default services are enough, because the row draws the editor,
                     // measures it and rejects it without saving.
                     return new project_records::ActionEditDialog(window, rfi, {}, {}, QStringLiteral("dd/MM/yy"),
                                                                  project_records::ActionEditorServices());
                 }});
    cases.insert("Record editor, site survey", {[](QWidget *window, Sample &) -> QDialog * {
                     ProjectActionItem survey;
                     survey.id = QStringLiteral("s1");
                     survey.projectId = QStringLiteral("p1");
                     survey.category = QStringLiteral("Site survey");
                     survey.reference = QStringLiteral("SS-003");
                     survey.title = QStringLiteral("Existing ceiling void, north corridor");
                     // The survey's sketch travels in the journal too, as a data URL under its own
                     // key in an entry of a different type from the document entry of the case
                     // above.
                     QCborMap meta;
                     meta.insert(QStringLiteral("type"), QStringLiteral("site-survey-meta"));
                     meta.insert(QStringLiteral("sketch_image"), layoutPictureDataUrl(280, 200));
                     survey.clientJournal = {meta};
                     return new project_records::ActionEditDialog(window, survey, {}, {}, QStringLiteral("dd/MM/yy"),
                                                                  project_records::ActionEditorServices());
                 }});
    cases.insert("Photo markup", {[](QWidget *window, Sample &) -> QDialog * {
                     return new project_records::DesktopPhotoMarkupDialog(window, layoutPictureDataUrl(400, 300),
                                                                          QStringLiteral("Survey sketch"));
                 }});
    cases.insert("Site photo markup", {[](QWidget *window, Sample &) {
                     return started(window, site::showMobilePhotoMarkupSheet(window, layoutPictureDataUrl(400, 300)),
                                    "mobilePhotoMarkupDialog");
                 }});
    cases.insert("Plan location picker", {[](QWidget *window, Sample &) -> QDialog * {
                     ProjectActionItem drawing;
                     drawing.id = QStringLiteral("d1");
                     drawing.title = QStringLiteral("Level 2 general arrangement");
                     // At 1400 by 1000 the drawing is larger than the two smaller windows, so
                     // there the picker cannot show it at its own size and has to scale or scroll
                     // it.
                     drawing.photoUrls = {layoutPictureDataUrl(1400, 1000)};
                     return new project_records::PlanLocationPickerDialog(window, drawing, QPointF(0.4, 0.5),
                                                                          QColor(0xFF14B8A6));
                 }});
    cases.insert("Weekly projects", {[](QWidget *window, Sample &) -> QDialog * {
                     const ResourcePlanSample sample = resourcePlanSample();
                     // The weeks are worked out from the day of the run, so the dates in this
                     // dialog change from run to run. The case needs at least one person in the
                     // result and at least three weeks for that person, as it takes first() and
                     // then at(2).
                     const QList<ResourcePersonLoad> loads =
                         resourceLoads(sample.rows, resourceWeeks(QDate::currentDate()), ResourceRole::siteManager,
                                       resourceAvailableNames(sample.staff, ResourceRole::siteManager), sample.leave);
                     const ResourcePersonLoad &person = loads.first();
                     return new resource_plan::ResourceWeekDetailDialog(
                         person, person.weeks.at(2),
                         resourceWeekCandidates(sample.staff, ProjectStaffRole::siteManager, person.name), sample.rows,
                         true, window);
                 }});
    cases.insert("Allocate project", {[](QWidget *window, Sample &) -> QDialog * {
                     MasterProgrammeProjectRow covered = resourcePlanSample().rows.first();
                     // Two cover periods for one person with a gap between them: days 0 to 9 and
                     // days 20 to 29, counted from the project's start. They hang on the start
                     // date, so they move with the sample.
                     covered.siteManagerCoverPeriods = {
                         {QStringLiteral("Sam Lee"), covered.start, covered.start.addDays(9)},
                         {QStringLiteral("Sam Lee"), covered.start.addDays(20), covered.start.addDays(29)}};
                     // The sample is fetched again to have a list that can be changed, and its
                     // first row is replaced by the covered copy. The other rows stay as the
                     // sample gives them.
                     QList<MasterProgrammeProjectRow> rows = resourcePlanSample().rows;
                     rows.first() = covered;
                     return new resource_plan::DirectResourceAllocationDialog(QStringLiteral("Priya Chandrasekaran"),
                                                                              ResourceRole::siteManager, rows, window);
                 }});
    cases.insert("Annual leave", {[](QWidget *window, Sample &) -> QDialog * {
                     const resource_plan::AnnualLeaveInputs inputs = resourcePlanLeaveInputs();
                     // The last entry of the sample's leave is the one shown, here and in the next
                     // case, so the list must not be empty and its last entry should stay one
                     // worth drawing.
                     return new resource_plan::AnnualLeavePlanDialog(inputs, {inputs.allLeave.last()}, window);
                 }});
    cases.insert("Add annual leave", {[](QWidget *window, Sample &) -> QDialog * {
                     const resource_plan::AnnualLeaveInputs inputs = resourcePlanLeaveInputs();
                     return new resource_plan::AnnualLeavePeriodDialog(inputs, inputs.allLeave.last(), window);
                 }});
    cases.insert("Programme defaults", {[](QWidget *window, Sample &sample) -> QDialog * {
                     // The dialog reads through the sample's container, which dialogs() fills by
                     // calling install() before it runs the opener.
                     return new planner::ProgrammeDefaultsDialog(sample.container, window);
                 }});
    cases.insert("Review imported programme", {[](QWidget *window, Sample &) -> QDialog * {
                     QString text;
                     // Makes sixteen one-week lines for the real parser. The first reads "1 Level
                     // 0 partitions, ... 5 days Mon 05/01/26 09/01/26" and the last starts on
                     // 20/04/26. Steps of seven days from a Monday keep the "Mon" in the text
                     // true, and four days on is the Friday.
                     for (int i = 0; i < 16; ++i) {
                         const QDate start = QDate(2026, 1, 5).addDays(7 * i);
                         text += QStringLiteral("%1 Level %2 partitions, ceilings and decoration to the east wing "
                                                "5 days Mon %3 %4\n")
                                     .arg(i + 1)
                                     .arg(i % 4)
                                     .arg(start.toString("dd/MM/yy"), start.addDays(4).toString("dd/MM/yy"));
                     }
                     return new planner::ProgrammePdfImportReviewDialog(
                         "Harbourside Medical Centre programme revision C.pdf", planner::parseExtractedText(text, "p1"),
                         window);
                 }});
    cases.insert("Programme print options", {[](QWidget *window, Sample &) -> QDialog * {
                     programme_print::ProgrammePrintSheetInputs inputs;
                     inputs.revision = QStringLiteral("Rev C");
                     inputs.contentLabel = QStringLiteral("Mechanical and electrical services · Level 2 fit-out");
                     inputs.titleDefaults.projectManagerTitle = QStringLiteral("Contracts Manager");
                     inputs.project.id = QStringLiteral("p1");
                     // The names and the address are long, and the project's name holds a slash,
                     // so the sheet's fields and labels are tried with text that does not fit
                     // easily. A single task gives the programme its start and end.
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
                     return new programme_print::ProgrammePrintOptionsSheet(window, inputs);
                 }});
    cases.insert("Progress Report", {[](QWidget *window, Sample &sample) -> QDialog * {
                     reports::ProgressReportInputs inputs;
                     inputs.project = sample.projects.first();
                     inputs.project.projectStartDate = QDate(2026, 3, 2);
                     inputs.project.siteAddress = QStringLiteral("Unit 4, Harbourside Business Park, Quay Road");
                     inputs.project.projectManagerName = QStringLiteral("Alexandra Whitfield-Brown");
                     inputs.titleDefaults.projectManagerTitle = QStringLiteral("Contracts Manager");
                     // Three records raised on 1 March and due on 5 March. The sheet's clock
                     // stands at 15 March, so they are ten days past due whenever the test is run.
                     for (int i = 0; i < 3; ++i) {
                         ProjectActionItem rfi;
                         rfi.id = QStringLiteral("layout-rfi-%1").arg(i);
                         rfi.reference = QStringLiteral("RFI-%1").arg(i + 1);
                         rfi.category = QStringLiteral("RFI");
                         rfi.title =
                             QStringLiteral("Confirm the fire-stopping detail at the level 2 riser penetrations");
                         // The parse result is dereferenced without a check, which holds because
                         // the text is a literal in a form that parses. Keep it a valid date when
                         // changing it.
                         rfi.raisedAt = *Instant::parse(QStringLiteral("2026-03-01"));
                         rfi.dueAt = *Instant::parse(QStringLiteral("2026-03-05"));
                         inputs.records << rfi;
                     }
                     ProgrammeTask frame;
                     frame.taskName = QStringLiteral("Frame");
                     frame.startDate = QDate(2026, 3, 2);
                     frame.endDate = QDate(2026, 9, 30);
                     inputs.programmeTasks = {frame};
                     reports::ProgressReportSheetServices services;
                     services.loadDraft = layoutNoProgressDraft;
                     // A fixed clock: with the real one the sheet's dates, and which records are
                     // overdue, would depend on the day of the run.
                     services.now = [] { return QDateTime(QDate(2026, 3, 15), QTime(9, 0)); };
                     return new reports::ProgressReportOptionsSheetDialog(window, inputs, std::nullopt, services);
                 }});
    cases.insert("Review Project Evidence Report", {[](QWidget *window, Sample &sample) -> QDialog * {
                     reports::EvidenceReviewInputs inputs;
                     inputs.project = sample.projects.first();
                     inputs.project.projectName = QStringLiteral("Harbourside Business Park - Phase 2 Fit-Out");
                     inputs.project.projectStartDate = QDate(2026, 3, 2);
                     // Ten records, alternating between two categories, each with its own company.
                     // The days claimed run from 1 to 10, 55 together. The company names hold an
                     // "&", which a label or button can swallow as a shortcut mark, so the
                     // legibility check has something to find.
                     for (int i = 0; i < 10; ++i) {
                         ProjectActionItem record;
                         record.id = QStringLiteral("layout-evidence-%1").arg(i);
                         record.category = i % 2 ? QStringLiteral("RFI") : QStringLiteral("Action");
                         record.ownerCompany = QStringLiteral("Northern Mechanical & Electrical Services %1").arg(i);
                         record.delayDaysClaimed = i + 1;
                         inputs.records << record;
                     }
                     // One wet day inside the project's time, five days after its start, so the
                     // review has weather to speak of as well as records.
                     reports::ProjectWeatherDay wet;
                     wet.weatherDate = QDateTime(QDate(2026, 3, 7), QTime(0, 0));
                     wet.rainfallMm = 14;
                     inputs.weatherDays = {wet};
                     return new reports::AdjudicationReportReviewSheet(window, inputs);
                 }});
    cases.insert("Weather and Rainfall Report", {[](QWidget *window, Sample &sample) -> QDialog * {
                     reports::WeatherSheetSubject subject;
                     subject.project = sample.projects.first();
                     subject.project.projectStartDate = QDate(2026, 3, 2);
                     subject.project.siteAddress = QStringLiteral("Unit 4, Harbourside Business Park, Quay Road");
                     subject.thresholds = {3, 3, 23};
                     reports::WeatherReportSheetServices services;
                     services.listDays = layoutWeatherDays;
                     // Today is the last of the recorded days, so the sheet's period can end on a
                     // day that has weather.
                     services.today = [] { return QDate(2026, 3, 15); };
                     auto *sheet = new reports::WeatherReportSheetDialog(window, subject, services);
                     // The dialog is not loaded by its constructor alone, so the case starts it.
                     // The days come from a coroutine that does not suspend, so no real wait for
                     // data is involved.
                     sheet->load();
                     return sheet;
                 }});
    cases.insert("Report pack", {[](QWidget *window, Sample &sample) -> QDialog * {
                     site::ReportPackSubject subject;
                     subject.project = sample.projects.first();
                     subject.visit.id = QStringLiteral("visit-12");
                     subject.visit.title = QStringLiteral("Week 12 - Progress meeting - 28/10/2026");
                     subject.visit.raisedAt = *Instant::parse(QStringLiteral("2026-10-28"));
                     QList<site::ReportPackOption> options;
                     // The fixed options are worked out from this project and visit, and one for a
                     // group of captures is added below. The diary it names is from 27 October,
                     // the day before the visit, so the pack mixes items of different dates.
                     for (const site::ReportPackOptionInfo &info :
                          site::fixedReportPackOptions(subject.project, subject.visit, false, 3)) {
                         options.append({info, {}});
                     }
                     options.append({site::captureGroupReportPackOption(
                                         subject.project, subject.visit, QStringLiteral("diary-"),
                                         QStringLiteral("2026-10-27"), QStringLiteral("Daily Site Diary"),
                                         QDate(2026, 10, 27), QStringLiteral("Live Daily Site Diary PDF")),
                                     {}});
                     // The form gets shared objects that it can hold after this function has
                     // returned. The optional inside the last one is empty: no progress report has
                     // been prepared yet.
                     auto *form = new site::MobileReportPackSheet(
                         std::make_shared<site::ReportPackServices>(), subject, options,
                         {QStringLiteral("site-notes"), QStringLiteral("photo-log"), QStringLiteral("progress")}, true,
                         std::make_shared<std::optional<reports::ProgressReportPack>>());
                     return new site::MobileBottomSheetShell(window, QStringLiteral("folder"), QColor(0xFFFACC15),
                                                             QStringLiteral("Report Pack"), form);
                 }});
    cases.insert("Progress report questions", {[](QWidget *window, Sample &sample) -> QDialog * {
                     reports::ProgressReportPack pack;
                     pack.project = sample.projects.first();
                     // The period runs for seven days, 22 to 28 October counting both ends, and
                     // ends on the date written in the reference.
                     pack.reportStartDate = QDate(2026, 10, 22);
                     pack.reportEndDate = QDate(2026, 10, 28);
                     pack.reportReference = QStringLiteral("PR - 28/10/2026");
                     pack.preparedBy = QStringLiteral("Alexandra Montgomery-Whitfield");
                     pack.clientName = QStringLiteral("Harbourside Health Trust Estates Team");
                     pack.summary = QStringLiteral("The frame is complete and the envelope is under way.");
                     auto *form = new site::MobileProgressReportQuestionnaire(pack);
                     return new site::MobileBottomSheetShell(window, QStringLiteral("picture_as_pdf"),
                                                             QColor(0xFF6C63FF), QStringLiteral("Progress Report"),
                                                             form);
                 }});
    // As the tender portfolio opens it: nothing typed, no anticipated dates yet.
    cases.insert("Add external tender", {[](QWidget *window, Sample &) -> QDialog * {
                     preconstruction::ExternalTenderEntry defaults;
                     // The return date is set four weeks on from the day of the run, at 17:00, so
                     // it lies in the future whenever the test is run; the date shown changes with
                     // the run.
                     defaults.returnAt = QDateTime(QDate::currentDate().addDays(28), QTime(17, 0));
                     return new preconstruction::ExternalTenderDialog(
                         window, defaults, {QDate(2026, 8, 29), QDate(2030, 1, 1)}, preconstruction::LeadDatePicker());
                 }});
    cases.insert("Add snag list", {[](QWidget *window, Sample &sample) -> QDialog * {
                     return new site::MobileBottomSheetShell(
                         window, QStringLiteral("checklist"), QColor(0xFF6C63FF), QStringLiteral("Add snag list"),
                         new site::MobileSnagListStartSheet(sample.projects.first()));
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
                     // The editor gets the drawing as well as the snag, so it is laid out with a
                     // plan to choose, an existing picture and a long title to edit.
                     auto *form = new site::MobileSnagEditorSheet(site::SiteSnagServices{}, sample.projects.first(),
                                                                  {drawing}, preset, snag);
                     // The save button is handed to the shell as a widget apart from the form. It
                     // is shown here because inspect() skips hidden children, and a hidden
                     // button's size and place would go unchecked.
                     form->saveButton()->show();
                     return new site::MobileBottomSheetShell(window, QStringLiteral("checklist"), QColor(0xFF6C63FF),
                                                             QStringLiteral("Update Snag"), form, form->saveButton());
                 }});
    cases.insert("Variation Status", {[](QWidget *window, Sample &sample) -> QDialog * {
                     site::VariationEditorServices services;
                     // The watcher answers before it returns, with a manager of workspace "w1", so
                     // the editor knows who is using it as soon as it subscribes. No later change
                     // is sent.
                     services.watchMember = [](QObject *, std::function<void(std::optional<WorkspaceMember>)> told) {
                         WorkspaceMember member;
                         member.companyRole = CompanyRole::manager;
                         member.workspaceId = QStringLiteral("w1");
                         told(member);
                     };
                     Project project = sample.projects.first();
                     // Must be the same id as the member's above; with two different ids the
                     // manager would not be a member of this project's workspace.
                     project.workspaceId = QStringLiteral("w1");
                     site::MobileVariationStatus status;
                     status.index = 0;
                     status.title = QStringLiteral("Additional fire-stopping to riser cupboards on levels 2 to 5");
                     status.reference = QStringLiteral("VAR-12");
                     status.requestedBy = QStringLiteral("Architect / Main contractor");
                     status.requestedDate = QStringLiteral("04 Mar 2026");
                     // An approved status with a client's answer and its time, so the editor also
                     // lays out the lines that an unanswered variation would leave empty.
                     status.status = QStringLiteral("Approved");
                     status.clientResponder = QStringLiteral("Cleo Client");
                     status.clientRespondedAt = Instant::parse(QStringLiteral("2026-03-06T10:30:00Z"));
                     VariationResourceEstimate estimate;
                     estimate.items = {VariationResourceItem{
                         VariationResourceType::labour, QStringLiteral("Fire-stopping operative"), 2, 8, {}, {}}};
                     auto *form = new site::MobileVariationStatusEditor(services, project, status, estimate);
                     form->saveButton()->show();
                     return new site::MobileBottomSheetShell(window, QStringLiteral("swap_horiz"), QColor(0xFFF472B6),
                                                             QStringLiteral("Variation Status"), form,
                                                             form->saveButton());
                 }});
    cases.insert(
        "Price Variation", {[](QWidget *window, Sample &sample) -> QDialog * {
            auto remote = std::make_shared<FakeCommercialRemote>();
            // The answer the fake remote gives to a call. Quantities and rates are strings, as in
            // "16" and "42.50". The two items come to 16 x 42.50 = 680 and 12 x 18 = 216, so 896
            // together. There is one variation, the one that rowIndex 0 below points at.
            remote->rpcAnswer = QJsonDocument::fromJson(R"({"__pellorin_read_revision":"r",
                         "variations":[{"id":1,"description":"Additional fire-stopping to riser cupboards",
                         "breakdown_items":[{"id":"a","category":"Labour","description":"Fire-stopping operative",
                         "quantity":"16","unit":"hours","rate":"42.50"},
                         {"id":"b","category":"Materials","description":"Intumescent sealant and batts",
                         "quantity":"12","unit":"tubes","rate":"18"}]}]})")
                                    .object();
            site::VariationEditorServices services;
            // The real storage class over the fake remote and a store in memory, so the sheet's
            // load goes through the same reading code as in the app without reaching a server or a
            // disk.
            services.storage = std::make_shared<CommercialStatementStorage>(remote, CommercialMemoryStore().store());
            site::PricingInputs inputs;
            inputs.projectId = sample.projects.first().id;
            inputs.rowIndex = 0;
            inputs.rowDescription = QStringLiteral("Additional fire-stopping to riser cupboards");
            // The description is the same as in the remote's answer, so the row the sheet opens on
            // and the stored one describe the same work.
            inputs.initialDescription = inputs.rowDescription;
            auto *form = new site::MobileVariationPricingSheet(services, sample.projects.first(), inputs);
            // The opener has to return a dialog and so cannot be a coroutine that awaits load().
            // The load is started and let go, and the shell around the form is built without
            // waiting for it.
            async::detach(form->load(), form, lcSite);
            return new site::MobileBottomSheetShell(window, QStringLiteral("request_quote"), QColor(0xFFF472B6),
                                                    QStringLiteral("Price Variation"), form, form->footer());
        }});
    cases.insert("Defects review", {[](QWidget *window, Sample &) -> QDialog * {
                     DefectsWorkflowState state;
                     state.stage = DefectsWorkflowStage::meetingScheduled;
                     state.scheduledDate = QDate(2026, 3, 5);
                     auto *form = new site::MobileDefectsWorkflowSheet(state);
                     // The accent colour is asked of the form, since the form knows which stage it
                     // shows; the other sheets here pass a fixed one.
                     return new site::MobileBottomSheetShell(window, QStringLiteral("assignment_turned_in"),
                                                             form->accent(), QStringLiteral("Defects review"), form);
                 }});
    cases.insert("Client report link ready", {[](QWidget *window, Sample &sample) -> QDialog * {
                     site::ReportPackSubject subject;
                     subject.project = sample.projects.first();
                     subject.visit.title = QStringLiteral("Week 12 - Progress meeting");
                     return started(window,
                                    site::showClientReportLinkDialog(
                                        window, std::make_shared<site::ReportPackServices>(), subject,
                                        QStringLiteral("https://backend.example.com/functions/v1/"
                                                       "client-report-pack?token=0f6c2d5e8a9b4c1d9e7f3a2b1c0d4e5f"),
                                        true),
                                    "clientReportLinkDialog");
                 }});
    cases.insert("Update Status", {[](QWidget *window, Sample &) -> QDialog * {
                     return new projects::ProjectStatusSheet(ProjectStatus::active, "p1", window);
                 }});
    cases.insert("Add Project", {[](QWidget *window, Sample &sample) -> QDialog * {
                     projects::ProjectFormOptions options;
                     options.workspaceId = "w1";
                     // The services are taken from the sample's container, so this depends on
                     // install() having run; dialogs() does that before it calls an opener.
                     return new projects::ProjectFormSheet(
                         options, projects::ProjectFormSheet::Services::fromContainer(sample.container, window),
                         window);
                 }});
    cases.insert("Edit Project in defects", {[](QWidget *window, Sample &sample) -> QDialog * {
                     projects::ProjectFormOptions options;
                     Project project = sample.projects.first();
                     // With a project in the options the same sheet edits instead of adding. Being
                     // in the defects period with a liability time and a letter of intent value,
                     // this project brings in fields that the plain "Add Project" case need not
                     // show.
                     project.status = ProjectStatus::defectsPeriod;
                     project.defectsLiabilityMonths = 18;
                     project.letterOfIntentValue = 125000;
                     options.project = project;
                     return new projects::ProjectFormSheet(
                         options, projects::ProjectFormSheet::Services::fromContainer(sample.container, window),
                         window);
                 }});
    cases.insert("Enter PO value", {[](QWidget *window, Sample &) -> QDialog * {
                     return new projects::AuthorisedValueDialog(true, 50000.0, 125000.0, window);
                 }});
    cases.insert("Verbal client sign-off", {[](QWidget *window, Sample &) -> QDialog * {
                     return new projects::VerbalCompletionDialog("p1", nullptr, window);
                 }});
    cases.insert("Manual company setup", {[](QWidget *window, Sample &) -> QDialog * {
                     // Null stands in for what the dialog would save through. That is enough
                     // because the row draws and rejects it without pressing a button; a case that
                     // clicks would need real objects here.
                     return new admin::AdminCompanySetupDialog(nullptr, nullptr, window);
                 }});
    cases.insert("Manage subscriber company", {[](QWidget *window, Sample &) -> QDialog * {
                     admin::AdminSubscriberRow row;
                     row.workspaceId = "w1";
                     // The names and addresses are long on purpose, and the company's name holds
                     // an "&", so the fields and headings have to cope with width and with a
                     // character that Qt may read as a shortcut mark.
                     row.companyName = "Harbourside Medical Construction & Refurbishment Partners Ltd";
                     row.firstAdminName = "Christopher Featherstonehaugh";
                     row.firstAdminEmail = "christopher.featherstonehaugh@harbourside-construction.co.uk";
                     row.billingContactName = "Accounts Payable";
                     row.billingContactEmail = "accounts.payable@harbourside-construction.co.uk";
                     row.billingContactPhone = "+44 161 555 0199";
                     row.billingNotes = "Invoiced quarterly in advance; purchase order required on every invoice.";
                     return new admin::AdminEditSubscriberDialog(row, nullptr, window);
                 }});
    cases.insert("Expense or supplier credit", {[](QWidget *window, Sample &) -> QDialog * {
                     // The amounts are in pence: 123456789 is 1,234,567.89 and the tax 24691357 is
                     // 246,913.57, one fifth of it with the odd part dropped. Figures this long
                     // test the width of the fields. The entry is paid, so its payment date has a
                     // value to show.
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
                     return new admin::BusinessRecordDialog(nullptr, false, row, window);
                 }});
    cases.insert("Reserve pot", {[](QWidget *window, Sample &) -> QDialog * {
                     // The same dialog class as in the case above, with true where that one passes
                     // false. The row is a default one made from the last of the standard pots, so
                     // that list must not be empty.
                     return new admin::BusinessRecordDialog(
                         nullptr, true, admin::defaultReservePotRow(admin::standardReservePots().last()), window);
                 }});
    cases.insert("Filing deadline", {[](QWidget *window, Sample &) -> QDialog * {
                     return new admin::FilingDeadlineEditor(
                         nullptr,
                         admin::FilingDeadline{"d1", "other",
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
    // The document is written in memory by Qt's own writer, so the viewer gets a real one-page PDF
    // without a fixture file.
    cases.insert("PDF review", {[](QWidget *window, Sample &) -> QDialog * {
                     QBuffer buffer;
                     buffer.open(QIODevice::WriteOnly);
                     QPdfWriter writer(&buffer);
                     QPainter painter(&writer);
                     painter.drawText(QPointF(200, 200), "Programme");
                     // Ending the painter is what completes the PDF. Read before that, the buffer
                     // would hold a document cut short, so this has to come before buffer.data()
                     // is taken.
                     painter.end();
                     PdfPreviewRequest request;
                     request.bytes = buffer.data();
                     // Neither callback prints or saves; they give the viewer something to call.
                     // They capture nothing, so their coroutines do not rely on this function's
                     // locals.
                     request.onPrint = []() -> QCoro::Task<bool> { co_return false; };
                     request.onDownload = []() -> QCoro::Task<> { co_return; };
                     return started(window, showPdfReviewPage(window, request), "pdfReviewPage");
                 }});
    cases.insert("Find on this screen", {[](QWidget *window, Sample &) {
                     // Started for its effect and then looked up by name, which is what started()
                     // does for the functions that return a task. A changed object name shows up
                     // as a null dialog.
                     showFindOnScreenDialog(window, {});
                     return window->window()->findChild<QDialog *>("findOnScreenDialog");
                 }});
    cases.insert("Help", {[](QWidget *window, Sample &) {
                     // The commands need a scope to run in. It is made on the heap with the window
                     // passed to it, because the dialog's coroutine goes on after this function
                     // returns and a local scope would be gone by then.
                     auto *scope = new DesktopCommandsScope(nullptr, window);
                     return started(window, scope->runCommand("help"), "helpDialog");
                 }});
    cases.insert("About", {[](QWidget *window, Sample &) {
                     auto *scope = new DesktopCommandsScope(nullptr, window);
                     // Set before the command runs, so the dialog is built in the offline state.
                     // The "Help" case leaves the state as it is.
                     scope->setOffline(true);
                     return started(window, scope->runCommand("about"), "aboutDialog");
                 }});
    cases.insert("Pellorin Updates",
                 {[](QWidget *window, Sample &) -> QDialog * { return new DesktopUpdateDialog(window); }});
    cases.insert("Notifications", {[](QWidget *window, Sample &) {
                     notifications::showAppNotificationsInbox(window);
                     return window->window()->findChild<QDialog *>("notificationsInbox");
                 }});
    cases.insert("Email secure review link", {[](QWidget *window, Sample &) {
                     return started(window,
                                    showReviewEmailDialog(window, QUrl("https://app.pellorin.app/?clientReview=t")),
                                    "reviewEmailDialog");
                 }});
    cases.insert("Link ready to send", {[](QWidget *window, Sample &sample) {
                     // Bound before the link is shared, since sharing may ask for it. It answers
                     // false without doing anything, so the test does not start a mail program on
                     // the machine it runs on.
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
                         // The first page is there once the painter has begun on the writer, so
                         // five calls to newPage() make six pages. A call before the first page as
                         // well would leave a blank sheet and make seven, which would not agree
                         // with the 6 passed below.
                         if (page > 0) {
                             writer.newPage();
                         }
                         painter.drawText(QPointF(300, 300), QStringLiteral("Level %1 plan").arg(page));
                     }
                     // Completes the PDF before its bytes are handed on; without it the sheet
                     // would get an unfinished document.
                     painter.end();
                     return started(window, showDrawingPageSelectionSheet(window, pdf, 6), "drawingPageSelection");
                 }});
    cases.insert("Edit labour type", {[](QWidget *window, Sample &) {
                     return started(window,
                                    labour::showLabourTypeDialog(window, QStringLiteral("Edit labour type"),
                                                                 QStringLiteral("Site Manager"), true),
                                    "labourTypeDialog");
                 }});
    cases.insert("Delete labour type", {[](QWidget *window, Sample &) {
                     return started(window, labour::showDeleteLabourTypeDialog(window, QStringLiteral("Groundworker")),
                                    "deleteLabourTypeDialog");
                 }});
    cases.insert("Labour week", {[](QWidget *window, Sample &) {
                     labour::LabourWeekDialogRequest request;
                     request.roleName = QStringLiteral("Joiner");
                     // 8 June 2026 is a Monday. The week and the date in start below are the same
                     // day and should be changed together.
                     request.week = QDate(2026, 6, 8);
                     request.start = {QDate(2026, 6, 8), 3, {1, 2, 3, 4, 5, 6}};
                     request.extension = true;
                     return started(window, labour::showLabourWeekDialog(window, request), "labourWeekDialog");
                 }});
    cases.insert("Budget rates", {[](QWidget *window, Sample &) {
                     return started(window,
                                    labour::showBudgetRatesDialog(window, QStringLiteral("Site Manager"), {32.5, 8, 0}),
                                    "labourBudgetRatesDialog");
                 }});
    cases.insert("Actual labour", {[](QWidget *window, Sample &) {
                     labour::LabourActualDialogRequest request;
                     request.editing = true;
                     // The hours and the rate are text, as typed into the fields. 37.5 at 24.50
                     // comes to 918.75, the sum that the removal case further down names for the
                     // same person and trade. The agency flag is set and followed by a supplier,
                     // so the fields for hired labour have something to show.
                     request.start = {QDate(2026, 6, 8),
                                      QStringLiteral("Joiner"),
                                      QStringLiteral("Sam Lee"),
                                      QStringLiteral("37.5"),
                                      QStringLiteral("24.50"),
                                      true,
                                      QStringLiteral("Northern Labour Supply"),
                                      QStringLiteral("Timesheet 4471")};
                     // The role in start has to be one of these names, or the drop-down would have
                     // no entry for it.
                     request.roleNames = {QStringLiteral("Site Manager"), QStringLiteral("Joiner")};
                     // A fixed today, two days after the entry's date, keeps the entry in the past
                     // whatever day the test is run.
                     request.today = QDate(2026, 6, 10);
                     return started(window, labour::showActualLabourDialog(window, request), "labourActualDialog");
                 }});
    cases.insert("Forecast labour", {[](QWidget *window, Sample &) {
                     labour::LabourForecastDialogRequest request;
                     request.start = {QDate(2026, 6, 15),
                                      QStringLiteral("Labourer"),
                                      QStringLiteral("2"),
                                      QStringLiteral("40"),
                                      QStringLiteral("18"),
                                      false,
                                      QString(),
                                      QString()};
                     request.roleNames = {QStringLiteral("Site Manager"), QStringLiteral("Labourer")};
                     // The earliest week on offer is the one the entry starts in, so the entry
                     // sits right on the lower end of the allowed dates, and the last day is well
                     // after it.
                     request.firstWeek = QDate(2026, 6, 15);
                     request.lastDay = QDate(2026, 12, 31);
                     return started(window, labour::showForecastLabourDialog(window, request), "labourForecastDialog");
                 }});
    cases.insert("Confirm labour removal", {[](QWidget *window, Sample &) {
                     return started(window,
                                    labour::showConfirmLabourRemovalDialog(
                                        window, QStringLiteral("Delete actual labour entry?"),
                                        QStringLiteral("Remove Sam Lee \u00B7 Joiner \u00B7 \u00A3918.75?")),
                                    "labourRemovalDialog");
                 }});
    cases.insert("Add procurement package", {[](QWidget *window, Sample &) {
                     return started(window, procurement::showAddProcurementPackageDialog(window),
                                    "addProcurementPackageDialog");
                 }});
    cases.insert("Hidden procurement packages", {[](QWidget *window, Sample &) {
                     const QStringList hidden{"Roofing", "Mechanical & electrical services", "Groundworks"};
                     // The callback takes the list by value because the dialog may call it after
                     // this function has returned. It gives the same list back whichever package
                     // was restored, so the dialog's contents do not change.
                     return started(window,
                                    procurement::showHiddenProcurementPackagesDialog(
                                        window, hidden, [hidden](const QString &) { return hidden; }),
                                    "hiddenProcurementPackagesDialog");
                 }});
    cases.insert("CVR risk or opportunity", {[](QWidget *window, Sample &) {
                     CvrRiskOpportunity entry;
                     entry.description = QStringLiteral("Delay to steel frame delivery and crane re-booking");
                     entry.value = 12500;
                     entry.notes = QStringLiteral("Supplier has confirmed a revised date; crane provisionally held.");
                     return started(window,
                                    cvr::showCvrRiskOpportunityDialog(window, entry, CvrRiskOpportunityType::risk),
                                    "cvrRiskDialog");
                 }});
    cases.insert("CVR contra-charge", {[](QWidget *window, Sample &) {
                     CvrRecord record = layoutCvrRecord();
                     // The new form is dereferenced without a test, so layoutCvrRecord() has to
                     // stay a record for which one can be made. A charge runs from one cost line
                     // to another, which is why that record has two.
                     return started(
                         window, cvr::showCvrContraChargeDialog(window, record, *cvr::cvrNewPostingForm(record), false),
                         "cvrPostingDialog");
                 }});
    cases.insert("CVR transfers menu", {[](QWidget *window, Sample &) {
                     return started(window, cvr::showCvrTransfersMenu(window, 3), "cvrTransfersMenuDialog");
                 }});
    cases.insert("CVR transfer register", {[](QWidget *window, Sample &) {
                     // The record is shared because the register's callbacks run after this
                     // function has returned. Each callback holds its own reference, so the record
                     // lives as long as the register can ask for it.
                     auto record = std::make_shared<CvrRecord>(layoutCvrRecord());
                     // One posting of each of three kinds, with the income transfer left without a
                     // note, so the register lays out a row with an empty description beside
                     // filled ones. The line ids are those of layoutCvrRecord().
                     cvr::postCvrBudgetTransfer(*record, "l1", "l2", 2500, "Re-measure of the external works");
                     cvr::postCvrIncomeTransfer(*record, "l2", "l1", 1200, QString());
                     cvr::postCvrContraCharge(*record, "l1", "l2", CvrContraChargeStatus::pending, 480, "Damage");
                     cvr::CvrRegisterAccess access;
                     // Hands out a plain pointer to the shared record. It stays valid while this
                     // function object lives, since the object holds a reference itself.
                     access.record = [record] { return record.get(); };
                     // Removes from the same record that the record callback gives out, so what
                     // the register reads after a removal agrees with what was removed.
                     access.remove = [record](cvr::CvrPostingKind kind, const QString &id) {
                         return cvr::removeCvrPosting(*record, kind, id);
                     };
                     return started(window, cvr::showCvrTransferRegister(window, access), "cvrTransferRegister");
                 }});
    cases.insert("CVR cost history", {[](QWidget *window, Sample &) {
                     auto record = std::make_shared<CvrRecord>(layoutCvrRecord());
                     CvrCostEntry entry;
                     entry.amount = 1840.5;
                     entry.supplier = QStringLiteral("Northern Roofing and Cladding Contractors Ltd");
                     entry.reference = QStringLiteral("INV-20931");
                     entry.notes = QStringLiteral("Second interim valuation, retention held");
                     record->lines[0].addCostEntry(entry);
                     cvr::CvrHistoryAccess access;
                     // Looks the line up again at each call instead of keeping a pointer: a
                     // pointer into the list would go stale if the list moved its elements.
                     access.line = [record] { return &record->lines[0]; };
                     access.record = [record] { return record.get(); };
                     return started(window, cvr::showCvrCostHistory(window, access), "cvrCostHistory");
                 }});
    cases.insert("CVR first-visit set-up", {[](QWidget *window, Sample &) {
                     return started(window, cvr::showInitialCvrSetupDialog(window), "cvrInitialSetupDialog");
                 }});
    cases.insert(
        "CVR duplicate choice", {[](QWidget *window, Sample &) {
            QList<cvr::CvrDuplicateChoice> choices;
            // One long project name and one of four letters, both with the same period end, so the
            // choices are laid out at very different widths.
            for (const QString &name :
                 {QStringLiteral("Harbour View residential and retail scheme phase 2"), QStringLiteral("Quay")}) {
                CvrRecord record = layoutCvrRecord();
                record.periodEnding = QDate(2026, 3, 31);
                choices.append(cvr::CvrDuplicateChoice{name, QStringLiteral("Combined project"), record});
            }
            return started(window, cvr::showCvrDuplicateChoiceDialog(window, choices, true), "cvrDuplicateDialog");
        }});
    cases.insert("Select CVR destination", {[](QWidget *window, Sample &) {
                     ProcurementScheduleRow row;
                     row.trade = QStringLiteral("Roofing");
                     row.companyName = QStringLiteral("Northern Roofing and Cladding Contractors Ltd");
                     return started(
                         window,
                         procurement::showProcurementCvrDestinationDialog(window, StoredCommercialDocument(), row),
                         "procurementCvrDestinationDialog");
                 }});
    cases.insert("Site diary editor", {[](QWidget *window, Sample &) {
                     ProjectActionItem entry;
                     entry.id = QStringLiteral("diary-1");
                     entry.reference = QStringLiteral("DSD-004");
                     entry.category = QStringLiteral("Daily site diary");
                     // A diary's answers are a map inside the journal entry, keyed by question.
                     // One long answer is given, which has to wrap in the editor; the other
                     // questions stay unanswered.
                     entry.clientJournal = {QCborMap{
                         {QStringLiteral("type"), QStringLiteral("daily-site-diary-meta")},
                         {QStringLiteral("answers"),
                          QCborMap{{QStringLiteral("work_carried_out"),
                                    QStringLiteral("Second fix electrics to flats 3 and 4, first fix plumbing to the "
                                                   "communal stair core and snagging of the level 2 corridor")}}}}};
                     Project project;
                     project.id = QStringLiteral("p1");
                     project.projectName = QStringLiteral("Oak Court");
                     return started(window,
                                    site::showMobileDailyDiaryEditor(
                                        window, {}, nullptr, project, {entry},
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
                     // Ties the survey to the drawing by id. The drawing must also be in the list
                     // passed below, since the editor has the id alone to find the plan by.
                     item.linkedCommercialReference = drawing.id;
                     item.photoUrls = {layoutPictureDataUrl(400, 300)};
                     // The journal entry gives the report's title and the place on the plan. Both
                     // coordinates lie between 0 and 1, so the place does not depend on the size
                     // at which the plan is drawn.
                     item.clientJournal = {QCborMap{{QStringLiteral("type"), QStringLiteral("site-survey-meta")},
                                                    {QStringLiteral("report_title"), QStringLiteral("Level 2 survey")},
                                                    {QStringLiteral("location_x"), 0.4},
                                                    {QStringLiteral("location_y"), 0.5}}};
                     Project project;
                     project.id = QStringLiteral("p1");
                     project.projectName = QStringLiteral("Smith House");
                     return started(window,
                                    site::showMobileSiteSurveyEditor(window, {}, nullptr, project, {drawing, item},
                                                                     {QStringLiteral("Site Survey"), QDate(2024, 5, 3)},
                                                                     item),
                                    "siteSurveyEditorSheet");
                 }});
    cases.insert("Set dependency timing", {[](QWidget *window, Sample &) {
                     return started(window,
                                    planner::showDependencyTimingDialog(
                                        window, QStringLiteral("Groundworks & drainage to the east car park"),
                                        QStringLiteral("Steel frame erection"), DependencyType::finishStart,
                                        [](int lag) {
                                            // Shifts the successor's dates by the lag: 0 gives
                                            // Monday 18 to Friday 22 January 2027, and 3 gives 21
                                            // to 25 January. It counts calendar days, so a lag can
                                            // land the work on a weekend.
                                            return QPair<QDate, QDate>(QDate(2027, 1, 18).addDays(lag),
                                                                       QDate(2027, 1, 22).addDays(lag));
                                        }),
                                    "dependencyTiming");
                 }});
    cases.insert("Where should this project start?", {[](QWidget *window, Sample &) {
                     return started(window, dashboard::selectNewProjectDestination(window, false),
                                    "newProjectDestinationDialog");
                 }});
    // The kit's file chooser (a drawing, a logo, a programme PDF): a window of its own.
    cases.insert("Choose a drawing", {[](QWidget *, Sample &sample) -> QDialog * {
                     auto task = chooseFileToOpen(QStringLiteral("Choose a drawing"), sample.folder.path(),
                                                  QStringLiteral("Drawings (*.pdf *.png *.jpg)"));
                     Q_UNUSED(task); // runs on; it ends when the dialog is closed
                     // This dialog is a window of its own and not a child of the view, so
                     // findChild() would not reach it. It must be visible to count, which passes
                     // over a hidden chooser that may still exist.
                     for (QWidget *window : QApplication::topLevelWidgets()) {
                         if (auto *dialog = qobject_cast<QFileDialog *>(window); dialog && dialog->isVisible()) {
                             return dialog;
                         }
                     }
                     // A null return fails the row in dialogs(), which is how a chooser that did
                     // not open is reported.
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
                     // Opens at index 1, the middle one of three, so there is a picture on either
                     // side. The third address has no host, so it cannot be fetched: the gallery
                     // meets a broken picture without the test using the network.
                     return started(
                         window,
                         showSitePhotoGallery(window, {photo, photo, "https:///broken"}, 1, "Level 2 snag photos"),
                         "sitePhotoGallery");
                 }});
    cases.insert(
        "Formal Submission Record", {[](QWidget *window, Sample &) -> QDialog * {
            project_events::EotApplicationRequest request;
            request.event.id = "delay-layout";
            request.event.reference = "EOT-004";
            request.event.title = "Client instruction delayed ceiling works on levels 2 and 3";
            // A date well in the past keeps the event overdue on whatever day the test is run.
            request.event.responseDueDate = QDate(2020, 1, 6); // overdue
            // Two attachments, one with a long name and one with a short one, so the list has to
            // hold both. The storage path is built from the name and is not opened by the row.
            for (const QString &name :
                 {QStringLiteral("EOT-004 letter to the contract administrator.pdf"), QStringLiteral("Reply.pdf")}) {
                project_events::ProjectEventAttachment attachment;
                attachment.fileName = name;
                attachment.storagePath = "p/delay-layout/1-" + name;
                request.event.attachments << attachment;
            }
            request.project.id = "p-layout";
            request.project.proposedHandoverDate = QDate(2026, 9, 1);
            auto *dialog = new project_events::EotApplicationDialog(window, request);
            // Opens the section before the dialog is shown. While it is closed its widgets are
            // hidden, and inspect() would pass over them.
            dialog->panel()->setSectionOpen(project_events::EotLetterEssentialsPanel::Section::assessment, true);
            return dialog;
        }});
    cases.insert("Manage site resources", {[](QWidget *window, Sample &) -> QDialog * {
                     TeamSheetOperative agency;
                     agency.id = QStringLiteral("op-1");
                     agency.name = QStringLiteral("Alexandra Montgomery-Whitfield");
                     agency.jobDescription = QStringLiteral("Scaffolder");
                     // The two people differ in resource type, and with it in the details they
                     // carry: the agency worker has an agency and its address, the manager a
                     // telephone number. The list is thus drawn with both kinds of row.
                     agency.resourceType = QStringLiteral("agency_labour");
                     agency.agencyName = QStringLiteral("Northern Labour Supply");
                     agency.agencyEmail = QStringLiteral("desk@northernlabour.co.uk");
                     TeamSheetOperative manager;
                     manager.id = QStringLiteral("op-2");
                     manager.name = QStringLiteral("Sam Bell");
                     manager.jobDescription = QStringLiteral("Site Manager");
                     manager.resourceType = QStringLiteral("site_manager");
                     manager.contactPhone = QStringLiteral("07700 900123");
                     return new team_plan::ManageOperativesDialog({agency, manager}, {}, window);
                 }});
    cases.insert("Edit site resource", {[](QWidget *window, Sample &) -> QDialog * {
                     TeamSheetOperative agency;
                     agency.id = QStringLiteral("op-1");
                     agency.name = QStringLiteral("Alexandra Montgomery-Whitfield");
                     agency.jobDescription = QStringLiteral("Scaffolder");
                     agency.resourceType = QStringLiteral("agency_labour");
                     agency.agencyName = QStringLiteral("Northern Labour Supply");
                     return new team_plan::OperativeDetailsDialog(agency, QString(), window);
                 }});
    cases.insert("Add site resource", {[](QWidget *window, Sample &) -> QDialog * {
                     // As the user opens it: from "Add site resource" in the list of site resources,
                     // over that list, which stands shorter than the window.
                     auto *list = new team_plan::ManageOperativesDialog({}, {}, window);
                     // The list is opened and waited for first, so the details dialog opens over a
                     // window that has its place on the screen. A list that does not appear gives
                     // null and fails the row.
                     list->open();
                     if (!QTest::qWaitForWindowExposed(list)) {
                         return nullptr;
                     }
                     // The button is looked up by its object name and used without a test, so
                     // renaming it stops this case with a crash, not with a message.
                     list->findChild<QPushButton *>(QStringLiteral("addSiteResource"))->click();
                     team_plan::OperativeDetailsDialog *details = nullptr;
                     // The condition assigns as well as tests: it stores the dialog found and is
                     // true once there is one. It is asked repeatedly, so the dialog need not
                     // exist the moment the click returns.
                     if (!waitFor([&] { return (details = list->findChild<team_plan::OperativeDetailsDialog *>()); },
                                  "the site resource's details dialog to open")) {
                         return nullptr;
                     }
                     return details;
                 }});
    cases.insert("Standard working hours", {[](QWidget *window, Sample &) -> QDialog * {
                     return new team_plan::StandardHoursDialog(TeamSheetHoursSettings(), window);
                 }});
    cases.insert("Allocate training days", {[](QWidget *window, Sample &) -> QDialog * {
                     team_plan::StatusDaysOptions options;
                     options.title = QStringLiteral("Allocate training days");
                     options.saveLabel = QStringLiteral("Save training");
                     options.note = QStringLiteral("Only days not already allocated to a live project can be used.");
                     options.name = QStringLiteral("Alexandra Montgomery-Whitfield");
                     // The selected day has to be among the selectable ones, as 3 is here, so the
                     // dialog shows a chosen day and two free ones.
                     options.selectable = {2, 3, 4};
                     options.selected = {3};
                     return new team_plan::StatusDaysDialog(options, window);
                 }});
    cases.insert("Holiday and sickness", {[](QWidget *window, Sample &) -> QDialog * {
                     ResourceLeavePeriod sick;
                     sick.roleKey = QStringLiteral("siteOperativeSick");
                     sick.personName = QStringLiteral("Sam Bell");
                     sick.startDate = QDate(2026, 6, 10);
                     sick.endDate = QDate(2026, 6, 12);
                     // Copied from the sick leave so that the person stays the same; then the role
                     // key and both dates are replaced. The role key is what tells the two kinds
                     // of leave apart.
                     ResourceLeavePeriod annual = sick;
                     annual.roleKey = QStringLiteral("siteOperative");
                     annual.startDate = QDate(2026, 8, 3);
                     annual.endDate = QDate(2026, 8, 14);
                     return new team_plan::OperativeLeaveDialog(QStringLiteral("Sam Bell"), {annual, sick}, window);
                 }});
    cases.insert("Potential Event Record", {[](QWidget *window, Sample &) -> QDialog * {
                     ProjectActionItem record;
                     record.id = "pe-layout";
                     record.projectId = "p-layout";
                     record.reference = "PE-012";
                     record.title = "Structural steel drawings for the level 3 transfer beams are late";
                     // The details are one text made of headed parts with blank lines between
                     // them. The heading words belong to the stored form of the record, so they
                     // are data here and should not be reworded for style.
                     record.details = "Contract framework: JCT\n\nDescription of matter / risk:\nThe engineer has "
                                      "not issued the revised steel drawings.\n\nThis matter may affect:\n- the "
                                      "Completion Date\n\nPotential impact:\nTwo weeks.\n\nProposed mitigation / "
                                      "action required:\nChase the engineer.";
                     QCborMap letter;
                     // The letter is a journal entry like the documents in the record editor's
                     // case, under a type of its own and with the same three keys for its name,
                     // path and time.
                     letter.insert(QStringLiteral("type"), QStringLiteral("project-event-correspondence"));
                     letter.insert(QStringLiteral("file_name"),
                                   QStringLiteral("PE-012 letter to the employer's agent about the steel.pdf"));
                     letter.insert(QStringLiteral("storage_path"), QStringLiteral("p-layout/pe-layout/1-letter.pdf"));
                     letter.insert(QStringLiteral("uploaded_at"), QStringLiteral("2026-06-05T09:30:00Z"));
                     record.clientJournal = {letter};
                     project_events::EarlyWarningNoticeRequest request;
                     request.project.id = "p-layout";
                     request.project.projectName = "Harbourside Medical Centre";
                     request.initialItem = record;
                     return new project_events::EarlyWarningNoticeDialog(window, request,
                                                                         project_events::EarlyWarningNoticeServices{});
                 }});
    return cases;
}

// ---- the checks ----

QString describeWidget(const QWidget *w) {
    // Stays empty for a widget that is no label, button or line edit; the message then shows empty
    // quotes and the class and object name have to identify it. A line edit is named by its
    // placeholder, not by what was typed.
    QString text;
    if (const auto *label = qobject_cast<const QLabel *>(w)) {
        text = label->text();
    } else if (const auto *b = qobject_cast<const QAbstractButton *>(w)) {
        text = b->text();
    } else if (const auto *edit = qobject_cast<const QLineEdit *>(w)) {
        text = edit->placeholderText();
    }
    // Folds line breaks and runs of spaces into single spaces, so that a problem stays on one line
    // of the output.
    text = text.simplified();
    // A text of up to 48 characters is kept whole. A longer one is cut to 45 and three dots, so it
    // takes 48 as well.
    if (text.size() > 48) {
        text = text.left(45) + "...";
    }
    // Gives, for instance, QPushButton#addPlans "Add plans"; the part with "#" is left out when
    // there is no object name. The three strings go in by one call to arg(), so a "%2" inside the
    // widget's own text is not taken for a place to fill.
    return QStringLiteral("%1%2 \"%3\"")
        .arg(QString::fromLatin1(w->metaObject()->className()),
             w->objectName().isEmpty() ? QString() : "#" + w->objectName(), text);
}

// Writes a size as "900x640", the form that PELLORIN_LAYOUT_SIZE is compared with. It goes into
// row names, picture names and the keys of dataRenderings(), so the form has to stay the same in
// all of them.
QString size(const QSize &s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); }

// Widgets whose insides are Qt's own business.
bool opaque(const QWidget *w) {
    // A plain scroll area is looked into, and so are its subclasses, while other scrolling widgets
    // such as text editors and item views are not. inspect() still checks the room of a widget
    // named here before it stops; a widget placed inside a button is not reached.
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w) ||
           qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QAbstractButton *>(w) ||
           qobject_cast<const QScrollBar *>(w) || qobject_cast<const QAbstractItemView *>(w) ||
           qobject_cast<const QCalendarWidget *>(w) || qobject_cast<const QFileDialog *>(w) ||
           (qobject_cast<const QAbstractScrollArea *>(w) && !qobject_cast<const QScrollArea *>(w));
}

// The room each kind of widget needs for what it shows.
void checkRoom(const QWidget *w, QStringList &problems) {
    // One pixel is forgiven, for rounding. A label that needs 101 and has 100 passes; one that
    // needs 102 is reported.
    constexpr int slack = 1;
    if (const auto *label = qobject_cast<const QLabel *>(w)) {
        // A pill of the sheet is a rounded box around a text: without a text it is an empty box, and
        // one restyled without being told of the change keeps the size of an unstyled label, its
        // padding and border drawn over its text.
        if (label->property("pill").isValid() && label->pixmap().isNull()) {
            if (label->text().trimmed().isEmpty()) {
                problems << describeWidget(w) + QStringLiteral(" is a pill with no text");
            } else if (label->contentsRect() == label->rect()) {
                problems << describeWidget(w) + QStringLiteral(" is a pill drawn without its padding");
            }
        }
        if (label->text().isEmpty() || label->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored) {
            return; // no text, or text the label elides by design
        }
        if (label->wordWrap()) {
            // How high a wrapped text is depends on how wide it may run, so the height is asked
            // for at the width the label really has; sizeHint() would answer for a width of its
            // own choosing. A need of 40 fails on a label 38 high and passes on one of 39.
            const int needed = label->heightForWidth(label->width());
            if (needed > label->height() + slack) {
                problems << QStringLiteral("%1 needs %2 high at %3 wide, has %4")
                                .arg(describeWidget(w))
                                .arg(needed)
                                .arg(label->width())
                                .arg(label->height());
            }
        } else {
            // A label that does not wrap needs its whole hint in both directions: Qt draws what
            // does not fit cut off, without an ellipsis.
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
        // Height is held to the full hint and width to the minimum hint, as buttons and drop-downs
        // may be squeezed below the width they would like. For a line edit the needed width is 0,
        // so its width cannot fail.
        if (hint.height() > w->height() + slack || neededWidth > w->width() + slack) {
            // For a line edit the size printed as needed starts with 0, as in "0x30": it is the
            // height that was too small.
            problems << QStringLiteral("%1 needs %2, has %3")
                            .arg(describeWidget(w), size(QSize(neededWidth, hint.height())), size(w->size()));
        }
    }
}

// True for a widget that sits straight in a scroll area's viewport. The comparison with viewport()
// matters, since an area has other children, such as its scroll bars, whose contents do not
// scroll. A widget without a parent gives false.
bool isScrolledContent(const QWidget *w) {
    const QWidget *viewport = w->parentWidget();
    const auto *area = viewport ? qobject_cast<const QAbstractScrollArea *>(viewport->parentWidget()) : nullptr;
    return area && area->viewport() == viewport;
}

// Checks the widget itself, then its shown children against its own rectangle and against one
// another, and then does the same for each of them. Positions are relative to the parent, which is
// why only siblings are compared. It adds to the list and does not clear it, so a caller that
// inspects again has to clear it first.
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
    // Comes after the two checks above, so a button or drop-down is still measured for room
    // although its inner parts are left alone.
    if (opaque(w)) {
        return;
    }
    QList<const QWidget *> shown;
    for (const QObject *object : w->children()) {
        const auto *child = qobject_cast<const QWidget *>(object);
        // Leaves out child windows, which have their own place on the screen, hidden widgets, and
        // those whose "overlay" property says that they lie over others by design. A widget
        // without that property reads as false and is checked.
        if (!child || child->isWindow() || !child->isVisible() || child->property("overlay").toBool()) {
            continue;
        }
        shown << child;
        // There is no slack here: a child one pixel over the edge is reported. Scrolled content is
        // exempt because it is usually larger than its viewport and partly out of it.
        if (!isScrolledContent(child) && !w->rect().contains(child->geometry())) {
            problems << QStringLiteral("%1 at %2+%3+%4 lies outside its parent %5 (%6)")
                            .arg(describeWidget(child), size(child->size()))
                            .arg(child->x())
                            .arg(child->y())
                            .arg(describeWidget(w), size(w->size()));
        }
    }
    for (int i = 0; i < shown.size(); ++i) {
        // Starting at i + 1 takes each pair once and does not compare a widget with itself.
        for (int j = i + 1; j < shown.size(); ++j) {
            // Widgets that touch do not overlap: one that covers x 0 to 9 and one that starts at x
            // 10 share no pixel.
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

// The colour most of a button's face shows (its edge and corners left out).
QRgb faceColour(const QImage &shown, const QRect &face) {
    // Counts the colours of the face's pixels and gives the commonest, so a caption or an icon
    // does not decide as long as the background covers more.
    QHash<QRgb, int> counts;
    // Cuts four pixels off each side and keeps what lies inside the picture. A face eight pixels
    // wide or less has nothing left; the result is then 0, which no counted colour equals, since
    // those have their alpha set.
    const QRect inner = face.adjusted(4, 4, -4, -4) & shown.rect();
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        for (int x = inner.left(); x <= inner.right(); ++x) {
            // Sets the alpha byte to full, so that two pixels of the same colour are counted as
            // one whatever that byte held.
            ++counts[shown.pixel(x, y) | 0xFF000000u];
        }
    }
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            best = it.key();
            most = it.value();
        }
    }
    return best;
}

// Choices side by side (the checkable buttons of one parent) show which one is chosen: a chosen
// button whose face is the colour of one that is not leaves the user guessing. Check boxes and radio
// buttons show it by their mark, not their face.
QStringList lookAlikeChoices(QWidget *root) {
    // One picture of the whole root serves all the comparisons. Widget coordinates are used as
    // pixel positions in it, which holds while the picture has one pixel for each unit of widget
    // size.
    const QImage shown = root->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QHash<const QWidget *, QList<QAbstractButton *>> groups;
    // Sorts the checkable buttons by parent, as those are what a user sees as one set of choices.
    // Disabled buttons are left out, since being disabled changes their look. A button 30 high
    // counts when 15 of its rows show and not when 14 do.
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        // A button scrolled mostly out of sight shows too little of its face to judge.
        if (button->isCheckable() && button->isVisibleTo(root) && button->isEnabled() &&
            button->visibleRegion().boundingRect().height() * 2 >= button->height() &&
            !qobject_cast<QCheckBox *>(button) && !qobject_cast<QRadioButton *>(button)) {
            groups[button->parentWidget()] << button;
        }
    }
    QStringList problems;
    for (const QList<QAbstractButton *> &group : std::as_const(groups)) {
        // The first checked button stands for the chosen look, and each unchecked one is compared
        // with it. In a group where several may be checked at once the others of them are not
        // used. A group with none checked has nothing to compare.
        const auto chosen = std::find_if(group.cbegin(), group.cend(), [](auto *b) { return b->isChecked(); });
        if (chosen == group.cend()) {
            continue;
        }
        // mapTo() gives the button's corner in the root's coordinates, the ones the picture is in;
        // its own x and y would be relative to its parent.
        const QRgb chosenFace = faceColour(shown, QRect((*chosen)->mapTo(root, QPoint()), (*chosen)->size()));
        for (const QAbstractButton *other : group) {
            // The colours must be exactly equal to count as alike. A chosen face a single shade
            // off passes here, so this finds a state that was not drawn at all, not one that is
            // hard to see.
            if (!other->isChecked() &&
                faceColour(shown, QRect(other->mapTo(root, QPoint()), other->size())) == chosenFace) {
                problems << QStringLiteral("%1 is chosen and %2 is not, but both are drawn %3")
                                .arg(describeWidget(*chosen), describeWidget(other), QColor(chosenFace).name());
            }
        }
    }
    return problems;
}

// A rule between rows (a line frame) is quieter than the text it separates: one drawn at 3:1 or more
// against the ground beside it is drawn in a text's ink, a bright line across the page.
QStringList loudRules(QWidget *root) {
    const QImage shown = root->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QStringList problems;
    // Labels and other framed widgets are QFrames too, so the shape is what picks out the rules. A
    // line painted by a style sheet border or in a paint event has no such shape and is not looked
    // at.
    for (const QFrame *frame : root->findChildren<QFrame *>()) {
        const bool across = frame->frameShape() == QFrame::HLine;
        if ((!across && frame->frameShape() != QFrame::VLine) || !frame->isVisibleTo(root) ||
            frame->visibleRegion().isEmpty()) {
            continue;
        }
        const QRect box(frame->mapTo(root, QPoint()), frame->size());
        // The ground just outside the frame, before it (above a rule across, left of one down).
        const QPoint beside =
            across ? QPoint(box.center().x(), box.top() - 2) : QPoint(box.left() - 2, box.center().y());
        // A rule less than two pixels from the edge of the picture has no ground beside it to
        // compare with, so it is passed over, as is one whose middle is cut off.
        if (!shown.rect().contains(beside) || !shown.rect().contains(box.center())) {
            continue;
        }
        const QRgb ground = shown.pixel(beside);
        // 1 is the ratio of a colour with itself, the lowest there is, so a rule that cannot be
        // told from its ground leaves both values as they are set here.
        double loudest = 1;
        QRgb ink = ground;
        const int length = across ? box.height() : box.width();
        // Walks through the thickness of the frame at its middle, because the frame can be higher
        // than the line drawn in it: in a frame three pixels high the line may be on the second.
        // The loudest pixel found is taken as the rule's ink.
        for (int i = 0; i < length; ++i) {
            const QPoint at =
                across ? QPoint(box.center().x(), box.top() + i) : QPoint(box.left() + i, box.center().y());
            const double ratio = testing::contrastRatio(shown.pixel(at), ground);
            if (ratio > loudest) {
                loudest = ratio;
                ink = shown.pixel(at);
            }
        }
        // A ratio of exactly 3 is reported already. The ratio is printed with one decimal, so a
        // reported rule may read 3.0:1.
        if (loudest >= 3) {
            problems << QStringLiteral("the rule %1 is drawn %2 on %3 (%4:1), as loud as text")
                            .arg(describeWidget(frame), QColor(ink).name(), QColor(ground).name())
                            .arg(loudest, 0, 'f', 1);
        }
    }
    return problems;
}

// The rows of a list (three or more widgets of one class and width side by side in one parent) put
// each part they share at one place: a part a row names once (by its object name) whose start stands
// a pixel or three from where the other rows put it, its end too, is a column that does not line up
// (a part set to the right lines up by its end).
QStringList unevenColumns(QWidget *root) {
    QStringList problems;
    // findChildren() gives the descendants without the root itself, so the root is put in first; a
    // list built straight into the dialog would otherwise be missed.
    QList<QWidget *> parents{root};
    parents += root->findChildren<QWidget *>();
    for (const QWidget *parent : std::as_const(parents)) {
        if (!parent->isVisibleTo(root) || opaque(parent)) {
            continue;
        }
        QHash<QString, QList<const QWidget *>> rows;
        for (const QObject *object : parent->children()) {
            const auto *child = qobject_cast<const QWidget *>(object);
            if (child && !child->isWindow() && child->isVisibleTo(root)) {
                // The key is class and width, as in "QFrame/640". Rows of one list have the same
                // width, so this keeps a heading or a panel of the same class but another width
                // from being taken as one of the rows.
                rows[QString::fromLatin1(child->metaObject()->className()) + QLatin1Char('/') +
                     QString::number(child->width())]
                    << child;
            }
        }
        for (auto group = rows.cbegin(); group != rows.cend(); ++group) {
            if (group.value().size() < 3) {
                continue;
            }
            QHash<QString, QList<int>> places; // a part's start in each row that names it once
            QHash<QString, QList<int>> ends;   // and its end
            for (const QWidget *row : group.value()) {
                QHash<QString, QList<const QWidget *>> named;
                for (const QWidget *part : row->findChildren<QWidget *>()) {
                    // Unnamed parts cannot be matched from row to row. Names that begin with "qt_"
                    // are given by Qt to its own inner widgets, so they say nothing of the
                    // columns.
                    if (!part->objectName().isEmpty() && !part->objectName().startsWith(QLatin1String("qt_")) &&
                        part->isVisibleTo(row)) {
                        named[part->objectName()] << part;
                    }
                }
                for (auto it = named.cbegin(); it != named.cend(); ++it) {
                    // A name that occurs twice in one row is no single column, as it would not be
                    // clear which of the two to compare, so that row gives no place for it.
                    if (it.value().size() == 1) {
                        const QWidget *part = it.value().first();
                        // Taken relative to the row and not to the window, so rows that are
                        // themselves set in by different amounts do not count as uneven. The start
                        // and the end are added together, so both lists have the same keys and
                        // lengths.
                        places[it.key()] << part->mapTo(row, QPoint()).x();
                        ends[it.key()] << part->mapTo(row, QPoint()).x() + part->width();
                    }
                }
            }
            for (auto it = places.cbegin(); it != places.cend(); ++it) {
                // The part has to be found once in at least three rows, not merely in a group of
                // three: a badge that two rows carry says nothing about a column.
                if (it.value().size() < 3) {
                    continue;
                }
                const auto [least, most] = std::minmax_element(it.value().cbegin(), it.value().cend());
                const QList<int> &end = ends.value(it.key());
                const auto [firstEnd, lastEnd] = std::minmax_element(end.cbegin(), end.cend());
                // Starts at 120, 120 and 122 with ends at 200, 200 and 202 are reported: the
                // spread is 2 and the ends differ too. A spread of 6 is not, as it is too large
                // for a near miss. Starts that differ while the ends agree are a column set to the
                // right.
                if (*most != *least && *most - *least <= 3 && *lastEnd != *firstEnd) {
                    problems << QStringLiteral("the rows %1 in %2 put \"%3\" at x %4 to %5")
                                    .arg(group.key(), describeWidget(parent), it.key())
                                    .arg(*least)
                                    .arg(*most);
                }
            }
        }
    }
    return problems;
}

// Faults the legibility check finds that are not fixed yet: each names the page state or dialog
// (a regular expression over the start of the problem: state, "(empty)", size) and a part of the
// problem's text (the widget and what was measured). A problem they match is printed, not failed;
// every other fails. An entry goes when its fault is fixed; the list only shrinks.
struct KnownFault {
    // Searched for in the problem's whole text, so the pattern has to bring its own "^" to hold to
    // the start, where the state and size stand.
    QRegularExpression where;
    // Plain text that must occur somewhere in the problem, not a pattern, so brackets and dots in
    // it mean themselves.
    QString problem;
};

// Built once and then shared, so an entry's index stays the same for the whole run.
// knownFaultsSeen() stores those indexes.
const QList<KnownFault> &knownFaults() {
    static const QList<KnownFault> faults{
        // commercial and company pages
        // at 900x640 the invitation form fills the first screen and the member list starts below it,
        // so the page opens the same with or without members ("TeamAccessPage: member list" shows it)
        {QRegularExpression(QStringLiteral(R"(^TeamAccessPage \(empty\) at 900x640)")),
         QStringLiteral("the rendering over data shows the texts of the empty one")},
    };
    return faults;
}

// The geometry problems, each prefixed with where it was seen.
QStringList placed(const QString &where, const QStringList &problems) {
    // Used for the checks that know nothing of where they run. The prefix is not decoration: the
    // patterns in knownFaults() look for the state and size at the start of a problem. The style,
    // legibility and data checks are given the place and so are not passed through here.
    QStringList prefixed;
    for (const QString &problem : problems) {
        prefixed << where + QStringLiteral(": ") + problem;
    }
    return prefixed;
}

// The known faults this run has met, by their place in knownFaults().
QSet<qsizetype> &knownFaultsSeen() {
    // Lives for the whole run: unexcused() adds to it in many rows and cleanupTestCase() reads it
    // after the last one.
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
            // Both halves must fit, so an entry excuses one kind of fault in one place; a new
            // fault of another kind on the same page still fails.
            if (fault.where.match(problem).hasMatch() && problem.contains(fault.problem)) {
                // The loop goes on after a match, so when two entries fit one problem both are
                // marked as met and neither is listed as out of date at the end.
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
    // May be called with an empty list, as a check's message can be worked out even when the check
    // passes: nothing is then printed, and value(0) gives an empty string where at(0) would stop
    // the program.
    for (const QString &problem : problems) {
        qInfo().noquote() << "problem:" << problem;
    }
    return QStringLiteral("%1 problems, each printed above as \"problem:\"; the first:\n  %2")
        .arg(problems.size())
        .arg(problems.value(0));
}

// Does nothing unless the folder is named. A picture that cannot be written does not fail the row.
// The rows call it before they judge the layout, so a failing page has its picture too.
void saveShot(QWidget *window, const QString &name) {
    const QString folder = qEnvironmentVariable("PELLORIN_LAYOUT_SHOTS");
    if (folder.isEmpty()) {
        return;
    }
    QDir().mkpath(folder);
    QString file = name;
    // Turns each run of other characters into one underscore: "dialog Add Project@900x640" becomes
    // "dialog_Add_Project@900x640". Two states whose names differ in punctuation alone would write
    // to the same picture.
    file.replace(QRegularExpression("[^A-Za-z0-9@-]+"), "_");
    window->grab().save(QDir(folder).filePath(file + ".png"));
}

// ---- what a rendering shows ----

// The pages that do not get the data they read yet, so that their rendering over data shows what
// the empty one shows, or a failure to load: the check below leaves them out. A registered page's
// name stands for its first state; a state of its own is named in full. A page leaves the list when
// its area's source gives it its data (layout_samples_*.cpp); the list only shrinks.
const QSet<QString> &pagesAwaitingData() {
    // Matched against the whole state name. For a state named here dataShownProblems() returns at
    // once, so the layout and legibility checks still hold for it.
    static const QSet<QString> pages{
        // records, design, site, the pipeline and reports
        // the site app's programme screen reads the programme through a source the sample has no
        // stand-in for yet, so it says it could not be loaded
        QStringLiteral("MobileSiteAppPage: programme"),
    };
    return pages;
}

// The texts a user reads in the window: those of the visible labels, buttons, drop-downs, tabs,
// group boxes, headers and the item views' visible cells (what the legibility check reads), and every
// text a widget paints itself (figures and tables drawn in a paintEvent, delegates' cells) where it
// shows; this is the one place that collects them.
QStringList readableTexts(QWidget *window) {
    QStringList texts;
    // Turns text that looks like HTML into what the user reads, so markup does not count as a
    // difference, and folds white space. Empty texts are dropped, so a blank label does not add to
    // the result.
    const auto add = [&texts](const QString &text) {
        const QString plain =
            (Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text).simplified();
        if (!plain.isEmpty()) {
            texts << plain;
        }
    };
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // The visible region is empty for a widget scrolled out of sight, although isVisible() is
        // still true for it. Without this test, texts below the fold would count as shown.
        if (!w->isVisible() || w->visibleRegion().isEmpty()) {
            continue;
        }
        // The order of these tests matters where one class derives from another, since the first
        // that fits is used. A widget that fits none of them can still be read through what it
        // paints, further down.
        if (const auto *label = qobject_cast<const QLabel *>(w)) {
            add(label->text());
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(w)) {
            add(button->text());
        } else if (const auto *box = qobject_cast<const QComboBox *>(w)) {
            add(box->currentText());
        } else if (const auto *group = qobject_cast<const QGroupBox *>(w)) {
            add(group->title());
        } else if (const auto *tabs = qobject_cast<const QTabBar *>(w)) {
            // Takes the titles of the tabs not set hidden, the chosen one or not. A hidden tab
            // keeps its text, so it has to be left out by hand.
            for (int i = 0; i < tabs->count(); ++i) {
                if (tabs->isTabVisible(i)) {
                    add(tabs->tabText(i));
                }
            }
        } else if (const auto *header = qobject_cast<const QHeaderView *>(w); header && header->model()) {
            // Headers are handled before item views because a QHeaderView is itself an item view:
            // in the branch below, its model's cells would be read in place of its titles. A
            // header across takes its sections from the columns, one down the side from the rows.
            const Qt::Orientation across = header->orientation();
            const int count = across == Qt::Horizontal ? header->model()->columnCount() : header->model()->rowCount();
            for (int section = 0; section < count; ++section) {
                if (!header->isSectionHidden(section)) {
                    add(header->model()->headerData(section, across, Qt::DisplayRole).toString());
                }
            }
        } else if (const auto *view = qobject_cast<const QAbstractItemView *>(w); view && view->model()) {
            const QAbstractItemModel *model = view->model();
            const QRect shown = view->viewport()->rect();
            // The limits keep a large model from being walked in full. Rows after the 200th and
            // columns after the 20th are not read here, and neither are the children of a tree's
            // rows, as the walk stays at the root.
            const int rows = qMin(model->rowCount(view->rootIndex()), 200);
            const int columns = qMin(model->columnCount(view->rootIndex()), 20);
            for (int row = 0; row < rows; ++row) {
                for (int column = 0; column < columns; ++column) {
                    const QModelIndex index = model->index(row, column, view->rootIndex());
                    // A cell counts when at least part of its rectangle lies in the viewport, so
                    // rows the user would have to scroll to are not read.
                    if (shown.intersects(view->visualRect(index))) {
                        add(index.data(Qt::DisplayRole).toString());
                    }
                }
            }
        }
    }
    // What is painted counts where it lands in the part of its widget that shows (not scrolled out
    // of sight, not cut away by the painter's clip).
    for (const testing::PaintedText &painted : testing::recordPaintedTexts(window)) {
        const QWidget *w = painted.widget;
        if (!w || !w->isVisible()) {
            continue;
        }
        QRectF box = painted.rect;
        // A null clip means that the painter had none, so the text's whole box counts; cutting
        // with it would leave nothing.
        if (!painted.clip.isNull()) {
            box &= painted.clip;
        }
        // The painted box is in the window's coordinates and the visible region in the widget's
        // own, so the box is moved over. For a widget at (20, 100), text painted at (30, 110) ends
        // up at (10, 10). The box is rounded outwards, so a partly covered pixel is included.
        const QRect local = box.toAlignedRect().translated(-w->mapTo(window, QPoint()));
        if (w->visibleRegion().intersects(local)) {
            add(painted.text);
        }
    }
    return texts;
}

// Words that tell a user the page could not show what it holds.
const QRegularExpression &loadFailureWords() {
    // The two strings are joined into one pattern, and the bar at the end of the first one
    // separates its last choice from the next; dropping it would fuse two phrases. "retry" has to
    // be a whole word, so "retrying" does not count as a failure. The pattern is compiled once.
    static const QRegularExpression failure(
        QStringLiteral(R"(could not be (loaded|found|read|opened)|could not load|couldn't load|needs a connection|)"
                       R"(\bretry\b|try again|access restricted|secure review link required|sign in again)"),
        QRegularExpression::CaseInsensitiveOption);
    return failure;
}

// A rendering as the comparison keeps it: a digest of its pixels and the texts it shows.
struct Rendering {
    // A digest in place of the picture: at 1280 by 800 the pixels take 4,096,000 bytes, the digest
    // 32, and many of these are held at once while the empty rows are awaited.
    QByteArray pixels;
    // A set, so neither the order of the texts nor how often one appears makes a difference. Three
    // rows with the same text look the same as one here.
    QSet<QString> texts;
};

// The state's renderings over data waiting for their empty twins, by state and size.
QHash<QString, Rendering> &dataRenderings() {
    // Filled by the rows over data and emptied by their empty twins, which come later in the same
    // process. Rows run in separate processes would not see each other's entries.
    static QHash<QString, Rendering> renderings;
    return renderings;
}

// That a settled rendering shows what the user came for: no load failure in either rendering
// (an empty page says "nothing yet", never "could not be loaded"), and a rendering over data that
// differs from the empty one in its pixels and in its texts. The data rendering of a state is met
// first (pages_data() gives it before its empty twin), so a run of the empty row alone compares
// nothing.
QStringList dataShownProblems(const QString &state, const PageState &page, bool withData, QWidget *window,
                              const QString &where) {
    // Comes before everything else, so a state on that list is neither searched for failure words
    // nor compared.
    if (pagesAwaitingData().contains(state)) {
        return {};
    }
    QStringList problems;
    const QStringList seen = readableTexts(window);
    // A state made to show a failure is expected to hold these words. In the others one such text
    // is a problem, over data and empty alike.
    if (!page.failureState) {
        for (const QString &text : seen) {
            if (loadFailureWords().match(text).hasMatch()) {
                problems << QStringLiteral("%1: shows a load failure: \"%2\"").arg(where, text);
            }
        }
    }
    if (page.before || page.failureState || page.showsNoData) {
        return problems; // no empty twin, or nothing that would tell the two apart
    }
    // Brought to four bytes a pixel, so the rows of the picture lie end to end. A format with
    // padded rows would put bytes into the digest that are no part of what is seen.
    QImage image = window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const Rendering now{
        QCryptographicHash::hash(QByteArrayView(image.constBits(), image.sizeInBytes()), QCryptographicHash::Sha256),
        QSet<QString>(seen.cbegin(), seen.cend())};
    // The size is part of the key, so a rendering is compared with its twin of the same size.
    // pages() has checked before this that the window kept the size it was given.
    const QString key = state + QLatin1Char('@') + size(window->size());
    if (withData) {
        dataRenderings().insert(key, now);
    } else if (dataRenderings().contains(key)) {
        // take() removes the entry as it reads it, so the store shrinks as the empty rows come
        // through.
        const Rendering full = dataRenderings().take(key);
        // Equal pixels are reported first and alone, since equal texts then follow. The second
        // test finds the quieter case, a page that looks different but says the same, such as one
        // where the data changed nothing but a picture or a colour.
        if (full.pixels == now.pixels) {
            problems << where + QStringLiteral(": the rendering over data is the empty one, pixel for pixel");
        } else if (full.texts == now.texts) {
            problems << where + QStringLiteral(": the rendering over data shows the texts of the empty one");
        }
    }
    return problems;
}

} // namespace

// QtTest calls the private slots: initTestCase() first, init() before each row, and
// cleanupTestCase() last. A slot ending in _data makes the rows for the slot it is named after.
// The checks are free functions that return or add strings, so that a row can gather their
// findings and fail once, at its end.
class TestLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // Has to come first: the page registry is read by the next line and again by pages_data(),
        // and it is this call that fills it.
        prepareApplication(); // the app's locale, look and pages
        QVERIFY(!registeredAppPages().isEmpty());
        // When a check in this function fails, QtTest does not go on to the rows, so a misnamed
        // size stops the run with this message.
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
        // The column names and types have to match the QFETCH lines in pages(), which look them up
        // by name while the test runs and not when it is compiled.
        QTest::addColumn<QString>("state");
        QTest::addColumn<QSize>("windowSize");
        QTest::addColumn<bool>("withData");
        const auto states = pageStates();
        for (auto it = states.cbegin(); it != states.cend(); ++it) {
            // True comes first on purpose. The rows over data for all chosen sizes are made before
            // the empty ones, and rows run in the order they are made, so dataShownProblems()
            // finds the data rendering when the empty twin arrives. Turned round, the comparison
            // would not take place.
            for (const bool withData : {true, false}) {
                if (!withData && it.value().before) {
                    continue; // a state that brings its own data is rendered over it only
                }
                for (const QSize &s : chosenSizes()) {
                    // Gives names such as "TeamAccessPage @900x640" and "TeamAccessPage (empty)
                    // @900x640", which can be passed on the command line to run one row.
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
        // The tables are built anew for each row and looked up by name. The name comes from the
        // same function in pages_data(), so it is there to be found.
        const PageState page = pageStates().value(state);
        // A registered page's first state reads what its sample gives (its first state is named
        // after it).
        const PageSample given = state == page.page ? pageSamples().value(state) : PageSample();
        // Declared before the window, so it is destroyed after it: the window and its page hold on
        // to the sample's container and must go first. Keep the order of the two.
        Sample sample;
        if (!withData) {
            // Emptied before the steps below, which may add to the sample what this page needs.
            // Emptied after them, it could lose what they put in.
            sample.empty();
        }
        if (page.before) {
            // Reached in rows over data alone, as pages_data() makes no empty row for a state with
            // this step.
            page.before(sample);
        }
        // These two steps belong to the first state of a page. For an extra state, given is a
        // default sample and neither runs; such a state brings its data through its own before
        // step.
        if (withData && given.data) {
            given.data(sample);
        } else if (!withData && given.none) {
            given.none(sample);
        }
        if (withData) {
            sample.installRecords();
        }
        // Comes after the sample has been filled and before the page is made, so the page finds
        // its sources in the container from its first read on.
        sample.install();
        // The page in the host's window, under its menu bar, in the height that leaves.
        host::HostWindow window(static_cast<channels::BinaryMessenger *>(nullptr));
        // Attached to the window before the page exists, so a widget of the page can find the
        // container from the moment it is put in.
        state::attachProviderContainer(&window, &sample.container);
        // The app's view as the host makes it, in the host's window, in the app's look.
        QWidget *frame = createAppViewFrame(&window);
        auto *layout = new QVBoxLayout(frame);
        // No margins, so the page gets the whole of the frame and the widths measured are those a
        // user would have.
        layout->setContentsMargins(0, 0, 0, 0);
        window.setAppView(frame);
        // A state's own build wins. Otherwise the page's registered factory is asked, with the
        // arguments of this state; pageStates() has kept out the states that have neither.
        QWidget *view = page.build
                            ? page.build(sample)
                            : appPageFactory(page.page)(AppPageRequest{{}, page.page, page.args, &sample.container});
        QVERIFY(view);
        layout->addWidget(view);
        window.resize(windowSize);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Done once the window is exposed, so that the page has its real size when it is clicked,
        // and before the wait below, since ready describes the page as it is after the act.
        if (page.act) {
            page.act(view, sample);
        }
        // Asked again and again for up to five seconds. When it does not come true the row ends
        // here, and no layout is judged that belongs to a half-loaded page.
        QTRY_VERIFY_WITH_TIMEOUT(page.ready(view), 5000);
        // The first paint a user sees is in an active window (activation repaints in the active
        // colours, which is no late style).
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const QString where = QStringLiteral("%1%2 at %3").arg(state, withData ? "" : " (empty)", size(windowSize));
        // Taken before the picture is saved or anything is measured, as it stands for the first
        // look of the page; the next line compares it with how the page looks later.
        const testing::PaintSnapshot first = testing::firstPaint(&window);
        const QStringList late = testing::lateStyleProblems(&window, first, where);
        // A page whose least size is larger than the window makes the window grow. The checks
        // below would then judge a size that was not asked for, so this ends the row.
        QCOMPARE(window.size(), windowSize);
        saveShot(&window, state + (withData ? "@" : " empty@") + size(windowSize));
        // A page whose data arrives in stages lays out again as each stage lands: what is judged is
        // the layout it settles on, so a fault that stays still fails after the wait.
        QStringList problems;
        QElapsedTimer settling;
        settling.start();
        for (;;) {
            // inspect() adds to the list, so what an earlier pass found has to go first, or a
            // fault that has since settled would be kept.
            problems.clear();
            inspect(&window, problems);
            // Leaves at the first pass without a problem, or after two seconds with what the last
            // pass found. A clean page therefore costs one pass, and the wait is spent on pages
            // that have problems.
            if (problems.isEmpty() || settling.hasExpired(2000)) {
                break;
            }
            // Paced between tries; the loop's own condition is what it waits for.
            QTest::qWait(20);
        }
        // The other checks run once, after the layout has settled, because they grab pictures of
        // the window and would judge a moving page. placed() is given the findings that lack a
        // place; the rest carry it already. The excuses are applied to the joined list.
        problems = unexcused(
            placed(where, problems + lookAlikeChoices(&window) + loudRules(&window) + unevenColumns(&window)) + late +
            testing::legibilityProblems(&window, where) + dataShownProblems(state, page, withData, &window, where));
        QVERIFY2(problems.isEmpty(), qPrintable(reported(problems)));
    }

    void dialogs_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("windowSize");
        // Dialogs get one row for each size and no empty twin: what they show is made up in their
        // own case.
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
        // As in pages(), the sample stands before the window so that it outlives it, and it is
        // installed before an opener can read from its container.
        Sample sample;
        sample.install();
        // Opened over the host's window, as a user meets it: under the window's menu bar.
        host::HostWindow window(static_cast<channels::BinaryMessenger *>(nullptr));
        state::attachProviderContainer(&window, &sample.container);
        QWidget *view = createAppViewFrame(&window);
        window.setAppView(view);
        window.resize(windowSize);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The menus are put in once the window shows.
        QTRY_VERIFY(window.menuBar()->isVisible() && !window.menuBar()->actions().isEmpty());
        // Where the page area lies on the screen, menu bar not included. It is read after the
        // menus are known to be there, as the bar pushes the view down when it appears; read
        // earlier, the room below would come out too large.
        const QRect content(view->mapToGlobal(QPoint()), view->size());
        // Guarded, because a dialog may delete itself when it closes; the pointer then turns to
        // null. The opener gets the view as its parent, though the dialog may attach itself to the
        // window around it.
        QPointer<QDialog> dialog = dialogCases().value(name).open(view, sample);
        QVERIFY(dialog);
        // Some openers return a dialog that is on the screen already and others one that was only
        // built. open() shows it and returns at once, where exec() would hold the test until
        // someone closed it.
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
        // Saved before the checks, so that a dialog that fails has a picture to look at.
        saveShot(dialog, "dialog " + name + "@" + size(windowSize));
        // A framed dialog fits the window's content under its menu bar; a viewer over the whole window
        // (a PDF, photos) fits the window.
        const QSize fits = qobject_cast<const DialogFrame *>(dialog.data()) ? content.size() : windowSize;
        // The dialog's own size counts here, without the frame the window system draws. Being
        // exactly as large as the room is allowed.
        if (dialog->height() > fits.height() || dialog->width() > fits.width()) {
            problems << QStringLiteral("the dialog (%1) is larger than the room it opens in (%2)")
                            .arg(size(dialog->size()), size(fits));
        }
        // A framed dialog takes the height its content needs while the window (and the screen) has
        // it: its content scrolls only when they are too short, less the frame's free edge (48). The
        // window's room is what it has under its menu bar. A
        // panel over a share of the window is sized by the window instead (a size grip, or a height
        // that is not fixed, tells it).
        if (const auto *frame = qobject_cast<const DialogFrame *>(dialog.data());
            frame && !frame->isSizeGripEnabled() && frame->minimumHeight() == frame->maximumHeight() &&
            frame->scrollArea()->verticalScrollBar()->maximum() > 0) {
            // The room is the smaller of the window's content and the screen, less the free edge.
            // With 616 of content it is 616 - 48 = 568, and a frame that scrolls is reported when
            // it is less than 566 high, two pixels being forgiven.
            const int room = qMin(content.height(), dialog->screen()->availableGeometry().height()) - 48;
            if (frame->height() < room - 2) {
                problems << QStringLiteral("the dialog (%1) scrolls its content though the window has room for it")
                                .arg(size(dialog->size()));
            }
        }
        // A framed dialog shows its title at its top, once (the window's title bar is not always
        // there to show it), and opens centred over its window as far as the screen allows, never over
        // the window's menu bar (its top at or below the top of the window's content).
        if (const auto *frame = qobject_cast<const DialogFrame *>(dialog.data())) {
            const QString title = frame->windowTitle().simplified();
            qsizetype shown = 0;
            for (const QLabel *label : frame->findChildren<QLabel *>()) {
                // Adds one for each visible label that reads exactly as the title, spaces aside. A
                // title within a longer text does not count, nor does one scrolled out of sight.
                shown += label->isVisible() && !label->visibleRegion().isEmpty() && label->text().simplified() == title;
            }
            // None means that the title is missing from the dialog's face, two that it is
            // repeated. A dialog without a window title has nothing to look for.
            if (!title.isEmpty() && shown != 1) {
                problems << QStringLiteral("the dialog shows its title \"%1\" %2 times").arg(title).arg(shown);
            }
            const QRect over = window.frameGeometry();
            const QRect screen = dialog->screen()->availableGeometry();
            // Taken with the window system's frame, as is the top below, so that the two can be
            // set against the window's own framed rectangle.
            const int height = dialog->frameGeometry().height();
            // A window from y 0 to 639 has its middle at 319, so a dialog 400 high belongs at 119.
            // The limits keep it on the screen; bottom() is the last row inside, hence the + 1.
            // The inner max keeps the upper limit from falling below the lower one when the dialog
            // is taller than the screen, which std::clamp does not allow.
            const int centred = std::clamp(over.center().y() - height / 2, screen.top(),
                                           std::max(screen.top(), screen.bottom() + 1 - height));
            if (std::abs(dialog->frameGeometry().top() - centred) > 2) {
                problems << QStringLiteral(
                                "the dialog (%1) opens at y %2 where centred over its window it stands at %3")
                                .arg(size(dialog->size()))
                                .arg(dialog->frameGeometry().top())
                                .arg(centred);
            }
            // Together with the centring above this limits how high a framed dialog can be. In the
            // same window, one 600 high belongs at 319 - 300 = 19, which is over a menu bar that
            // ends at 24, although its height alone would fit.
            if (dialog->frameGeometry().top() < content.top()) {
                problems << QStringLiteral("the dialog (%1) opens at y %2, over the window's menu bar (its content "
                                           "starts at y %3)")
                                .arg(size(dialog->size()))
                                .arg(dialog->frameGeometry().top())
                                .arg(content.top());
            }
        }
        // One pass is enough here, with no loop for settling as in pages(): the dialog is judged
        // in the state it is in once it is active.
        inspect(dialog, problems);
        problems << lookAlikeChoices(dialog) << loudRules(dialog) << unevenColumns(dialog);
        problems = unexcused(placed(where, problems) + late + testing::legibilityProblems(dialog, where));
        // Comes before the check, because a failing QVERIFY2 returns from the function at once.
        // Closing the dialog also lets the coroutine that opened it come to its end while the
        // sample is still there.
        dialog->reject();
        QVERIFY2(problems.isEmpty(), qPrintable(reported(problems)));
    }
};

// The class is declared in a source file and not in a header, so the output of moc for it has to
// be included after the class, as the line below does; without it the Q_OBJECT parts would not
// link.
PELLORIN_TEST_MAIN(TestLayout)
#include "test_layout.moc"
