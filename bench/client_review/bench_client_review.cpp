// A client snag review of 150 snags pinned on three 3200 x 2263 drawings: the drawing groups, every
// snag's plan inset (cut from its drawing) and each group's full plan with its markers and key, built
// as the page builds them and each painted once at the size a card gives it (the views decode their
// pictures when first painted, and the insets are copied out of their drawing then, never encoded,
// so this is the whole cost of a review scrolled through from top to bottom). Target: under 2 s,
// each drawing decoded once for the insets.

#include "features/project_records/domain/client_review.h"
#include "model/records/domain/inline_images.h"
#include "model/records/domain/snag_meta.h"
#include "features/project_records/presentation/client_review_views.h"
#include "support/pdf_benchmarks.h"

#include <QApplication>
#include <QBuffer>
#include <QCborArray>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

using namespace pellorin;

QString drawingDataUrl(int seed) {
    QImage plan(3200, 2263, QImage::Format_RGB32);
    plan.fill(Qt::white);
    QPainter painter(&plan);
    QRandomGenerator random(seed);
    painter.setPen(QPen(Qt::black, 3));
    for (int line = 0; line < 600; ++line) {
        painter.drawLine(random.bounded(3200), random.bounded(2263), random.bounded(3200), random.bounded(2263));
    }
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    plan.save(&buffer, "JPEG", 80);
    return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(bytes.toBase64());
}

QList<ProjectActionItem> reviewRecords() {
    QList<ProjectActionItem> records;
    for (int d = 0; d < 3; ++d) {
        ProjectActionItem drawing;
        drawing.id = QStringLiteral("drawing-%1").arg(d);
        drawing.projectId = QStringLiteral("p");
        drawing.category = QStringLiteral("Project drawing");
        drawing.title = QStringLiteral("Level %1").arg(d);
        drawing.reference = QStringLiteral("DRG-%1").arg(d);
        drawing.tags = {QStringLiteral("project-drawing")};
        drawing.photoUrls = {drawingDataUrl(d + 1)};
        records.append(drawing);
    }
    QRandomGenerator random(7);
    for (int s = 0; s < 150; ++s) {
        ProjectActionItem snag;
        snag.id = QStringLiteral("snag-%1").arg(s);
        snag.projectId = QStringLiteral("p");
        snag.category = QStringLiteral("Snag");
        snag.title = QStringLiteral("Snag %1 in room %2").arg(s).arg(s % 12);
        snag.reference = QStringLiteral("SG-%1").arg(s + 1, 3, 10, QLatin1Char('0'));
        snag.tags = {QStringLiteral("snag-list")};
        snag.linkedCommercialReference = QStringLiteral("drawing-%1").arg(s % 3);
        QCborMap meta;
        meta.insert(QStringLiteral("type"), QStringLiteral("snag-meta"));
        meta.insert(QStringLiteral("location"),
                    QCborMap{{QStringLiteral("x"), random.bounded(1.0)}, {QStringLiteral("y"), random.bounded(1.0)}});
        snag.clientJournal = {meta};
        records.append(snag);
    }
    return records;
}

void BM_SnagReviewGroupsInsetsAndPlans(benchmark::State &state) {
    const QList<ProjectActionItem> all = reviewRecords();
    const QList<ProjectActionItem> snags =
        project_records::clientReviewVisibleRecords(all, project_records::ClientReviewKind::Snag, {});
    qsizetype drawingsDecoded = 0;
    // A card's inset in a 1280-wide window, and a full plan beside its key.
    const QSize insetSize(420, 300);
    const QSize planSize(1200, 420);
    QImage canvas(planSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        state.PauseTiming();
        records::detail::clearImageMemos();
        state.ResumeTiming();
        const QHash<QString, int> numbers = project_records::snagNumberMap(snags);
        int insets = 0;
        for (const project_records::ClientSnagDrawingGroup &group :
             project_records::clientSnagDrawingGroups(snags, all)) {
            if (project_records::showsFullPlan(group)) {
                project_records::ClientSnagFullPlan plan(*group.drawing, group.snags);
                plan.resize(planSize);
                plan.render(&canvas);
            }
            for (const ProjectActionItem &snag : group.snags) {
                const int number = project_records::snagNumberIn(numbers, snag);
                if (const auto inset = records::snagPlanInsetFor(snag, all, number, records::PlanInsetUse::Shown)) {
                    project_records::ClientSnagPlanInset view(*inset, Qt::red);
                    view.resize(insetSize);
                    view.render(&canvas);
                    ++insets;
                }
            }
        }
        drawingsDecoded = records::detail::imageMemoSizes().drawings;
        state.counters["insets"] = insets;
    }
    state.counters["drawings_decoded"] = double(drawingsDecoded);
}
BENCHMARK(BM_SnagReviewGroupsInsetsAndPlans)->Unit(benchmark::kMillisecond)->Iterations(3);

// The parts on their own: the plan crops as documents take them (encoded as JPEG; the page only
// shows its crops and never encodes them), and the full plans built and painted once.
void BM_SnagPlanCropsOnly(benchmark::State &state) {
    const QList<ProjectActionItem> all = reviewRecords();
    const QList<ProjectActionItem> snags =
        project_records::clientReviewVisibleRecords(all, project_records::ClientReviewKind::Snag, {});
    for (auto _ : state) {
        state.PauseTiming();
        records::detail::clearImageMemos();
        state.ResumeTiming();
        for (const ProjectActionItem &snag : snags) {
            benchmark::DoNotOptimize(records::snagPlanInsetFor(snag, all, 1));
        }
    }
}
BENCHMARK(BM_SnagPlanCropsOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FullPlansOnly(benchmark::State &state) {
    const QList<ProjectActionItem> all = reviewRecords();
    const QList<ProjectActionItem> snags =
        project_records::clientReviewVisibleRecords(all, project_records::ClientReviewKind::Snag, {});
    const QList<project_records::ClientSnagDrawingGroup> groups = project_records::clientSnagDrawingGroups(snags, all);
    QImage canvas(QSize(1200, 420), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        for (const project_records::ClientSnagDrawingGroup &group : groups) {
            project_records::ClientSnagFullPlan plan(*group.drawing, group.snags);
            plan.resize(canvas.size());
            plan.render(&canvas);
        }
    }
}
BENCHMARK(BM_FullPlansOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv) { return pellorin::bench::runGuiBenchmarks<QApplication>(argc, argv); }
