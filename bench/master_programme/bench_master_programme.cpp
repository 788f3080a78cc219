// The preconstruction master programme at a large company's size: the rows shaped from 2,000 tender
// rows, 300 members and 3,000 project assignments (target under 30 ms); the page opened with 500
// live tenders, laid out and painted once at 1600 x 1000 (target under 300 ms); the PDF of 500 rows,
// 46 pages (target under 2 s). Run with QT_QPA_PLATFORM=offscreen (the default here).

#include "async/wait_for.h"
#include "core/pdf/pdf_output.h"
#include "features/preconstruction/data/preconstruction_programme_providers.h"
#include "features/preconstruction/data/print/preconstruction_programme_pdf_service.h"
#include "model/preconstruction/domain/preconstruction_programme.h"
#include "features/preconstruction/presentation/preconstruction_programme_page.h"
#include "features/preconstruction/presentation/preconstruction_programme_views.h"
#include "pdfkit/pdfkit.h"
#include "state/container.h"
#include "state/provider_scope.h"

#include "support/pdf_benchmarks.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QPixmap>
#include <QVBoxLayout>

#include <sys/resource.h>

using namespace pellorin;

namespace {

// Generates tenders, members and assignments by arithmetic on a running number and times three
// stages on them: shaping the rows, painting the page and rendering the PDF. The generators agree
// through benchId, whose number ranges tie a tender to a project and a project to its assigned
// members, so a change to one range must be made in the others. liveRows shapes rows ahead of the
// timing for the page and the PDF, while the row benchmark times that shaping itself. The memory
// figure is the highest of the whole process, so it includes benchmarks that ran earlier.
long peakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives this figure in kilobytes, hence the single division by 1024 where it is reported
    // as megabytes.
    return usage.ru_maxrss;
}

// Pads the number to twelve digits, so 20003 ends in 000000020003. Tenders count from 0, projects
// from 20000, members from 40000 and users from 50000, so no two kinds share an id at the sizes
// used here.
QString benchId(int i) { return QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')); }

// A sixth of the tenders are closed; the rest return over the next year, a third with a workflow map.
QJsonArray benchTenders(int count) {
    static const char *const statuses[] = {"received",  "estimating",       "internal_review",
                                           "submitted", "tender_requested", "approved_to_contact"};
    QJsonArray rows;
    for (int i = 0; i < count; ++i) {
        // Only 700 projects serve all tenders, so tender 700 shares its project with tender 0.
        // Every fifth tender has a null workstream and every ninth a null estimator, which puts
        // rows with gaps into the measured work.
        QJsonObject row{
            {"id", benchId(i)},
            {"tender_name", QStringLiteral("Tender %1 Yard").arg(i)},
            {"status", statuses[i % 6]},
            {"tender_value", 150000 + i * 1250},
            {"planning_project_id", benchId(20000 + i % 700)},
            {"workstream", i % 5 ? QJsonValue("Education") : QJsonValue()},
            {"lead_estimator_name", i % 9 ? QJsonValue(QStringLiteral("Estimator %1").arg(i % 8)) : QJsonValue()},
            {"received_at",
             QDateTime(QDate(2026, 1, 5).addDays(i % 300), QTime(9, 0), Qt::UTC).toString(Qt::ISODateWithMs)},
            {"tender_return_at",
             QDateTime(QDate(2026, 2, 2).addDays(i % 330), QTime(12, i % 60), Qt::UTC).toString(Qt::ISODateWithMs)},
            {"proposed_start_date", "2027-01-11"}};
        if (i % 3 == 0) {
            // The duration is stored as text, from 2 to 9 weeks, and the manager id falls in the
            // range benchMembers fills: tender 303 gets 9 weeks and member 3.
            row.insert("workflow_exceptions",
                       QJsonObject{{"preconstruction_programme_duration_weeks", QString::number(2 + i % 8)},
                                   {"preconstruction_account_manager_member_id", benchId(40000 + i % 300)},
                                   {"step:design", "done"}});
        }
        rows.append(row);
    }
    return rows;
}

QList<WorkspaceMember> benchMembers() {
    QList<WorkspaceMember> members;
    for (int i = 0; i < 300; ++i) {
        WorkspaceMember member;
        member.id = benchId(40000 + i);
        member.userId = benchId(50000 + i);
        member.storedDisplayName = QStringLiteral("Member %1").arg(i);
        member.jobTitle = i % 10 ? QStringLiteral("Site Manager") : QStringLiteral("Estimator");
        members.append(member);
    }
    return members;
}

QList<ProjectAssignment> benchAssignments() {
    QList<ProjectAssignment> assignments;
    for (int i = 0; i < 3000; ++i) {
        ProjectAssignment assignment;
        // Uses the same i % 700 as the tenders, so the two meet on a project. As 700 divides by 4,
        // all assignments of one project carry the same note: projects 0, 4, 8 and so on have only
        // the site lead text.
        assignment.projectId = benchId(20000 + i % 700);
        assignment.memberId = benchId(40000 + i % 300);
        assignment.notes = i % 4 ? QStringLiteral("Pre-construction role: Account Manager")
                                 : QStringLiteral("Site lead for the works");
        if (i % 17 == 0) {
            assignment.revokedAt = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
        }
        assignments.append(assignment);
    }
    return assignments;
}

QList<PreconstructionProgrammeRow> liveRows(int count) {
    // Makes more tenders than asked for because one status in six drops out: for 500 it makes 606,
    // of which 505 stay, and mid cuts them to 500. The extra 6 cover the rounding of the division.
    QList<PreconstructionProgrammeRow> rows = preconstructionProgrammeRows(
        TenderRegisterRow::fromRows(benchTenders(count * 6 / 5 + 6)), benchMembers(), benchAssignments());
    return rows.mid(0, count);
}

void masterProgrammeRows(benchmark::State &state) {
    const QJsonArray tenders = benchTenders(2000);
    const QList<WorkspaceMember> members = benchMembers();
    const QList<ProjectAssignment> assignments = benchAssignments();
    qsizetype live = 0;
    for (auto _ : state) {
        // The rows as the page gets them: read from the stored rows, then laid out.
        const QList<PreconstructionProgrammeRow> rows =
            preconstructionProgrammeRows(TenderRegisterRow::fromRows(tenders), members, assignments);
        live = rows.size();
        benchmark::DoNotOptimize(rows.constData());
    }
    state.counters["live_rows"] = double(live);
}

// The page over a container whose providers answer at once: what is timed is the page's own work
// from construction to its first full paint.
void masterProgrammePageFirstPaint(benchmark::State &state) {
    const QList<PreconstructionProgrammeRow> rows = liveRows(int(state.range(0)));
    state::ProviderContainer container;
    Workspace workspace;
    workspace.id = QStringLiteral("w1");
    workspace.name = QStringLiteral("Acme");
    container.overrideProvider(activeWorkspaceProvider,
                               state::FutureProvider<std::optional<Workspace>>(
                                   [workspace](state::Ref &) -> QCoro::Task<std::optional<Workspace>> {
                                       const std::optional<Workspace> copy = workspace;
                                       co_return copy;
                                   }));
    // The key is ignored and the same rows come back whichever id the page asks with; they were
    // shaped before the timing began.
    container.overrideFamily(preconstruction::preconstructionMasterProgrammeProvider,
                             state::FutureProviderFamily<QList<PreconstructionProgrammeRow>, QString>(
                                 [rows](state::Ref &, QString) -> QCoro::Task<QList<PreconstructionProgrammeRow>> {
                                     const QList<PreconstructionProgrammeRow> copy = rows;
                                     co_return copy;
                                 },
                                 state::Lifetime::AutoDispose));
    container.overrideFamily(
        preconstruction::preconstructionProgrammeMembersProvider,
        state::FutureProviderFamily<QList<WorkspaceMember>, QString>(
            [](state::Ref &, QString) -> QCoro::Task<QList<WorkspaceMember>> { co_return QList<WorkspaceMember>(); },
            state::Lifetime::AutoDispose));
    qsizetype shown = 0;
    for (auto _ : state) {
        QWidget window;
        state::attachProviderContainer(&window, &container);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        // The layout makes the page a child of the window, so both are destroyed at the end of the
        // pass, and that counts towards the measured time.
        auto *page = new preconstruction::PreconstructionMasterProgrammePage;
        layout->addWidget(page);
        window.resize(1600, 1000);
        window.show();
        QElapsedTimer waited;
        waited.start();
        // Turns the event loop until the rows arrive, for at most five seconds. After that the
        // pass goes on with what is there, and a cards figure below 500 shows it.
        while (page->table()->rows().size() != rows.size() && waited.elapsed() < 5000) {
            QCoreApplication::processEvents();
        }
        shown = page->table()->rows().size();
        const QPixmap frame = window.grab();
        benchmark::DoNotOptimize(frame.cacheKey());
    }
    state.counters["cards"] = double(shown);
    state.counters["peak_rss_mb"] = double(peakResidentKilobytes()) / 1024.0;
}

void masterProgrammePdf(benchmark::State &state) {
    const QList<PreconstructionProgrammeRow> rows = liveRows(int(state.range(0)));
    // Waiting for the theme here keeps that wait out of the timed loop.
    async::waitForTask(pellorinPdfTheme());
    int pages = 0;
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray bytes = pdfkit::renderPdf(preconstruction::PreconstructionMasterProgrammePdfService::document(
            std::nullopt, QStringLiteral("Acme Build"), rows, QDateTime(QDate(2026, 3, 16), QTime(0, 0)),
            QDate(2026, 3, 16)));
        benchmark::DoNotOptimize(bytes.data());
        // Counting the pages runs inside the loop, so its cost is part of the reported time.
        pages = pellorin::bench::pdfPageCount(bytes);
        size = bytes.size();
    }
    state.counters["pages"] = pages;
    state.counters["pdf_mb"] = double(size) / (1024.0 * 1024.0);
    state.counters["peak_rss_mb"] = double(peakResidentKilobytes()) / 1024.0;
}

} // namespace

BENCHMARK(masterProgrammeRows)->Unit(benchmark::kMillisecond);
// Arg sets the row count read through state.range(0). The page repeats for at least two seconds of
// measured time, while the PDF runs exactly three passes.
BENCHMARK(masterProgrammePageFirstPaint)->Arg(500)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(masterProgrammePdf)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv) {
    // Qt reads this variable when the application object is constructed, so it has to be set
    // first. A platform already chosen in the environment is kept.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
