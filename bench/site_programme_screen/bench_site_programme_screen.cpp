// The Programme & Resources screen of the site app on a 600-row programme in 60 sections, every
// section open, read from data already on the device. Measured: building the screen to its first
// paint (target: under 400 ms), and one slider change with the repaint of its card and its group's
// header (target: under 16 ms, one frame), on a card far down the list, scrolled to as a user would.

#include "features/site/presentation/mobile_programme_screen.h"
#include "features/site/presentation/programme_row_views.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QVBoxLayout>

using namespace pellorin;
using namespace pellorin::site;

namespace {

QString largeProgramme() {
    QJsonArray tasks;
    for (int section = 0; section < 60; ++section) {
        const QString sectionId = QStringLiteral("s%1").arg(section);
        tasks.append(
            QJsonObject{{"id", sectionId}, {"type", "section"}, {"name", QStringLiteral("Phase %1").arg(section)}});
        for (int row = 0; row < 10; ++row) {
            const QDate start = QDate(2026, 1, 5).addDays(section * 7 + row);
            QJsonObject task{{"id", QStringLiteral("t%1-%2").arg(section).arg(row)},
                             {"name", QStringLiteral("Activity %1 of phase %2").arg(row).arg(section)},
                             {"sectionId", sectionId},
                             {"trade", QStringLiteral("Trade %1").arg(row % 7)},
                             {"startDate", start.toString(Qt::ISODate)},
                             {"endDate", start.addDays(9).toString(Qt::ISODate)},
                             {"actual", 10 + (row * 7) % 80}};
            if (row > 0) {
                task.insert(
                    "dependencies",
                    QJsonArray{QJsonObject{{"predecessorId", QStringLiteral("t%1-%2").arg(section).arg(row - 1)}}});
            }
            tasks.append(task);
        }
    }
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"tasks", tasks}}).toJson(QJsonDocument::Compact));
}

QCoro::Task<std::optional<QString>> cachedProgramme(QString text) { co_return std::optional<QString>(text); }

struct ScreenSample {
    QWidget host;
    QString text = largeProgramme();

    ScreenSample() {
        new QVBoxLayout(&host);
        host.resize(820, 1180);
        host.show();
    }
    MobileProgrammeScreen *open() {
        MobileProgrammeServices services;
        services.store.loadState = [text = text](QString) { return cachedProgramme(text); };
        services.today = [] { return QDate(2026, 3, 4); };
        SiteScreenContext context;
        context.project.id = QStringLiteral("p1");
        context.project.projectName = QStringLiteral("Bench Quarter");
        auto *screen = new MobileProgrammeScreen(context, services);
        host.layout()->addWidget(screen);
        while (screen->loading()) {
            QCoreApplication::processEvents();
        }
        return screen;
    }
};

void programmeScreenFirstPaint(benchmark::State &state) {
    ScreenSample sample;
    qsizetype rows = 0;
    for (auto _ : state) {
        MobileProgrammeScreen *screen = sample.open();
        // The window lays out what the screen placed before it paints, as the event loop does; the
        // page frames place their content a turn after their layout asks.
        for (int turn = 0; turn < 3; ++turn) {
            QCoreApplication::processEvents();
        }
        const QPixmap frame = sample.host.grab();
        benchmark::DoNotOptimize(frame.cacheKey());
        state.PauseTiming();
        rows = screen->findChildren<MobileProgrammeRowCard *>().size();
        delete screen;
        state.ResumeTiming();
    }
    state.counters["cards"] = double(rows);
    state.SetLabel("target: under 400 ms");
}

void programmeScreenSliderChange(benchmark::State &state) {
    ScreenSample sample;
    MobileProgrammeScreen *screen = sample.open();
    const QString id = QStringLiteral("t30-4");
    // The list makes its cards as they come into view: scrolled down until the row's card is made.
    QScrollBar *bar = screen->programmeScroll()->verticalScrollBar();
    for (int turn = 0; !screen->card(id) && turn < 10000; ++turn) {
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
    }
    MobileProgrammeRowCard *card = screen->card(id);
    if (!card) {
        state.SkipWithError("the row's card was never made");
        return;
    }
    screen->programmeScroll()->ensureWidgetVisible(card);
    QCoreApplication::processEvents();
    auto *toggle = screen->findChild<MobileProgrammeSummaryToggle *>(QStringLiteral("programmeSection-section:s30"));
    int turn = 0;
    for (auto _ : state) {
        card->slider()->setValue(turn++ % 2 == 0 ? 55 : 60);
        card->repaint();
        toggle->repaint();
    }
    state.SetLabel("target: under 16 ms");
    delete screen;
}

} // namespace

BENCHMARK(programmeScreenFirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(programmeScreenSliderChange)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
