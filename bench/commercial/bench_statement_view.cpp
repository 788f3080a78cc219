// The financial statement view over 500 provisional sums and 500 variations, each with a six-entry
// journal: the first paint after the document is loaded (target: under 1 s) and one keystroke in a
// description, from the key press through the view's update to the repaint (target: under 30 ms). The
// view sits in a scroll area of a shown 1400 x 900 window, as on the page, so rows are built as they
// come into view.

#include "features/commercial/presentation/commercial_statement_grid.h"
#include "features/commercial/presentation/commercial_statement_view.h"
#include "support/pdf_benchmarks.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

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
    std::unique_ptr<QScrollArea> window;
    CommercialStatementView *view = nullptr;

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
    // Opens the view on the loaded document and paints the window once everything queued has run.
    void open(QImage &canvas) {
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
        window = std::make_unique<QScrollArea>();
        window->setWidgetResizable(true);
        window->resize(1400, 900);
        view = new CommercialStatementView(commands);
        view->setInput(project, document, QStringLiteral("main-works"), {}, false);
        window->setWidget(view);
        window->show();
        paint(canvas);
    }
    void paint(QImage &canvas) {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        window->render(&canvas, QPoint(), QRegion(canvas.rect()));
    }
};

void BM_StatementViewFirstPaint(benchmark::State &state) {
    QImage canvas(QSize(1400, 900), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        state.PauseTiming();
        auto page = std::make_unique<BenchPage>();
        state.ResumeTiming();
        page->open(canvas);
        state.PauseTiming();
        page.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StatementViewFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(3);

// A variation half-way down the change control register, scrolled into view, typed into.
void BM_StatementDescriptionKeystroke(benchmark::State &state) {
    BenchPage page;
    QImage canvas(QSize(1400, 900), QImage::Format_ARGB32_Premultiplied);
    page.open(canvas);
    CommercialGridRow *row = page.view->variations()->row(page.document.variations[250].id);
    page.window->ensureWidgetVisible(row);
    page.paint(canvas);
    QLineEdit *field = row->field("description");
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(field, &press);
        page.paint(canvas);
    }
    state.counters["rows built"] =
        page.view->provisionalSums()->builtRowCount() + page.view->variations()->builtRowCount();
}
BENCHMARK(BM_StatementDescriptionKeystroke)->Unit(benchmark::kMillisecond)->Iterations(20);

// The same keystroke up to the view's update, without painting: what the view itself costs.
void BM_StatementDescriptionKeystrokeUpdate(benchmark::State &state) {
    BenchPage page;
    QImage canvas(QSize(1400, 900), QImage::Format_ARGB32_Premultiplied);
    page.open(canvas);
    CommercialGridRow *row = page.view->variations()->row(page.document.variations[250].id);
    page.window->ensureWidgetVisible(row);
    page.paint(canvas);
    QLineEdit *field = row->field("description");
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(field, &press);
    }
}
BENCHMARK(BM_StatementDescriptionKeystrokeUpdate)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv) { return pellorin::bench::runGuiBenchmarks<QApplication>(argc, argv); }
