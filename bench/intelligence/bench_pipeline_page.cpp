// The live pipeline page built from 1,000 leads (five journal entries each) and 300 tenders, over
// stored records that answer at once: what is timed is the page's own work, from construction to
// its first full paint at 1600 by 1000 (target under 300 ms), and one search keystroke in the Leads
// register: filter, sort and relayout, painted (target under 50 ms).

#include "app/app_composition.h"
#include "core/platform/app_settings.h"
#include "core/session/current_member.h"
#include "features/preconstruction/data/pipeline_records.h"
#include "features/preconstruction/domain/pipeline_load.h"
#include "features/preconstruction/domain/pipeline_sections.h"
#include "features/preconstruction/presentation/intelligence_page.h"
#include "features/preconstruction/presentation/pipeline_views.h"
#include "state/container.h"
#include "state/provider_scope.h"
#include "support/pdf_benchmarks.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

using namespace pellorin;
using namespace pellorin::preconstruction;

namespace {

constexpr int leadCount = 1000;
constexpr int tenderCount = 300;
constexpr int journalPerLead = 5;

// A lead's place is i % 8 and its kind i % 4, so each place has just one kind: Leeds is paired
// with Refurbishment, Manchester with Fit Out. Leads 0, 8, 16 and so on are the Leeds ones, 125 of
// the 1,000, and the search texts used below are picked from that name.
const QStringList places{"Leeds", "Manchester", "Liverpool", "Oxford", "Bristol", "York", "Hull", "Derby"};
const QStringList kinds{"Refurbishment", "Fit Out", "New build", "Extension"};

// Holds the stored records in memory. No method here awaits anything, so each task has finished by
// the time the caller gets it and no waiting enters the timings. Reads answer from the two public
// members; writes either do nothing or throw.
class BenchRecords : public preconstruction::PipelineRecords {
public:
    BenchRecords() {
        // One reading of the clock serves the whole fixture, so the gaps between dates are the
        // same on each run although the dates themselves move with the day.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (int i = 0; i < leadCount; ++i) {
            // The id is also the key of the lead's journal further down, so both must be formed in
            // the same way. The place goes into the name, the region and the address; the update
            // date lies 0 to 59 days back.
            QJsonObject row{{"id", QStringLiteral("lead-%1").arg(i)},
                            {"canonical_name", QStringLiteral("%1 %2 scheme %3")
                                                   .arg(places.at(i % places.size()), kinds.at(i % kinds.size()))
                                                   .arg(i)},
                            {"client_name", QStringLiteral("Client %1 Estates").arg(i % 97)},
                            {"sector", i % 2 ? "Commercial" : "Retail"},
                            {"project_type", kinds.at(i % kinds.size())},
                            {"region", places.at(i % places.size())},
                            {"address", places.at(i % places.size()) + QStringLiteral(" city centre")},
                            {"estimated_value", 250000 + i * 1000},
                            {"stage", "qualified"},
                            {"lead_contact_name", QStringLiteral("Contact %1").arg(i)},
                            {"lead_contact_phone", "0113 496 0000"},
                            {"lead_notes", "Tender expected after planning"},
                            {"updated_at", now.addDays(-(i % 60)).toString(Qt::ISODate)}};
            // Leads whose number divides by three have no expected tender date, so the page also
            // meets the missing value. The others fall 10 to 209 days ahead: lead 1 gets 11 days,
            // lead 199 gets 209.
            if (i % 3)
                row.insert("expected_tender_at", now.addDays(10 + i % 200).toString(Qt::ISODate));
            registers.leads.append(ManualLeadRow::fromRow(row));
            QList<LeadActionJournalEntry> entries;
            for (int j = 0; j < journalPerLead; ++j) {
                LeadActionJournalEntry entry;
                entry.id = QStringLiteral("j-%1-%2").arg(i).arg(j);
                entry.summary = QStringLiteral("Follow-up call %1").arg(j);
                // Entries run forward a week at a time and stay in the past: j = 0 is 40 days ago
                // and j = 4 is 12 days ago.
                entry.recordedAt = now.addDays(-40 + j * 7);
                // Entries 0, 2 and 4 count as contacted, so each lead's latest entry is a
                // contacted one.
                entry.contacted = j % 2 == 0;
                entries.append(entry);
            }
            journals.insert(QStringLiteral("lead-%1").arg(i), entries);
        }
        for (int i = 0; i < tenderCount; ++i) {
            // The number is padded with zeros to twelve digits, which keeps the id in the shape of
            // a UUID: tender 7 ends in 000000000007. One tender in four is submitted, 75 in all,
            // and return dates run from today to 89 days ahead.
            registers.tenders.append(TenderRegisterRow::fromRow(
                QJsonObject{{"id", QStringLiteral("4b8f0000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'))},
                            {"tender_name", QStringLiteral("Tender %1").arg(i)},
                            {"client_name", QStringLiteral("Client %1").arg(i % 50)},
                            {"tender_value", 900000 + i * 5000},
                            {"status", i % 4 ? "estimating" : "submitted"},
                            {"tender_return_at", now.addDays(i % 90).toString(Qt::ISODate)},
                            {"planning_project_id", QStringLiteral("p-%1").arg(i)}}));
        }
    }

    QCoro::Task<std::optional<QString>> activeWorkspaceId() override { co_return QStringLiteral("w-bench"); }
    QCoro::Task<preconstruction::PipelineRegisters> readRegisters(QString, bool) override {
        // Answers with a copy, so the fixture stays whole for the next page: the first paint
        // benchmark builds many pages over one set of records.
        const preconstruction::PipelineRegisters copy = registers;
        co_return copy;
    }
    QCoro::Task<QList<LeadActionJournalEntry>> leadJournal(QString leadId) override {
        // value() gives an empty list for an id that has no journal, and adds nothing to the map.
        const QList<LeadActionJournalEntry> copy = journals.value(leadId);
        co_return copy;
    }
    QCoro::Task<QString> ensurePlanningWorkspace(QString tenderId) override { co_return tenderId; }
    // Accepts the change and drops it; the registers stay as the constructor built them.
    QCoro::Task<> updateTender(QString, QJsonObject, QString, QString, std::optional<TenderWorkflowPatch>) override {
        co_return;
    }
    preconstruction::SignedInUser signedInUser() const override { return {}; }
    // Nor a tender.
    QCoro::Task<TenderRegisterRow> receiveTender(LeadTenderInput) override {
        // The throw happens inside the coroutine, so the exception is kept in the task and comes
        // out where the task is awaited, not at the call.
        throw std::logic_error("the bench writes no tender");
        // Never reached, but the co_return is what makes this function a coroutine. Without it the
        // exception would leave the call directly. The other throwing methods end in the same way.
        co_return TenderRegisterRow();
    }
    QCoro::Task<TenderRegisterRow> createExternalTender(ExternalTenderInput) override {
        throw std::logic_error("the bench writes no tender");
        co_return TenderRegisterRow();
    }
    QCoro::Task<QString> promoteToPlanned(QString, TenderAward) override {
        throw std::logic_error("the bench writes no tender");
        co_return QString();
    }
    // Nor does it issue or answer a bid decision pack.
    QCoro::Task<QList<WorkspaceMember>> workspaceMembers(QString) override { co_return QList<WorkspaceMember>(); }
    QCoro::Task<QMap<QString, QString>> issueBidDecisionPack(BidApprovalIssue, QString) override {
        throw std::logic_error("the bench issues no decision pack");
        co_return QMap<QString, QString>();
    }
    QCoro::Task<BidDirectorResponse> recordBidDirectorResponse(QString, QString, QString) override {
        throw std::logic_error("the bench records no response");
        co_return BidDirectorResponse();
    }
    // The bench measures reading and showing; it writes no lead.
    QCoro::Task<ManualLeadRow> createLead(ManualLeadInput) override {
        throw std::logic_error("the bench writes no lead");
        co_return ManualLeadRow();
    }
    QCoro::Task<LeadActionJournalEntry> addJournalEntry(bool, std::optional<QDateTime>, QString, QString, QString,
                                                        std::optional<QString>, std::optional<QDateTime>) override {
        throw std::logic_error("the bench writes no lead");
        co_return LeadActionJournalEntry();
    }
    QCoro::Task<> updateLeadOwner(QString, QString) override { co_return; }
    QCoro::Task<> pursueLead(QString) override { co_return; }
    QCoro::Task<> archiveTender(QString, QString, QString) override { co_return; }
    // Answers false and removes nothing.
    QCoro::Task<bool> deleteLead(QString, QString) override { co_return false; }
    QCoro::Task<QString> ensureLeadHealthWorkspace(QString leadId) override { co_return leadId; }
    QCoro::Task<bool> hasInitialSiteVisit(QString) override { co_return false; }
    QCoro::Task<bool> hasLabourModel(QString) override { co_return false; }
    QCoro::Task<bool> hasProgramme(QString) override { co_return false; }
    QCoro::Task<preconstruction::PlanningDates> planningProjectDates(QString) override {
        co_return preconstruction::PlanningDates{};
    }
    QCoro::Task<QList<PreconstructionTenderEvent>> listTenderEvents(QString) override {
        co_return QList<PreconstructionTenderEvent>{};
    }
    QCoro::Task<QList<ProjectAssignment>> projectAssignments(QString) override { co_return QList<ProjectAssignment>(); }
    QCoro::Task<> saveTenderTeam(QString, preconstruction::TenderTeamWrite, QString) override { co_return; }
    QCoro::Task<QList<ProjectActionItem>> projectRecords(QString) override { co_return QList<ProjectActionItem>(); }
    QCoro::Task<> createRecord(ProjectActionItem) override { co_return; }

    // Public because pipelineSectionsOnly reads the rows and journals directly, with no page or
    // container between.
    preconstruction::PipelineRegisters registers;
    QMap<QString, QList<LeadActionJournalEntry>> journals;
};

struct Bench {
    state::ProviderContainer container;
    std::shared_ptr<preconstruction::PipelineRecords> records = std::make_shared<BenchRecords>();

    Bench() {
        // The app's own providers are composed first and the two overrides below are then laid
        // over them in the same container.
        composeApp(container);
        // A local copy for the lambda to capture: the provider then holds its own share of the
        // records and no pointer to this Bench. It hands out the same object each time it is
        // asked.
        const std::shared_ptr<preconstruction::PipelineRecords> shared = records;
        container.overrideProvider(preconstruction::pipelineRecordsProvider,
                                   state::Provider<std::shared_ptr<preconstruction::PipelineRecords>>(
                                       [shared](state::Ref &) { return shared; }));
        // The signed-in member is a fixed manager. The coroutine below holds no suspension point,
        // so the captured value is read before the call returns.
        WorkspaceMember manager;
        manager.id = QStringLiteral("m1");
        manager.userId = QStringLiteral("u1");
        manager.companyRole = CompanyRole::manager;
        container.overrideProvider(
            currentWorkspaceMemberProvider,
            state::FutureProvider<std::optional<WorkspaceMember>>(
                [manager](state::Ref &) -> QCoro::Task<std::optional<WorkspaceMember>> { co_return manager; }));
    }
};

// The page loaded and laid out, then painted whole.
void untilShown(preconstruction::IntelligencePage &page, QWidget &window, QImage &frame) {
    QElapsedTimer waited;
    waited.start();
    // Both conditions are needed: the controller must have finished loading and the page must have
    // switched to its sections body. The wait ends after five seconds at the latest, and the frame
    // then shows whatever body the page has reached.
    while ((page.controller()->state().loading || page.shownBody() != QLatin1String("sections")) &&
           waited.elapsed() < 5000)
        QCoreApplication::processEvents();
    // Delivers events still queued, layout requests among them, so that the paint sees final
    // positions.
    QApplication::sendPostedEvents();
    QPainter painter(&frame);
    window.render(&painter);
}

// The container, the records and the frame are made once, outside the timing. Each pass builds a
// window and page, waits, paints, and also destroys them, since the window goes out of scope
// inside the loop body.
void pipelineFirstPaint(benchmark::State &state) {
    QTemporaryDir settings;
    // Runs before Bench composes the app. The matching call with an empty path comes at the end of
    // the function, while the temporary directory still exists.
    detail::resetAppPlatform(settings.path());
    Bench bench;
    QImage frame(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    int leads = 0;
    for (auto _ : state) {
        QWidget window;
        // The container is attached before the page joins the window, so the page is never in a
        // window that lacks one.
        state::attachProviderContainer(&window, &bench.container);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        // Owned by the window once the layout takes it, like the layout itself; neither is deleted
        // by hand.
        auto *page = new preconstruction::IntelligencePage(true, true);
        layout->addWidget(page);
        window.resize(1600, 1000);
        window.show();
        untilShown(*page, window, frame);
        leads = int(page->controller()->state().opportunities.size());
        // Written again on each pass, so the report shows the last page's count.
        state.counters["built"] = double(page->leadRegister()->rows()->builtCount());
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["leads"] = leads;
    detail::resetAppPlatform({});
}
// CPU time is summed over the whole process, other threads included, while wall time decides how
// many passes are run.
BENCHMARK(pipelineFirstPaint)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void pipelineSearchKeystroke(benchmark::State &state) {
    QTemporaryDir settings;
    detail::resetAppPlatform(settings.path());
    Bench bench;
    QImage frame(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    QWidget window;
    state::attachProviderContainer(&window, &bench.container);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *page = new preconstruction::IntelligencePage(true, true);
    layout->addWidget(page);
    window.resize(1600, 1000);
    window.show();
    // Loading and the first paint finish here, before the timed loop, which leaves only the
    // keystroke to measure.
    untilShown(*page, window, frame);
    QLineEdit *search = page->leadRegister()->searchField();
    bool flip = false;
    qint64 typed = 0, laid = 0, painted = 0;
    for (auto _ : state) {
        // The text has to differ on each pass, because QLineEdit sends no textChanged when it is
        // set to what it already holds. Both texts occur in the same 125 lead names.
        flip = !flip;
        QElapsedTimer t;
        t.start();
        search->setText(flip ? QStringLiteral("leeds") : QStringLiteral("leed"));
        typed += t.nsecsElapsed();
        t.restart();
        // Work that the text change put off through posted events runs here, and is counted apart
        // from what ran inside setText().
        QApplication::sendPostedEvents();
        laid += t.nsecsElapsed();
        t.restart();
        QPainter painter(&frame);
        window.render(&painter);
        painted += t.nsecsElapsed();
        benchmark::DoNotOptimize(frame.constBits());
    }
    // Nanoseconds summed over the passes become milliseconds per pass: 30,000,000 over 10 passes
    // gives 3.
    state.counters["typed_ms"] = double(typed) / 1e6 / double(state.iterations());
    state.counters["laid_ms"] = double(laid) / 1e6 / double(state.iterations());
    state.counters["painted_ms"] = double(painted) / 1e6 / double(state.iterations());
    // Read after the last pass, so it belongs to "leeds" after an odd number of passes and to
    // "leed" after an even one.
    state.counters["listed"] = double(page->leadRegister()->rows()->count());
    state.counters["built"] = double(page->leadRegister()->rows()->builtCount());
    detail::resetAppPlatform({});
}
BENCHMARK(pipelineSearchKeystroke)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// What one keystroke works out without widgets: the registers with the search applied.
void pipelineSectionsOnly(benchmark::State &state) {
    BenchRecords records;
    // The rows are turned into a loaded pipeline once, outside the timing.
    const preconstruction::LoadedPipeline loaded = preconstruction::readPipeline(
        records.registers.leads, records.registers.tenders, {}, {}, QDateTime::currentDateTime());
    // The register's state is put together by hand from the loaded pipeline and the fixture's
    // journals, which are keyed by lead id.
    preconstruction::LeadRegisterState leads;
    leads.metadata = loaded.metadata;
    leads.status = loaded.status;
    leads.statusAt = loaded.statusAt;
    leads.journal = records.journals;
    for (auto _ : state) {
        const preconstruction::PipelineSections sections = preconstruction::pipelineSections(
            loaded.leads, loaded.tenders, leads, QStringLiteral("leeds"), QDateTime::currentDateTime());
        benchmark::DoNotOptimize(sections.listedLeads.constData());
    }
}
BENCHMARK(pipelineSectionsOnly)->Unit(benchmark::kMillisecond);

} // namespace

// The benchmarks above registered themselves during static initialisation; QApplication is the
// application type because they create widgets.
int main(int argc, char **argv) { return pellorin::bench::runGuiBenchmarks<QApplication>(argc, argv); }
