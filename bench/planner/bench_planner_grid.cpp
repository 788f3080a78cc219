// The planner grid of a 2,000-task programme (40 sections of 50 tasks) on the open planner page,
// 1500 x 1000: the grid refreshed after one task's dates move a day, the whole page rendered and
// painted after that change, and one keystroke in a task name's open editor carried through to the
// page's next render. Each case also counts the cells the
// grid's model tells its view about (a reset counts every cell) and, for the keystroke, whether the
// editor is still open afterwards.

#include "features/planner/data/planner_storage.h"
#include "features/planner/domain/planner_trades.h"
#include "features/planner/presentation/planner_gantt_panel.h"
#include "features/planner/presentation/planner_grid.h"
#include "features/planner/presentation/programme_planner_page.h"
#include "model/programme/domain/planner_document.h"

#include "support/app_time_zone.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

using namespace pellorin;
using namespace pellorin::planner;

namespace {

constexpr int sectionCount = 40;
constexpr int tasksPerSection = 50;
const QDate programmeStart(2026, 3, 2);
const QDate benchToday(2026, 6, 15);

class MemoryStorage : public PlannerStorage {
public:
    std::optional<QString> stored;
    std::optional<QString> readCachedProgrammeStateJson(const QString &) override { return stored; }
    QCoro::Task<std::optional<QString>> loadProgrammeStateJson(QString) override { co_return std::as_const(stored); }
    QCoro::Task<> saveProgrammeStateJson(QString, QString text, std::optional<QString>) override {
        stored = text;
        co_return;
    }
    QCoro::Task<> clearProgrammeStateJson(QString) override { co_return; }
    QCoro::Task<std::optional<QString>> loadTradeTemplateJson(QString) override { co_return std::nullopt; }
    QCoro::Task<> saveTradeTemplateJson(QString, QString) override { co_return; }
};

PlannerProgramme largeProgramme() {
    PlannerProgramme programme;
    programme.trades = defaultTradeKey();
    qint64 id = 1;
    for (int s = 0; s < sectionCount; ++s) {
        const qint64 sectionId = id++;
        programme.tasks << PlannerItem::make(sectionId, QStringLiteral("Section %1").arg(s), QStringLiteral("Summary"),
                                             ItemType::section, programmeStart, programmeStart, 0, sectionId,
                                             0xFFDBEAFE);
        for (int t = 0; t < tasksPerSection; ++t) {
            const TradeStyle &trade = programme.trades.at(t % programme.trades.size());
            const QDate first = programmeStart.addDays((s * 5 + t * 3) % 300);
            PlannerItem row = PlannerItem::make(id, QStringLiteral("Task %1").arg(id), trade.name, ItemType::task,
                                                first, first.addDays(2 + t % 9), (t * 7) % 100, id, trade.color);
            row.sectionId = sectionId;
            programme.tasks << row;
            ++id;
        }
    }
    programme.nextId = id;
    return programme;
}

// Counts the cells a model signals: changed ranges, and every cell of a reset.
struct SignalledCells {
    qint64 cells = 0;
    qint64 resets = 0;
    qint64 rowsMoved = 0;

    void watch(QAbstractItemModel *model) {
        QObject::connect(model, &QAbstractItemModel::dataChanged, model,
                         [this](const QModelIndex &from, const QModelIndex &to) {
                             cells += qint64(to.row() - from.row() + 1) * (to.column() - from.column() + 1);
                         });
        QObject::connect(model, &QAbstractItemModel::modelReset, model, [this, model]() {
            ++resets;
            cells += qint64(model->rowCount()) * model->columnCount();
        });
        const auto rows = [this](const QModelIndex &, int first, int last) { rowsMoved += last - first + 1; };
        QObject::connect(model, &QAbstractItemModel::rowsInserted, model, rows);
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, model, rows);
    }
};

class OpenPlanner {
public:
    std::shared_ptr<MemoryStorage> storage = std::make_shared<MemoryStorage>();
    std::unique_ptr<ProgrammePlannerPage> page;

    OpenPlanner() {
        storage->stored = programmeStateText(largeProgramme());
        ProgrammePlannerInputs inputs;
        inputs.project.id = QStringLiteral("bench");
        inputs.project.workspaceId = QStringLiteral("ws-bench");
        inputs.project.projectName = QStringLiteral("Bench");
        inputs.loadSavedProgramme = true;
        ProgrammePlannerServices services;
        services.storage = storage;
        services.today = []() { return benchToday; };
        page = std::make_unique<ProgrammePlannerPage>(inputs, services);
        page->resize(1500, 1000);
        page->show();
        const int rows = sectionCount * (tasksPerSection + 1);
        QElapsedTimer waited;
        waited.start();
        while (!(page->ganttPanel() && grid()->model()->rowCount() == rows) && waited.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        settle();
    }
    PlannerGrid *grid() const { return page->ganttPanel()->grid(); }
    // Runs what the last change queued (the page's render, the save).
    void settle() {
        for (int turn = 0; turn < 5; ++turn) {
            QCoreApplication::processEvents();
        }
    }
    // The programme as the grid lays it out at the page's width.
    GanttLayout layout() const { return ganttLayoutFor(page->programme(), 1000); }
};

// Task 1,000, near the middle, moves a day later and back on alternate refreshes.
constexpr qint64 movedTask = 1000;

void BM_GridRefreshAfterOneDateChange(benchmark::State &state) {
    OpenPlanner planner;
    SignalledCells signalled;
    signalled.watch(planner.grid()->model());
    int shift = 1;
    qint64 refreshes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        planner.page->change([shift](PlannerProgramme &programme, std::optional<qint64> &) {
            for (PlannerItem &row : programme.tasks) {
                if (row.id == movedTask) {
                    row.startDate = row.startDate.addDays(shift);
                    row.endDate = row.endDate.addDays(shift);
                }
            }
        });
        shift = -shift;
        const GanttLayout layout = planner.layout();
        const qint64 before = signalled.cells;
        state.ResumeTiming();
        planner.grid()->refresh(layout);
        state.PauseTiming();
        benchmark::DoNotOptimize(signalled.cells - before);
        ++refreshes;
        planner.settle(); // the page's own render, untimed
        state.ResumeTiming();
    }
    // The cells signalled by the timed refreshes and the page's renders alike, per change.
    state.counters["cellsPerChange"] = double(signalled.cells) / double(std::max<qint64>(1, refreshes));
    state.counters["resets"] = double(signalled.resets);
    state.counters["rows"] = planner.grid()->model()->rowCount();
}
BENCHMARK(BM_GridRefreshAfterOneDateChange)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The whole page after the same change: the render it queues (status strip, toolbar, grid and
// chart) and the paint of what it invalidated.
void BM_PageAfterOneDateChange(benchmark::State &state) {
    OpenPlanner planner;
    SignalledCells signalled;
    signalled.watch(planner.grid()->model());
    bool rendered = false;
    QObject::connect(planner.page.get(), &ProgrammePlannerPage::rendered, planner.page.get(),
                     [&rendered]() { rendered = true; });
    int shift = 1;
    qint64 changes = 0;
    for (auto _ : state) {
        rendered = false;
        planner.page->change([shift](PlannerProgramme &programme, std::optional<qint64> &) {
            for (PlannerItem &row : programme.tasks) {
                if (row.id == movedTask) {
                    row.startDate = row.startDate.addDays(shift);
                    row.endDate = row.endDate.addDays(shift);
                }
            }
        });
        shift = -shift;
        while (!rendered) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        planner.settle(); // the paint
        ++changes;
    }
    state.counters["cellsPerChange"] = double(signalled.cells) / double(std::max<qint64>(1, changes));
}
BENCHMARK(BM_PageAfterOneDateChange)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_KeystrokeInOpenNameEditor(benchmark::State &state) {
    OpenPlanner planner;
    PlannerGrid *grid = planner.grid();
    QAbstractItemModel *model = grid->model();
    QModelIndex name;
    for (int row = 0; row < model->rowCount() && !name.isValid(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex at = model->index(row, column);
            if (at.data(PlannerGridModel::RowIdRole).toLongLong() == movedTask &&
                at.data(PlannerGridModel::ColumnRole).toInt() == int(PlannerColumn::task)) {
                name = at;
                break;
            }
        }
    }
    grid->scrollTo(name);
    grid->edit(name);
    QPointer<QLineEdit> editor = grid->findChild<QLineEdit *>(QStringLiteral("programme-name-%1").arg(movedTask));
    if (!editor) {
        state.SkipWithError("the name editor did not open");
        return;
    }
    editor->setFocus();
    SignalledCells signalled;
    signalled.watch(model);
    bool rendered = false;
    QObject::connect(planner.page.get(), &ProgrammePlannerPage::rendered, planner.page.get(),
                     [&rendered]() { rendered = true; });
    qint64 keystrokes = 0;
    qint64 editorLost = 0;
    bool typing = true;
    for (auto _ : state) {
        if (!editor) {
            ++editorLost;
            state.PauseTiming();
            grid->edit(name);
            editor = grid->findChild<QLineEdit *>(QStringLiteral("programme-name-%1").arg(movedTask));
            state.ResumeTiming();
            if (!editor) {
                state.SkipWithError("the name editor did not open again");
                return;
            }
        }
        rendered = false;
        // A letter typed, then taken back, so the name keeps its length.
        QTest::keyClick(editor, typing ? Qt::Key_A : Qt::Key_Backspace);
        typing = !typing;
        while (!rendered) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        ++keystrokes;
    }
    state.counters["cellsPerKeystroke"] = double(signalled.cells) / double(std::max<qint64>(1, keystrokes));
    state.counters["resets"] = double(signalled.resets);
    state.counters["editorClosed"] = double(editorLost + (editor ? 0 : 1));
    // The editor goes before the page, as when the user leaves the field.
    delete editor.data();
    planner.settle();
}
BENCHMARK(BM_KeystrokeInOpenNameEditor)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv) {
    bench::useAppTimeZone();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
