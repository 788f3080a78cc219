// The financial statement view over 500 provisional sums and 500 variations, each with a six-entry
// journal: the first paint after the document is loaded (target: under 1 s) and one keystroke in a
// description, from the key press through the view's update to the repaint (target: under 30 ms).

#include "features/commercial/presentation/commercial_statement_grid.h"
#include "features/commercial/presentation/commercial_statement_view.h"
#include "support/pdf_benchmarks.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>

#include <benchmark/benchmark.h>

using namespace pellorin;

namespace {

CommercialLine benchLine(int i) {
    CommercialLine line = CommercialLine::blank(QString::number(i + 1));
    line.description = QStringLiteral("Line %1 with a longer description of the work").arg(i);
    line.rate = QStringLiteral("1,250.50");
    line.add = QStringLiteral("2 x 450");
    line.financialStatementId = QStringLiteral("main-works");
    for (int e = 0; e < 6; ++e) {
        CommercialJournalEntry entry;
        entry.role = e % 2 ? QStringLiteral("contractor") : QStringLiteral("client");
        entry.status = e % 2 ? QStringLiteral("Contractor comment") : QStringLiteral("Approved");
        entry.comment = QStringLiteral("Comment %1 on line %2").arg(e).arg(i);
        entry.createdAt = QStringLiteral("2026-05-%1T10:%2:00Z").arg(1 + e, 2, 10, QChar('0')).arg(10 + e);
        line.communicationJournal.append(entry);
    }
    return line;
}

struct BenchPage {
    Project project;
    CommercialDocument document;
    std::unique_ptr<CommercialStatementView> view;

    BenchPage() {
        project.id = QStringLiteral("p-1");
        project.projectName = QStringLiteral("Bench Court");
        project.contractValue = 1000000;
        document.financialStatements = {ProjectFinancialStatement{QStringLiteral("main-works"), "Main works", 1e6}};
        document.provisionalSums.clear();
        document.variations.clear();
        for (int i = 0; i < 500; ++i) {
            document.provisionalSums.append(benchLine(i));
            document.variations.append(benchLine(500 + i));
        }
    }
    void open() {
        CommercialStatementCommands commands;
        commands.updateLine = [this](CommercialSection section, qint64 id, std::function<void(CommercialLine &)> f) {
            QList<CommercialLine> &lines =
                section == CommercialSection::variations ? document.variations : document.provisionalSums;
            for (CommercialLine &line : lines) {
                if (line.id == id) {
                    f(line);
                    break;
                }
            }
            view->setInput(project, document, QStringLiteral("main-works"), {}, false);
        };
        view = std::make_unique<CommercialStatementView>(commands);
        view->resize(1400, 900);
        view->setInput(project, document, QStringLiteral("main-works"), {}, false);
    }
};

void BM_StatementViewFirstPaint(benchmark::State &state) {
    QImage canvas(QSize(1400, 900), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        state.PauseTiming();
        BenchPage page;
        state.ResumeTiming();
        page.open();
        page.view->render(&canvas, QPoint(), QRegion(canvas.rect())); // the window's worth on screen
        state.PauseTiming();
        page.view.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StatementViewFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StatementDescriptionKeystroke(benchmark::State &state) {
    BenchPage page;
    page.open();
    QImage canvas(QSize(1400, 900), QImage::Format_ARGB32_Premultiplied);
    QLineEdit *field = page.view->variations()->row(page.document.variations[250].id)->field("description");
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(field, &press);
        page.view->render(&canvas, QPoint(), QRegion(canvas.rect()));
    }
}
BENCHMARK(BM_StatementDescriptionKeystroke)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv) { return pellorin::bench::runGuiBenchmarks<QApplication>(argc, argv); }
