// The financial statement view over 500 provisional sums and 500 variations, each with a six-entry
// journal: the first paint after the document is loaded (target: under 1 s) and one keystroke in a
// description, from the key press through the view's update to the repaint (target: under 30 ms). The
// view sits in a scroll area of a shown 1400 x 900 window, as on the page; the registers paint only
// the rows in view.

#include "features/commercial/presentation/commercial_section_panel.h"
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
using namespace pellorin::commercial;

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

// The description editor of a variation half-way down the change control register, scrolled into
// view and open, as a user typing in it has it.
QLineEdit *openDescription(BenchPage &page, QImage &canvas) {
    CommercialLineRegister *grid = page.view->variations()->grid();
    const QModelIndex cell = grid->cellOf(page.document.variations[250].id, CommercialRegisterModel::description);
    const QRect rect = grid->visualRect(cell);
    const QPoint at = grid->viewport()->mapTo(page.view, rect.center());
    page.window->ensureVisible(at.x(), at.y(), rect.width() / 2, rect.height() / 2);
    page.paint(canvas);
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    page.paint(canvas);
    return grid->viewport()->findChild<QLineEdit *>();
}

void BM_StatementDescriptionKeystroke(benchmark::State &state) {
    BenchPage page;
    QImage canvas(QSize(1400, 900), QImage::Format_ARGB32_Premultiplied);
    page.open(canvas);
    QLineEdit *field = openDescription(page, canvas);
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(field, &press);
        page.paint(canvas);
    }
}
BENCHMARK(BM_StatementDescriptionKeystroke)->Unit(benchmark::kMillisecond)->Iterations(20);

// The same keystroke up to the view's update, without painting: what the view itself costs.
void BM_StatementDescriptionKeystrokeUpdate(benchmark::State &state) {
    BenchPage page;
    QImage canvas(QSize(1400, 900), QImage::Format_ARGB32_Premultiplied);
    page.open(canvas);
    QLineEdit *field = openDescription(page, canvas);
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(field, &press);
    }
}
BENCHMARK(BM_StatementDescriptionKeystrokeUpdate)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv) { return pellorin::bench::runGuiBenchmarks<QApplication>(argc, argv); }
