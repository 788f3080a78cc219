/*
 * Renders a progress report pack as PDF bytes: a framed cover, then a body with a running header
 * and footer. buildProgressReportPdf() loads the fonts and moves the pack to a worker thread,
 * where the images are made ready, document() composes the blocks and pdfkit renders them.
 * Previewing and sharing both start from that build and pass the finished bytes on. The section
 * functions turn pack data into blocks without changing the pack, and bodyOf() settles which
 * sections appear and in what order.
 */
#include "features/reports/data/progress_report_pdf_service.h"

#include "core/values/date_forms.h"
#include "core/pdf/pdf_output.h"
#include "core/theme/document_palette.h"
#include "core/values/count_text.h"
#include "core/values/en_gb_format.h"
#include "pdfkit/pdfkit.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <cmath>
#include <exception>
#include <variant>

namespace pellorin::reports {

namespace progress_report_pdf_service {
namespace {

using namespace pdfkit;

// These are QColor copies of the shared document palette, so a shade is changed there and not
// here.
const QColor progressInk = QColor::fromRgba(docpalette::progress::ink);
const QColor progressNavy = QColor::fromRgba(docpalette::progress::navy);
const QColor progressMuted = QColor::fromRgba(docpalette::progress::muted);
const QColor progressBorder = QColor::fromRgba(docpalette::progress::border);
const QColor softBlue = QColor::fromRgba(docpalette::progress::softBlue);
const QColor progressViolet = QColor::fromRgba(docpalette::progress::violet);
const QColor progressGreen = QColor::fromRgba(docpalette::progress::green);
const QColor progressRed = QColor::fromRgba(docpalette::progress::red);
const QColor progressBlue = QColor::fromRgba(docpalette::progress::blue);
const QColor orange = QColor::fromRgba(docpalette::progress::orange);
const QColor oddRowFill = QColor::fromRgba(docpalette::progress::oddRowFill);
const QColor redRowFill = QColor::fromRgba(docpalette::progress::redRowFill);
const QColor greyRowFill = QColor::fromRgba(docpalette::progress::greyRowFill);
const QColor emptyPanelFill = QColor::fromRgba(docpalette::progress::emptyPanelFill);
const QColor noteFill = QColor::fromRgba(docpalette::progress::noteFill);
const QColor noteOutline = QColor::fromRgba(docpalette::progress::noteOutline);

// Used for the page margin in document() and for the frame height in coverPage(), which have to
// agree for the frame to fit its page.
constexpr qreal coverMargin = 34;
const QMarginsF bodyMargins(34, 34, 34, 42);
// Counted in UTF-16 units, as QString does. Table cells longer than this are spread over several
// printed rows.
constexpr int chunkLength = 280;
// The ratio of these two sizes, 228 / 128 or about 1.78, is also the shape photos are cropped to
// in progressReportFramedPhoto(), so a change here alters both the print and the crop.
constexpr qreal photoFrameWidth = 228;
constexpr qreal photoFrameHeight = 128;
// In pixels, while the frame sizes above are in points. Across 228 points, 1,024 pixels come to
// about 4.5 per point, or some 323 to the inch.
constexpr int photoLongSide = 1024;

TextStyle progressStyle(qreal size, bool bold = false, QColor colour = progressInk) {
    TextStyle s;
    s.size = size;
    s.bold = bold;
    s.colour = colour;
    return s;
}

// An empty `fill` leaves the box without a background, as the note and photo cards want it.
BoxStyle outlined(std::optional<QColor> fill, QColor outline = progressBorder, qreal pad = 10) {
    BoxStyle b = BoxStyle{}.withBorder(Border{0.6, outline}).withPadding(pad);
    b.background = fill;
    b.radius = 4;
    return b;
}

// Blank text counts as missing, just like an unset optional. The orFallback() forms share this
// test, so "  " prints the fallback and " A " prints "A".
bool hasProgressText(const std::optional<QString> &text) { return text && !text->trimmed().isEmpty(); }
bool hasProgressText(const QString &text) { return !text.trimmed().isEmpty(); }
QString orFallback(const std::optional<QString> &text, const QString &fallback) {
    return hasProgressText(text) ? text->trimmed() : fallback;
}
QString orFallback(const QString &text, const QString &fallback) {
    return hasProgressText(text) ? text.trimmed() : fallback;
}

QString dateText(const QDate &date) { return formatDateMedium(date); }
// An unset date and an invalid one both give the fallback. The one-argument form has no such test,
// so optional dates come through here.
QString dateText(const std::optional<QDate> &date, const QString &fallback) {
    return date && date->isValid() ? dateText(*date) : fallback;
}
// Printed in the local time zone of the machine that builds the report, whatever zone the value
// was stored in.
QString progressDateTime(const QDateTime &time) {
    return formatDateTimePattern(time.toLocalTime(), u"d MMM yyyy HH:mm");
}
QString progressDateTime(const std::optional<QDateTime> &time, const QString &fallback) {
    return time && time->isValid() ? progressDateTime(*time) : fallback;
}
QString percentText(int value) { return QString::number(value) + QLatin1Char('%'); }
QString period(const ProgressReportPack &pack) {
    return dateText(pack.reportStartDate) + QStringLiteral(" to ") + dateText(pack.reportEndDate);
}
// A negative number brings its own sign, so just the plus has to be added: 3 gives "+3%", 0 gives
// "0%" and -4 gives "-4%".
QString signedPercent(int value) { return value >= 1 ? QStringLiteral("+") + percentText(value) : percentText(value); }
QString decimals(double value, int places) { return QString::number(value, 'f', places); }
QString progressPlural(qint64 n, const QString &one, const QString &many) { return n == 1 ? one : many; }

// ---- building blocks -------------------------------------------------------------------------

Block progressSectionTitle(const QString &title) {
    // An empty box with a fixed size and a background draws as a solid bar; metric() makes its bar
    // the same way.
    const Block bar = box(Block(), BoxStyle{}.withBackground(progressViolet).withWidth(4).withHeight(18));
    return column({vspace(10),
                   row({bar, text(title, progressStyle(15, true, progressNavy))},
                       FlexOptions{MainAlign::Start, CrossAlign::Center, 8}),
                   vspace(8)});
}

Block smallHeading(const QString &title) {
    return padding(text(title, progressStyle(10.5, true)), QMarginsF(0, 6, 0, 4));
}

Block narrativePanel(const QString &text) {
    TextStyle body = progressStyle(10.5);
    body.lineSpacing = 3;
    // The parameter `text` hides the text() builder, hence the qualified call. The fallback speaks
    // of the executive summary; the project notes also use this panel, but bodyOf() passes them
    // when they hold text.
    return box(pdfkit::text(hasProgressText(text) ? text : QStringLiteral("No executive summary provided."), body),
               outlined(softBlue));
}

Block emptyPanel(const QString &title, const QString &body) {
    return box(column({text(title, progressStyle(10, true)), text(body, progressStyle(9, false, progressMuted))},
                      FlexOptions{{}, {}, 4}),
               outlined(emptyPanelFill));
}

Block notePanel(const QString &body) { return box(text(body, progressStyle(9)), outlined(noteFill, noteOutline)); }

Block gap(qreal height = 8) { return vspace(height); }

// `widths` are relative shares, so {1, 2.2} gives the second column 2.2 / 3.2, about 69% of the
// table. Widths, headers and the cells of a row must agree in number. greyRows and redRows hold
// indexes into `rows`, counted before long cells are split.
struct TableSpec {
    QList<qreal> widths;
    QStringList headers;
    QList<QStringList> rows;
    QSet<int> greyRows;
    QSet<int> redRows;
};

// A row of the spec becomes one or more printed rows: its cells are cut into chunks, and the cell
// with the most chunks sets the number. A cell of 600 characters without a space gives chunks of
// 280, 280 and 40, so its row prints as three.
Block progressTable(const TableSpec &spec) {
    Table t;
    for (qreal width : spec.widths) {
        t.columns << TableColumn::flex(width);
    }
    t.style = TableStyle::ruled(0.5, progressBorder);
    t.style.text = progressStyle(8);
    t.style.headerText = progressStyle(8, true, QColor::fromRgba(docpalette::reverseInk));
    t.style.headerBackground = progressNavy;
    t.style.cellPadding = QMarginsF(5, 3.5, 5, 3.5);
    QList<TableCell> header;
    for (const QString &h : spec.headers) {
        header << TableCell(h);
    }
    t.headerRows << TableRow(header);
    for (int i = 0; i < spec.rows.size(); ++i) {
        QList<QStringList> cells;
        // Starts at 1, so a row whose cells are all short or empty still prints once.
        qsizetype printed = 1;
        for (const QString &cell : spec.rows.at(i)) {
            cells << detail::progressReportTextChunks(cell);
            printed = std::max(printed, cells.last().size());
        }
        // Grey wins over red, and both win over the striping. The colour follows the index in the
        // spec, not the printed row, so the pieces of a split row share one fill and still read as
        // one entry.
        QColor fill = QColor::fromRgba(docpalette::paper);
        if (spec.greyRows.contains(i)) {
            fill = greyRowFill;
        } else if (spec.redRows.contains(i)) {
            fill = redRowFill;
        } else if (i % 2 == 1) {
            fill = oddRowFill;
        }
        for (qsizetype j = 0; j < printed; ++j) {
            QList<TableCell> line;
            for (const QStringList &chunks : cells) {
                // A cell that has run out of chunks prints as empty text, which keeps the number
                // of cells equal to the number of columns.
                line << TableCell(j < chunks.size() ? chunks.at(j) : QString());
            }
            t.rows << TableRow(line).withBackground(fill);
        }
    }
    return table(t);
}

Block keyValueTable(const QList<QPair<QString, QString>> &rows) {
    TableSpec spec{{1, 2.2}, {QStringLiteral("Field"), QStringLiteral("Value")}, {}, {}, {}};
    for (const auto &[label, value] : rows) {
        spec.rows << QStringList{label, value};
    }
    return progressTable(spec);
}

// ---- cover ---------------------------------------------------------------------------------

QString coverTaskList(const QList<ProgrammeTask> &tasks) {
    if (tasks.isEmpty()) {
        return QStringLiteral("None recorded for this period.");
    }
    QStringList names;
    // At most four names are listed. Six tasks A to F give "A, B, C, D and 2 more.", while three
    // give "A, B, C" without a closing part.
    for (qsizetype i = 0; i < std::min<qsizetype>(4, tasks.size()); ++i) {
        names << tasks.at(i).taskName.trimmed();
    }
    QString list = names.join(QStringLiteral(", "));
    if (tasks.size() > 4) {
        list += QStringLiteral(" and ") + QString::number(tasks.size() - 4) + QStringLiteral(" more.");
    }
    return list;
}

QString overdueSentence(const ProgressReportPack &pack) {
    const qsizetype n = pack.pastDueTasks().size();
    if (n == 0) {
        return QStringLiteral("No overdue programme activities currently recorded.");
    }
    return QString::number(n) +
           progressPlural(n, QStringLiteral(" overdue activity"), QStringLiteral(" overdue activities")) +
           QStringLiteral(" require review.");
}

QString weatherSentence(const ProgressReportPack &pack) {
    // Without verified weather no count is printed, since a 0 would read as a period free of bad
    // weather.
    if (!pack.hasVerifiedWeather()) {
        return QStringLiteral("Weather feed pending; source-backed weather evidence is not yet available.");
    }
    const int m = pack.redWeatherDaysThisPeriod();
    return QString::number(m) + QStringLiteral(" weather day") + progressPlural(m, QString(), QStringLiteral("s")) +
           QStringLiteral(" highlighted in red during the selected period.");
}

QString coverPosition(const ProgressReportPack &pack) {
    // Tested first, so a project that has not started shows no variance, whatever its figures are.
    if (pack.isPreStart()) {
        return QStringLiteral("Pre-start");
    }
    // Actual against planned in percentage points. A variance of -7 prints as "7% behind", with
    // the sign turned round because the word already says it, and 3 prints as "+3% ahead".
    const int variance = pack.progressVariance();
    if (variance == 0) {
        return QStringLiteral("On plan");
    }
    if (variance < 0) {
        return percentText(-variance) + QStringLiteral(" behind");
    }
    return signedPercent(variance) + QStringLiteral(" ahead");
}

Block labelledValue(const QString &label, const QString &value, qreal valueSize = 10) {
    return column({text(label, progressStyle(7.5, false, progressMuted)), text(value, progressStyle(valueSize, true))},
                  FlexOptions{{}, {}, 3});
}

// The cells are wrapped in expanded() to share the width evenly, and Stretch brings the boxes to
// one height even when one of them has more lines.
Block equalRow(const QList<Block> &cells, qreal spacing = 8) {
    QList<Block> children;
    for (const Block &cell : cells) {
        children << expanded(cell);
    }
    return row(children, FlexOptions{MainAlign::Start, CrossAlign::Stretch, spacing});
}

Block coverBullet(const QString &label, const QString &body) {
    return richText({Span::of(label + QStringLiteral(": "), progressStyle(9, true)), Span::of(body, progressStyle(9))});
}

Block coverBand(const ProgressReportPack &pack, const QString &issuer) {
    // The logo decides the colours of the whole band. With one, the band is paper coloured with
    // navy accents; without one, it is navy, and the issuer's name is set in the reverse colour in
    // place of the logo.
    const bool withLogo = pack.companyLogo && !pack.companyLogo->isEmpty();
    const QColor accent = withLogo ? progressNavy : QColor::fromRgba(docpalette::reverseInk);
    Block left;
    if (withLogo) {
        ImageOptions fit;
        // The box has 4 points of padding on every side, so an image area of 162 by 50 fits the
        // 170 by 58 box.
        fit.width = 170 - 8;
        fit.height = 58 - 8;
        fit.fit = ImageFit::Contain;
        left = box(image(*pack.companyLogo, fit), BoxStyle{}
                                                      .withBackground(QColor::fromRgba(docpalette::paper))
                                                      .withBorder(Border{0.5, progressBorder})
                                                      .withPadding(4)
                                                      .withWidth(170)
                                                      .withHeight(58));
    } else {
        BoxStyle area = BoxStyle{}.withWidth(170).withHeight(58);
        // Two lines at most, so a long issuer name keeps to the height set aside for a logo.
        left = box(text(issuer, progressStyle(14, true, accent).withMaxLines(2)), area);
    }
    BoxStyle labelBox = BoxStyle{}.withBorder(Border{0.8, accent});
    labelBox.padding = QMarginsF(8, 4, 8, 4);
    labelBox.radius = 3;
    const Block label = box(text(QStringLiteral("Client Issue"), progressStyle(9, true, accent)), labelBox);
    BoxStyle band = BoxStyle{}.withBackground(withLogo ? QColor::fromRgba(docpalette::paper) : progressNavy);
    band.padding = QMarginsF(18, 14, 18, 14);
    return box(row({left, label}, FlexOptions{MainAlign::SpaceBetween, CrossAlign::Center, 0}), band);
}

Block coverExecutivePanel(const ProgressReportPack &pack) {
    const auto signal = [](const QString &label, const QString &value) {
        return box(labelledValue(label, value, 12), BoxStyle{}
                                                        .withBackground(QColor::fromRgba(docpalette::paper))
                                                        .withBorder(Border{0.6, progressBorder})
                                                        .withPadding(8));
    };
    // Open RFIs and open actions are added into one figure. The switches includeRfis and
    // includeActions are not consulted here; they govern the section in the body.
    const int clientItems = int(pack.openRfiItems().size() + pack.openActionItems().size());
    QList<Block> lines{
        text(QStringLiteral("Executive position"), progressStyle(12, true, progressNavy)),
        equalRow({signal(QStringLiteral("Planned"), percentText(pack.plannedProgress())),
                  signal(QStringLiteral("Actual"), percentText(pack.actualProgress())),
                  signal(QStringLiteral("Position"), coverPosition(pack)),
                  signal(QStringLiteral("Client items"), QString::number(clientItems))}),
        coverBullet(QStringLiteral("Completed this period"), coverTaskList(pack.completedThisPeriod())),
        coverBullet(QStringLiteral("Live works"), coverTaskList(pack.liveTasks())),
        coverBullet(QStringLiteral("Next planned works"), coverTaskList(pack.nextSevenDays())),
        coverBullet(QStringLiteral("Risk and weather"),
                    overdueSentence(pack) + QLatin1Char(' ') + weatherSentence(pack)),
    };
    return box(column(lines, FlexOptions{{}, {}, 7}), outlined(softBlue, progressBorder, 12));
}

Block coverPage(const ProgressReportPack &pack, const QString &issuer) {
    QList<Block> top{text(QStringLiteral("Progress Report"), progressStyle(34, true, progressNavy)),
                     text(pack.project.projectName, progressStyle(22, true))};
    if (const auto address = detail::progressReportHeadingSiteAddress(pack.project)) {
        top << text(*address, progressStyle(11, false, progressMuted));
    }
    const auto detailBox = [](const QString &label, const QString &value) {
        return box(labelledValue(label, value), BoxStyle{}.withBorder(Border{0.6, progressBorder}).withPadding(8));
    };
    top << gap(10)
        << equalRow({detailBox(QStringLiteral("Report Ref"), pack.reportReference),
                     detailBox(QStringLiteral("Report Period"), period(pack)),
                     detailBox(QStringLiteral("Issued To"), orFallback(pack.clientName, QStringLiteral("Client"))),
                     detailBox(QStringLiteral("Project Week"), pack.projectWeekLabel())});
    const QList<Block> foot{
        coverExecutivePanel(pack),
        text(QStringLiteral("Prepared by ") + orFallback(pack.preparedBy, QStringLiteral("Pellorin")),
             progressStyle(10, false, progressMuted)),
        text(issuer, progressStyle(8.5, false, progressMuted))};
    // One point less than the space between the margins, which leaves slack for rounding so that
    // the frame stays on a single page.
    const qreal frameHeight = PageFormat::a4Height - 2 * coverMargin - 1;
    // SpaceBetween pushes the two inner columns apart: the band and headings sit at the top of the
    // frame, the executive panel and issuer lines at its foot, and the unused height falls between
    // them.
    const Block inside = column({column({coverBand(pack, issuer), padding(column(top, FlexOptions{{}, {}, 6}), 22)}),
                                 padding(column(foot, FlexOptions{{}, {}, 6}), QMarginsF(22, 0, 22, 22))},
                                FlexOptions{MainAlign::SpaceBetween, {}, 0});
    return box(inside, BoxStyle{}.withBorder(Border{1.2, progressNavy}).withHeight(frameHeight));
}

// ---- running header and footer --------------------------------------------------------------

Block progressPageHeader(const QString &left, const QString &right) {
    // The two texts share the width 3 to 2 and are held to one line, so a long project name cannot
    // make the header taller and eat into the page.
    return column(
        {row({expanded(text(left, progressStyle(8.5, true).withMaxLines(1)), 3),
              expanded(
                  text(right, progressStyle(8.5, false, progressMuted).withAlign(TextAlign::Right).withMaxLines(1)),
                  2)},
             FlexOptions{MainAlign::Start, CrossAlign::Center, 8}),
         vspace(5), divider(0.6, progressBorder)});
}

Block progressPageFooter(const QString &issuer, const PageInfo &page) {
    return column({divider(0.6, progressBorder), vspace(4),
                   row({expanded(text(issuer + QStringLiteral(" Progress Report"),
                                      progressStyle(7.5, false, progressMuted).withMaxLines(1))),
                        text(QStringLiteral("Page %1 of %2").arg(page.pageNumber).arg(page.pageCount),
                             progressStyle(7.5, false, progressMuted))},
                       FlexOptions{MainAlign::Start, {}, 8})});
}

// ---- executive summary and details ---------------------------------------------------------

Block metric(const QString &label, const QString &value, QColor accent) {
    const Block bar = box(Block(), BoxStyle{}.withBackground(accent).withWidth(3).withHeight(30));
    return box(row({bar, labelledValue(label, value, 17)}, FlexOptions{MainAlign::Start, CrossAlign::Center, 8}),
               BoxStyle{}
                   .withBackground(QColor::fromRgba(docpalette::paper))
                   .withBorder(Border{0.6, progressBorder})
                   .withPadding(9)
                   .withWidth(162));
}

Block progressMetricGrid(const ProgressReportPack &pack) {
    const int variance = pack.progressVariance();
    // A project that has not started is shown in green, since its variance says nothing yet about
    // being late.
    const bool onOrAhead = pack.isPreStart() || variance >= 0;
    const QList<Block> cards{
        metric(QStringLiteral("Planned"), percentText(pack.plannedProgress()), progressViolet),
        metric(QStringLiteral("Actual"), percentText(pack.actualProgress()), progressGreen),
        metric(QStringLiteral("Position"), pack.isPreStart() ? QStringLiteral("Pre-start") : signedPercent(variance),
               onOrAhead ? progressGreen : progressRed),
        metric(QStringLiteral("Live Works"), QString::number(pack.liveTasks().size()), progressBlue),
        metric(QStringLiteral("Past Due"), QString::number(pack.pastDueTasks().size()), orange),
        metric(QStringLiteral("Red Rain Days"),
               pack.hasVerifiedWeather() ? QString::number(pack.redRainDaysThisPeriod()) : QStringLiteral("Pending"),
               progressRed),
    };
    // Three cards of 162 points and two gaps of 8 take 502 points, which fits the 527 or so left
    // on an A4 page between side margins of 34. A fourth card in a line would not fit.
    const FlexOptions line{MainAlign::Start, CrossAlign::Stretch, 8};
    return column({row(cards.mid(0, 3), line), row(cards.mid(3, 3), line)}, FlexOptions{{}, {}, 8});
}

Block supportingReportsSection(const ProgressReportPack &pack) {
    QList<Block> lines{text(QStringLiteral("Supporting reports supplied separately"), progressStyle(10, true))};
    for (const ProgressReportSupportingReport &report : pack.supportingReports) {
        // Title and date are printed in any case; the reference joins the same line when it holds
        // text, and the note goes below in smaller print.
        QString first = report.title + QStringLiteral(" | ") + dateText(report.date);
        if (hasProgressText(report.reference)) {
            first += QStringLiteral(" | ") + report.reference.trimmed();
        }
        QList<Block> entry{text(first, progressStyle(9, true))};
        if (hasProgressText(report.note)) {
            entry << text(report.note->trimmed(), progressStyle(8, false, progressMuted));
        }
        lines << box(column(entry, FlexOptions{{}, {}, 3}),
                     outlined(QColor::fromRgba(docpalette::paper), progressBorder, 8));
    }
    return box(column(lines, FlexOptions{{}, {}, 6}), outlined(softBlue));
}

Block projectDetails(const ProgressReportPack &pack) {
    const Project &p = pack.project;
    // The labels of the two manager rows come from the pack and fall back to the usual titles, so
    // the first column is not fixed wording. Empty values print as "Not recorded" or "Not set",
    // which keeps the number of rows the same from report to report.
    return keyValueTable({
        {QStringLiteral("Project"), p.projectName},
        {QStringLiteral("Address"), orFallback(p.siteAddress, QStringLiteral("Not recorded"))},
        {QStringLiteral("Client"), orFallback(pack.clientName, QStringLiteral("Not recorded"))},
        {orFallback(pack.projectManagerTitle, QStringLiteral("Project Manager")),
         externalProjectTeamValue(p.projectManagerName)},
        {orFallback(pack.siteManagerTitle, QStringLiteral("Site Manager")),
         externalProjectTeamValue(p.siteManagerName)},
        {QStringLiteral("Visit Dates On Site"), orFallback(pack.siteVisitDates, QStringLiteral("Not recorded"))},
        {QStringLiteral("Report Date"), dateText(pack.reportDate.date())},
        {QStringLiteral("Report Period"), period(pack)},
        {QStringLiteral("Start On Site"), dateText(pack.projectStartDate, QStringLiteral("Not set"))},
        {QStringLiteral("Proposed Handover"), dateText(p.proposedHandoverDate, QStringLiteral("Not set"))},
        {QStringLiteral("Forecast Handover"), dateText(p.forecastHandoverDate, QStringLiteral("Not set"))},
        {QStringLiteral("Revision"), orFallback(pack.revision, QStringLiteral("Not recorded"))},
    });
}

Block issueRecord(const ProgressReportPack &pack) {
    return keyValueTable({
        {QStringLiteral("Report Reference"), pack.reportReference},
        {QStringLiteral("Revision"), orFallback(pack.revision, QStringLiteral("Not recorded"))},
        {QStringLiteral("Prepared By"), orFallback(pack.preparedBy, QStringLiteral("Not recorded"))},
        {QStringLiteral("Issued To"), orFallback(pack.clientName, QStringLiteral("Client"))},
        {QStringLiteral("Issue Date"), dateText(pack.reportDate.date())},
        {QStringLiteral("Status"), orFallback(pack.revision, QStringLiteral("Draft for review"))},
    });
}

// ---- body sections -------------------------------------------------------------------------

bool hasHealthSafetyContent(const ProgressReportPack &pack) {
    // healthSafetySection() depends on this test. With no entries it prints the score as its one
    // row, which would be blank if the score were missing as well.
    return !pack.healthSafetyEntries.isEmpty() || hasProgressText(pack.healthSafetyScore);
}

QList<Block> healthSafetySection(const ProgressReportPack &pack) {
    TableSpec spec{{0.8, 3.6}, {QStringLiteral("Date"), QStringLiteral("Health and Safety Record")}, {}, {}, {}};
    for (const ProgressReportHealthSafetyEntry &entry : pack.healthSafetyEntries) {
        // An entry without a date of its own is printed under the last day of the report period.
        spec.rows << QStringList{dateText(entry.date.value_or(pack.reportEndDate)), entry.text};
    }
    if (pack.healthSafetyEntries.isEmpty()) {
        spec.rows << QStringList{dateText(pack.reportEndDate), pack.healthSafetyScore.value_or(QString()).trimmed()};
    }
    QList<Block> blocks{progressTable(spec)};
    if (hasProgressText(pack.siteVisitDates)) {
        blocks << gap() << keyValueTable({{QStringLiteral("Visit Dates On Site"), pack.siteVisitDates->trimmed()}});
    }
    return blocks;
}

Block taskTable(const QString &title, const QList<ProgrammeTask> &tasks) {
    TableSpec spec{{2.4, 1.1, 0.9, 0.9, 0.7},
                   {QStringLiteral("Item"), QStringLiteral("Trade"), QStringLiteral("Start"), QStringLiteral("Finish"),
                    QStringLiteral("Actual")},
                   {},
                   {},
                   {}};
    for (const ProgrammeTask &task : tasks) {
        spec.rows << QStringList{task.taskName, orFallback(task.trade, QStringLiteral("Not set")),
                                 dateText(task.startDate, QStringLiteral("Not set")),
                                 dateText(task.endDate, QStringLiteral("Not set")),
                                 percentText(task.progressPercentage)};
    }
    return column({smallHeading(title), progressTable(spec)});
}

QList<Block> programmeOverview(const ProgressReportPack &pack) {
    // The lists are fetched once and kept, because the count table and the task tables both need
    // them and `lists` further down points at these locals.
    const QList<ProgrammeTask> completed = pack.completedThisPeriod();
    const QList<ProgrammeTask> live = pack.liveTasks();
    const QList<ProgrammeTask> next = pack.nextSevenDays();
    const QList<ProgrammeTask> pastDue = pack.pastDueTasks();
    const QList<ProgrammeTask> rows = pack.taskRows();
    // Counted over taskRows() and not over the four lists above, so a task that turns up in more
    // than one of them is not counted by way of the lists.
    const auto critical =
        std::count_if(rows.cbegin(), rows.cend(), [](const ProgrammeTask &t) { return t.isCritical; });
    QList<Block> blocks{keyValueTable({
        {QStringLiteral("Completed this period"), QString::number(completed.size())},
        {QStringLiteral("Live works"), QString::number(live.size())},
        {QStringLiteral("Next 7 days"), QString::number(next.size())},
        {QStringLiteral("Past due / at risk"), QString::number(pastDue.size())},
        {QStringLiteral("Critical path items"), QString::number(critical)},
    })};
    // The pairs point at the locals above, which stay in place until the loop has finished. The
    // order here is the printed order.
    const QList<std::pair<QString, const QList<ProgrammeTask> *>> lists{
        {QStringLiteral("Completed This Period"), &completed},
        {QStringLiteral("Live Works"), &live},
        {QStringLiteral("Next 7 Days"), &next},
        {QStringLiteral("Past Due / At Risk"), &pastDue}};
    for (const auto &[title, tasks] : lists) {
        // An empty list gets no table of its own; its 0 is already shown in the counts.
        if (!tasks->isEmpty()) {
            blocks << gap(4) << taskTable(title, *tasks);
        }
    }
    return blocks;
}

Block programmeChangesSection(const ProgressReportPack &pack) {
    TableSpec spec{{1.1, 1.5, 1.0, 2.1, 2.6},
                   {QStringLiteral("Recorded"), QStringLiteral("Activity"), QStringLiteral("Movement"),
                    QStringLiteral("Date Change"), QStringLiteral("Reason")},
                   {},
                   {},
                   {}};
    for (const ProgrammeMovement &m : pack.programmeMovements) {
        // Start and finish go into one cell on two lines. Both old and new dates are shown, even
        // where just one of them moved.
        const QString change = QStringLiteral("Start ") + dateText(m.oldStartDate) + QStringLiteral(" to ") +
                               dateText(m.newStartDate) + QStringLiteral("\nFinish ") + dateText(m.oldEndDate) +
                               QStringLiteral(" to ") + dateText(m.newEndDate);
        spec.rows << QStringList{progressDateTime(m.changedAt.toDateTime()), m.taskName, m.movementLabel(), change,
                                 orFallback(m.reason, QStringLiteral("Reason not recorded"))};
    }
    return progressTable(spec);
}

QString joinLines(const QList<std::optional<QString>> &texts) {
    QStringList lines;
    for (const auto &t : texts) {
        // Blank parts are dropped before joining, so a cell has no empty lines. If nothing is
        // left, "-" is printed.
        if (hasProgressText(t)) {
            lines << t->trimmed();
        }
    }
    return lines.isEmpty() ? QStringLiteral("-") : lines.join(QLatin1Char('\n'));
}

// Taken by value, because the sort must not reorder the list inside the pack.
Block progressUpdatesSection(QList<ProgressReportUpdate> updates) {
    // An update without a time sorts as if recorded in 1900, which puts it ahead of updates from
    // later years. stable_sort keeps several such updates in the order of the pack, and the table
    // prints "-" for their time.
    const QDateTime undated(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC);
    std::stable_sort(updates.begin(), updates.end(), [&undated](const auto &a, const auto &b) {
        return a.createdAt.value_or(undated) < b.createdAt.value_or(undated);
    });
    TableSpec spec{{1.0, 0.55, 1.7, 2.1, 2.1},
                   {QStringLiteral("Recorded"), QStringLiteral("Actual"), QStringLiteral("Summary"),
                    QStringLiteral("Completed / Live"), QStringLiteral("Next / Risk")},
                   {},
                   {},
                   {}};
    for (const ProgressReportUpdate &u : updates) {
        spec.rows << QStringList{progressDateTime(u.createdAt, QStringLiteral("-")), percentText(u.progressPercentage),
                                 orFallback(u.summary, QStringLiteral("-")),
                                 joinLines({u.workCompleted, u.workInProgress}),
                                 joinLines({u.upcomingWork, u.issuesRisks})};
    }
    return progressTable(spec);
}

QString formatMm(double value) {
    // Whole numbers lose the decimal and others keep one: 5.0 prints as "5mm" and 2.5 as "2.5mm".
    return (value == std::trunc(value) ? decimals(value, 0) : decimals(value, 1)) + QStringLiteral("mm");
}

QString weatherTemperature(const ProgressReportWeatherDay &day) {
    // With both values the range is printed, so 3 and 9.5 give "3.0-9.5 C". With one value it is
    // named "Min" or "Max", and the early returns make sure that an empty optional is not read.
    if (!day.minTemperatureC && !day.maxTemperatureC) {
        return QStringLiteral("-");
    }
    if (!day.minTemperatureC) {
        return QStringLiteral("Max ") + decimals(*day.maxTemperatureC, 1) + QStringLiteral(" C");
    }
    if (!day.maxTemperatureC) {
        return QStringLiteral("Min ") + decimals(*day.minTemperatureC, 1) + QStringLiteral(" C");
    }
    return decimals(*day.minTemperatureC, 1) + QLatin1Char('-') + decimals(*day.maxTemperatureC, 1) +
           QStringLiteral(" C");
}

QString weatherWind(const ProgressReportWeatherDay &day) {
    if (!day.windSpeedMph && !day.windGustMph) {
        return QStringLiteral("-");
    }
    // A missing half prints as a dash while the other half stays: a speed of 12.6 without a gust
    // gives "13 / - mph".
    const auto part = [](const std::optional<double> &v) { return v ? decimals(*v, 0) : QStringLiteral("-"); };
    return part(day.windSpeedMph) + QStringLiteral(" / ") + part(day.windGustMph) + QStringLiteral(" mph");
}

QString weatherStatus(const ProgressReportWeatherDay &day, const ProgressReportPack &pack) {
    // Settled before the thresholds, just as weatherSection() picks grey before red. A non-working
    // day with 20 mm of rain is therefore labelled as non-working and not as "Rain".
    if (day.isNonWorkingDay) {
        return QStringLiteral("Non-working day");
    }
    // A day can reach several thresholds, and all of them are named, for example "Rain, Wind".
    QStringList reached;
    if (day.reachesRain(pack.rainThresholdMm)) {
        reached << QStringLiteral("Rain");
    }
    if (day.reachesWind(pack.windThresholdMph)) {
        reached << QStringLiteral("Wind");
    }
    if (day.isRedColdDay(pack.coldThresholdC)) {
        reached << QStringLiteral("Cold/frost");
    }
    if (!reached.isEmpty()) {
        return reached.join(QStringLiteral(", "));
    }
    // With no threshold reached there are two cases: measurements that stayed under the limits, or
    // no measurements yet, which must not look like a quiet day.
    return day.hasMeasurements() ? QStringLiteral("Below thresholds") : QStringLiteral("Pending");
}

QList<Block> weatherSection(const ProgressReportPack &pack) {
    QList<Block> blocks{
        notePanel(QStringLiteral("This section contains the source-backed weather entries for the selected "
                                 "progress-report dates only. Weather Data Provided by Visual Crossing.")),
        gap(),
        keyValueTable({
            {QStringLiteral("Rainfall threshold"), formatMm(pack.rainThresholdMm)},
            {QStringLiteral("Wind / peak gust threshold"), decimals(pack.windThresholdMph, 0) + QStringLiteral("mph")},
            {QStringLiteral("Cold-weather threshold"),
             decimals(pack.coldThresholdC, 0) + QStringLiteral(" C or below")},
            {QStringLiteral("Rainfall threshold days"), QString::number(pack.redRainDaysThisPeriod())},
            {QStringLiteral("Wind / gust threshold days"), QString::number(pack.redWindDaysThisPeriod())},
            {QStringLiteral("Cold / frost threshold days"), QString::number(pack.redColdDaysThisPeriod())},
            {QStringLiteral("Total days highlighted red"), QString::number(pack.redWeatherDaysThisPeriod())},
        }),
        gap()};
    // Seven columns, in the order in which the loop below fills its cells; a new column needs a
    // width, a header and a cell.
    TableSpec spec{{0.8, 1.25, 0.7, 1.0, 0.9, 1.0, 1.25},
                   {QStringLiteral("Date"), QStringLiteral("Conditions"), QStringLiteral("Rainfall"),
                    QStringLiteral("Temperature"), QStringLiteral("Wind / gust"), QStringLiteral("Status"),
                    QStringLiteral("Source")},
                   {},
                   {},
                   {}};
    // The index of the day doubles as the row index in greyRows and redRows, so a day has to add
    // exactly one row, in this order. Skipping a day would shift the colours of the rows after it.
    for (int i = 0; i < pack.weatherDays.size(); ++i) {
        const ProgressReportWeatherDay &day = pack.weatherDays.at(i);
        // The grey test comes first, so a non-working day is not marked red whatever was measured.
        // The thresholds below are passed as cold, rain, wind, unlike the order in which they are
        // listed in the table above.
        if (day.isNonWorkingDay) {
            spec.greyRows.insert(i);
        } else if (day.isRedWeatherDay(pack.coldThresholdC, pack.rainThresholdMm, pack.windThresholdMph)) {
            spec.redRows.insert(i);
        }
        spec.rows << QStringList{dateText(day.date),
                                 orFallback(day.conditions, QStringLiteral("Awaiting import")),
                                 day.rainfallMm ? decimals(*day.rainfallMm, 1) + QStringLiteral("mm")
                                                : QStringLiteral("-"),
                                 weatherTemperature(day),
                                 weatherWind(day),
                                 weatherStatus(day, pack),
                                 day.source};
    }
    blocks << progressTable(spec) << gap()
           << notePanel(QStringLiteral(
                  "Red rows are working days that reached at least one configured project threshold. Programme "
                  "non-working days are grey, retain their factual weather values, and are excluded from every weather "
                  "threshold total. A regenerated report uses the latest saved programme calendar. Actual site "
                  "conditions, material specifications, protection measures, risk assessments and manufacturer limits "
                  "remain decisive."));
    return blocks;
}

QList<VariationLog> outstandingVariations(const ProgressReportPack &pack) {
    QList<VariationLog> outstanding;
    for (const VariationLog &v : pack.variations) {
        // Pending and part-approved variations both still need a decision. bodyOf() leaves the
        // section out when this list comes back empty.
        if (v.approvalStatus == VariationApprovalStatus::pending ||
            v.approvalStatus == VariationApprovalStatus::partApproved) {
            outstanding << v;
        }
    }
    return outstanding;
}

QList<Block> outstandingVariationsSection(const QList<VariationLog> &outstanding) {
    const qsizetype n = outstanding.size();
    const QString note =
        QString::number(n) + QStringLiteral(" outstanding variation") +
        progressPlural(n, QString(), QStringLiteral("s")) +
        QStringLiteral(" require review. No commercial values are shown in this progress report. Refer "
                       "to the separate Financial Statement for values and approval.");
    // The note above the table tells the reader that no commercial values are shown, so a column
    // with amounts would contradict the printed text.
    TableSpec spec{{0.7, 3.2, 1.0},
                   {QStringLiteral("Ref"), QStringLiteral("Outstanding variation"), QStringLiteral("Status")},
                   {},
                   {},
                   {}};
    for (const VariationLog &v : outstanding) {
        spec.rows << QStringList{orFallback(v.reference, QStringLiteral("-")), v.title,
                                 variations::storedText(v.approvalStatus)};
    }
    return {notePanel(note), gap(), progressTable(spec)};
}

QList<Block> earlyWarningSection(const ProgressReportPack &pack) {
    TableSpec spec{{0.7, 1.1, 1.1, 3.0},
                   {QStringLiteral("Ref"), QStringLiteral("Logged"), QStringLiteral("Client / Contact"),
                    QStringLiteral("Event / Risk")},
                   {},
                   {},
                   {}};
    for (const ProgressReportTextItem &item : pack.earlyWarningItems) {
        QString description = item.title;
        if (hasProgressText(item.notes)) {
            description += QStringLiteral(" - ") + item.notes->trimmed();
        }
        // Names the report inside the entry, so the row still says where the event was notified
        // when it is read on its own.
        description += QStringLiteral("\nIncluded in Progress Report ") + pack.reportReference + QLatin1Char('.');
        // The contact falls back twice: the item's owner, then the client of the pack, then the
        // word "Client".
        spec.rows << QStringList{
            orFallback(item.reference, QStringLiteral("-")), progressDateTime(item.date, QStringLiteral("-")),
            orFallback(item.owner, orFallback(pack.clientName, QStringLiteral("Client"))), description};
    }
    return {notePanel(QStringLiteral("The potential events below are brought to the recipient's attention through "
                                     "this report. Where required by the applicable contract, separate formal "
                                     "notifications will be supplied and recorded within the Project Event Register.")),
            gap(), progressTable(spec)};
}

QString joinReportComments(const std::optional<QString> &a, const std::optional<QString> &b) {
    QStringList parts;
    for (const auto &t : {a, b}) {
        if (hasProgressText(t)) {
            parts << t->trimmed();
        }
    }
    // Empty when both comments are blank, and textItemSection() then leaves out its note panel.
    return parts.join(QStringLiteral("\n\n"));
}

QList<Block> textItemSection(const QString &title, const QList<ProgressReportTextItem> &items,
                             const ProgressReportPack &pack, const QString &comments) {
    QList<Block> blocks{smallHeading(title)};
    if (hasProgressText(comments)) {
        blocks << notePanel(comments.trimmed()) << gap(6);
    }
    TableSpec spec{{0.7, 2.0, 0.9, 0.8, 0.8, 1.8},
                   {QStringLiteral("Ref"), QStringLiteral("Item"), QStringLiteral("Status"), QStringLiteral("Due"),
                    QStringLiteral("Overdue"), QStringLiteral("Handover Risk")},
                   {},
                   {},
                   {}};
    for (const ProgressReportTextItem &item : items) {
        // Counted to the end of the report period and not to today, so the same pack built again
        // later shows the same figure. An item without a result counts as 0, and 0 or less prints
        // as "-".
        const qint64 overdue = item.daysOverdue(pack.reportEndDate).value_or(0);
        // The notes serve where no programme risk is set; if the chosen text is blank, the cell
        // says "To be reviewed".
        const std::optional<QString> risk = item.programmeRisk ? item.programmeRisk : item.notes;
        spec.rows << QStringList{orFallback(item.reference, QStringLiteral("-")),
                                 item.title,
                                 orFallback(item.status, QStringLiteral("Open")),
                                 dateText(item.dueDate, QStringLiteral("-")),
                                 overdue > 0 ? countText(overdue, QStringLiteral("day"), QStringLiteral("days"))
                                             : QStringLiteral("-"),
                                 orFallback(risk, QStringLiteral("To be reviewed"))};
    }
    blocks << progressTable(spec);
    return blocks;
}

QString rfiActionTitle(const ProgressReportPack &pack) {
    // The title follows the two switches. bodyOf() asks for it when at least one of them is on, so
    // the last case below means that actions alone are included.
    if (pack.includeRfis && pack.includeActions) {
        return QStringLiteral("RFIs And Actions");
    }
    return pack.includeRfis ? QStringLiteral("RFIs") : QStringLiteral("Actions");
}

QList<Block> rfiActionSection(const ProgressReportPack &pack) {
    QList<Block> blocks;
    const QList<ProgressReportTextItem> rfis = pack.openRfiItems();
    const QList<ProgressReportTextItem> actions = pack.openActionItems();
    // These are the same conditions bodyOf() tests before it adds the section, so at least one
    // part is present and the section title does not stand alone. A change here has to be made
    // there too.
    const bool rfiPart = pack.includeRfis && !rfis.isEmpty();
    const bool actionPart = pack.includeActions && !actions.isEmpty();
    if (rfiPart) {
        blocks << textItemSection(QStringLiteral("RFIs"), rfis, pack,
                                  joinReportComments(pack.pastDueRfiSummary, pack.carriedForwardRfiSummary));
    }
    // The gap belongs between the parts, so it is left out when just one of them is printed.
    if (rfiPart && actionPart) {
        blocks << gap(10);
    }
    if (actionPart) {
        blocks << textItemSection(QStringLiteral("Actions"), actions, pack,
                                  joinReportComments(pack.pastDueActionSummary, pack.carriedForwardActionSummary));
    }
    return blocks;
}

const ProgressReportSupportingReport *supportingReportFor(const ProgressReportPack &pack, QLatin1String key) {
    // The result points into the pack's own list and is valid while that list stays unchanged. The
    // first match wins if a key occurs twice, and nullptr means that no such report was supplied.
    for (const ProgressReportSupportingReport &report : pack.supportingReports) {
        if (report.reportKey == key) {
            return &report;
        }
    }
    return nullptr;
}

QString separateReportText(const ProgressReportSupportingReport &report) {
    return report.title + QStringLiteral(" has been supplied separately on ") + dateText(report.date) +
           QStringLiteral(". This progress report records the weekly overview only.");
}

// Compared with reportKey as exact text, so the spelling has to match what the pack carries.
const QLatin1String siteNotesKey("site_meeting_notes");
const QLatin1String photoLogKey("photo_log");

bool hasSiteNotesPart(const ProgressReportPack &pack) {
    // A report supplied separately is enough on its own, because siteNotesSection() then prints a
    // panel that refers to it.
    return pack.includeSiteNotes &&
           (!pack.siteVisits.isEmpty() || !pack.siteNoteItems.isEmpty() || supportingReportFor(pack, siteNotesKey));
}

bool hasPhotosPart(const ProgressReportPack &pack) {
    return pack.includePhotos && (!pack.progressPhotos.isEmpty() || supportingReportFor(pack, photoLogKey));
}

QString siteVisitBody(const SiteVisit &visit) {
    QStringList parts;
    // The order of this list is the printed order. Blank fields are passed over and leave no empty
    // line behind.
    for (const auto &t :
         {visit.requirements, visit.notes, visit.materialsNotes, visit.labourNotes, visit.risksIssues}) {
        if (hasProgressText(t)) {
            parts << t->trimmed();
        }
    }
    return parts.isEmpty() ? QStringLiteral("No note detail recorded.") : parts.join(QLatin1Char('\n'));
}

Block noteCard(const QString &dateLine, const QString &body) {
    return box(column({text(dateLine, progressStyle(9, true)), text(body, progressStyle(9))}, FlexOptions{{}, {}, 4}),
               outlined(std::nullopt, progressBorder, 9));
}

QList<Block> siteNotesSection(const ProgressReportPack &pack) {
    // A separately supplied report takes the place of the notes altogether, even when the pack
    // also carries visits and items.
    if (const auto *report = supportingReportFor(pack, siteNotesKey)) {
        return {emptyPanel(QStringLiteral("Daily Diary Entries / Meeting Notes"), separateReportText(*report))};
    }
    QList<Block> blocks{pageBreakUnlessRoom(140), smallHeading(QStringLiteral("Daily Diary Entries / Meeting Notes"))};
    // The room is tested before each card, so a card does not start in the last 140 points of a
    // page.
    const auto card = [&blocks](const QString &dateLine, const QString &body) {
        blocks << pageBreakUnlessRoom(140) << noteCard(dateLine, body) << gap(6);
    };
    for (const SiteVisit &visit : pack.siteVisits) {
        // The date of the visit is preferred, and the time the record was made serves where the
        // visit has none.
        const std::optional<QDateTime> when = visit.visitDate ? visit.visitDate : visit.createdAt;
        // Turned into local time before the date is taken: 23:30 UTC on a British summer evening
        // is already the next day on site.
        card(when ? dateText(when->toLocalTime().date()) : QStringLiteral("Date not recorded"), siteVisitBody(visit));
    }
    // The items follow after all the visits; the two lists are not merged by date.
    for (const ProgressReportTextItem &item : pack.siteNoteItems) {
        QString body = item.title;
        if (hasProgressText(item.notes)) {
            body += QLatin1Char('\n') + item.notes->trimmed();
        }
        card(item.date ? dateText(item.date->toLocalTime().date()) : QStringLiteral("Date not recorded"), body);
    }
    return blocks;
}

Block photoCard(const ProgressReportPhoto &photo) {
    Block picture;
    // prepareImages() clears the bytes of a photo it cannot read, so such a photo takes the
    // placeholder branch and still prints its caption and date.
    if (photo.bytes && !photo.bytes->isEmpty()) {
        ImageOptions frame;
        frame.width = photoFrameWidth;
        frame.height = photoFrameHeight;
        // Cover fills the frame. Photos that went through progressReportFramedPhoto() already have
        // the shape of the frame, so next to nothing is cut off here.
        frame.fit = ImageFit::Cover;
        picture = image(*photo.bytes, frame);
    } else {
        BoxStyle placeholder = BoxStyle{}.withBackground(softBlue).withWidth(photoFrameWidth).withHeight(78);
        picture = box(column({text(QStringLiteral("Photo reference recorded"),
                                   progressStyle(8, false, progressMuted).withAlign(TextAlign::Center))},
                             FlexOptions{MainAlign::Center, {}, 0}),
                      placeholder);
    }
    QString line = dateText(photo.takenAt.toLocalTime().date());
    if (hasProgressText(photo.activity)) {
        line += QStringLiteral(" | ") + *photo.activity;
    }
    // The border of 0.6 and the padding of 6.4 take 7 points on each side, and 242 - 14 leaves the
    // width of the photo frame. Two cards and the gap of 8 make 492 points, which fits the body
    // width.
    return box(column({picture, text(photo.caption, progressStyle(9, true)),
                       text(line, progressStyle(7.5, false, progressMuted))},
                      FlexOptions{{}, {}, 4}),
               outlined(std::nullopt, progressBorder, 6.4).withWidth(242)); // 228 pt inside the outline
}

QList<Block> photosSection(const ProgressReportPack &pack) {
    if (const auto *report = supportingReportFor(pack, photoLogKey)) {
        return {emptyPanel(QStringLiteral("Progress Photos"), separateReportText(*report))};
    }
    QList<Block> blocks{smallHeading(QStringLiteral("Progress Photos"))};
    // Two photos to a row: five photos give rows of 2, 2 and 1. The test on i + 1 below guards the
    // last row when the number is odd.
    for (qsizetype i = 0; i < pack.progressPhotos.size(); i += 2) {
        QList<Block> pair{photoCard(pack.progressPhotos.at(i))};
        if (i + 1 < pack.progressPhotos.size()) {
            pair << photoCard(pack.progressPhotos.at(i + 1));
        }
        // Keeps the row whole, so a picture is not parted from its caption by a page break.
        blocks << keepTogether(row(pair, FlexOptions{MainAlign::Start, CrossAlign::Start, 8})) << gap(8);
    }
    return blocks;
}

QList<Block> meetingAndPhotosSection(const ProgressReportPack &pack) {
    QList<Block> blocks;
    if (hasSiteNotesPart(pack)) {
        blocks << siteNotesSection(pack);
    }
    if (hasPhotosPart(pack)) {
        blocks << gap(6) << photosSection(pack);
    }
    return blocks;
}

Block delaySection(const QList<DelayLog> &delays) {
    TableSpec spec{{1.8, 1.0, 0.8, 0.8, 1.6},
                   {QStringLiteral("Issue / Logged"), QStringLiteral("Responsible"), QStringLiteral("Due"),
                    QStringLiteral("Status"), QStringLiteral("Impact")},
                   {},
                   {},
                   {}};
    for (const DelayLog &d : delays) {
        // The first cell gathers the issue, the day it was logged and who logged it on separate
        // lines; a missing part adds no line.
        QStringList first{orFallback(d.issue, QStringLiteral("Delay item"))};
        if (d.createdAt && d.createdAt->isValid()) {
            first << QStringLiteral("Logged ") + dateText(d.createdAt->toLocalTime().date());
        }
        if (hasProgressText(d.createdBy)) {
            first << QStringLiteral("By ") + d.createdBy->trimmed();
        }
        spec.rows << QStringList{first.join(QLatin1Char('\n')), orFallback(d.responsibleParty, QStringLiteral("-")),
                                 dateText(d.dueDate, QStringLiteral("-")), delayStatusLabel(d.status),
                                 orFallback(d.impact, QStringLiteral("-"))};
    }
    return progressTable(spec);
}

// ---- body ----------------------------------------------------------------------------------

// Appends a titled section, after a new page when less than `room` points remain (0: no test,
// negative: always a new page).
void addProgressSection(QList<Block> &body, qreal room, const QString &title, const QList<Block> &content) {
    if (room < 0) {
        body << pageBreak();
    } else if (room > 0) {
        // `room` is meant to cover the title and the start of the content, not the whole section,
        // which may run on over the following pages.
        body << pageBreakUnlessRoom(room);
    }
    body << progressSectionTitle(title) << content;
}

QList<Block> bodyOf(const ProgressReportPack &pack) {
    // The order of the calls below is the order of the report. The summary, the project details
    // and the issue record are added in any case; the sections between them depend on the content
    // of the pack, on its switches, or on both.
    QList<Block> body;
    addProgressSection(body, 0, QStringLiteral("Executive Summary"),
                       {progressMetricGrid(pack), gap(10), narrativePanel(pack.summary)});
    if (!pack.supportingReports.isEmpty()) {
        body << gap(10) << supportingReportsSection(pack);
    }
    addProgressSection(body, 0, QStringLiteral("Project Details"), {projectDetails(pack)});
    if (hasProgressText(pack.additionalProjectNotes)) {
        addProgressSection(body, 140, QStringLiteral("Project Notes"),
                           {narrativePanel(pack.additionalProjectNotes->trimmed())});
    }
    if (hasHealthSafetyContent(pack)) {
        addProgressSection(body, 150, QStringLiteral("Health and Safety"), healthSafetySection(pack));
    }
    // Governed by the switch alone, so without tasks the section still appears with its table of
    // counts.
    if (pack.includeProgramme) {
        addProgressSection(body, 150, QStringLiteral("Programme Position"), programmeOverview(pack));
    }
    if (pack.includeProgrammeChanges && !pack.programmeMovements.isEmpty()) {
        addProgressSection(body, 160, QStringLiteral("Programme Changes"), {programmeChangesSection(pack)});
    }
    if (!pack.progressUpdates.isEmpty()) {
        addProgressSection(body, 170, QStringLiteral("Recorded Progress Updates"),
                           {progressUpdatesSection(pack.progressUpdates)});
    }
    // The switch is not enough here: until the weather is verified the section is left out, and
    // the cover says that the feed is pending.
    if (pack.includeWeather && pack.hasVerifiedWeather()) {
        addProgressSection(body, 170, QStringLiteral("Weather Record"), weatherSection(pack));
    }
    // The list is made in the condition and handed on, so the number in the note and the rows of
    // the table come from the same filtering.
    if (const QList<VariationLog> outstanding = outstandingVariations(pack);
        pack.includeVariations && !outstanding.isEmpty()) {
        addProgressSection(body, 170, QStringLiteral("Outstanding Variations"),
                           outstandingVariationsSection(outstanding));
    }
    if (!pack.earlyWarningItems.isEmpty()) {
        addProgressSection(body, -1, QStringLiteral("Potential Events"), earlyWarningSection(pack));
    }
    if ((pack.includeRfis && !pack.openRfiItems().isEmpty()) ||
        (pack.includeActions && !pack.openActionItems().isEmpty())) {
        addProgressSection(body, 180, rfiActionTitle(pack), rfiActionSection(pack));
    }
    if (hasSiteNotesPart(pack) || hasPhotosPart(pack)) {
        addProgressSection(body, 190, QStringLiteral("Meeting Notes And Progress Photos"),
                           meetingAndPhotosSection(pack));
    }
    if (!pack.delays.isEmpty()) {
        addProgressSection(body, 170, QStringLiteral("Delays, Risks And Blockers"), {delaySection(pack.delays)});
    }
    addProgressSection(body, 150, QStringLiteral("Issue Record"), {issueRecord(pack)});
    return body;
}

// The images made ready on the worker: photos framed and shrunk, several at a time; a photo or logo
// that cannot be read prints as if there were none rather than failing the whole report.
void prepareImages(ProgressReportPack &pack) {
    // The logo is decoded just to find out whether it can be read. Once it is reset, coverBand()
    // prints the issuer's name instead.
    if (pack.companyLogo && !pack.companyLogo->isEmpty() && QImage::fromData(*pack.companyLogo).isNull()) {
        pack.companyLogo.reset();
    }
    // Changes the photos in place on the thread pool and returns when all are done. The lambda
    // touches nothing but its own photo, so no lock is needed. The calling thread takes part in
    // the work, so it also finishes when the pool has no other thread free.
    QtConcurrent::blockingMap(pack.progressPhotos, [](ProgressReportPhoto &photo) {
        if (photo.bytes && !photo.bytes->isEmpty()) {
            // A photo that cannot be read comes back as nullopt, which clears its bytes and leads
            // to the placeholder in photoCard().
            photo.bytes = detail::progressReportFramedPhoto(*photo.bytes);
        }
    });
}

// The preview's layout answers the bytes already built (a plain function: no captures in the frame).
QCoro::Task<QByteArray> readyBytes(QByteArray bytes) { co_return bytes; }

} // namespace
} // namespace progress_report_pdf_service

namespace detail {

// Splits text into pieces of at most 280 characters, at a space where possible. With 300
// characters and the last suitable space at index 270, the chunks have 270 and 29 characters and
// the space is dropped. Short or empty text comes back as one chunk, so a cell has at least one.
QStringList progressReportTextChunks(const QString &text) {
    QStringList chunks;
    QString rest = text;
    while (rest.size() > progress_report_pdf_service::chunkLength) {
        // The search includes index 280 itself, so a space right after 280 characters still gives
        // a full chunk.
        qsizetype cut = rest.lastIndexOf(QLatin1Char(' '), progress_report_pdf_service::chunkLength);
        // With no space, or just one in the first half, the text is cut hard at 280. Otherwise a
        // long unbroken word after a short one would leave a nearly empty piece.
        if (cut < progress_report_pdf_service::chunkLength / 2) {
            cut = progress_report_pdf_service::chunkLength;
            // at(cut) is in range because the loop runs while the rest is longer than 280. A cut
            // between the two halves of a surrogate pair would leave an unreadable character on
            // both rows.
            if (rest.at(cut - 1).isHighSurrogate() && rest.at(cut).isLowSurrogate()) {
                --cut; // keep the pair together on the next row
            }
        }
        QString head = rest.left(cut);
        while (!head.isEmpty() && head.back().isSpace()) {
            head.chop(1);
        }
        chunks << head;
        qsizetype from = cut;
        while (from < rest.size() && rest.at(from).isSpace()) {
            ++from;
        }
        // A cut is at 140 or later, so the rest shrinks by at least that much in every round and
        // the loop ends.
        rest = rest.mid(from);
    }
    chunks << rest;
    return chunks;
}

// Makes a reference fit for a file name. "Ref 12/A (rev 3)" first becomes "Ref-12-A-rev-3-" and
// then loses the dash at its end. Text such as "///" has nothing left after that and gives
// "progress-report".
QString progressReportSafeFilenamePart(const QString &text) {
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]+"));
    static const QRegularExpression dashes(QStringLiteral("-+"));
    static const QRegularExpression ends(QStringLiteral("^-|-$"));
    QString part = text.trimmed();
    part.replace(unsafe, QStringLiteral("-"));
    // Needed after the first replacement, because dashes already in the text end up next to new
    // ones: "A - B" turns into "A---B" and then "A-B". It must also come before the ends are
    // trimmed, since that pattern takes off a single dash.
    part.replace(dashes, QStringLiteral("-"));
    part.replace(ends, QString());
    return part.isEmpty() ? QStringLiteral("progress-report") : part;
}

// Looks for a name that tells the reader who issued the report. The company comes first and the
// author second, but the app's own name, in whatever letter case, is passed over for both.
QString progressReportIssuerName(const ProgressReportPack &pack) {
    const auto isProductName = [](const QString &text) { return text.trimmed().toLower() == u"pellorin"; };
    const QString company = pack.companyName.trimmed();
    const QString author = pack.preparedBy.trimmed();
    if (!company.isEmpty() && !isProductName(company)) {
        return company;
    }
    if (!author.isEmpty() && !isProductName(author)) {
        return author;
    }
    // Reached when neither name qualified, so the company is blank here or is the app's own name
    // as it was typed.
    return company.isEmpty() ? QStringLiteral("Pellorin") : company;
}

// Avoids printing the project name twice on the cover. For a project "Mill House" the address
// "Mill House, North Yard" gives "North Yard", and an address equal to the name gives nullopt, so
// coverPage() leaves the line out.
std::optional<QString> progressReportHeadingSiteAddress(const Project &project) {
    const QString address = project.siteAddress.value_or(QString()).trimmed();
    if (address.isEmpty()) {
        return std::nullopt;
    }
    const QString name = project.projectName.trimmed();
    // The empty name has to be tested, because every address starts with an empty string. Letter
    // case is ignored in the comparison.
    if (name.isEmpty() || !address.startsWith(name, Qt::CaseInsensitive)) {
        return address;
    }
    // Takes off one separator, with the blanks around it, from the start of what follows the name.
    // Separators further along in the address stay.
    static const QRegularExpression separator(QStringLiteral("^\\s*[-,|/]\\s*"));
    QString rest = address.mid(name.size());
    rest.replace(separator, QString());
    rest = rest.trimmed();
    return rest.isEmpty() ? std::nullopt : std::optional(rest);
}

// Decodes the photo at a reduced size, crops it around the centre to the shape of the print frame,
// shrinks it if it is still too large and encodes it as JPEG. The result is nullopt when the bytes
// cannot be decoded or the JPEG cannot be written.
std::optional<QByteArray> progressReportFramedPhoto(const QByteArray &bytes) {
    QBuffer source;
    source.setData(bytes);
    source.open(QIODevice::ReadOnly);
    QImageReader reader(&source);
    // Makes read() return the photo upright according to its stored orientation. size() still
    // reports the sides as stored, which is why they are swapped by hand below.
    reader.setAutoTransform(true);
    const qreal aspect = progress_report_pdf_service::photoFrameWidth / progress_report_pdf_service::photoFrameHeight;
    const QSize stored = reader.size();
    // Where the format does not tell its size in advance, the photo is decoded whole and the
    // scaling further down does all the shrinking.
    if (stored.isValid()) {
        // Decode in eighths of the stored size, which JPEG decoders do while decoding (far cheaper than
        // decoding whole and scaling): the eighth that brings the frame's width nearest 1,024 pixels.
        const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        // The flag for a 270 degree turn contains the bit for 90 degrees, so quarter turns in
        // either direction are recognised.
        const QSize upright = turned ? stored.transposed() : stored;
        // The width of the largest area with the frame's shape that fits inside the upright photo,
        // so the scale is chosen from the part that will be kept.
        const qreal frameWidth = std::min<qreal>(upright.width(), upright.height() * aspect);
        // For a photo of 4,000 by 3,000 the frame width is 4,000, and 8 * 1,024 / 4,000 = 2.05
        // rounds to 2 eighths, which decodes to 1,000 by 750. The lower bound of 1 guards very
        // large photos, and the upper bound of 8 keeps small ones from being enlarged.
        const int eighths = std::clamp(qRound(8 * progress_report_pdf_service::photoLongSide / frameWidth), 1, 8);
        if (eighths < 8) {
            // Uses the stored sides, because the scaling is done before the photo is turned.
            // Adding 7 rounds up, so a narrow side does not drop to 0.
            reader.setScaledSize(QSize((stored.width() * eighths + 7) / 8, (stored.height() * eighths + 7) / 8));
        }
    }
    const QImage decoded = reader.read();
    if (decoded.isNull()) {
        return std::nullopt;
    }
    QRect crop = decoded.rect();
    // A photo wider than the frame loses strips on the left and right, and any other loses them at
    // the top and bottom. A decoded 1,000 by 750 keeps a height of 561 starting at row 94. The
    // minimum of 1 keeps the crop from being empty for extremely thin pictures.
    if (qreal(decoded.width()) / decoded.height() > aspect) {
        const int width = std::max(1, qRound(decoded.height() * aspect));
        crop = QRect((decoded.width() - width) / 2, 0, width, decoded.height());
    } else {
        const int height = std::max(1, qRound(decoded.width() / aspect));
        crop = QRect(0, (decoded.height() - height) / 2, decoded.width(), height);
    }
    QImage framed = decoded.copy(crop);
    // Eighths are a coarse step, so the result can still be too large: a photo 1,200 by 900 is
    // decoded at 7 eighths, 1,050 pixels wide, and is brought down to 1,024 here.
    if (std::max(framed.width(), framed.height()) > progress_report_pdf_service::photoLongSide) {
        framed = framed.scaled(progress_report_pdf_service::photoLongSide, progress_report_pdf_service::photoLongSide,
                               Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    // JPEG has no alpha channel, so the pixels are put into a plain RGB format before they are
    // written.
    framed.convertTo(QImage::Format_RGB32);
    if (!framed.save(&out, "JPEG", 85)) {
        return std::nullopt;
    }
    return jpeg;
}

} // namespace detail

pdfkit::Document ProgressReportPdfService::document(const ProgressReportPack &pack) {
    using namespace progress_report_pdf_service;
    const QString issuer = detail::progressReportIssuerName(pack);
    Document doc;
    doc.format = PageFormat::a4().withMargin(coverMargin);
    doc.title = QStringLiteral("Progress Report ") + pack.reportReference;
    doc.author = issuer;
    doc.body = {coverPage(pack, issuer)};
    // The body is a section of its own, so it can have other margins than the cover and carry the
    // header and footer that the cover goes without.
    DocumentSection body;
    body.format = PageFormat::a4().withMargins(bodyMargins);
    const QString headerLeft = pack.project.projectName + QStringLiteral(" | ") + issuer;
    const QString headerRight = pack.reportReference + QStringLiteral(" | ") + dateText(pack.reportDate.date());
    // The texts are captured by value, because the callbacks are used while the pages are
    // rendered, after this function has returned.
    body.header = [headerLeft, headerRight](const PageInfo &) { return progressPageHeader(headerLeft, headerRight); };
    // The page number and the page count come in through PageInfo, since neither is known while
    // the blocks are being composed.
    body.footer = [issuer](const PageInfo &page) { return progressPageFooter(issuer, page); };
    body.headerSpacing = 12;
    body.footerSpacing = 10;
    body.body = bodyOf(pack);
    doc.sections << body;
    return doc;
}

QCoro::Task<QByteArray> ProgressReportPdfService::buildProgressReportPdf(ProgressReportPack pack) {
    // Awaited before the worker starts, because composing and rendering both happen there and need
    // the fonts in place.
    co_await pellorinPdfTheme();
    pdfkit::pdfTheme(); // registered on this thread; the worker only uses it
    using Outcome = std::variant<QByteArray, std::exception_ptr>;
    // The pack is moved into the lambda, so the worker has it to itself; `mutable` allows
    // prepareImages() to change it.
    QFuture<Outcome> building = QtConcurrent::run([pack = std::move(pack)]() mutable -> Outcome {
        try {
            // Has to run before document(), which takes the logo and photo bytes into its blocks;
            // later changes to the pack would not reach the page.
            progress_report_pdf_service::prepareImages(pack);
            return pdfkit::renderPdf(document(pack));
        } catch (...) {
            // The failure travels back as a value and is thrown again after the await, so the
            // caller meets the original exception on its own side and not on the worker.
            return std::current_exception();
        }
    });
    // The coroutine is suspended here, which leaves the calling thread free while the report is
    // built.
    Outcome outcome = co_await building;
    if (auto *failure = std::get_if<std::exception_ptr>(&outcome)) {
        std::rethrow_exception(*failure);
    }
    co_return std::get<QByteArray>(std::move(outcome));
}

QCoro::Task<QByteArray> ProgressReportPdfService::previewProgressReport(ProgressReportPack pack) {
    const QByteArray bytes = co_await buildProgressReportPdf(std::move(pack));
    // The page format offered by the preview is ignored, because the pages are already laid out as
    // A4. The lambda holds its own copy of the bytes.
    const PdfOutput::Layout layout = [bytes](pdfkit::PageFormat) {
        return progress_report_pdf_service::readyBytes(bytes);
    };
    co_await PdfOutput::layoutPdf(layout);
    // Hands back the same bytes that were previewed, so a caller can go on with them without
    // building the report again.
    co_return bytes;
}

QCoro::Task<QByteArray> ProgressReportPdfService::shareProgressReport(SaveLocationChooser choose,
                                                                      ProgressReportPack pack) {
    // The name is worked out first, because the next line moves the pack away and its reference
    // can no longer be relied on.
    const QString name = shareFileName(pack.reportReference);
    const QByteArray bytes = co_await buildProgressReportPdf(std::move(pack));
    co_await PdfOutput::sharePdf(std::move(choose), bytes, name);
    co_return bytes;
}

// The reference "PR 07/2" gives "pellorin-progress-report-PR-07-2.pdf".
QString ProgressReportPdfService::shareFileName(const QString &reportReference) {
    return QStringLiteral("pellorin-progress-report-") + detail::progressReportSafeFilenamePart(reportReference) +
           QStringLiteral(".pdf");
}

} // namespace pellorin::reports
