// The layout test's project records and reports: the record register and its sections, the health
// check, the delay log, the reports pages, the pipeline and the portfolio review, and the client's
// review of a project's records.

#include "layout_sample.h"

#include "features/action_log/data/action_log_providers.h"
#include "features/health/data/checklist_templates_providers.h"
#include "features/health/data/health_check_providers.h"
#include "features/health/domain/health_standards.h"
#include "features/intelligence/presentation/intelligence_page.h"
#include "features/records/presentation/client_review_page.h"
#include "features/records/presentation/project_actions_page.h"
#include "features/reports/data/portfolio_performance_providers.h"
#include "features/reports/domain/site_visit_selection.h"
#include "features/reports/presentation/portfolio_performance_page/portfolio_review_view.h"
#include "features/reports/presentation/site_visit_history.h"
#include "model/projects/domain/project_status.h"
#include "model/records/data/project_action_items_providers.h"
#include "model/report_log/data/report_export_log.h"
#include "core/values/canonical_json.h"
#include "picture_data.h"
#include "../features/intelligence/pipeline_fixtures.h"

#include <QJsonObject>

namespace layoutsamples {

namespace recordsarea {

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

// ---- the client review page, over a fake link ----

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
// (one with an answer on record) and the project with a long name and address; `empty` keeps the
// project and no records.
QCoro::Task<ActionReviewPayload> layoutReviewPayload(bool empty) {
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
    if (empty) {
        records.clear();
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

QWidget *layoutReviewPage(const QString &type, const Sample &sample) {
    ClientReviewServices services;
    const bool empty = sample.isEmpty;
    services.loadPayload = [empty](QString, QString) { return layoutReviewPayload(empty); };
    services.signedIn = [] { return false; };
    services.classify = classifyReviewLoadFailure;
    return new ProjectActionsClientReviewPage({QStringLiteral("p1"), QStringLiteral("token"), type, std::nullopt},
                                              std::move(services));
}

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

// 60 issued PDFs of project p1 over a fortnight, of five types with long titles and references,
// kept on this computer: revisions, supersessions, periods, fingerprints and both copy states.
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

// The portfolio review over a company's tenders, leads and projects with long names.
void installPortfolioSample(Sample &sample) {
    PortfolioPerformanceData data;
    const QStringList statuses{"estimating", "submitted", "won", "lost", "withdrawn", "approved_to_contact"};
    for (int i = 0; i < 14; ++i) {
        PreconstructionTenderSummary tender;
        tender.id = QStringLiteral("t%1").arg(i);
        tender.name = i == 0 ? QStringLiteral("Harbourside Medical Centre Refurbishment & Extension Phase Two")
                             : QStringLiteral("Tender %1").arg(i);
        tender.client = i % 3 ? QStringLiteral("Northgate Academies Trust & Partners") : QStringLiteral("Quay Estates");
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
}

// The area's registered pages by name. A page not listed renders with no arguments over the
// company's data and empty; one still waiting for its data is listed in the test's
// pagesAwaitingData() until it is given it here.
QMap<QString, PageSample> pageSamples() {
    QMap<QString, PageSample> samples;
    // The reports chooser lists what can be made; it reads nothing.
    samples.insert(QStringLiteral("ReportsPage"), PageSample{.showsNoData = true});
    return samples;
}

QMap<QString, PageState> extraStates() {
    QMap<QString, PageState> states;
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
    // A project that cannot be read: the page says so, as it must.
    PageState setupUnreadable{"ProjectModuleSetupPage", {{"id", "missing"}, {"module", "variations"}}, {}, {}};
    setupUnreadable.failureState = true;
    states.insert("ProjectModuleSetupPage: project unreadable", setupUnreadable);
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
    PageState workspaceUnreadable{"ProjectWorkspacePage", {{"id", "missing"}}, {}, {}};
    workspaceUnreadable.failureState = true;
    states.insert("ProjectWorkspacePage: unreadable", workspaceUnreadable);
    for (const QString &type : {QStringLiteral("snag"), QStringLiteral("trade-snag"), QStringLiteral("rfi")}) {
        PageState review{{}, {}, {}, {}};
        review.build = [type](Sample &sample) { return layoutReviewPage(type, sample); };
        states.insert("ProjectActionsClientReviewPage: " + type + " review", review);
    }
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
    const auto snagPage = [](Sample &) -> QWidget * {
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
    const auto surveyPage = [](Sample &) -> QWidget * {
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
    states.insert("PortfolioPerformancePage: review",
                  {"PortfolioPerformancePage", {}, installPortfolioSample, {}, [](QWidget *page) {
                       return page->findChild<PortfolioReviewView *>() != nullptr && !anyVisible<PellorinSpinner>(page);
                   }});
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
        pipeline.build = [shown](Sample &) {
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
    noLeads.build = [](Sample &) { return new IntelligencePage(true, true); };
    states.insert("IntelligencePage: live, nothing recorded", noLeads);
    return states;
}

} // namespace recordsarea

QMap<QString, PageSample> recordsPageSamples() { return recordsarea::pageSamples(); }
QMap<QString, PageState> recordsStates() { return recordsarea::extraStates(); }

} // namespace layoutsamples
