// A large project's CVR refresh: a record of 800 lines with 6,000 cost entries, 300 transfers and
// 100 contra-charges; a commercial document of 400 provisional sums, 600 variations (200 with
// allocations) and 250 procurement rows; a 4,000-task programme state; labour sources for 40
// trades. The refresh reads every source (decoding the programme text), runs both syncs and writes
// the record's stored text. Targets: under 100 ms for the refresh, under 10 ms for the two syncs.
//
// The page: a live record of 800 lines in 12 summaries, with 600 approved variations and 300
// transfers, laid out in a 1600 x 1000 window. One keystroke in a baseline budget cell runs the
// whole refresh (derived data, every line's accruals, the headline figures and every row's
// figures): target under 16 ms. The first build of the loaded page, to its first paint: target
// under 400 ms. Rows are built as they come into view: the counters say how many were built.

#include "app/app_composition.h"
#include "core/session/current_member.h"
#include "features/cvr/domain/cvr_postings.h"
#include "model/commercial/domain/cvr_sources.h"
#include "model/commercial/domain/cvr_sync.h"
#include "features/cvr/presentation/cvr_page/cvr_section_grid.h"
#include "features/cvr/presentation/cvr_page/cvr_page.h"
#include "model/projects/data/projects_providers.h"
#include "state/container.h"
#include "state/provider_scope.h"

#include "support/pdf_benchmarks.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace pellorin;
using namespace pellorin::cvr;

namespace {

// Trade names repeat after this many. The 150 subcontractor lines in benchRecord rely on it: one
// full cycle gives each of them a trade of its own.
constexpr int tradeCount = 150;
// Must agree with the 40 labour lines in benchRecord, which spell the same names to get the same
// source keys.
constexpr int labourTradeCount = 40;

// Wraps at tradeCount, so benchTrade(400) is "Trade 100 & Sons". Variations, procurement rows,
// tasks and cost lines all take their trades from here, which is what makes them meet on the same
// trade.
QString benchTrade(int i) { return QStringLiteral("Trade %1 & Sons").arg(i % tradeCount); }

// Builds the document as raw JSON because the source readers take it in that form. Quantities,
// rates, additions and omissions are text, some with thousands separators, so reading them
// includes parsing them.
QJsonObject benchCommercialDocument() {
    QJsonArray provisional, variations, procurement;
    for (int i = 0; i < 400; ++i) {
        provisional.append(QJsonObject{{"financial_statement_id", "main-works"},
                                       {"id", i},
                                       {"description", QStringLiteral("Provisional sum %1").arg(i)},
                                       {"quantity", "2"},
                                       {"rate", i % 3 ? "125.50" : "0"},
                                       {"add", "1,250.00"}});
    }
    for (int i = 0; i < 600; ++i) {
        // One variation in five names no financial statement, and one in four is pending, which
        // leaves 450 approved. Both the approved and the pending readers therefore have work to
        // do.
        QJsonObject variation{{"financial_statement_id", i % 5 ? "main-works" : ""},
                              {"id", 10000 + i},
                              {"description", QStringLiteral("Variation %1").arg(i)},
                              {"status", i % 4 ? "Approved" : "Pending"},
                              {"cost_trade", benchTrade(i)},
                              {"add", "2,500.00"},
                              {"omit", "125.25"},
                              {"requested_date", "2026-06-01"}};
        // The first 200 variations are each split over two neighbouring lines, so most of those
        // lines collect from two variations: line-5 gets 100.5 from variation 5 and 50 from
        // variation 4. The second allocation has no id and is marked value only, so both shapes
        // are read.
        if (i < 200) {
            variation.insert(
                "cvr_allocations",
                QJsonArray{
                    QJsonObject{{"id", "a"}, {"cvr_line_id", QStringLiteral("line-%1").arg(i)}, {"amount", 100.5}},
                    QJsonObject{
                        {"cvr_line_id", QStringLiteral("line-%1").arg(i + 1)}, {"amount", 50}, {"value_only", true}}});
        }
        variations.append(variation);
    }
    for (int i = 0; i < 250; ++i) {
        // The offset of 100 makes the 250 rows wrap round the 150 trades: trades 50 to 99 get one
        // row and the others two, so order values have to be gathered over repeated trades.
        procurement.append(QJsonObject{{"trade", benchTrade(i + 100)},
                                       {"status", i % 2 ? "orderPlaced" : "quoteReceived"},
                                       {"order_value", 10000 + i}});
    }
    return QJsonObject{{"provisional_sums", provisional},
                       {"variations", variations},
                       {"procurement_schedule", procurement},
                       {"procurement_excluded_trades", QJsonArray{"trade 7 and sons"}}};
}

// Gives the programme as text, because decoding it is part of the refresh. Each trade has many
// tasks at different progress, from 0 to 100. Tasks last 0 to 19 days after their start, so one in
// twenty starts and ends on the same day.
QString benchProgrammeState() {
    QJsonArray tasks;
    for (int i = 0; i < 4000; ++i) {
        const QDate start = QDate(2026, 1, 5).addDays(i % 300);
        tasks.append(QJsonObject{{"id", QStringLiteral("t%1").arg(i)},
                                 {"name", QStringLiteral("Task %1").arg(i)},
                                 {"type", i % 50 == 0 ? "section" : "task"},
                                 {"trade", benchTrade(i)},
                                 {"actual", i % 101},
                                 {"startDate", start.toString(Qt::ISODate) + "T00:00:00.000"},
                                 {"endDate", start.addDays(i % 20).toString(Qt::ISODate) + "T00:00:00.000"}});
    }
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"tasks", tasks}}).toJson(QJsonDocument::Compact));
}

// The key is built from the normalised name exactly as benchRecord builds it for its labour lines.
// If the two differed, the sources and the lines would no longer share keys.
QList<LabourCvrSource> benchLabourSources() {
    QList<LabourCvrSource> out;
    for (int i = 0; i < labourTradeCount; ++i) {
        const QString name = QStringLiteral("Labour trade %1").arg(i);
        out.append({"labour-trade:" + normaliseLabourTrade(name), name, 1000.0 + i, 500.25, 250.5});
    }
    return out;
}

CvrRecord benchRecord(const QJsonObject &document) {
    CvrRecord record = CvrRecord::blank(QStringLiteral("main-works"));
    const QList<CvrProvisionalSource> provisional = provisionalSourcesFromCommercial(document, "main-works");
    for (int i = 0; i < 800; ++i) {
        CvrCostLine line;
        line.id = QStringLiteral("line-%1").arg(i);
        if (i < 400) {
            line.section = CvrSection::provisionalSums;
            // Relies on the document giving at least 400 provisional sources for this statement;
            // the index is not checked here.
            line.sourceKey = provisional[i].sourceKey;
            line.sourceManaged = true;
            line.description = provisional[i].description;
        } else if (i < 550) {
            line.section = CvrSection::subcontractors;
            // The indexes 400 to 549 cover one full cycle of trades, so no two subcontractor lines
            // share a source key.
            line.description = benchTrade(i);
            line.sourceKey = "trade:" + normaliseCvrTrade(line.description);
            line.sourceManaged = true;
        } else if (i < 590) {
            line.section = CvrSection::labour;
            line.description = QStringLiteral("Labour trade %1").arg(i - 550);
            line.sourceKey = "labour-trade:" + normaliseLabourTrade(line.description);
            line.sourceManaged = true;
        } else {
            line.section = i % 2 ? CvrSection::materials : CvrSection::preliminaries;
            line.description = QStringLiteral("Manual line %1").arg(i);
        }
        line.originalBudget = 5000 + i;
        // Every fourth line gets nine entries and the others seven, which makes 200 x 9 + 600 x 7
        // = 6,000. The size test counts the lines already appended, at most 799 x 7 = 5,593, so it
        // cuts nothing here; with more than 858 lines, the later ones would get no entries.
        for (int e = 0; e < 7 + (i % 4 == 0 ? 2 : 0) && record.lines.size() * 7 < 6000; ++e) {
            CvrCostEntry entry;
            entry.amount = 12.34 + e;
            entry.supplier = QStringLiteral("Supplier %1").arg(e);
            line.addCostEntry(entry);
        }
        record.lines.append(line);
    }
    for (int i = 0; i < 300; ++i) {
        // Pairs lines from the two ends, 0 with 799 down to 299 with 500, so the two sides are
        // never the same line. This has to follow the loop above, because the ids are taken from
        // lines already in the record.
        postCvrBudgetTransfer(record, record.lines[i].id, record.lines[799 - i].id, 10.5 + i, "move");
    }
    for (int i = 0; i < 100; ++i) {
        // The two indexes, 3i and 7i + 1, are never equal, and the last pair is 297 and 694,
        // inside the 800 lines. Agreed and pending charges alternate, 50 of each.
        postCvrContraCharge(record, record.lines[i * 3].id, record.lines[i * 7 + 1].id,
                            i % 2 ? CvrContraChargeStatus::agreed : CvrContraChargeStatus::pending, 20, "damage");
    }
    return record;
}

// Everything the refresh reads, built once for each benchmark run and then held const, so that
// only the record changes from pass to pass.
struct BenchInputs {
    QJsonObject document = benchCommercialDocument();
    QString programme = benchProgrammeState();
    QList<LabourCvrSource> labour = benchLabourSources();
};

// Reads the excluded trades, the scheduled trades and the order values from the document, then
// runs the two syncs on the record in place. Those three readings are therefore timed in both
// benchmarks that call this.
void benchSync(const BenchInputs &inputs, CvrRecord &record, const QStringList &trades,
               const QList<CvrProvisionalSource> &provisional) {
    CvrSourceSyncOptions options;
    options.excludedProcurementTrades = procurementExcludedTradeKeysFromCommercialJson(inputs.document);
    options.procurementScheduleTrades = procurementTradeKeysFromCommercial(inputs.document);
    options.subcontractorOrderValues = procurementOrderValuesFromCommercial(inputs.document);
    syncCvrSources(trades, provisional, record, options);
    syncCvrLabourSources(inputs.labour, record);
}

// Times the whole path from stored inputs to stored record. The record is kept between passes, so
// from the second pass on the syncs meet a record they have already brought up to date, as a
// repeated refresh does.
void BM_CvrRefresh(benchmark::State &state) {
    const BenchInputs inputs;
    CvrRecord record = benchRecord(inputs.document);
    for (auto _ : state) {
        // The programme text is decoded once and the object is shared by the two readers below.
        // Inside the loop this name hides the benchmark's own state, which is visible again after
        // it.
        const QJsonObject state = QJsonDocument::fromJson(inputs.programme.toUtf8()).object();
        const QStringList trades = programmeTradesFromState(state);
        const auto progress = programmeTradeProgressFromState(state);
        const auto provisional = provisionalSourcesFromCommercial(inputs.document, record.financialStatementId);
        const auto variations = approvedVariationSourcesFromCommercial(inputs.document, record.financialStatementId);
        // Leaves out the variations whose source keys the record already costs. It looks at the
        // record as it stands before benchSync changes it in this pass.
        const auto uncosted = uncostedApprovedVariations(variations, cvrCostedVariationSourceKeys(record));
        const double pending = pendingVariationMovementFromCommercial(inputs.document, record.financialStatementId);
        benchSync(inputs, record, trades, provisional);
        const QByteArray json = record.toJsonText(); // the stored form, as the save writes it
        benchmark::DoNotOptimize(json);
        benchmark::DoNotOptimize(progress);
        benchmark::DoNotOptimize(uncosted);
        benchmark::DoNotOptimize(pending);
    }
    // Counted after the syncs, so lines they add or remove show up as a difference from 800.
    state.counters["lines"] = double(record.lines.size());
}
BENCHMARK(BM_CvrRefresh)->Unit(benchmark::kMillisecond);

// Trades and provisional sources are read before the loop, so this shows the syncs, with their
// options, apart from the decoding and writing that BM_CvrRefresh includes.
void BM_CvrSyncs(benchmark::State &state) {
    const BenchInputs inputs;
    CvrRecord record = benchRecord(inputs.document);
    const QStringList trades = programmeTradesFromState(inputs.programme);
    const auto provisional = provisionalSourcesFromCommercial(inputs.document, record.financialStatementId);
    for (auto _ : state) {
        benchSync(inputs, record, trades, provisional);
        benchmark::DoNotOptimize(record.lines.size());
    }
}
BENCHMARK(BM_CvrSyncs)->Unit(benchmark::kMillisecond);

// ---- the page ----

QJsonObject benchPageDocument() {
    QJsonArray variations;
    for (int i = 0; i < 600; ++i) {
        QJsonObject variation{{"financial_statement_id", "main-works"},
                              {"id", 20000 + i},
                              {"description", QStringLiteral("Variation %1").arg(i)},
                              {"status", "Approved"},
                              {"cost_trade", benchTrade(i)},
                              {"add", "1,500.00"},
                              {"requested_date", "2026-06-01"}};
        // Every third variation puts 750 of its 1,500 on one line and leaves the other half
        // unallocated. The highest line named is page-line-597, so each allocation points at a
        // line that benchPageRecord makes.
        if (i % 3 == 0) {
            variation.insert("cvr_allocations",
                             QJsonArray{QJsonObject{{"id", QStringLiteral("alloc-%1").arg(i)},
                                                    {"cvr_line_id", QStringLiteral("page-line-%1").arg(i)},
                                                    {"amount", 750}}});
        }
        variations.append(variation);
    }
    return QJsonObject{{"financial_statements", QJsonArray{QJsonObject{{"id", "main-works"}, {"name", "Main works"}}}},
                       {"variations", variations}};
}

// 800 lines over 12 summaries (the seven defaults and five of the user's own) with 300 transfers.
CvrRecord benchPageRecord() {
    CvrRecord record = CvrRecord::blank(QStringLiteral("main-works"));
    for (int i = 0; i < 5; ++i) {
        record.sections.append(CvrSectionDefinition{QStringLiteral("custom-%1").arg(i),
                                                    QStringLiteral("Package %1").arg(i + 1), CvrSection::materials});
    }
    // Taken after the user's own summaries are added, so the lines are dealt over all of them.
    // With 12 summaries the first eight get 67 lines and the others 66.
    const qsizetype summaries = record.sections.size();
    for (int i = 0; i < 800; ++i) {
        // The reference stays valid through the body because only the record's lines grow there,
        // not its sections.
        const CvrSectionDefinition &section = record.sections.at(i % summaries);
        CvrCostLine line;
        line.id = QStringLiteral("page-line-%1").arg(i);
        line.section = section.baseSection;
        // A default summary is known by its base section alone. The user's own five all share the
        // materials base, so only this id tells their lines apart.
        line.customSectionId = section.isDefault() ? std::nullopt : std::optional<QString>(section.id);
        line.description =
            line.section == CvrSection::subcontractors ? benchTrade(i) : QStringLiteral("Cost line %1").arg(i);
        line.clientValue = 12000 + i;
        line.originalBudget = 10000 + i;
        line.actualCost = 2500.5 + i;
        line.notes = i % 4 ? QString() : QStringLiteral("Checked against the order");
        record.lines.append(line);
    }
    for (int i = 0; i < 300; ++i) {
        postCvrBudgetTransfer(record, record.lines[i].id, record.lines[799 - i].id, 25 + i, "re-allocation");
    }
    return record;
}

// Drops the callback it is given, so a save the page schedules never fires and cannot land in the
// middle of a measurement.
class BenchIdleTimer : public async::SaveTimer {
public:
    void start(std::chrono::milliseconds, std::function<void()>) override { }
    void cancel() override { }
    bool isActive() const override { return false; }
};

// The loaded page in a shown 1600 x 1000 window over the app's composition, its record in memory.
struct BenchCvrPage {
    static inline const QString projectId = QStringLiteral("bench-project");
    std::unique_ptr<state::ProviderContainer> container = std::make_unique<state::ProviderContainer>();
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    // Owned by the window through Qt's parent link, so it must not be deleted here and is gone
    // once the window is reset.
    CvrPage *page = nullptr;

    // The order matters: the app is composed, then the providers are overridden, then the
    // container is attached to the window, and only then is the page made inside it. A page made
    // earlier could read the composed providers in place of the bench ones.
    BenchCvrPage(const CvrProjectPayload &payload, const QString &programme) {
        composeApp(*container);
        Project project;
        project.id = projectId;
        project.projectName = QStringLiteral("Bench Court");
        container->overrideFamily(
            projectScreenProvider,
            state::ProviderFamily<state::AsyncValue<Project>, QString>(
                [project](state::Ref &, QString) { return state::AsyncValue<Project>::data(project); },
                state::Lifetime::AutoDispose, QStringLiteral("projectScreenProvider")));
        // Answers that there is no current member, so the page needs no session.
        container->overrideProvider(
            currentWorkspaceMemberProvider,
            state::FutureProvider<std::optional<WorkspaceMember>>(
                [](state::Ref &) -> QCoro::Task<std::optional<WorkspaceMember>> { co_return std::nullopt; }));
        state::attachProviderContainer(window.get(), container.get());
        window->resize(1600, 1000);
        CvrPage::Services services;
        // Loads answer at once from captured copies, and saving or closing a period stores
        // nothing, so no disk or network time enters the figures.
        services.store = [payload, programme](state::ProviderContainer &) {
            CvrPageStore store;
            store.loadPayload = [payload](QString) -> QCoro::Task<CvrProjectPayload> { co_return payload; };
            store.saveRecord = [](QString, CvrRecord &) -> QCoro::Task<> { co_return; };
            store.closePeriod = [](QString, CvrRecord record, CvrPeriodSnapshot, QDate) -> QCoro::Task<CvrRecord> {
                co_return record;
            };
            store.loadProgrammeState = [programme](QString) -> QCoro::Task<std::optional<QString>> {
                co_return programme;
            };
            store.loadLabourModel = [](QString id) -> QCoro::Task<ProjectLabourModel> {
                co_return ProjectLabourModel::blank(id);
            };
            // Returns an empty pointer, not a working feed, so no document change arrives from
            // outside during a run.
            store.watchDocument = [](QString, std::function<void(std::optional<QString>)>) {
                return std::unique_ptr<CommercialRowsFeed>();
            };
            return store;
        };
        services.timer = [] { return std::unique_ptr<async::SaveTimer>(std::make_unique<BenchIdleTimer>()); };
        services.dialogs = [](QWidget *) { return CvrPageDialogs(); };
        auto *column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        page = new CvrPage(CvrPage::Options{projectId}, services, window.get());
        column->addWidget(page);
        window->show();
    }
    // The window goes first because the page inside it is attached to the container and may still
    // use it while it is destroyed.
    ~BenchCvrPage() {
        window.reset();
        container.reset();
    }
    // The body kind alone is not enough, since the benchmarks go on to use the section panels. The
    // id must remain that of a summary in the record: waitLoaded ends only when this is true.
    bool loaded() const {
        return page->pageState() && page->pageState()->bodyKind() == CvrPageBodyKind::loaded &&
               page->sectionPanel(QStringLiteral("preliminaries"));
    }
    // Queued work runs first, so pending layout and updates are in the picture. Rendering to an
    // image paints at once, without waiting for the screen.
    void paint(QImage &canvas) {
        QCoreApplication::processEvents();
        window->render(&canvas, QPoint(), QRegion(canvas.rect()));
    }
    // The rows the summaries' grids hold.
    int builtRows() const {
        int rows = 0;
        // A summary whose panel has not been made adds nothing, so the total shows how much of the
        // record was really built.
        for (const CvrSectionDefinition &section : page->pageState()->record()->sections) {
            if (CvrSectionPanel *panel = page->sectionPanel(section.id)) {
                rows += panel->grid()->lines()->rowCount();
            }
        }
        return rows;
    }
    // Scrolls the page to a line's row, as the user does before typing in it; the grid showing it.
    CvrSectionGrid *scrollToLine(const QString &lineId) {
        // Each step passes a null on, so an unknown line, a panel not yet made and a line the grid
        // does not hold all end as row -1 and a null result.
        const CvrCostLine *line = page->pageState()->record()->lineById(lineId);
        CvrSectionPanel *panel = line ? page->sectionPanel(line->sectionId()) : nullptr;
        CvrSectionGrid *grid = panel ? panel->grid() : nullptr;
        const int row = grid ? grid->lines()->rowOf(lineId) : -1;
        if (row < 0) {
            return nullptr;
        }
        const QRect cell = grid->visualRect(grid->lines()->index(row, CvrGridModel::baselineBudget));
        // Starts at the grid's parent so that the grid itself, which also scrolls, is not taken.
        // Areas with nothing to scroll are passed over, and the first with a vertical range is the
        // one moved. The cell's centre is mapped to that area's content widget because
        // ensureVisible expects content coordinates.
        for (QWidget *up = grid->parentWidget(); up; up = up->parentWidget()) {
            if (auto *area = qobject_cast<QScrollArea *>(up); area && area->verticalScrollBar()->maximum() > 0) {
                const QPoint at = grid->viewport()->mapTo(area->widget(), cell.center());
                area->ensureVisible(at.x(), at.y(), 0, cell.height());
                break;
            }
        }
        return grid;
    }
};

// Decoded document, record and programme text are made once, so the page benchmarks do not time
// the making of their data.
struct BenchPageInputs {
    CvrProjectPayload payload{StoredCommercialDocument::ofJson(benchPageDocument()), {benchPageRecord()}};
    QString programme = benchProgrammeState();
};

// Keeps the event loop turning, up to 5 ms at a time, because the page needs it to finish loading.
// A plain blocking wait would never see the page change.
void waitLoaded(BenchCvrPage &page) {
    while (!page.loaded()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// Each pass times a new page from composing the app to its first paint. The input data is ready
// beforehand, and counting the rows and taking the page down are kept out of the timing.
void BM_CvrPageFirstBuild(benchmark::State &state) {
    const BenchPageInputs inputs;
    QImage canvas(QSize(1600, 1000), QImage::Format_ARGB32_Premultiplied);
    int rows = 0;
    for (auto _ : state) {
        auto page = std::make_unique<BenchCvrPage>(inputs.payload, inputs.programme);
        waitLoaded(*page);
        page->paint(canvas);
        state.PauseTiming();
        rows = page->builtRows();
        page.reset();
        // Runs whatever the closed page left queued before the clock starts again, so it is not
        // charged to the next pass.
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows built"] = rows;
}
BENCHMARK(BM_CvrPageFirstBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

// A digit typed into a baseline budget cell half-way down the record, to the refreshed views.
void BM_CvrPageBudgetKeystroke(benchmark::State &state) {
    const BenchPageInputs inputs;
    // One page serves all the passes, so each digit goes into the same editor after the ones
    // before it.
    BenchCvrPage page(inputs.payload, inputs.programme);
    waitLoaded(page);
    QImage canvas(QSize(1600, 1000), QImage::Format_ARGB32_Premultiplied);
    page.paint(canvas);
    CvrSectionGrid *grid = page.scrollToLine(QStringLiteral("page-line-401"));
    // Paints again after the scroll so that rows coming into view are built now and not during the
    // first timed keystroke.
    page.paint(canvas);
    if (grid) {
        // The budget cell's editor, opened by keys as the user does.
        grid->setFocus();
        // F2 opens the editor of the current cell, so the cell must be made current before the key
        // is sent.
        grid->setCurrentIndex(grid->lines()->indexOf(QStringLiteral("page-line-401"), CvrGridModel::baselineBudget));
        QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
        QApplication::sendEvent(grid, &f2);
    }
    // The editor is looked up through the cell's index. It is null if the grid was not found, if
    // no editor opened or if the editor is not a line edit.
    auto *field = grid ? qobject_cast<QLineEdit *>(grid->indexWidget(
                             grid->lines()->indexOf(QStringLiteral("page-line-401"), CvrGridModel::baselineBudget)))
                       : nullptr;
    // Without an editor there is nowhere to send the keys, so the run is reported as an error and
    // left before the timing loop.
    if (!field) {
        state.SkipWithError("no budget cell");
        return;
    }
    // Read before the first key, so the difference afterwards counts only the refreshes the typing
    // caused, not those from loading.
    const int revision = page.page->pageState()->revision();
    for (auto _ : state) {
        // sendEvent returns once the key has been handled, so the work done in answer to it is
        // timed. No events are processed and nothing is painted in the loop, so work the page puts
        // off is not.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
        QApplication::sendEvent(field, &press);
    }
    state.counters["refreshes"] = double(page.page->pageState()->revision() - revision);
    state.counters["rows built"] = page.builtRows();
}
BENCHMARK(BM_CvrPageBudgetKeystroke)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv) { return pellorin::bench::runGuiBenchmarks<QApplication>(argc, argv); }
