// The progress report of a large, busy project: 400 programme rows, 300 open RFIs and actions with
// long notes, 90 weather days and 60 site photos of 4000 x 3000 pixels. Targets: the whole build
// (photos framed, document written) under 5 s and under 400 MB peak memory; without photos at least
// 30 pages per second. The peak is the process's high-water mark reset just before each run
// (malloc_trim, then /proc/self/clear_refs), so the fixture's own images are not counted; it does
// include the app library, the fonts and the pack itself. Run with
// QT_QPA_PLATFORM=offscreen (the default here).

#include "async/wait_for.h"
#include "core/pdf/pdf_output.h"
#include "features/reports/data/progress_report_pdf_service.h"
#include "features/reports/presentation/progress_report_options_sheet.h"
#include "support/pdf_benchmarks.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRegularExpression>

#include <malloc.h>

using namespace pellorin;

namespace {

// Returns freed heap to the system, then resets the peak resident size the kernel keeps for the
// process, so that a run's peak is not a leftover of the fixture or of the run before.
void resetPeakMemory() {
    malloc_trim(0);
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly)) {
        refs.write("5");
    }
}

double peakMemoryMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    static const QRegularExpression hwm(QStringLiteral("VmHWM:\\s+(\\d+) kB"));
    const auto match = hwm.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toDouble() / 1024 : 0;
}

// A site-photo-like JPEG: gradients and detail, so it is as large as a camera's.
QByteArray benchPhoto(int seed) {
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, 3000);
    sky.setColorAt(0, QColor::fromHsv((seed * 40) % 360, 90, 230));
    sky.setColorAt(1, QColor::fromHsv((seed * 40 + 120) % 360, 140, 90));
    p.fillRect(image.rect(), sky);
    for (int i = 0; i < 400; ++i) {
        p.setPen(QPen(QColor::fromHsv((i * 37 + seed * 11) % 360, 160, 180), 3 + i % 7));
        p.drawLine((i * 97) % 4000, (i * 53) % 3000, (i * 211 + seed) % 4000, (i * 173) % 3000);
    }
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 88);
    return bytes;
}

QString longNote(int i) {
    return QStringLiteral("Item %1: awaiting the design team's response on the revised detail; the follow-up was "
                          "raised at the progress meeting and the subcontractor has confirmed that work can continue "
                          "in the adjacent zone while the answer is outstanding. Programme float on the linked "
                          "activity is being monitored weekly and the client has been notified of the risk to the "
                          "sectional completion date should the response not arrive within ten working days.")
        .arg(i);
}

reports::ProgressReportPack benchPack(bool withPhotos) {
    reports::ProgressReportPack pack;
    pack.project.id = QStringLiteral("bench");
    pack.project.projectName = QStringLiteral("Harbour Quarter Phase 2");
    pack.project.siteAddress = QStringLiteral("Harbour Quarter Phase 2 - Dock Road, Bristol");
    pack.reportStartDate = QDate(2026, 1, 5);
    pack.reportEndDate = QDate(2026, 4, 4);
    pack.reportDate = QDateTime(QDate(2026, 4, 6), QTime(9, 0));
    pack.projectStartDate = QDate(2025, 9, 1);
    pack.reportReference = QStringLiteral("PR-031");
    pack.companyName = QStringLiteral("Harbourside Construction");
    pack.preparedBy = QStringLiteral("Project Manager");
    pack.clientName = QStringLiteral("Bristol Harbour Estates");
    pack.summary = longNote(0);
    pack.healthSafetyScore = QStringLiteral("96%");
    for (int i = 0; i < 400; ++i) {
        ProgrammeTask t;
        t.id = QString::number(i);
        t.taskName = QStringLiteral("Activity %1 - level %2 works").arg(i).arg(i % 9);
        t.taskType = i % 25 == 0 ? QStringLiteral("section") : QStringLiteral("task");
        t.trade = QStringLiteral("Trade %1").arg(i % 14);
        t.startDate = QDate(2025, 9, 1).addDays(i / 2);
        t.endDate = t.startDate->addDays(10 + i % 30);
        t.progressPercentage = (i * 13) % 101;
        t.isCritical = i % 7 == 0;
        pack.programmeTasks << t;
    }
    for (int i = 0; i < 300; ++i) {
        reports::ProgressReportTextItem item;
        item.reference = QStringLiteral("%1-%2").arg(i % 2 ? "ACT" : "RFI").arg(i, 3, 10, QLatin1Char('0'));
        item.title = QStringLiteral("Confirm detail at grid line %1 and the interface with the cladding").arg(i);
        item.status = QStringLiteral("Open");
        item.dueDate = pack.reportEndDate.addDays(-(i % 40));
        item.notes = longNote(i);
        item.programmeRisk = i % 3 == 0 ? std::optional<QString>(longNote(i + 1000)) : std::nullopt;
        (i % 2 ? pack.actionItems : pack.rfiItems) << item;
    }
    pack.pastDueRfiSummary = longNote(1);
    pack.pastDueActionSummary = longNote(2);
    for (int i = 0; i < 90; ++i) {
        reports::ProgressReportWeatherDay day;
        day.date = pack.reportStartDate.addDays(i);
        day.rainfallMm = (i * 7) % 13;
        day.minTemperatureC = -2 + i % 9;
        day.maxTemperatureC = 6 + i % 11;
        day.windSpeedMph = 5 + i % 25;
        day.windGustMph = 10 + i % 35;
        day.conditions = i % 10 == 0 ? QStringLiteral("Light snow") : QStringLiteral("Partially cloudy");
        day.source = QStringLiteral("Visual Crossing");
        day.isNonWorkingDay = day.date.dayOfWeek() > 5;
        pack.weatherDays << day;
    }
    if (withPhotos) {
        const QList<QByteArray> photos{benchPhoto(1), benchPhoto(2), benchPhoto(3)};
        for (int i = 0; i < 60; ++i) {
            pack.progressPhotos << reports::ProgressReportPhoto{
                QDateTime(pack.reportStartDate.addDays(i), QTime(10, 0)), QStringLiteral("Photo %1").arg(i),
                QStringLiteral("Level %1").arg(i % 9), photos.at(i % 3)};
        }
    }
    return pack;
}

void progressReportWithPhotos(benchmark::State &state) {
    async::waitForTask(pellorinPdfTheme());
    const reports::ProgressReportPack pack = benchPack(true);
    double peak = 0;
    QByteArray pdf;
    for (auto _ : state) {
        resetPeakMemory();
        pdf = async::waitForTask(reports::ProgressReportPdfService::buildProgressReportPdf(pack));
        peak = std::max(peak, peakMemoryMb());
    }
    state.counters["pages"] = pellorin::bench::pdfPageCount(pdf);
    state.counters["pdf_mb"] = double(pdf.size()) / (1024 * 1024);
    state.counters["peak_mb"] = peak;
}

void progressReportWithoutPhotos(benchmark::State &state) {
    async::waitForTask(pellorinPdfTheme());
    const reports::ProgressReportPack pack = benchPack(false);
    QByteArray pdf;
    double peak = 0;
    for (auto _ : state) {
        resetPeakMemory();
        pdf = async::waitForTask(reports::ProgressReportPdfService::buildProgressReportPdf(pack));
        peak = std::max(peak, peakMemoryMb());
    }
    state.counters["peak_mb"] = peak;
    const int pages = pellorin::bench::pdfPageCount(pdf);
    state.counters["pages"] = pages;
    state.counters["pages_per_s"] =
        benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The options sheet over inputs with 60 embedded 4000 x 3000 photos in the period: one chip
// turned on or off, with the pack built again and its panels redrawn. Target: under 100 ms, each
// photo read from its base64 once per sheet.
void optionsSheetChipChange(benchmark::State &state) {
    reports::ProgressReportInputs inputs;
    inputs.project.id = QStringLiteral("bench");
    inputs.project.projectName = QStringLiteral("Harbour Quarter Phase 2");
    inputs.project.projectStartDate = QDate(2025, 9, 1);
    const QList<QByteArray> photos{benchPhoto(1), benchPhoto(2), benchPhoto(3)};
    for (int i = 0; i < 60; ++i) {
        ProjectActionItem record;
        record.id = QStringLiteral("photo-%1").arg(i);
        record.category = QStringLiteral("Photo evidence");
        record.title = QStringLiteral("Level %1 progress").arg(i % 9);
        record.raisedAt = Instant::fromDateTime(QDateTime(QDate(2026, 4, 1).addDays(i % 4), QTime(10, 0)));
        // Each photo its own text, as each record stores its own.
        record.photoUrls = {QStringLiteral("data:image/jpeg;base64,") +
                            QString::fromLatin1(photos.at(i % 3).toBase64())};
        inputs.records << record;
    }
    reports::ProgressReportSheetServices services;
    services.now = [] { return QDateTime(QDate(2026, 4, 6), QTime(9, 0)); };
    reports::ProgressReportOptionsSheetDialog sheet(nullptr, inputs, QDate(2026, 4, 4), services);
    const QString chip = QString::fromUtf8(reports::progressReportContentChips[0].label);
    for (auto _ : state) {
        sheet.toggle(chip);
        QCoreApplication::processEvents();
    }
    state.counters["photos"] = double(sheet.pack().progressPhotos.size());
    state.counters["photos_decoded"] = sheet.decodedPhotos();
}

} // namespace

BENCHMARK(optionsSheetChipChange)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(progressReportWithPhotos)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(progressReportWithoutPhotos)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// A widgets application: the options sheet is a dialog.
int main(int argc, char **argv) { return pellorin::bench::runGuiBenchmarks<QApplication>(argc, argv); }
