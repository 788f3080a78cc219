// The layout test's project records and reports: the record register and its sections, the health
// check, the delay log, the reports pages, the pipeline and the portfolio review, and the client's
// review of a project's records.

#include "layout_sample.h"

#include "features/action_log/data/action_log_providers.h"
#include "features/health/data/checklist_templates_providers.h"
#include "features/health/data/health_check_providers.h"
#include "features/health/domain/health_standards.h"
#include "features/preconstruction/presentation/intelligence_page.h"
#include "features/project_records/presentation/client_review_page.h"
#include "features/project_records/presentation/project_actions_page.h"
#include "features/reports/data/portfolio_performance_providers.h"
#include "features/reports/domain/site_visit_selection.h"
#include "features/reports/presentation/portfolio_performance_page/portfolio_review_pieces.h"
#include "features/reports/presentation/portfolio_performance_page/portfolio_review_view.h"
#include "features/reports/presentation/site_visit_history.h"
#include "model/labour/domain/project_labour_model.h"
#include "model/preconstruction/data/preconstruction_providers.h"
#include "model/preconstruction/domain/retained_record.h"
#include "model/projects/domain/project_status.h"
#include "model/records/data/design_providers.h"
#include "model/records/data/project_action_items_providers.h"
#include "model/report_log/data/report_export_log.h"
#include "core/values/canonical_json.h"
#include "picture_data.h"
#include "../features/design/fake_design_repository.h"
#include "../features/preconstruction/pipeline_fixtures.h"
#include "condition_wait.h"

#include <QAbstractButton>
#include <QJsonObject>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace layoutsamples {

namespace recordsarea {

// A project's health check with open and closed checks over several stages, one linked to a record
// that is gone, the edit right and the company template strip; `empty`, the same sources holding no
// checks yet.
void installHealthSample(state::ProviderContainer &container, bool empty = false) {
    Project project;
    project.id = QStringLiteral("p1");
    project.workspaceId = QStringLiteral("w1");
    project.procurementRoute = ProcurementRoute::designBuild;
    QList<ProjectActionItem> checks;
    const QList<QJsonObject> standard = health::healthStandard(ProcurementRoute::designBuild);
    for (int index = 0; index < standard.size(); index += 9) {
        ProjectActionItem check = healthAction(project, standard.at(index), Instant::now());
        check.status = index % 2 ? QStringLiteral("Closed") : QStringLiteral("Open");
        if (index == 45) {
            check.tags.append(QStringLiteral("health-source-action:gone"));
        }
        checks.append(check);
    }
    if (empty) {
        checks.clear();
    }
    container.overrideFamily(action_log::projectMeetingActionsProvider,
                             state::FutureProviderFamily<QList<ProjectActionItem>, QString>(
                                 [checks](state::Ref &, QString) -> QCoro::Task<QList<ProjectActionItem>> {
                                     co_return resolveHealthSources(checks, {});
                                 },
                                 state::Lifetime::AutoDispose));
    container.overrideFamily(
        action_log::meetingActionEditProvider,
        state::FutureProviderFamily<bool, QString>([](state::Ref &, QString) -> QCoro::Task<bool> { co_return true; },
                                                   state::Lifetime::AutoDispose));
    container.overrideFamily(
        health::companyChecklistProvider,
        state::FutureProviderFamily<std::optional<health::CompanyChecklistTemplate>, std::pair<QString, QString>>(
            [](state::Ref &, std::pair<QString, QString>)
                -> QCoro::Task<std::optional<health::CompanyChecklistTemplate>> { co_return std::nullopt; },
            state::Lifetime::AutoDispose));
    container.overrideFamily(
        health::manageChecklistTemplatesProvider,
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
        // Two lists of two snags each; a snag list link names one of them.
        QCborMap meta;
        meta.insert(QStringLiteral("type"), QStringLiteral("snag-meta"));
        meta.insert(QStringLiteral("list_title"), index < 2 ? QStringLiteral("Level 1 east corridor & stair core")
                                                            : QStringLiteral("Roof plant room"));
        meta.insert(QStringLiteral("list_date"), QStringLiteral("2026-03-05"));
        if (index < places.size()) {
            meta.insert(QStringLiteral("location_x"), places.at(index).x());
            meta.insert(QStringLiteral("location_y"), places.at(index).y());
        }
        snag.clientJournal = {meta};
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
    // The action tracker's open actions in every client status, one due long ago, and the meeting
    // notes a meeting-note link shows.
    const QStringList clientStatuses{"Pending", "Accepted", "Rejected", "Answered"};
    for (int index = 0; index < 4; ++index) {
        ProjectActionItem action = reviewRecord(
            QStringLiteral("a%1").arg(index + 1), "Action", QStringLiteral("ACT-02%1").arg(index + 1),
            index == 0 ? QStringLiteral("Confirm the client's door ironmongery & access control schedule for the "
                                        "east wing")
                       : QStringLiteral("Issue revised ceiling grid layout"),
            {});
        action.status = index == 3 ? QStringLiteral("In progress") : QStringLiteral("Open");
        action.priority = QStringList{"Red", "Amber", "Green", "Amber"}.at(index);
        action.clientStatus = clientStatuses.at(index);
        action.dueAt = Instant::fromDateTime(QDateTime(QDate::currentDate().addDays(index * 7 - 10), QTime(17, 0)));
        records.append(action);
    }
    for (int index = 0; index < 2; ++index) {
        ProjectActionItem note =
            reviewRecord(QStringLiteral("n%1").arg(index + 1), "Site note", QStringLiteral("SN-03%1").arg(index + 1),
                         "Scaffold adaption & loading bay at the east elevation", {});
        note.status = QStringLiteral("Open");
        records.append(note);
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

QWidget *layoutReviewPage(const std::optional<QString> &type, const Sample &sample,
                          const std::optional<QString> &snagList = std::nullopt) {
    project_records::ClientReviewServices services;
    const bool empty = sample.isEmpty;
    services.loadPayload = [empty](QString, QString) { return layoutReviewPayload(empty); };
    services.signedIn = [] { return false; };
    services.classify = classifyReviewLoadFailure;
    return new project_records::ProjectActionsClientReviewPage(
        {QStringLiteral("p1"), QStringLiteral("token"), type, snagList}, std::move(services));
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
            note.tags = {reports::site_visit_selection::linkTag(visit)};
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
    // The planning projects hold their site visit and programme; the labour model is still to do.
    records->siteVisitFound = true;
    records->programmeFound = true;
    const std::shared_ptr<preconstruction::PipelineRecords> shared = records;
    sample.container.overrideProvider(
        preconstruction::pipelineRecordsProvider,
        state::Provider<std::shared_ptr<preconstruction::PipelineRecords>>([shared](state::Ref &) { return shared; }));
}

void installPortfolioData(Sample &sample, const reports::PortfolioPerformanceData &data) {
    sample.container.overrideFamily(
        reports::portfolioPerformanceDataProvider,
        state::FutureProviderFamily<reports::PortfolioPerformanceData, QString>(
            [data](state::Ref &, QString) -> QCoro::Task<reports::PortfolioPerformanceData> { co_return data; },
            state::Lifetime::AutoDispose));
}

// The portfolio review over a company's tenders, leads and projects with long names.
void installPortfolioSample(Sample &sample) {
    reports::PortfolioPerformanceData data;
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
    installPortfolioData(sample, data);
}

// The pipeline's sources holding nothing yet: no leads, no tenders, the members alone.
void installNoPipeline(Sample &sample) {
    auto none = std::make_shared<intelligence_testing::FakeRecords>();
    for (const WorkspaceMember &member : sample.members) {
        none->registers.members.append(member);
    }
    const std::shared_ptr<preconstruction::PipelineRecords> shared = none;
    sample.container.overrideProvider(
        preconstruction::pipelineRecordsProvider,
        state::Provider<std::shared_ptr<preconstruction::PipelineRecords>>([shared](state::Ref &) { return shared; }));
}

bool showsPipelineBody(QWidget *view, const QString &body) {
    auto *page = qobject_cast<preconstruction::IntelligencePage *>(view);
    return page && page->shownBody() == body && !anyVisible<PellorinSpinner>(view);
}

// The tender being estimated, as its planning dashboard opens it.
const QString estimatingTender = QStringLiteral("4b8f0000-0000-4000-8000-200000000003");

// ---- the design register ----

// The design register's stand-in for the backend: each project's own records (the portfolio log
// reads them project by project) and its issued ones.
class LayoutDesignRepository : public testing::FakeDesignRepository {
public:
    QCoro::Task<QList<DesignRecord>> records(QString projectId) override {
        QList<DesignRecord> own;
        for (const DesignRecord &record : std::as_const(stored)) {
            if (record.projectId == projectId) {
                own.append(record);
            }
        }
        co_return own;
    }
    QCoro::Task<QList<DesignRecord>> issuedRecords(QString projectId) override {
        QList<DesignRecord> own;
        for (const DesignRecord &record : std::as_const(issued)) {
            if (record.projectId == projectId) {
                own.append(record);
            }
        }
        co_return own;
    }
};

// A design register of every kind of record in every status, over the stages, due dates from last
// month to next, with long titles, owners and packages with an "&"; some of them issued.
QList<DesignRecord> designSampleRecords(const QString &projectId) {
    const QList<DesignRecordKind> kinds{
        DesignRecordKind::brief,         DesignRecordKind::team,          DesignRecordKind::deliverable,
        DesignRecordKind::conceptReview, DesignRecordKind::coordinated,   DesignRecordKind::tenderReview,
        DesignRecordKind::clarification, DesignRecordKind::awardHandover, DesignRecordKind::meeting,
        DesignRecordKind::change,        DesignRecordKind::readiness,     DesignRecordKind::handover};
    const QList<DesignRecordStatus> statuses{DesignRecordStatus::open,      DesignRecordStatus::inReview,
                                             DesignRecordStatus::revise,    DesignRecordStatus::approved,
                                             DesignRecordStatus::issued,    DesignRecordStatus::complete,
                                             DesignRecordStatus::withdrawn, DesignRecordStatus::notApplicable};
    QList<DesignRecord> records;
    for (int i = 0; i < 24; ++i) {
        DesignRecord record;
        record.id = QStringLiteral("%1-design-%2").arg(projectId).arg(i);
        record.projectId = projectId;
        record.kind = kinds.at(i % kinds.size());
        const QList<DesignRecordStatus> allowed = designStatusChoices(record.kind);
        record.status = allowed.contains(statuses.at(i % statuses.size())) ? statuses.at(i % statuses.size())
                                                                           : allowed.at(i % allowed.size());
        record.ribaStage = designstage::all().at(i % designstage::all().size());
        record.title = i % 3 == 0 ? QStringLiteral("Fire strategy & compartmentation drawings for the east wing "
                                                   "extension and the level 2 plant room")
                                  : QStringLiteral("Roof drainage");
        record.package = i % 2 ? QStringLiteral("Mechanical & Electrical Services") : QStringLiteral("Structure");
        record.owner = QStringLiteral("Harbourside Structural & Civil Engineering Consultants LLP");
        record.reference = QStringLiteral("DES-%1").arg(i + 1, 3, 10, QLatin1Char('0'));
        record.revision = QStringLiteral("P%1").arg(i % 4 + 1);
        record.notes = QStringLiteral("Awaiting the fire engineer's comments on the riser & lobby details.");
        record.currentUpdate = QStringLiteral("Comments returned on revision P2; the architect is revising.");
        if (i % 5 != 4) {
            record.dueDate = QDate::currentDate().addDays(i * 3 - 30);
        }
        record.version = 1;
        records.append(record);
    }
    return records;
}

void installDesignRepository(Sample &sample, const QList<DesignRecord> &records) {
    auto repository = std::make_shared<LayoutDesignRepository>();
    repository->stored = records;
    for (const DesignRecord &record : records) {
        if (record.status == DesignRecordStatus::issued) {
            repository->issued.append(record);
        }
    }
    repository->approveAnswer = true;
    repository->tellReadersIn(sample.container);
    sample.container.overrideProvider(designRepositoryProvider,
                                      state::Provider<std::shared_ptr<DesignRepository>>([repository](state::Ref &) {
                                          return std::shared_ptr<DesignRepository>(repository);
                                      }));
}

// Every project designed and built, at a stage of its design.
void designAndBuild(Sample &sample) {
    for (Project &project : sample.projects) {
        project.procurementRoute = ProcurementRoute::designBuild;
        project.designStage = QStringLiteral("Technical design");
        project.designApproach = QStringLiteral("Two-stage design & build with novated architect");
    }
}

// ---- the portfolio action log ----

// The action log's backend: tables kept in memory and served by each read's filters, page by page;
// every procedure answers yes and no tender margin is seen.
class LayoutActionLogRemote : public action_log::ActionLogRemote {
public:
    QHash<QString, QJsonArray> tables;

    QCoro::Task<QJsonArray> readPage(action_log::ActionLogRead read, qint64 from, qint64 to) override {
        const auto column = [](const QJsonObject &row, const QString &name) {
            const qsizetype dot = name.indexOf('.');
            return dot < 0 ? row.value(name)
                           : row.value(name.left(dot).section('!', 0, 0)).toObject().value(name.mid(dot + 1));
        };
        const auto text = [](const QJsonValue &value) { return value.isString() ? value.toString() : QString(); };
        QJsonArray matched;
        for (const auto table = tables.value(read.table); const QJsonValue &value : table) {
            const QJsonObject row = value.toObject();
            bool keep = true;
            for (const auto &[name, wanted] : read.equal) {
                keep = keep && column(row, name) == wanted;
            }
            for (const auto &[name, values] : read.within) {
                keep = keep && values.contains(text(column(row, name)));
            }
            if (!read.withinAny.isEmpty()) {
                bool any = false;
                for (const auto &[name, values] : read.withinAny) {
                    any = any || values.contains(text(column(row, name)));
                }
                keep = keep && any;
            }
            for (const QString &name : read.present) {
                keep = keep && !column(row, name).isNull() && !column(row, name).isUndefined();
            }
            if (read.atLeast) {
                keep = keep && text(column(row, read.atLeast->first)) >= read.atLeast->second;
            }
            if (keep) {
                matched.append(row);
            }
        }
        QJsonArray page;
        for (qint64 i = from; i <= to && i < matched.size(); ++i) {
            page.append(matched.at(i));
        }
        co_return page;
    }
    QCoro::Task<bool> allowed(QString, QJsonObject) override { co_return true; }
    QCoro::Task<QHash<QString, double>> tenderMargins(QStringList) override { co_return QHash<QString, double>(); }
};

// The portfolio's action log over the company's projects: each project's open and closed actions,
// RFIs and snags with long titles and owners, due dates around today, and its design register.
void installActionLogSample(Sample &sample, bool empty) {
    auto remote = std::make_shared<LayoutActionLogRemote>();
    QList<DesignRecord> designs;
    if (!empty) {
        designAndBuild(sample);
        QJsonArray projects;
        QJsonArray records;
        const QStringList categories{"Action", "RFI", "Snag", "Action", "Site note"};
        const QStringList statuses{"Open", "In progress", "Closed", "Open", "Open"};
        for (const Project &project : std::as_const(sample.projects)) {
            QJsonObject row{{"id", project.id},
                            {"workspace_id", project.workspaceId.value_or(QString())},
                            {"project_name", project.projectName},
                            {"status", projectstatus::storedText(project.status)},
                            {"site_address", project.siteAddress.value_or(QString())},
                            {"project_manager_name", "Sam Lee"},
                            {"procurement_route", "design_build"}};
            projects.append(row);
            for (int i = 0; i < 5; ++i) {
                ProjectActionItem item;
                item.id = QStringLiteral("%1-log-%2").arg(project.id).arg(i);
                item.projectId = project.id;
                item.category = categories.at(i);
                item.reference = QStringLiteral("%1-%2").arg(item.category.left(3).toUpper()).arg(i + 1);
                item.title = i % 2 ? QStringLiteral("Confirm the door ironmongery & access control schedule for the "
                                                    "east wing with the client's security consultant")
                                   : QStringLiteral("Scaffold adaption");
                item.ownerName = QStringLiteral("Harbourside Interiors & Decorating Services Limited");
                item.status = statuses.at(i);
                item.priority = QStringList{"Red", "Amber", "Green", "Amber", "Red"}.at(i);
                item.raisedAt = Instant::fromDateTime(QDateTime(QDate::currentDate().addDays(-20 + i), QTime(9, 0)));
                item.dueAt = Instant::fromDateTime(QDateTime(QDate::currentDate().addDays(i * 5 - 8), QTime(17, 0)));
                QJsonObject record = item.toRowWithIdentity().toJsonObject();
                record.insert("project_id", item.projectId);
                records.append(record);
            }
            designs.append(designSampleRecords(project.id).mid(0, 8));
        }
        remote->tables.insert("projects", projects);
        remote->tables.insert("project_action_items", records);
        QJsonArray members;
        for (const WorkspaceMember &member : std::as_const(sample.members)) {
            members.append(QJsonObject{{"id", member.id},
                                       {"workspace_id", member.workspaceId},
                                       {"user_id", member.userId},
                                       {"display_name", member.storedDisplayName.value_or(QString())}});
        }
        remote->tables.insert("workspace_members", members);
    }
    installDesignRepository(sample, designs);
    sample.container.overrideProvider(
        action_log::actionLogRemoteProvider,
        state::Provider<std::shared_ptr<action_log::ActionLogRemote>>(
            [remote](state::Ref &) { return std::shared_ptr<action_log::ActionLogRemote>(remote); }));
}

// ---- the retained tender record ----

// The tender project p1 was won from, with its award baseline: a programme of every kind of row and a
// labour model of three roles over eight weeks; `empty`, no tender names the project.
void installRetainedRecord(Sample &sample, bool empty) {
    std::optional<RetainedPreconstructionRecord> record;
    if (!empty) {
        const QJsonObject tender{
            {"tender_name", "Harbourside Medical Centre Refurbishment & Extension Phase Two"},
            {"client_name", "Northgate Academies Trust & Partners"},
            {"tender_value", 4'875'000},
            {"tender_return_at", QDateTime(QDate(2026, 1, 16), QTime(12, 0)).toString(Qt::ISODate)},
            {"tender_margin", 8.5},
            {"lead_estimator_name", "Christopher Featherstonehaugh"}};
        QJsonArray tasks;
        const QStringList names{"Site set-up, welfare & hoarding", "Groundworks & drainage",
                                "Mechanical and electrical services first fix throughout the east wing", "Roofing",
                                "Handover"};
        for (int i = 0; i < names.size(); ++i) {
            const QDate start = QDate(2026, 2, 2).addDays(21 * i);
            QJsonObject task{{"id", QStringLiteral("t%1").arg(i)},
                             {"project_id", "p1"},
                             {"task_name", names.at(i)},
                             {"task_type", i == names.size() - 1 ? "milestone" : "task"},
                             {"start_date", start.toString(Qt::ISODate)},
                             {"end_date", start.addDays(i == names.size() - 1 ? 0 : 34).toString(Qt::ISODate)}};
            if (i % 2 == 0) {
                task.insert("trade", i == 0 ? "Preliminaries" : "Mechanical & Electrical");
            }
            tasks.append(task);
        }
        ProjectLabourModel labour = ProjectLabourModel::blank("p1");
        const QStringList roles{"Bricklayers & labourers", "Carpenters",
                                "Mechanical and electrical installation "
                                "operatives (approved subcontractor)"};
        for (int r = 0; r < roles.size(); ++r) {
            LabourRolePlan role;
            role.id = QStringLiteral("role-%1").arg(r);
            role.name = roles.at(r);
            for (int w = 0; w < 8; ++w) {
                const QDate monday = QDate(2026, 2, 2).addDays(7 * w);
                LabourWeekPlan week = LabourWeekPlan::zero(monday);
                week.quantity = (w + r) % 3 == 0 ? 0 : 2 + r;
                week.workingDays = w % 4 == 3 ? QList<int>{1, 2, 3, 4, 5, 6} : QList<int>{1, 2, 3, 4, 5};
                role.weeks.insert(week);
            }
            labour.roles.append(role);
        }
        const QJsonObject baseline{{"programme_tasks", tasks},
                                   {"labour_model", labour.toJson()},
                                   {"captured_at", QDateTime(QDate(2026, 1, 30), QTime(15, 45)).toString(Qt::ISODate)}};
        record = RetainedPreconstructionRecord::fromRows(tender, baseline, "p1");
    }
    sample.container.overrideFamily(
        retainedPreconstructionRecordProvider,
        state::FutureProviderFamily<std::optional<RetainedPreconstructionRecord>, QString>(
            [record](state::Ref &, QString) -> QCoro::Task<std::optional<RetainedPreconstructionRecord>> {
                co_return record;
            },
            state::Lifetime::AutoDispose));
}

// ---- the dashboard's pipeline groups ----

// The workspace's tenders in every status and its open leads as the dashboard groups them; `empty`,
// the same sources with none.
void installDashboardPipeline(Sample &sample, bool empty) {
    QList<PreconstructionTenderSummary> tenders;
    QList<PotentialLeadSummary> leads;
    if (!empty) {
        const QStringList statuses{"approved_to_contact", "tender_requested", "received", "estimating",
                                   "internal_review",     "submitted",        "won",      "lost"};
        for (int i = 0; i < statuses.size(); ++i) {
            PreconstructionTenderSummary tender;
            tender.id = QStringLiteral("4b8f0000-0000-4000-8000-3000000000%1").arg(i, 2, 10, QLatin1Char('0'));
            tender.name = i % 2 ? QStringLiteral("Harbourside Medical Centre Refurbishment & Extension Phase Two")
                                : QStringLiteral("Quayside Offices");
            tender.client = QStringLiteral("Northgate Academies Trust & Partners");
            tender.value = 350000 + i * 1'150'000;
            tender.status = statuses.at(i);
            tender.returnDate = QDateTime(QDate::currentDate().addDays(i * 6 - 12), QTime(12, 0));
            tender.estimator = QStringLiteral("Christopher Featherstonehaugh");
            tender.workstream = QStringLiteral("Education");
            tender.region = QStringLiteral("North West");
            tender.progress = 0.12 * i;
            if (statuses.at(i) == QLatin1String("submitted")) {
                tender.submittedAt = QDateTime(QDate::currentDate().addDays(-9), QTime(11, 0));
                tender.followUpStatus = QStringLiteral("Client reviewing the tender with the cost consultant");
                tender.nextFollowUpAt = QDateTime(QDate::currentDate().addDays(3), QTime(9, 0));
            }
            tenders.append(tender);
        }
        for (int i = 0; i < 4; ++i) {
            PotentialLeadSummary lead;
            lead.id = QStringLiteral("4b8f0000-0000-4000-8000-4000000000%1").arg(i, 2, 10, QLatin1Char('0'));
            lead.name = i == 0 ? QStringLiteral("Smith & Sons Warehouse Roof & Cladding Replacement")
                               : QStringLiteral("Riverside Apartments Block %1").arg(QChar('A' + i));
            lead.client = QStringLiteral("Smith & Sons Developments");
            lead.value = 2'400'000 + i * 100000;
            lead.stage = i % 2 ? QStringLiteral("qualified") : QStringLiteral("pursuing");
            lead.origin = QStringLiteral("manual_client");
            lead.workstream = QStringLiteral("Residential");
            lead.region = QStringLiteral("North West");
            lead.expectedTenderDate = QDateTime(QDate::currentDate().addDays(20 + 30 * i), QTime(0, 0));
            lead.ownerName = QStringLiteral("Alexandra Montgomery-Whitfield");
            lead.latestActionSummary = QStringLiteral("Called the client's project director about the revised "
                                                      "programme & the tender issue date");
            lead.latestActionAt = QDateTime(QDate::currentDate().addDays(-3), QTime(14, 0));
            lead.nextFollowUpAt = QDateTime(QDate::currentDate().addDays(i - 1), QTime(9, 0));
            leads.append(lead);
        }
    }
    sample.container.overrideProvider(
        workspacePreconstructionTendersProvider,
        state::FutureProvider<QList<PreconstructionTenderSummary>>(
            [tenders](state::Ref &) -> QCoro::Task<QList<PreconstructionTenderSummary>> { co_return tenders; }));
    sample.container.overrideProvider(
        workspacePotentialLeadsProvider,
        state::FutureProvider<QList<PotentialLeadSummary>>(
            [leads](state::Ref &) -> QCoro::Task<QList<PotentialLeadSummary>> { co_return leads; }));
}

// The area's registered pages by name. A page not listed renders with no arguments over the
// company's data and empty; one still waiting for its data is listed in the test's
// pagesAwaitingData() until it is given it here.
QMap<QString, PageSample> pageSamples() {
    QMap<QString, PageSample> samples;
    // The reports chooser lists what can be made; it reads nothing.
    samples.insert(QStringLiteral("ReportsPage"), PageSample{.showsNoData = true});
    samples.insert(QStringLiteral("DashboardPage"),
                   PageSample{.data = [](Sample &sample) { installDashboardPipeline(sample, false); },
                              .none = [](Sample &sample) { installDashboardPipeline(sample, true); }});
    samples.insert(QStringLiteral("DesignWorkspacePage"),
                   PageSample{.args = {{"id", "p1"}},
                              .data =
                                  [](Sample &sample) {
                                      designAndBuild(sample);
                                      installDesignRepository(sample, designSampleRecords("p1"));
                                  },
                              .none = [](Sample &sample) { installDesignRepository(sample, {}); }});
    samples.insert(QStringLiteral("GlobalDesignActionLogPage"),
                   PageSample{.data = [](Sample &sample) { installActionLogSample(sample, false); },
                              .none = [](Sample &sample) { installActionLogSample(sample, true); }});
    samples.insert(QStringLiteral("IntelligencePage"),
                   PageSample{.data = installPipelineSample,
                              .none = installNoPipeline,
                              .build = [](Sample &) { return new preconstruction::IntelligencePage(true, true); },
                              .ready = [](QWidget *view) { return showsPipelineBody(view, "sections"); }});
    // The site app opened on a project: its hub.
    samples.insert(QStringLiteral("MobileSiteAppPage"), PageSample{.args = {{"id", "p1"}}});
    samples.insert(QStringLiteral("PortfolioPerformancePage"),
                   PageSample{.data = installPortfolioSample,
                              .none = [](Sample &sample) { installPortfolioData(sample, {}); },
                              .ready =
                                  [](QWidget *page) {
                                      return page->findChild<reports::PortfolioReviewView *>() != nullptr &&
                                             !anyVisible<PellorinSpinner>(page);
                                  }});
    samples.insert(QStringLiteral("ProjectHealthCheckPage"),
                   PageSample{.args = {{"id", "p1"}},
                              .data = [](Sample &sample) { installHealthSample(sample.container); },
                              .none = [](Sample &sample) { installHealthSample(sample.container, true); }});
    // Opened by a review link without a type: the client's action tracker.
    samples.insert(QStringLiteral("ProjectActionsClientReviewPage"),
                   PageSample{.build = [](Sample &sample) { return layoutReviewPage(std::nullopt, sample); }});
    samples.insert(QStringLiteral("RetainedPreconstructionRecordPage"),
                   PageSample{.args = {{"id", "p1"}},
                              .data = [](Sample &sample) { installRetainedRecord(sample, false); },
                              .none = [](Sample &sample) { installRetainedRecord(sample, true); }});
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
                              page->findChildren<reports::SiteVisitHistoryRow *>().size() == 30;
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
    for (const QString &type : {QStringLiteral("snag"), QStringLiteral("trade-snag"), QStringLiteral("rfi"),
                                QStringLiteral("action"), QStringLiteral("meeting-note")}) {
        PageState review{{}, {}, {}, {}};
        review.build = [type](Sample &sample) { return layoutReviewPage(type, sample); };
        states.insert("ProjectActionsClientReviewPage: " + type + " review", review);
    }
    // A snag list link: the one list it names.
    PageState listReview{{}, {}, {}, {}};
    listReview.build = [](Sample &sample) {
        return layoutReviewPage(QStringLiteral("snag"), sample, QStringLiteral("level-1-east-corridor-stair-core"));
    };
    states.insert("ProjectActionsClientReviewPage: snag list review", listReview);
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
        project_records::ProjectActionsPage::Options options;
        options.projectId = "p1";
        options.project =
            sampleProject("p1", "Harbourside Medical Centre Refurbishment and Extension", ProjectStatus::active);
        options.initialSection = QStringLiteral("Snag List");
        return new project_records::ProjectActionsPage(options);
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
        project_records::ProjectActionsPage::Options options;
        options.projectId = "p1";
        options.project =
            sampleProject("p1", "Harbourside Medical Centre Refurbishment and Extension", ProjectStatus::active);
        options.initialSection = QStringLiteral("Site Survey");
        return new project_records::ProjectActionsPage(options);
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
    // The review read down to a section below the first screen: its tiles and tables over data.
    const auto scrolledTo = [](int section) {
        PageState state{"PortfolioPerformancePage", {}, installPortfolioSample};
        state.act = [section](QWidget *page, Sample &) {
            reports::PortfolioReviewView *review = nullptr;
            PELLORIN_WAIT_FOR([&] { return (review = page->findChild<reports::PortfolioReviewView *>()) != nullptr; },
                              "the portfolio review to show", 5000);
            reports::portfolio_review_pieces::SectionCard *card =
                review ? review->sections().value(section - 1) : nullptr;
            for (QWidget *w = card ? card->parentWidget() : nullptr; w; w = w->parentWidget()) {
                if (auto *area = qobject_cast<QScrollArea *>(w); area && area->widget()) {
                    area->verticalScrollBar()->setValue(card->mapTo(area->widget(), QPoint()).y());
                    break;
                }
            }
        };
        state.ready = [](QWidget *page) {
            return page->findChild<reports::PortfolioReviewView *>() != nullptr && !anyVisible<PellorinSpinner>(page);
        };
        return state;
    };
    states.insert("PortfolioPerformancePage: margin and conversion", scrolledTo(6));
    states.insert("PortfolioPerformancePage: record completeness", scrolledTo(10));
    states.insert("PortfolioPerformancePage: review",
                  {"PortfolioPerformancePage", {}, installPortfolioSample, {}, [](QWidget *page) {
                       return page->findChild<reports::PortfolioReviewView *>() != nullptr &&
                              !anyVisible<PellorinSpinner>(page);
                   }});
    // The live pipeline page over a company's leads and its tenders in every status, in each of its
    // three registers.
    for (const auto &[name, section] : QList<std::pair<QString, QString>>{
             {"leads", "leads"}, {"tenders", "tenders"}, {"submitted tenders", "submitted"}}) {
        PageState pipeline{{}, {}, installPipelineSample, {}, [](QWidget *view) {
                               auto *page = qobject_cast<preconstruction::IntelligencePage *>(view);
                               return page && page->shownBody() == QLatin1String("sections") &&
                                      !anyVisible<PellorinSpinner>(view);
                           }};
        const QString shown = section;
        pipeline.build = [shown](Sample &) {
            preconstruction::PipelineQuery query;
            query.section = shown;
            return new preconstruction::IntelligencePage(true, true, query);
        };
        states.insert("IntelligencePage: live " + name, pipeline);
    }
    // A tender's planning dashboard, opened from the register: its steps with the planning project's
    // site visit and programme in place, the rest still to do.
    PageState planning{{}, {}, [](Sample &sample) {
                           installPipelineSample(sample);
                           designAndBuild(sample);
                           installDesignRepository(sample, {});
                       }};
    planning.ready = [](QWidget *view) { return showsPipelineBody(view, "tender"); };
    planning.build = [](Sample &) {
        preconstruction::PipelineQuery query;
        query.section = QStringLiteral("tenders");
        query.tender = estimatingTender;
        return new preconstruction::IntelligencePage(true, true, query);
    };
    states.insert("IntelligencePage: tender planning", planning);
    // The site app's screens opened from the project's hub (with no projects there is no hub).
    for (const auto &[name, card] : QList<std::pair<QString, QString>>{{"programme", "Programme & Resources"},
                                                                       {"snag list", "Snag List"},
                                                                       {"progress reports", "Progress Reports"}}) {
        const QString tile = card;
        states.insert("MobileSiteAppPage: " + name,
                      {"MobileSiteAppPage", {{"id", "p1"}}, {}, [tile](QWidget *page, Sample &sample) {
                           if (sample.isEmpty) {
                               return;
                           }
                           // A hub tile paints its title: it is named for assistive tools, "<title>. <subtitle>".
                           QAbstractButton *found = nullptr;
                           PELLORIN_WAIT_FOR(
                               [&] {
                                   for (QAbstractButton *b : page->findChildren<QAbstractButton *>()) {
                                       if (b->isVisible() && b->accessibleName().startsWith(tile + QLatin1Char('.'))) {
                                           found = b;
                                           return true;
                                       }
                                   }
                                   return false;
                               },
                               QStringLiteral("the hub's tile %1 to show").arg(tile), 3000);
                           found->click();
                       }});
    }
    // Nothing recorded yet: the empty lead register.
    PageState noLeads{{}, {}, [](Sample &sample) {
                          const std::shared_ptr<preconstruction::PipelineRecords> none =
                              std::make_shared<intelligence_testing::FakeRecords>();
                          sample.container.overrideProvider(
                              preconstruction::pipelineRecordsProvider,
                              state::Provider<std::shared_ptr<preconstruction::PipelineRecords>>(
                                  [none](state::Ref &) { return none; }));
                      }};
    noLeads.ready = [](QWidget *view) {
        auto *page = qobject_cast<preconstruction::IntelligencePage *>(view);
        return page && page->shownBody() == QLatin1String("sections") && !anyVisible<PellorinSpinner>(view);
    };
    noLeads.build = [](Sample &) { return new preconstruction::IntelligencePage(true, true); };
    states.insert("IntelligencePage: live, nothing recorded", noLeads);
    return states;
}

} // namespace recordsarea

QMap<QString, PageSample> recordsPageSamples() { return recordsarea::pageSamples(); }
QMap<QString, PageState> recordsStates() { return recordsarea::extraStates(); }

} // namespace layoutsamples
