// The owner portal's subscriber list over 2,000 companies, one keystroke in its search: the rows
// filtered and sorted, the visible ones built and laid out, and the panel painted. Target: under
// 20 ms. The filter and sort alone are measured too.

#include "features/admin/domain/subscriber_list.h"
#include "features/admin/presentation/admin_panel_kit.h"
#include "features/admin/presentation/admin_subscriber_panel.h"
#include "shared/kit/form_fields.h"
#include "support/pdf_benchmarks.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QScrollArea>

#include <benchmark/benchmark.h>

using namespace pellorin;

namespace {

QList<admin::AdminSubscriberRow> companies() {
    QList<admin::AdminSubscriberRow> rows;
    for (int i = 0; i < 2000; ++i) {
        admin::AdminSubscriberRow row;
        row.workspaceId = QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
        row.companyName =
            QStringLiteral("%1 Construction Group %2").arg(i % 3 ? "Quay" : "Harbour").arg((i * 7919) % 2000);
        row.memberCount = i % 40;
        row.projectCount = i % 90;
        if (i % 2) {
            row.billingContactName = QStringLiteral("Accounts Payable %1").arg(i);
            row.billingContactEmail = QStringLiteral("accounts%1@company%1.co.uk").arg(i);
            row.billingContactPhone = QStringLiteral("0161 555 %1").arg(i, 4, 10, QLatin1Char('0'));
        }
        rows.append(row);
    }
    return rows;
}

// The queries one user types and deletes again, a keystroke each.
const QStringList keystrokes{"q", "qu", "qua", "quay", "qua", "qu", "q", "", "1", "12", "1", ""};

void BM_SubscriberFilterAndSort(benchmark::State &state) {
    const admin::subscriber_list::SubscriberIndex index(companies());
    int next = 0;
    for (auto _ : state) {
        const QList<qsizetype> matches = index.matching(keystrokes[next++ % keystrokes.size()]);
        benchmark::DoNotOptimize(matches.size());
    }
}
BENCHMARK(BM_SubscriberFilterAndSort)->Unit(benchmark::kMillisecond)->UseRealTime();

void searchKeystrokes(benchmark::State &state, bool paint) {
    QScrollArea window;
    window.setWidgetResizable(true);
    window.resize(1280, 900);
    auto *panel = new admin::AdminSubscriberPanel(companies(), std::make_shared<admin::AdminSubscriberListState>());
    window.setWidget(panel);
    window.show();
    QImage canvas(QSize(1280, 900), QImage::Format_ARGB32_Premultiplied);
    QCoreApplication::processEvents();
    auto *field = qobject_cast<QLineEdit *>(panel->searchField()->field()->editor());
    int next = 0;
    for (auto _ : state) {
        field->setText(keystrokes[next++ % keystrokes.size()]);
        QCoreApplication::processEvents();
        if (paint) {
            window.render(&canvas, QPoint(), QRegion(canvas.rect()));
        }
    }
    // Rows handed to deleteLater go with the next turns; they are not part of a keystroke's cost.
    QCoreApplication::processEvents();
    state.counters["rows shown"] = panel->tiles().size();
}

void BM_SubscriberSearchKeystroke(benchmark::State &state) { searchKeystrokes(state, true); }
BENCHMARK(BM_SubscriberSearchKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60);

// The same keystrokes up to the laid-out list, without the paint.
void BM_SubscriberSearchKeystrokeLayout(benchmark::State &state) { searchKeystrokes(state, false); }
BENCHMARK(BM_SubscriberSearchKeystrokeLayout)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60);

} // namespace

int main(int argc, char **argv) { return pellorin::bench::runGuiBenchmarks<QApplication>(argc, argv); }
