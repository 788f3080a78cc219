// A client's review of a financial statement of 300 lines, 60 of them with two 1600 x 1200 JPEG
// photos each, from the moment the payload has arrived: the document read, the page built with its
// header, cards near the view, panels and photo tiles, laid out at 1280 x 900 and painted once (the
// photos decode on workers and show as they are ready). Then the same page across the narrow width
// and back, which lays the built cards out again without building or decoding anything again, fresh
// and once scrolled through. Targets: laid out under 1 s, each resize under 150 ms.

#include "model/commercial/data/commercial_statement_storage.h"
#include "features/commercial/presentation/commercial_client_review_cards.h"
#include "features/commercial/presentation/commercial_client_review_page.h"
#include "support/pdf_benchmarks.h"

#include <QApplication>
#include <QCoroSignal>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>

#include <benchmark/benchmark.h>

namespace {

using namespace pellorin;
using namespace pellorin::commercial;

QString sitePhoto(int seed) {
    QImage photo(1600, 1200, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    photo.fill(QColor::fromRgb(random.bounded(256), random.bounded(256), random.bounded(256)));
    QPainter painter(&photo);
    for (int shape = 0; shape < 300; ++shape) {
        painter.fillRect(random.bounded(1600), random.bounded(1200), random.bounded(300), random.bounded(300),
                         QColor::fromRgb(random.bounded(256), random.bounded(256), random.bounded(256)));
    }
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "JPEG", 82);
    return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(bytes.toBase64());
}

QJsonObject reviewPayload() {
    QJsonArray variations;
    QJsonArray provisional;
    for (int line = 0; line < 300; ++line) {
        QJsonObject entry{{"id", line + 1},
                          {"item", QString::number(line + 1)},
                          {"description", QStringLiteral("Change %1: revised detail to the east elevation").arg(line)},
                          {"requested_by", "Architect"},
                          {"quantity", "3"},
                          {"rate", "125.50"},
                          {"add", QString::number(100 + line)},
                          {"client_status", line % 3 ? "Pending" : "Approved"},
                          {"communication_journal", QJsonArray{QJsonObject{{"role", "client"},
                                                                           {"status", "Disputed"},
                                                                           {"comment", "Please explain the rate"},
                                                                           {"created_at", "2026-02-01T10:00:00Z"}},
                                                               QJsonObject{{"role", "contractor"},
                                                                           {"status", "Contractor comment"},
                                                                           {"comment", "Rate from the tender schedule"},
                                                                           {"created_at", "2026-02-02T10:00:00Z"}}}}};
        if (line % 5 == 0) {
            // Every fifth line carries two photos of its own: 60 lines, 120 photos.
            entry.insert("photo_urls", QJsonArray{sitePhoto(2 * line), sitePhoto(2 * line + 1)});
        }
        if (line % 10 == 1) {
            entry.insert("breakdown_issued_at", "2026-02-03T09:00:00Z");
            entry.insert("breakdown_items",
                         QJsonArray{QJsonObject{
                             {"category", "Labour"}, {"description", "Fixer"}, {"quantity", "8"}, {"rate", "45"}}});
        }
        (line < 40 ? provisional : variations).append(entry);
    }
    return QJsonObject{{"project", QJsonObject{{"id", "p1"}, {"project_name", "Quay House"}}},
                       {"statement_json", QJsonObject{{"provisional_sums", provisional}, {"variations", variations}}}};
}

// Holds the payload back until the bench lets it arrive, as the network would.
class PayloadGate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void arrived();
};

QCoro::Task<CommercialReviewPayload> arrivedPayload(const QJsonObject *payload, PayloadGate *gate) {
    if (gate) {
        co_await qCoro(gate, &PayloadGate::arrived);
    }
    co_return CommercialReviewPayload::fromJson(*payload);
}

CommercialClientReviewServices benchServices(const QJsonObject *payload, PayloadGate *gate = nullptr) {
    CommercialClientReviewServices services;
    services.loadPayload = [payload, gate](QString, QString) { return arrivedPayload(payload, gate); };
    return services;
}

void BM_StatementReviewLaidOut(benchmark::State &state) {
    const QJsonObject payload = reviewPayload();
    QImage canvas(QSize(1280, 900), QImage::Format_ARGB32_Premultiplied);
    int decoded = 0;
    double laidOut = 0, painted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PayloadGate gate;
        auto page = std::make_unique<CommercialClientReviewPage>(
            CommercialClientReviewPage::Arguments{QStringLiteral("p1"), QStringLiteral("t"), std::nullopt},
            benchServices(&payload, &gate));
        page->resize(1280, 900);
        page->show();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        QElapsedTimer phase;
        phase.start();
        Q_EMIT gate.arrived();
        QCoreApplication::processEvents();
        laidOut += phase.restart();
        page->render(&canvas);
        painted += phase.restart();
        decoded = page->decodedPhotos();
        state.PauseTiming();
        page.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["read_built_laid_out_ms"] = laidOut / state.iterations();
    state.counters["painted_ms"] = painted / state.iterations();
    state.counters["photos"] = 120;
    state.counters["photos_decoded"] = decoded;
}
BENCHMARK(BM_StatementReviewLaidOut)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StatementReviewNarrowAndBack(benchmark::State &state) {
    const QJsonObject payload = reviewPayload();
    CommercialClientReviewPage page({QStringLiteral("p1"), QStringLiteral("t"), std::nullopt}, benchServices(&payload));
    page.resize(1280, 900);
    page.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        page.resize(600, 900);
        QCoreApplication::processEvents();
        page.resize(1280, 900);
        QCoreApplication::processEvents();
    }
    state.counters["photos_decoded"] = page.decodedPhotos();
}
BENCHMARK(BM_StatementReviewNarrowAndBack)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same once the client has scrolled to the end, so every card is built and laid out at each
// width (the page's heaviest state for a resize).
void BM_StatementReviewScrolledThroughNarrowAndBack(benchmark::State &state) {
    const QJsonObject payload = reviewPayload();
    CommercialClientReviewPage page({QStringLiteral("p1"), QStringLiteral("t"), std::nullopt}, benchServices(&payload));
    page.resize(1280, 900);
    page.show();
    QCoreApplication::processEvents();
    int built = 0;
    for (int turn = 0; turn < 2000 && built < 300; ++turn) {
        page.verticalScrollBar()->setValue(page.verticalScrollBar()->value() + 450);
        QCoreApplication::processEvents();
        built = int(page.findChildren<ClientReviewLineCard *>().size());
    }
    for (auto _ : state) {
        page.resize(600, 900);
        QCoreApplication::processEvents();
        page.resize(1280, 900);
        QCoreApplication::processEvents();
    }
    state.counters["cards_built"] = built;
}
BENCHMARK(BM_StatementReviewScrolledThroughNarrowAndBack)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

#include "bench_commercial_client_review.moc"

int main(int argc, char **argv) { return pellorin::bench::runGuiBenchmarks<QApplication>(argc, argv); }
