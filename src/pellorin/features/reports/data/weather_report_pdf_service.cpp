/*
 * Lays out the weather and rainfall report as an A4 document and turns it into PDF bytes.
 * WeatherReportPdfService::build awaits the PDF theme, has document compose the pages, and hands
 * the result to pdfkit. document first derives the period's figures from the request, then fills
 * three rows of tiles, the day table and a closing note from them, using the small block builders
 * above it. The header and footer are stored as functions that pdfkit calls with page information,
 * so they carry their own copies of what they print. The thresholds and the working calendar come
 * from the request and serve both the figures and the table.
 */
#include "features/reports/data/weather_report_pdf_service.h"

#include "core/values/date_forms.h"
#include "core/pdf/pdf_output.h"
#include "core/theme/document_palette.h"
#include "core/values/en_gb_format.h"
#include "model/company/domain/programme_title_defaults.h"
#include "model/projects/domain/project.h"
#include "features/reports/domain/weather_report_table.h"
#include "pdfkit/pdfkit.h"

#include <QImage>

namespace pellorin::reports {

namespace weather_report_pdf_service {
namespace {

// fromRgba keeps the alpha of the palette value, which the plain QRgb constructor of QColor
// ignores. ink has to be declared before style, whose default argument uses it.
const QColor ink = QColor::fromRgba(docpalette::weather::ink);
const QColor muted = QColor::fromRgba(docpalette::weather::muted);
const QColor rule = QColor::fromRgba(docpalette::weather::rule);
const QColor weatherShade = QColor::fromRgba(docpalette::weather::shade);
const QColor header = QColor::fromRgba(docpalette::weather::header);
const QColor weatherRed = QColor::fromRgba(docpalette::weather::red);
const QColor green = QColor::fromRgba(docpalette::weather::green);
const QColor amber = QColor::fromRgba(docpalette::weather::amber);
const QColor violet = QColor::fromRgba(docpalette::weather::violet);
const QColor blue = QColor::fromRgba(docpalette::weather::blue);

// Even rows leave the switch by break and take the paper colour, which is also the result for any
// shade added without a case.
QColor rowFill(WeatherRowShade shade) {
    switch (shade) {
    case WeatherRowShade::NonWorking: return QColor::fromRgba(docpalette::weather::nonWorkingRow);
    case WeatherRowShade::Reached: return QColor::fromRgba(docpalette::weather::reachedRow);
    case WeatherRowShade::Odd: return weatherShade;
    case WeatherRowShade::Even: break;
    }
    return QColor::fromRgba(docpalette::paper);
}

// Left, top, right, bottom, in the order QMarginsF takes them.
const QMarginsF margins(34, 34, 34, 38);

// Starts with "-day" because document places it straight after the number of days: a period of 14
// reads "across a 14-day selected period". A space or capital at the start would break that
// sentence.
const char *const closingText =
    "-day selected period. Working days reaching any project threshold are highlighted in red. Programme "
    "non-working days are grey, retain the factual weather record and any saved site note, and are excluded from "
    "all threshold totals. If the programme is later amended, a regenerated report uses the latest working "
    "calendar. The wind and cold-weather defaults are review prompts, not universal legal limits or permission to "
    "work. A competent person must apply actual site conditions, the risk assessment and manufacturer limits.";

// Gives all text of the report a common base, so a call names only what differs from regular
// weight in ink.
pdfkit::TextStyle style(qreal size, bool bold = false, QColor colour = ink) {
    pdfkit::TextStyle s;
    s.size = size;
    s.bold = bold;
    s.colour = colour;
    return s;
}

QString weatherDate(const QDate &date) { return formatDateMediumPadded(date); }

// A logo that does not decode is left out rather than failing the report.
std::optional<QByteArray> weatherLogo(const ProgrammeTitleDefaults &defaults) {
    const std::optional<QByteArray> bytes = defaults.companyLogoBytes();
    // The image is decoded only as a test; the original bytes are what goes into the PDF.
    if (!bytes || bytes->isEmpty() || QImage::fromData(*bytes).isNull()) {
        return std::nullopt;
    }
    return bytes;
}

// The logo cell is added only when there is one, so without it the company name starts at the left
// edge instead of after a gap. The expanded middle cell takes up the free width, which pushes the
// issue date to the right.
pdfkit::Block headerBlock(const std::optional<QByteArray> &logo, const QString &company, const QDate &issued) {
    QList<pdfkit::Block> cells;
    if (logo) {
        pdfkit::ImageOptions fit;
        fit.width = 92;
        fit.height = 36;
        fit.alignment = Qt::AlignLeft | Qt::AlignVCenter;
        // The box fixes the size of the cell, so logos of different proportions leave the text
        // beside them in the same place.
        cells << pdfkit::box(pdfkit::image(*logo, fit), pdfkit::BoxStyle{}.withWidth(92).withHeight(36));
    }
    cells << pdfkit::expanded(
        pdfkit::column({pdfkit::text(company, style(10, true)),
                        pdfkit::text(QStringLiteral("Weather and Rainfall Report"), style(8.5, false, muted))},
                       pdfkit::FlexOptions{pdfkit::MainAlign::Start, {}, 2}));
    cells << pdfkit::text(QStringLiteral("Issued ") + weatherDate(issued), style(8.5, false, muted));
    return pdfkit::column(
        {pdfkit::row(cells, pdfkit::FlexOptions{pdfkit::MainAlign::Start, pdfkit::CrossAlign::Center, 10}),
         pdfkit::vspace(6), pdfkit::divider(0.6, rule), pdfkit::vspace(12)});
}

// The page number and count come from the PageInfo given for each page, as the total is not known
// while the document is being composed. Aligning at the end keeps the page number level with the
// last line when a long list of sources wraps.
pdfkit::Block footerBlock(const QString &sources, const pdfkit::PageInfo &page) {
    const pdfkit::TextStyle small = style(7.5, false, muted);
    return pdfkit::row({pdfkit::expanded(pdfkit::text(sources, small)),
                        pdfkit::text(QStringLiteral("Page %1 of %2").arg(page.pageNumber).arg(page.pageCount), small)},
                       pdfkit::FlexOptions{pdfkit::MainAlign::Start, pdfkit::CrossAlign::End, 10});
}

pdfkit::Block weatherTile(const QString &label, const QString &value, QColor bar) {
    pdfkit::BoxStyle b = pdfkit::BoxStyle{}.withBackground(weatherShade).withBorder(pdfkit::Border{0.5, rule});
    // Set after the overall border so that the thick coloured bar takes the place of the thin rule
    // on the top edge.
    b.top = pdfkit::Border{4, bar};
    b.padding = QMarginsF(8, 7, 8, 8);
    return pdfkit::box(
        pdfkit::column({pdfkit::text(label, style(7.5, false, muted)), pdfkit::text(value, style(11, true))},
                       pdfkit::FlexOptions{pdfkit::MainAlign::Start, {}, 4}),
        b);
}

// Each tile is expanded, so the tiles of a row share the width equally. The rows in document hold
// four tiles each, which makes their columns line up; a row with another number would not.
// Stretching gives tiles of one row the same height even if a label wraps in one of them.
pdfkit::Block tileRow(const QList<pdfkit::Block> &tiles) {
    QList<pdfkit::Block> cells;
    for (const pdfkit::Block &tile : tiles) {
        cells << pdfkit::expanded(tile);
    }
    return pdfkit::padding(
        pdfkit::row(cells, pdfkit::FlexOptions{pdfkit::MainAlign::Start, pdfkit::CrossAlign::Stretch, 8}),
        QMarginsF(0, 0, 0, 8));
}

// For counts of threshold days: zero is the good result and shows green, one or more shows red.
QColor countColour(int count) { return count > 0 ? weatherRed : green; }

// The widths, the headings and the cells of each row are matched by position, so a column added or
// moved must change in all three places.
pdfkit::Block dayTable(const QList<WeatherReportTableRow> &lines) {
    pdfkit::Table t;
    // The widths are shares of their sum, 7.25: Conditions with 2.0 gets about 28 per cent of the
    // table.
    t.columns = {pdfkit::TableColumn::flex(1.05), pdfkit::TableColumn::flex(2.0), pdfkit::TableColumn::flex(0.85),
                 pdfkit::TableColumn::flex(1.0),  pdfkit::TableColumn::flex(0.8), pdfkit::TableColumn::flex(1.55)};
    t.style = pdfkit::TableStyle::ruled(0.5, rule);
    t.style.text = style(7.5);
    t.style.headerText = style(7.5, true, QColor::fromRgba(docpalette::reverseInk));
    t.style.headerBackground = header;
    t.style.cellPadding = QMarginsF(4, 3, 4, 3);
    t.headerRows << pdfkit::TableRow({"Date", "Conditions", "Rainfall", "Temperature", "Wind / peak gust", "Source"});
    const pdfkit::TextStyle plain = style(7.5);
    const pdfkit::TextStyle red = style(7.5, true, weatherRed);
    for (const WeatherReportTableRow &line : lines) {
        // Each measure has its own red flag, so a day of heavy rain and light wind shows only the
        // rainfall in red. The flags and the shade arrive already decided in the row; nothing is
        // compared with a threshold here. Non-working days have their conditions in bold as well
        // as their own fill.
        t.rows << pdfkit::TableRow({pdfkit::TableCell(line.date, plain),
                                    pdfkit::TableCell(line.conditions, style(7.5, line.nonWorking)),
                                    pdfkit::TableCell(line.rainfall, line.rainfallRed ? red : plain),
                                    pdfkit::TableCell(line.temperature, line.temperatureRed ? red : plain),
                                    pdfkit::TableCell(line.wind, line.windRed ? red : plain),
                                    pdfkit::TableCell(line.source, plain)})
                      .withBackground(rowFill(line.shade));
    }
    return pdfkit::table(std::move(t));
}

} // namespace
} // namespace weather_report_pdf_service

// Takes the issue date as an argument and does not read the clock, so the caller decides which
// date is printed.
pdfkit::Document WeatherReportPdfService::document(const WeatherReportRequest &request,
                                                   const ProgrammeTitleDefaults &defaults, const Project &project,
                                                   const QDate &issued) {
    using namespace weather_report_pdf_service;
    const ProgrammeWorkingCalendar &calendar = request.calendar;
    const WeatherThresholds &t = request.thresholds;
    // The calendar reaches the figures as a predicate and the table directly further down, so the
    // totals and the row shading follow the same non-working days.
    const WeatherReportFigures f =
        WeatherReportFigures::of(request.days, request.from, request.to, project.id, t,
                                 [&calendar](const QDate &date) { return calendar.isNonWorkingDay(date); });

    pdfkit::Document doc;
    doc.format = pdfkit::PageFormat::a4().withMargins(margins);
    doc.title = QStringLiteral("Weather and Rainfall Report - ") + project.projectName.trimmed();
    const QString company =
        defaults.companyName.trimmed().isEmpty() ? QStringLiteral("Pellorin") : defaults.companyName.trimmed();
    // Everything is captured by value because the document outlives this call, and a reference to
    // a local would dangle once pages are drawn. The logo is checked once, when the function is
    // stored, and not again for each page.
    doc.header = [logo = weatherLogo(defaults), company, issued](const pdfkit::PageInfo &) {
        return headerBlock(logo, company, issued);
    };
    // An empty list gets a sentence of its own, so the footer does not end in a bare colon.
    const QString sources = f.sources.isEmpty()
                                ? QStringLiteral("Weather data source not recorded")
                                : QStringLiteral("Weather data sources: ") + f.sources.join(QStringLiteral(", "));
    doc.footer = [sources](const pdfkit::PageInfo &page) { return footerBlock(sources, page); };
    doc.footerSpacing = 10;

    QList<pdfkit::Block> &body = doc.body;
    body << pdfkit::text(project.projectName, style(24, true));
    if (const QString site = project.siteAddress.value_or(QString()).trimmed(); !site.isEmpty()) {
        body << pdfkit::text(site, style(9.5, false, muted));
    }
    // Collected as a list so that the separator appears only between two parts: job 1042 without a
    // client prints "Job 1042", and with neither part the line is left out.
    QStringList jobClient;
    if (const QString job = project.jobNumber.value_or(QString()).trimmed(); !job.isEmpty()) {
        jobClient << QStringLiteral("Job ") + job;
    }
    if (const QString client = project.clientName.value_or(QString()).trimmed(); !client.isEmpty()) {
        jobClient << QStringLiteral("Client: ") + client;
    }
    if (!jobClient.isEmpty()) {
        body << pdfkit::text(jobClient.join(QStringLiteral(" | ")), style(9.5, false, muted));
    }
    body << pdfkit::vspace(14);

    // The number of recorded days, which can be lower than the days in the period.
    const int recorded = int(f.rows.size());
    // The ends of the period are converted to local time before the date is taken, since a moment
    // near midnight can fall on another day in UTC.
    body << tileRow({weatherTile(QStringLiteral("Selected period"),
                                 weatherDate(request.from.toLocalTime().date()) + QStringLiteral(" - ") +
                                     weatherDate(request.to.toLocalTime().date()),
                                 violet),
                     weatherTile(QStringLiteral("Rainfall threshold"),
                                 weather_report_table::oneDecimal(t.rainfallMm) + QStringLiteral(" mm"), amber),
                     weatherTile(QStringLiteral("Wind review threshold"),
                                 weather_report_table::whole(t.windMph) + QStringLiteral(" mph"), amber),
                     weatherTile(QStringLiteral("Cold-weather threshold"),
                                 weather_report_table::whole(t.coldC) + QStringLiteral(" C or below"), blue)});
    // Coverage is green only when each day of the period has a record: 12 of 14 shows amber. The
    // lowest temperature and the peak wind are optional, and it is their presence that is tested,
    // so a genuine reading of 0 is printed and not taken for a missing one.
    body << tileRow(
        {weatherTile(QStringLiteral("Weather record coverage"),
                     QStringLiteral("%1 of %2 days").arg(recorded).arg(f.periodDays),
                     recorded == f.periodDays ? green : amber),
         weatherTile(QStringLiteral("Total recorded rainfall"),
                     weather_report_table::oneDecimal(f.totalRainfallMm) + QStringLiteral(" mm"), blue),
         weatherTile(QStringLiteral("Lowest recorded temperature"),
                     f.lowestTemperatureC
                         ? weather_report_table::oneDecimal(*f.lowestTemperatureC) + QStringLiteral(" C")
                         : QStringLiteral("Not recorded"),
                     blue),
         weatherTile(QStringLiteral("Peak recorded wind / gust"),
                     f.peakWindMph ? weather_report_table::oneDecimal(*f.peakWindMph) + QStringLiteral(" mph")
                                   : QStringLiteral("Not recorded"),
                     blue)});
    // The highlighted total is a figure of its own. Adding up the other three would count a day
    // twice when it reaches two thresholds.
    body << tileRow(
        {weatherTile(QStringLiteral("Rainfall threshold days"), QString::number(f.rainfallDays),
                     countColour(f.rainfallDays)),
         weatherTile(QStringLiteral("Wind threshold days"), QString::number(f.windDays), countColour(f.windDays)),
         weatherTile(QStringLiteral("Cold/frost threshold days"), QString::number(f.coldDays), countColour(f.coldDays)),
         weatherTile(QStringLiteral("Total days highlighted red"), QString::number(f.highlightedDays),
                     countColour(f.highlightedDays))});
    body << pdfkit::vspace(6);
    // With no records a message takes the place of a table that would have headings only. The
    // tiles above and the note below are still printed.
    if (f.rows.isEmpty()) {
        body << pdfkit::box(
            pdfkit::text(QStringLiteral("No weather records are available for the selected dates."), style(9)),
            pdfkit::BoxStyle{}.withBackground(weatherShade).withPadding(12));
    } else {
        body << dayTable(weatherReportTableRows(f.rows, t, calendar));
    }
    pdfkit::TextStyle note = style(7.5, false, muted);
    note.lineSpacing = 1.4;
    // One record in a 7-day period reads "1 recorded day across a 7-day selected period"; zero or
    // several take the "s". The numbers are filled in before the closing text is joined on, so
    // that text is not searched for place markers.
    body << pdfkit::vspace(12)
         << pdfkit::text(QStringLiteral("The report contains %1 recorded day%2 across a %3")
                                 .arg(recorded)
                                 .arg(recorded == 1 ? QString() : QStringLiteral("s"))
                                 .arg(f.periodDays) +
                             QString::fromUtf8(closingText),
                         note);
    return doc;
}

// The arguments are held by value because they are still needed after the coroutine resumes from
// its first wait.
QCoro::Task<QByteArray> WeatherReportPdfService::build(WeatherReportRequest request, ProgrammeTitleDefaults defaults,
                                                       Project project, std::optional<QDate> issued) {
    // Awaited for its effect, as the result is not used, and finished before any block of the
    // document is made.
    co_await pellorinPdfTheme();
    // Without a given date the report is issued today, by the local calendar.
    pdfkit::Document doc = document(request, defaults, project, issued.value_or(QDate::currentDate()));
    co_return co_await pdfkit::buildPdf(std::move(doc));
}

} // namespace pellorin::reports
