// The design workspace page over a 2,000-record register, as a user has it open at 1280 x 800 with
// editing allowed. Target: one keystroke of a search (the visible rows worked out again, the
// register brought up to date, the page laid out and painted) under 50 ms. The resident memory of
// the process with the page open is the "rss_mb" counter.

#include "app/app_composition.h"
#include "fake_design_repository.h"
#include "features/design/presentation/design_workspace_page.h"
#include "model/records/data/action_log_access_provider.h"
#include "state/provider_scope.h"

#include "support/pdf_benchmarks.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

using namespace pellorin;
using namespace pellorin::design;

namespace {

const QString benchProjectId = QStringLiteral("9a0c3c0e-0000-4000-8000-0000000000d1");

QList<DesignRecord> largeRegister() {
    QList<DesignRecord> records;
    for (int i = 0; i < 2000; ++i) {
        DesignRecord record;
        record.id = QStringLiteral("design-%1").arg(i);
        record.projectId = benchProjectId;
        record.title = QStringLiteral("Coordinated services layout for level %1, riser %2").arg(i % 12).arg(i % 7);
        record.kind = static_cast<DesignRecordKind>(i % 12);
        record.status = static_cast<DesignRecordStatus>(i % 8);
        record.ribaStage = i % 9 == 8 ? std::nullopt : std::optional(static_cast<DesignStage>(i % 8));
        record.owner = QStringLiteral("Designer %1").arg(i % 40);
        record.package = QStringLiteral("Package %1").arg(i % 15);
        record.reference = QStringLiteral("M-%1").arg(100 + i);
        record.revision = QStringLiteral("P%1").arg(i % 5);
        record.dueDate = QDate(2026, 1, 1).addDays(i % 300);
        record.notes = QStringLiteral("Coordinate with the structural engineer before release.");
        record.currentUpdate = QStringLiteral("Issued for comment, awaiting the engineer's response.");
        record.version = 1;
        records << record;
    }
    return records;
}

double residentMegabytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * 4096.0 / (1024.0 * 1024.0) : 0;
}

// The app's composition with the register, the project and the rights faked, and a window holding
// the page.
struct OpenPage {
    state::ProviderContainer container;
    std::shared_ptr<testing::FakeDesignRepository> repository = std::make_shared<testing::FakeDesignRepository>();
    std::shared_ptr<Project> project = std::make_shared<Project>();
    QWidget window;
    DesignWorkspacePage *page = nullptr;
    bool ready = false;

    OpenPage() {
        composeApp(container);
        project->id = benchProjectId;
        project->projectName = QStringLiteral("Benchmark Quarter");
        project->workspaceId = QStringLiteral("w1");
        project->procurementRoute = ProcurementRoute::designBuild;
        repository->stored = largeRegister();
        repository->approveAnswer = true;
        testing::useFakeDesignData(container, repository, project);
        container.overrideProvider(
            projectActionLogAccessProvider,
            state::FutureProvider<bool>([](state::Ref &) -> QCoro::Task<bool> { co_return false; },
                                        state::Lifetime::AutoDispose));
        bindPort(container, designTemplateControlPort,
                 DesignTemplateControlPort{
                     [](QString, QString, std::function<QCoro::Task<>(QList<QJsonObject>)>) { return new QWidget; },
                     [](QWidget *, QList<QJsonObject>) {}});
        state::attachProviderContainer(&window, &container);
        new QVBoxLayout(&window);
        window.resize(1280, 800);
        DesignWorkspaceServices services;
        services.now = [] { return QDateTime(QDate(2026, 6, 1), QTime(9, 0)); };
        page = new DesignWorkspacePage(DesignWorkspaceOpening{benchProjectId}, services);
        window.layout()->addWidget(page);
        window.show();
        ready = QTest::qWaitFor([this] { return page->visibleRecords().size() == 2000 && page->editable(); }, 20000);
        QCoreApplication::processEvents();
    }
};

void paintOnce(QWidget &widget, QImage &canvas) {
    QPainter painter(&canvas);
    widget.render(&painter);
}

// Each iteration is one keystroke: the search grows by a letter (and starts again), the page brings
// its register up to date, lays itself out and paints.
void searchKeystrokeOnThePage(benchmark::State &state) {
    OpenPage open;
    if (!open.ready) {
        state.SkipWithError("the register did not open");
        return;
    }
    QImage canvas(open.window.size(), QImage::Format_ARGB32_Premultiplied);
    paintOnce(open.window, canvas);
    const QStringList keystrokes{QStringLiteral("r"),
                                 QStringLiteral("ri"),
                                 QStringLiteral("ris"),
                                 QStringLiteral("rise"),
                                 QStringLiteral("riser"),
                                 QStringLiteral("riser 3"),
                                 QString()};
    int key = 0;
    for (auto _ : state) {
        open.page->setSearchText(keystrokes.at(key++ % keystrokes.size()));
        QCoreApplication::processEvents();
        paintOnce(open.window, canvas);
    }
    state.counters["rows"] = double(open.page->visibleRecords().size());
    state.counters["rss_mb"] = residentMegabytes();
}

} // namespace

BENCHMARK(searchKeystrokeOnThePage)->Unit(benchmark::kMillisecond)->Iterations(21);

int main(int argc, char **argv) { return pellorin::bench::runGuiBenchmarks<QApplication>(argc, argv); }
