/*
 * Lays out a landscape A4 project evidence report and renders it to PDF bytes. build() waits for
 * the PDF theme, fixes one timestamp, runs document() on a worker thread and hands the finished
 * layout to the PDF kit. document() first calls listsOf(), which sorts, groups and counts the
 * inputs once, then appends the front matter and the chosen sections in a fixed order. Record
 * tables are built as rows of strings and go through sectionTable(), so headers, weights and cells
 * have to agree in number and order. Inputs are never changed: sorting works on copies, and the
 * sections share the resulting Lists value by const reference.
 */
#include "features/reports/data/evidence_report_pdf_service.h"

#include "core/pdf/pdf_output.h"
#include "core/theme/document_palette.h"
#include "model/projects/domain/defects_workflow.h"
#include "features/reports/domain/evidence_report_cells.h"
#include "features/reports/domain/pdf_issue_log.h"
#include "features/reports/domain/project_reports_rules.h"
#include "pdfkit/pdfkit.h"

#include <QCoroFuture>
#include <QSet>
#include <QtConcurrent>

#include <algorithm>

namespace pellorin::reports {

namespace evidence_report_pdf_service {
namespace {

using Rows = QList<QStringList>;
using Cells = QStringList;
namespace ec = evidence_report_cells;

// These colours are shared by the style helpers, borders and fills below, so changing one here
// reaches each block that uses it; other fills are read from the palette at the point of use. Note
// that ink is the evidence entry, while table text takes the separate docpalette::ink.
const QColor ink = QColor::fromRgba(docpalette::evidence::ink);
const QColor bodyInk = QColor::fromRgba(docpalette::evidence::body);
const QColor labelInk = QColor::fromRgba(docpalette::evidence::label);
const QColor rule = QColor::fromRgba(docpalette::evidence::rule);
const QColor paper = QColor::fromRgba(docpalette::paper);

const char *const purposeText =
    "A controlled factual record of the project information selected from Pellorin. It supports project review "
    "and evidence retrieval; it is not a substitute for any notice required under the executed contract.";
const char *const retentionText =
    "Where required, separately issued correspondence is recorded in the Project Event Register and original "
    "source documents should be retained.";
// This text promises the reader rules that are carried out elsewhere: listsOf() keeps non-working
// days out of the totals and the red flags, and weatherSection() picks the grey and red rows.
// Change those and this wording together, or the printed note will contradict the table above it.
const char *const weatherNote =
    "Every stored weather day from Start on Site through the Handover date is included. Records outside that "
    "inclusive evidence window are excluded. Programme non-working days are grey, state \"Non-working day\", "
    "retain the factual weather values, and are excluded from threshold totals. A regenerated report uses the "
    "latest saved programme calendar. Red rows are working days that reached at least one configured project "
    "threshold. Weather Data Provided by Visual Crossing.";

// Sets size, weight and colour and leaves the other members at the kit's defaults; callers adjust
// those on the returned copy, as footer() does with withMaxLines(1).
pdfkit::TextStyle style(qreal size, bool bold, QColor colour) {
    pdfkit::TextStyle s;
    s.size = size;
    s.bold = bold;
    s.colour = colour;
    return s;
}
pdfkit::TextStyle body(qreal size) { return style(size, false, bodyInk); }
pdfkit::TextStyle strong(qreal size) { return style(size, true, ink); }
pdfkit::TextStyle label() { return style(7, true, labelInk); }

// Children run from the top with the same gap between neighbours. Callers that need uneven gaps
// leave spacing at 0 and put vspace() blocks between the children instead.
pdfkit::Block stack(QList<pdfkit::Block> children, qreal spacing = 0) {
    return pdfkit::column(std::move(children), pdfkit::FlexOptions{pdfkit::MainAlign::Start, {}, spacing});
}

// Takes the box by value and returns the changed copy, so it can wrap a chain of with... calls in
// one expression.
pdfkit::BoxStyle rounded(pdfkit::BoxStyle box, qreal radius) {
    box.radius = radius;
    return box;
}

// The lists the front matter and the sections share, each made once from the inputs.
struct Lists {
    QList<ProgrammeTask> tasks;
    QList<ProjectActionItem> records;
    QList<ProjectActionItem> rfis;
    QList<ProjectActionItem> actions;
    QList<ProjectActionItem> siteVariations;
    QList<ProjectActionItem> snags;
    QList<ProjectActionItem> others;
    QList<ProjectActionItem> potentialEvents;
    QList<SiteVisit> visits;
    // windowDays, nonWorking and red are parallel: entry i of each describes the same day.
    // weatherSection() reads them by one index, so an entry may not be added, removed or moved in
    // one list alone.
    QList<ProjectWeatherDay> windowDays;
    QList<bool> nonWorking; // by window day
    QList<bool> red;        // by window day
    // These count days and leave non-working days out. One day can count in several of them: a red
    // day that passes both the rain and the wind test adds 1 to redDays, 1 to rainDays and 1 to
    // windDays, so the three causes need not add up to redDays.
    int redDays = 0;
    int rainDays = 0;
    int windDays = 0;
    int coldDays = 0;
    QList<ReportExportLogEntry> issues;
    // issueSections() labels a log entry Current issue when its id is in this set and Superseded
    // otherwise.
    QSet<QString> currentIssueIds;
    QList<PartyDelayDays> delayDays;
    // Sums the photos on project records and those on site visits, so it corresponds to the photo
    // counts of both tables in siteEvidence() taken together.
    qsizetype photoCount = 0;
};

// Sorting comes before grouping: the sublists are filled by walking the sorted records, which is
// why they need no sort of their own and still read oldest first.
Lists listsOf(const EvidenceReportInputs &in) {
    Lists l;
    l.tasks = in.programmeTasks;
    // A task without a start date is compared as 1 January 2100, which places it after the tasks
    // of its section that start before then. Starts of 3 May, none and 1 April come out as 1
    // April, 3 May, none.
    const QDate noStart(2100, 1, 1);
    std::stable_sort(l.tasks.begin(), l.tasks.end(), [&noStart](const ProgrammeTask &a, const ProgrammeTask &b) {
        // A missing section order counts as 0, so such tasks rank with sections numbered 0 and
        // ahead of sections 1, 2 and so on. Tasks with equal section order and start keep their
        // input order, because the sort is stable.
        const int orderA = a.sectionOrder.value_or(0);
        const int orderB = b.sectionOrder.value_or(0);
        if (orderA != orderB) {
            return orderA < orderB;
        }
        return a.startDate.value_or(noStart) < b.startDate.value_or(noStart);
    });
    l.records = in.records;
    std::stable_sort(l.records.begin(), l.records.end(),
                     [](const ProjectActionItem &a, const ProjectActionItem &b) { return a.raisedAt < b.raisedAt; });
    for (const ProjectActionItem &record : l.records) {
        // The tests below are separate ifs, not a chain, so one record can enter several lists. An
        // RFI that also passes the early-warning test is printed in both the RFI schedule and
        // Potential Events.
        const bool snag = evidence_report_data::isSnagItem(record);
        const bool early = project_reports_rules::isEarlyWarningActionItem(record);
        if (record.category == QLatin1String("RFI")) {
            l.rfis << record;
        }
        if (record.category == QLatin1String("Action")) {
            l.actions << record;
        }
        if (record.category.trimmed().toLower() == QLatin1String("variation")) {
            l.siteVariations << record;
        }
        if (snag) {
            l.snags << record;
        }
        if (early) {
            l.potentialEvents << record;
        }
        if (!early && !snag && record.category != QLatin1String("RFI") && record.category != QLatin1String("Action") &&
            record.category != QLatin1String("Variation")) {
            l.others << record;
        }
        // Stands outside the grouping tests, so photos are counted whatever the category, and once
        // even for a record that entered several lists.
        l.photoCount += record.photoUrls.size();
    }
    l.visits = in.siteVisits;
    // A visit with neither a valid visit date nor a valid creation time is given 1 January 1900,
    // so it sorts ahead of the dated ones.
    const QDateTime undated(QDate(1900, 1, 1), QTime(0, 0));
    const auto visitTime = [&undated](const SiteVisit &visit) {
        // The visit date wins over the creation time, and siteEvidence() fills its Date cell by
        // the same preference, so the order and the printed dates agree. The isValid() checks are
        // needed because an optional can hold an invalid QDateTime.
        if (visit.visitDate && visit.visitDate->isValid()) {
            return *visit.visitDate;
        }
        return visit.createdAt && visit.createdAt->isValid() ? *visit.createdAt : undated;
    };
    std::stable_sort(l.visits.begin(), l.visits.end(),
                     [&visitTime](const SiteVisit &a, const SiteVisit &b) { return visitTime(a) < visitTime(b); });
    for (const SiteVisit &visit : l.visits) {
        l.photoCount += visit.photos.size();
    }
    // The flags, the counters and the weather table are all based on this selection and not on
    // in.weatherDays, so days outside the project's evidence window affect none of them.
    l.windowDays = projectEvidenceWeatherDays(in.project, in.weatherDays);
    for (const ProjectWeatherDay &day : l.windowDays) {
        // Working-day status is settled first because a non-working day is never red, however bad
        // its weather: heavy rain on a day off gives off = true and reached = false.
        const bool off = in.workingCalendar.isNonWorkingDay(day.day());
        const bool reached = !off && project_weather_day::isWeatherThresholdReached(
                                         day, in.coldThresholdC, in.rainfallThresholdMm, in.windThresholdMph);
        // Both flags are appended before the continue below. Skipping a non-working day any
        // earlier would leave the flag lists shorter than windowDays and shift the flags of the
        // days after it.
        l.nonWorking << off;
        l.red << reached;
        if (off) {
            continue;
        }
        l.redDays += reached ? 1 : 0;
        l.rainDays += ec::isRainDay(day, in.rainfallThresholdMm) ? 1 : 0;
        l.windDays += ec::isWindDay(day, in.windThresholdMph) ? 1 : 0;
        l.coldDays += project_weather_day::isColdWeatherThresholdReached(day, in.coldThresholdC) ? 1 : 0;
    }
    l.issues = in.reportExportLog;
    // The log is put in order of issue before it is used further: the current-issue ids here and
    // the superseded labels in issueSections() are both worked out from this sorted list.
    std::stable_sort(
        l.issues.begin(), l.issues.end(),
        [](const ReportExportLogEntry &a, const ReportExportLogEntry &b) { return a.generatedAt < b.generatedAt; });
    l.currentIssueIds = currentReportRevisionEntryIds(l.issues);
    // Three sources feed the attribution: project records, delay logs and programme movements. A
    // change to any of them can alter the delay table.
    l.delayDays = evidence_report_data::delayDaysByParty(l.records, in.delayLogs, in.programmeMovements);
    return l;
}

// ---- tables -------------------------------------------------------------------------------------

pdfkit::Block emptyBox(const QString &message) {
    // Printed in place of a table without rows, so a chosen section still says under its title
    // that nothing was recorded.
    return pdfkit::box(pdfkit::text(message, body(8.5)),
                       rounded(pdfkit::BoxStyle{}.withBorder(pdfkit::Border{1, rule}).withPadding(10), 5));
}

// With capped set, each text goes through ec::cellText() first; header rows pass false and are
// printed as given. Without a cellStyle the cell's own style stays empty, which is how plain
// tables use the text style set for the whole table.
pdfkit::TableRow textRow(const QStringList &texts, const std::optional<pdfkit::TextStyle> &cellStyle = std::nullopt,
                         bool capped = true) {
    QList<pdfkit::TableCell> row;
    for (const QString &text : texts) {
        pdfkit::TableCell cell(capped ? ec::cellText(text) : text);
        cell.style = cellStyle;
        row << cell;
    }
    return pdfkit::TableRow(row);
}

// A section's table: plain (its header repeated on every page) unless a row is highlighted, when
// every row takes its fill and the header is drawn once; the empty message when there is no row.
pdfkit::Block sectionTable(const QList<qreal> &weights, const Rows &rows, const QString &empty,
                           const QStringList &headers, const QSet<int> &redRows = {}, const QSet<int> &greyRows = {}) {
    // Returning here skips the headers as well, so an empty list shows the bordered message alone.
    if (rows.isEmpty()) {
        return emptyBox(empty);
    }
    pdfkit::Table t;
    // Weights are relative shares of the width: {2.6, 1.0} gives the first column 2.6 / 3.6, about
    // 72%. The caller has to pass one weight for each header and for each cell of a row.
    for (const qreal weight : weights) {
        t.columns << pdfkit::TableColumn::flex(weight);
    }
    t.style = pdfkit::TableStyle::ruled(0.45, rule);
    // QMarginsF takes left, top, right, bottom, so cells get 4 at the sides and 5 above and below.
    t.style.cellPadding = QMarginsF(4, 5, 4, 5);
    t.style.text = pdfkit::TextStyle{7};
    t.style.text.colour = QColor::fromRgba(docpalette::ink);
    const pdfkit::TextStyle headerText = style(7.2, true, QColor::fromRgba(docpalette::reverseInk));
    t.style.headerText = headerText;
    const QColor header = QColor::fromRgba(docpalette::evidence::header);
    t.style.headerBackground = header;
    const bool highlighted = !redRows.isEmpty() || !greyRows.isEmpty();
    if (!highlighted) {
        // Titles are centred here but left-aligned in the highlighted form below. Data rows in
        // this form carry neither a fill nor a style of their own.
        t.headerRows << textRow(headers, headerText.withAlign(pdfkit::TextAlign::Center), false);
        for (const QStringList &row : rows) {
            t.rows << textRow(row);
        }
        return pdfkit::table(std::move(t));
    }
    // The kit repeats every header row, so the once-drawn header goes in as the first body row.
    t.rows << textRow(headers, headerText.withAlign(pdfkit::TextAlign::Left), false).withBackground(header);
    // These replace the table's text style on the data rows of a highlighted table: red rows get
    // bold red ink, and the others, grey ones included, stay at normal weight.
    const pdfkit::TextStyle plain = style(7, false, ink);
    const pdfkit::TextStyle alert = style(7, true, QColor::fromRgba(docpalette::evidence::redInk));
    // i counts data rows from 0 and ignores the header already placed in t.rows, so the caller's
    // sets must hold indexes into rows. Index 2 in redRows therefore paints the fourth row of the
    // table.
    for (int i = 0; i < rows.size(); ++i) {
        const bool red = redRows.contains(i);
        // The base fill alternates: rows 0, 2 and 4 use paper, rows 1, 3 and 5 the odd-row colour.
        // Grey then takes precedence over red for the fill, while the text style looks at red
        // alone, so callers should keep the two sets disjoint, as weatherSection() does.
        QColor fill = i % 2 == 1 ? QColor::fromRgba(docpalette::evidence::oddRow) : paper;
        if (greyRows.contains(i)) {
            fill = QColor::fromRgba(docpalette::evidence::greyRow);
        } else if (red) {
            fill = QColor::fromRgba(docpalette::evidence::redRow);
        }
        t.rows << textRow(rows[i], red ? alert : plain).withBackground(fill);
    }
    return pdfkit::table(std::move(t));
}

// A two-column table without a header row. Values go in as given, without the ec::cellText() step
// of textRow(), and the shares 1.2 and 2.5 leave the key about 32% of the width.
pdfkit::Block keyValues(const QList<std::pair<QString, QString>> &pairs) {
    pdfkit::Table t;
    t.columns << pdfkit::TableColumn::flex(1.2) << pdfkit::TableColumn::flex(2.5);
    t.style = pdfkit::TableStyle::ruled(0.5, rule);
    t.style.cellPadding = QMarginsF(5, 5, 5, 5);
    t.style.verticalAlign = pdfkit::VerticalAlign::Middle;
    t.style.text = pdfkit::TextStyle{8};
    t.style.text.colour = QColor::fromRgba(docpalette::ink);
    for (const auto &[key, value] : pairs) {
        t.rows << pdfkit::TableRow({pdfkit::TableCell(key), pdfkit::TableCell(value)});
    }
    return pdfkit::table(std::move(t));
}

// The gap of 6 below the title belongs to this block; the space above it comes from the caller's
// vspace().
pdfkit::Block sectionTitle(const QString &title) {
    return pdfkit::padding(pdfkit::text(title, strong(13)), QMarginsF(0, 0, 0, 6));
}

// ---- front matter -------------------------------------------------------------------------------

pdfkit::Block titleBlock(const EvidenceReportInputs &in, const QDateTime &now) {
    QList<pdfkit::Block> cells;
    // No logo and an empty byte array are treated alike: neither the logo box nor the gap after it
    // is added, so the title text starts at the left edge.
    if (const std::optional<QByteArray> logo = in.titleDefaults.companyLogoBytes(); logo && !logo->isEmpty()) {
        pdfkit::ImageOptions fit;
        // The box below is 145 by 52 with a padding of 4 on each side, which leaves 137 by 44 for
        // the image. If the box or its padding changes, these figures have to follow.
        fit.width = 145 - 8;
        fit.height = 52 - 8;
        cells << pdfkit::box(
                     pdfkit::image(*logo, fit),
                     rounded(pdfkit::BoxStyle{}.withBackground(paper).withWidth(145).withHeight(52).withPadding(4), 5))
              << pdfkit::hspace(14);
    }
    const Project &project = in.project;
    QList<pdfkit::Block> lines{pdfkit::text(QStringLiteral("Project Evidence Report"), strong(19)), pdfkit::vspace(4),
                               pdfkit::text(project.projectName, strong(11))};
    // A blank client drops its line altogether, whereas a blank site address is spelled out as not
    // recorded. value_or() followed by trimmed() makes an absent value and one made of spaces
    // count as the same.
    const QString client = project.clientName.value_or(QString()).trimmed();
    if (!client.isEmpty()) {
        lines << pdfkit::text(QStringLiteral("Client: ") + client, body(9));
    }
    const QString site = project.siteAddress.value_or(QString()).trimmed();
    lines << pdfkit::text(site.isEmpty() ? QStringLiteral("No site address recorded") : site, body(9));
    // The text column takes the width left between the logo and the 150 wide panel, so it also
    // gains the logo's room when there is none.
    cells << pdfkit::expanded(stack(lines));
    const QString company = in.titleDefaults.companyName.trimmed();
    // now comes from the caller and is shown in local time. document() derives today from the same
    // moment, so the printed time and the overdue figures refer to one instant.
    cells << pdfkit::box(stack({pdfkit::text(QStringLiteral("Generated"), label()),
                                pdfkit::text(now.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")), strong(9)),
                                pdfkit::vspace(5), pdfkit::text(QStringLiteral("Prepared by"), label()),
                                pdfkit::text(company.isEmpty() ? QStringLiteral("Pellorin") : company, strong(9))}),
                         rounded(pdfkit::BoxStyle{}
                                     .withBackground(QColor::fromRgba(docpalette::evidence::panel))
                                     .withWidth(150)
                                     .withPadding(8),
                                 5));
    return pdfkit::box(pdfkit::row(cells, pdfkit::FlexOptions{pdfkit::MainAlign::Start, pdfkit::CrossAlign::Start, 0}),
                       rounded(pdfkit::BoxStyle{}
                                   .withBorder(pdfkit::Border{0.8, QColor::fromRgba(docpalette::evidence::frame)})
                                   .withPadding(12),
                               6));
}

pdfkit::Block purposeBox() {
    return pdfkit::box(stack({pdfkit::text(QStringLiteral("Document purpose"), strong(9.5)), pdfkit::vspace(3),
                              pdfkit::text(QString::fromUtf8(purposeText), body(8.7)), pdfkit::vspace(3),
                              pdfkit::text(QString::fromUtf8(retentionText), body(8.7))}),
                       rounded(pdfkit::BoxStyle{}
                                   .withBackground(QColor::fromRgba(docpalette::evidence::purposeFill))
                                   .withBorder(pdfkit::Border{0.7, rule})
                                   .withPadding(10),
                               5));
}

pdfkit::Block metric(const QString &name, const QString &value) {
    return pdfkit::box(stack({pdfkit::text(name, label()), pdfkit::vspace(3), pdfkit::text(value, strong(11))}),
                       rounded(pdfkit::BoxStyle{}
                                   .withBackground(QColor::fromRgba(docpalette::evidence::panel))
                                   .withBorder(pdfkit::Border{0.6, rule})
                                   .withPadding(7),
                               5));
}

// The band does not look at in.options: a count is shown even when the section holding its rows is
// switched off.
pdfkit::Block metricBand(const EvidenceReportInputs &in, const Lists &l) {
    const auto n = [](qsizetype count) { return QString::number(count); };
    // Variations adds the variation logs to the site records of that category, so 4 logs and 2
    // site records give 6. Inclement weather reads as red days over stored days in the window: 7
    // red days out of 120 print as 7 / 120, with non-working days included in the 120.
    const QList<std::pair<QString, QString>> tiles{
        {QStringLiteral("Programme activities"), n(l.tasks.size())},
        {QStringLiteral("RFIs"), n(l.rfis.size())},
        {QStringLiteral("Actions"), n(l.actions.size())},
        {QStringLiteral("Variations"), n(in.variationLogs.size() + l.siteVariations.size())},
        {QStringLiteral("Potential records"), n(l.others.size())},
        {QStringLiteral("Delay records"), n(in.delayLogs.size())},
        {QStringLiteral("Photo evidence"), n(l.photoCount)},
        {QStringLiteral("Site visits"), n(l.visits.size())},
        {QStringLiteral("Inclement weather"), n(l.redDays) + QStringLiteral(" / ") + n(l.windowDays.size())},
        {QStringLiteral("Issued PDFs"), n(l.issues.size())},
    };
    QList<pdfkit::Block> rows;
    // Tiles go in rows of five, so ten tiles fill entries 0 to 4 and 5 to 9. The inner loop reads
    // five entries each time without looking at the end of the list, so the number of tiles has to
    // stay a multiple of five.
    for (int start = 0; start < tiles.size(); start += 5) {
        QList<pdfkit::Block> row;
        for (int i = start; i < start + 5; ++i) {
            row << pdfkit::expanded(metric(tiles[i].first, tiles[i].second));
        }
        // Stretch gives the tiles of a row one height even if the text wraps in one of them, and
        // the gap of 7 between tiles equals the gap between the rows.
        rows << pdfkit::row(row, pdfkit::FlexOptions{pdfkit::MainAlign::Start, pdfkit::CrossAlign::Stretch, 7});
    }
    return stack(rows, 7);
}

// Gathers the counts of things that still need attention into one line and colours the box by
// whether there are any. Like the metric band it covers all the records and logs, regardless of
// the sections chosen.
pdfkit::Block reviewPosition(const EvidenceReportInputs &in, const Lists &l, const QDate &today) {
    const auto count = [](const QList<ProjectActionItem> &records, auto test) {
        return std::count_if(records.cbegin(), records.cend(), test);
    };
    // Runs over all records and not one category, so an overdue RFI can be counted here and again
    // among the open RFIs. The figures in the line therefore do not add up to a number of records.
    const qsizetype overdue = count(l.records, [&today](const ProjectActionItem &r) { return r.isOverdue(today); });
    const auto open = [](const ProjectActionItem &r) { return !r.isClosed(); };
    const qsizetype openRfis = count(l.rfis, open);
    const qsizetype openActions = count(l.actions, open);
    // A log escapes this count when it is approved or part approved; any other status counts as
    // requiring review. Site variations are counted by whether they are open instead: 3 logs
    // without approval and 1 open site record give 4.
    const qsizetype forReview = std::count_if(in.variationLogs.cbegin(), in.variationLogs.cend(),
                                              [](const VariationLog &log) {
                                                  return log.approvalStatus != VariationApprovalStatus::approved &&
                                                         log.approvalStatus != VariationApprovalStatus::partApproved;
                                              }) +
                                count(l.siteVariations, open);
    const qsizetype openDelays =
        std::count_if(in.delayLogs.cbegin(), in.delayLogs.cend(), [](const DelayLog &log) { return log.isOpen(); });
    QStringList exceptions;
    // Zero counts add nothing, and the texts begin with a space because the number goes straight
    // in front of them. With 2 overdue records and 1 open RFI the line becomes "2 overdue project
    // record(s) | 1 open RFI(s)".
    const auto add = [&exceptions](qsizetype n, const char *text) {
        if (n > 0) {
            exceptions << QString::number(n) + QString::fromUtf8(text);
        }
    };
    add(overdue, " overdue project record(s)");
    add(openRfis, " open RFI(s)");
    add(openActions, " open action(s)");
    add(forReview, " variation(s) requiring review");
    // Unlike the RFI and action counts, this takes the whole list, closed records included, so one
    // closed potential event is enough to keep the box from being clear.
    add(l.potentialEvents.size(), " potential event record(s)");
    add(openDelays, " open delay record(s)");
    // One flag selects fill, border and wording, which keeps the colour and the text from
    // disagreeing.
    const bool clear = exceptions.isEmpty();
    pdfkit::BoxStyle box =
        pdfkit::BoxStyle{}
            .withBackground(
                QColor::fromRgba(clear ? docpalette::evidence::clearFill : docpalette::evidence::exceptionFill))
            .withBorder(pdfkit::Border{0.7, QColor::fromRgba(clear ? docpalette::evidence::clearBorder
                                                                   : docpalette::evidence::exceptionBorder)});
    box.padding = QMarginsF(11, 9, 11, 9);
    box.radius = 5;
    const QString text = clear ? QStringLiteral("No open exceptions were identified in the selected records.")
                               : exceptions.join(QStringLiteral(" | "));
    return pdfkit::box(pdfkit::row({pdfkit::text(QStringLiteral("Review position"), strong(9)), pdfkit::hspace(12),
                                    pdfkit::expanded(pdfkit::text(text, body(8.5)))},
                                   pdfkit::FlexOptions{pdfkit::MainAlign::Start, pdfkit::CrossAlign::Start, 0}),
                       box);
}

// ---- record sections ----------------------------------------------------------------------------

QString orNotRecorded(const std::optional<QString> &text) {
    // Absent, empty and all-space values give the same words; other text comes back trimmed.
    const QString trimmed = text.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Not recorded") : trimmed;
}

// Client, site and order reference get their wording for blanks from orNotRecorded(), while the
// three team names leave it to externalProjectTeamValue(). The project name is printed as stored.
pdfkit::Block particulars(const Project &p) {
    return keyValues({
        {QStringLiteral("Project"), p.projectName},
        {QStringLiteral("Client"), orNotRecorded(p.clientName)},
        {QStringLiteral("Site"), orNotRecorded(p.siteAddress)},
        {QStringLiteral("Contract / PO reference"), orNotRecorded(p.purchaseOrderReference)},
        {QStringLiteral("Project manager"), externalProjectTeamValue(p.projectManagerName)},
        {QStringLiteral("Quantity surveyor"), externalProjectTeamValue(p.quantitySurveyorName)},
        {QStringLiteral("Site manager"), externalProjectTeamValue(p.siteManagerName)},
        {QStringLiteral("Baseline handover"), ec::date(p.proposedHandoverDate)},
        {QStringLiteral("Forecast handover"), ec::date(p.forecastHandoverDate)},
    });
}

pdfkit::Block delayAttribution(const Lists &l) {
    Rows rows;
    // Parties appear in the order delayDaysByParty() returned them, with no sort here. An entry of
    // 12 days prints as 12d.
    for (const PartyDelayDays &entry : l.delayDays) {
        rows << Cells{entry.party, QString::number(entry.days) + QLatin1Char('d')};
    }
    return sectionTable({2.6, 1.0}, rows, QStringLiteral("No attributed delay days have been recorded."),
                        {QStringLiteral("Party / trade"), QStringLiteral("Delay days evidenced")});
}

pdfkit::Block programmeRecord(const Lists &l) {
    Rows rows;
    for (const ProgrammeTask &task : l.tasks) {
        // Columns are matched by position alone, so the cells, the weights and the headers have to
        // be changed together. There are ten of each here, and Notes takes 2.05 of 11.0 parts,
        // close to 19% of the width.
        rows << Cells{ec::orDash(task.summarySection),
                      task.taskName,
                      ec::orDash(task.trade),
                      ec::date(task.startDate),
                      ec::date(task.endDate),
                      ec::date(task.baselineStartDate) + QStringLiteral(" to ") + ec::date(task.baselineEndDate),
                      ec::taskSlip(task),
                      QString::number(task.progressPercentage) + QLatin1Char('%'),
                      ec::statusLabel(task.status),
                      ec::orDash(task.notes)};
    }
    return sectionTable({1.05, 1.65, 0.9, 0.85, 0.85, 1.45, 0.65, 0.7, 0.85, 2.05}, rows,
                        QStringLiteral("No programme activities have been recorded."),
                        {QStringLiteral("Section"), QStringLiteral("Activity"), QStringLiteral("Trade"),
                         QStringLiteral("Start"), QStringLiteral("Finish"), QStringLiteral("Baseline"),
                         QStringLiteral("Slip"), QStringLiteral("Progress"), QStringLiteral("Status"),
                         QStringLiteral("Notes")});
}

// Movements are printed in the order of the inputs, unlike tasks and records, which listsOf()
// sorts.
pdfkit::Block programmeMovements(const QList<ProgrammeMovement> &movements) {
    Rows rows;
    for (const ProgrammeMovement &m : movements) {
        // An invalid change time becomes nullopt before formatting, so dateTime() receives it as
        // an absent value. The plain old and new dates are wrapped in optionals for ec::date(),
        // and each pair shares one cell.
        rows << Cells{evidence_report_data::dateTime(
                          m.changedAt.isValid() ? std::optional<QDateTime>(m.changedAt.toDateTime()) : std::nullopt),
                      m.taskName,
                      ec::orDash(m.trade),
                      evidence_report_data::movementResponsibility(m),
                      ec::date(std::optional<QDate>(m.oldStartDate)) + QStringLiteral(" to ") +
                          ec::date(std::optional<QDate>(m.oldEndDate)),
                      ec::date(std::optional<QDate>(m.newStartDate)) + QStringLiteral(" to ") +
                          ec::date(std::optional<QDate>(m.newEndDate)),
                      ec::signedDays(m.startDeltaDays),
                      ec::signedDays(m.finishDeltaDays),
                      ec::orDash(m.reason)};
    }
    return sectionTable({1.15, 1.45, 0.85, 1.25, 1.5, 1.5, 0.7, 0.7, 2.1}, rows,
                        QStringLiteral("No programme movements have been recorded."),
                        {QStringLiteral("Changed"), QStringLiteral("Activity"), QStringLiteral("Trade"),
                         QStringLiteral("Attributed party"), QStringLiteral("Old dates"), QStringLiteral("New dates"),
                         QStringLiteral("Start move"), QStringLiteral("Finish move"), QStringLiteral("Reason")});
}

// Hands an invalid raised time to dateTime() as nullopt, so the record tables that start with this
// cell treat undated records alike.
QString raised(const ProjectActionItem &record) {
    return evidence_report_data::dateTime(
        record.raisedAt.isValid() ? std::optional<QDateTime>(record.raisedAt.toDateTime()) : std::nullopt);
}

// Folds two cases into one: no instant at all and an instant that is not valid both reach
// dateTime() as nullopt. The order of the && matters, since at may be dereferenced only once it is
// known to hold a value.
QString instantDateTime(const std::optional<Instant> &at) {
    return evidence_report_data::dateTime(at && at->isValid() ? std::optional<QDateTime>(at->toDateTime())
                                                              : std::nullopt);
}

pdfkit::Block rfiSchedule(const Lists &l, const QDate &today) {
    Rows rows;
    for (const ProjectActionItem &r : l.rfis) {
        // Worked out once and used twice, for the Supplied cell and for the days late, so lateness
        // is judged against the same time the reader sees in the row.
        const std::optional<QDateTime> supplied = ec::informationSuppliedAt(r);
        rows << Cells{raised(r),
                      ec::date(r.dueAt),
                      evidence_report_data::dateTime(supplied),
                      r.displayReference(),
                      r.title,
                      ec::statusLabel(r.status),
                      ec::daysLate(r.dueAt, r.isClosed(), supplied, today),
                      ec::actionOwner(r),
                      evidence_report_data::join({ec::actionNotes(r), ec::journalSummary(r)})};
    }
    return sectionTable(
        {1.1, 1.0, 1.1, 0.7, 1.55, 0.8, 0.65, 1.15, 2.25}, rows, QStringLiteral("No RFIs have been recorded."),
        {QStringLiteral("Raised"), QStringLiteral("Required back"), QStringLiteral("Supplied"), QStringLiteral("Ref"),
         QStringLiteral("RFI"), QStringLiteral("Status"), QStringLiteral("Days late"), QStringLiteral("Responsible"),
         QStringLiteral("Response journal / evidence")});
}

pdfkit::Block actionTracker(const Lists &l) {
    Rows rows;
    // Title and riskAllocation go in as stored, whereas owner, date, status and notes pass through
    // ec:: helpers. Rows keep the raised order set in listsOf().
    for (const ProjectActionItem &r : l.actions) {
        rows << Cells{raised(r),         r.displayReference(),      r.title,          ec::actionOwner(r),
                      ec::date(r.dueAt), ec::statusLabel(r.status), r.riskAllocation, ec::actionNotes(r)};
    }
    return sectionTable(
        {1.05, 0.75, 1.8, 1.2, 0.9, 0.8, 0.8, 2.5}, rows, QStringLiteral("No actions have been recorded."),
        {QStringLiteral("Raised"), QStringLiteral("Ref"), QStringLiteral("Action"), QStringLiteral("Owner"),
         QStringLiteral("Due"), QStringLiteral("Status"), QStringLiteral("Risk"), QStringLiteral("Evidence / notes")});
}

pdfkit::Block snagRegister(const Lists &l, const QDate &today) {
    Rows rows;
    // today is the local date taken once in document(), so the outstanding position of each snag
    // is judged on the same day as the overdue count in the front matter.
    for (const ProjectActionItem &r : l.snags) {
        rows << Cells{raised(r),
                      r.displayReference(),
                      r.title,
                      ec::actionOwner(r),
                      ec::date(r.dueAt),
                      ec::statusLabel(r.status),
                      ec::snagCompletionEvidence(r),
                      ec::snagCompletionPosition(r, today)};
    }
    return sectionTable({1.05, 0.7, 1.7, 1.15, 0.9, 0.8, 1.7, 1.9}, rows,
                        QStringLiteral("No snag records have been captured."),
                        {QStringLiteral("Raised"), QStringLiteral("Ref"), QStringLiteral("Snag / action"),
                         QStringLiteral("Responsible"), QStringLiteral("Complete by"), QStringLiteral("Status"),
                         QStringLiteral("Completion evidence"), QStringLiteral("Late / outstanding position")});
}

pdfkit::Block potentialEvents(const Lists &l) {
    Rows rows;
    // These are the records that passed the early-warning test in listsOf(). The actionOwner()
    // value is headed Client / contact here, while the other record tables call it Owner or
    // Responsible.
    for (const ProjectActionItem &r : l.potentialEvents) {
        rows << Cells{raised(r), r.displayReference(), r.title, ec::actionOwner(r), ec::actionNotes(r)};
    }
    return sectionTable({1.05, 0.8, 1.8, 1.2, 3.15}, rows, QStringLiteral("No potential events have been recorded."),
                        {QStringLiteral("Logged"), QStringLiteral("Reference"), QStringLiteral("Title"),
                         QStringLiteral("Client / contact"), QStringLiteral("Event record / evidence")});
}

pdfkit::Block otherRecords(const Lists &l) {
    Rows rows;
    for (const ProjectActionItem &r : l.others) {
        rows << Cells{raised(r),          r.displayReference(), r.category,        r.title, ec::statusLabel(r.status),
                      ec::actionOwner(r), ec::date(r.dueAt),    ec::actionNotes(r)};
    }
    return sectionTable({1.05, 0.7, 1.05, 1.7, 0.8, 1.1, 0.8, 2.45}, rows,
                        QStringLiteral("No other project records have been recorded."),
                        {QStringLiteral("Raised"), QStringLiteral("Ref"), QStringLiteral("Category"),
                         QStringLiteral("Title"), QStringLiteral("Status"), QStringLiteral("Owner"),
                         QStringLiteral("Due"), QStringLiteral("Evidence / notes")});
}

pdfkit::Block progressOverview(const QList<ProgressUpdate> &updates) {
    Rows rows;
    // Updates keep their input order; neither this method nor listsOf() sorts them.
    for (const ProgressUpdate &u : updates) {
        rows << Cells{evidence_report_data::dateTime(u.createdAt),
                      QString::number(u.progressPercentage) + QLatin1Char('%'),
                      ec::orDash(u.summary),
                      ec::orDash(u.workCompleted),
                      ec::orDash(u.workInProgress),
                      ec::orDash(u.upcomingWork),
                      ec::orDash(u.issuesRisks)};
    }
    return sectionTable(
        {1.05, 0.65, 1.4, 1.65, 1.65, 1.55, 1.85}, rows, QStringLiteral("No progress updates have been recorded."),
        {QStringLiteral("Logged"), QStringLiteral("Progress"), QStringLiteral("Summary"), QStringLiteral("Completed"),
         QStringLiteral("In progress"), QStringLiteral("Upcoming"), QStringLiteral("Issues / risks")});
}

pdfkit::Block siteEvidence(const Lists &l) {
    // Two tables share one block: the visits, then the project records that carry photos. Photos
    // taken on visits are counted in the first table and do not appear in the second.
    Rows visits;
    for (const SiteVisit &v : l.visits) {
        visits << Cells{ec::date(v.visitDate && v.visitDate->isValid() ? v.visitDate : v.createdAt),
                        ec::orDash(v.requirements),
                        ec::orDash(v.materialsNotes),
                        ec::orDash(v.labourNotes),
                        ec::orDash(v.risksIssues),
                        ec::orDash(v.notes),
                        v.photos.isEmpty() ? QStringLiteral("-")
                                           : QString::number(v.photos.size()) + QStringLiteral(" photo(s) logged")};
    }
    Rows photos;
    for (const ProjectActionItem &r : l.records) {
        // Skipping records without photos can leave this table empty although there are records;
        // it then shows its own message below the visits.
        if (r.photoUrls.isEmpty()) {
            continue;
        }
        photos << Cells{
            raised(r),         r.displayReference(), r.category, r.title, QString::number(r.photoUrls.size()),
            ec::actionNotes(r)};
    }
    return stack(
        {sectionTable({1.05, 1.3, 1.3, 1.2, 1.5, 2.05, 0.75}, visits,
                      QStringLiteral("No site visits have been recorded."),
                      {QStringLiteral("Date"), QStringLiteral("Requirements"), QStringLiteral("Materials"),
                       QStringLiteral("Labour"), QStringLiteral("Risks / issues"), QStringLiteral("Notes"),
                       QStringLiteral("Photos")}),
         pdfkit::vspace(8),
         sectionTable({1.05, 0.7, 1.05, 1.85, 0.55, 2.65}, photos,
                      QStringLiteral("No photo evidence is attached to mobile or desktop project records."),
                      {QStringLiteral("Date"), QStringLiteral("Ref"), QStringLiteral("Record type"),
                       QStringLiteral("Record"), QStringLiteral("Photos"), QStringLiteral("Evidence / notes")})});
}

// ---- commercial, weather and issue sections -----------------------------------------------------

QList<pdfkit::Block> variationsSection(const EvidenceReportInputs &in, const Lists &l) {
    QList<pdfkit::Block> blocks;
    // The financial figures are optional. Without a summary neither the table nor the gap after it
    // is added, and the section starts with the variation logs.
    if (const std::optional<VariationFinancialSummary> &s = in.variationSummary) {
        // QString::number() on a double prints no trailing zeros, so 5.0 gives "5 days" and 2.5
        // gives "2.5 days".
        const auto days = [](double value) { return QString::number(value) + QStringLiteral(" days"); };
        blocks << keyValues({
                      {QStringLiteral("Starting contract sum"), ec::money(s->startingContractSum)},
                      {QStringLiteral("Submitted net total"), ec::money(s->submittedNetTotal())},
                      {QStringLiteral("Approved net total"), ec::money(s->approvedNetTotal())},
                      {QStringLiteral("Pending net total"), ec::money(s->pendingNetTotal)},
                      {QStringLiteral("Time adjustment claimed"), days(s->eotClaimedTotal)},
                      {QStringLiteral("Time adjustment agreed"), days(s->eotApprovedTotal)},
                      {QStringLiteral("Revised contract sum"), ec::money(s->revisedContractSum)},
                  })
               << pdfkit::vspace(8);
    }
    Rows logs;
    for (const VariationLog &v : in.variationLogs) {
        // The submitted value is a net worked out here, additions less omissions: 1200 added and
        // 200 omitted give 1000. The approval method is passed on only when it has text, because
        // its caption would otherwise stand with nothing after it. Evidence matched to this log is
        // joined into the last cell, so it can be seen here and again in the correspondence table.
        logs << Cells{
            ec::date(v.submittedDate),
            ec::orDash(v.reference),
            v.title,
            ec::statusLabel(variations::storedText(v.approvalStatus)),
            ec::money(v.submittedAddValue - v.submittedOmitValue),
            ec::money(v.approvedNetValue()),
            ec::orDash(v.approvedBy),
            ec::date(v.approvalDate),
            ec::variationOutstandingToHandover(v, in.project.proposedHandoverDate),
            evidence_report_data::join(
                {v.description,
                 v.approvalMethod && !v.approvalMethod->trimmed().isEmpty()
                     ? std::optional<QString>(QStringLiteral("Approval method: ") + *v.approvalMethod)
                     : std::nullopt,
                 v.approvalEvidenceNote, v.comments, ec::matchingVariationEvidence(v, in.variationEvidence)})};
    }
    // Added even when there are no logs, in which case the message box takes the table's place.
    blocks << sectionTable({0.9, 0.7, 1.45, 0.8, 0.85, 0.85, 1.0, 0.9, 1.2, 2.2}, logs,
                           QStringLiteral("No variation records have been recorded."),
                           {QStringLiteral("Submitted"), QStringLiteral("Reference"), QStringLiteral("Title"),
                            QStringLiteral("Status"), QStringLiteral("Submitted"), QStringLiteral("Approved"),
                            QStringLiteral("Approved by"), QStringLiteral("Approval date"),
                            QStringLiteral("Outstanding to handover"), QStringLiteral("Evidence / comments")});
    // Gap, heading and table are added as a unit, so no title is left standing over nothing when
    // no evidence was uploaded.
    if (!in.variationEvidence.isEmpty()) {
        Rows rows;
        for (const AdjudicationVariationEvidence &e : in.variationEvidence) {
            rows << Cells{ec::orDash(e.reference), ec::orDash(e.description), ec::orDash(e.breakdownEvidence),
                          ec::orDash(e.approvalEvidence), ec::orDash(e.otherEvidence)};
        }
        blocks << pdfkit::vspace(10) << sectionTitle(QStringLiteral("Variation Correspondence And Uploaded Evidence"))
               << sectionTable({0.8, 1.5, 2.35, 2.35, 2.35}, rows,
                               QStringLiteral("No variation correspondence or evidence has been uploaded."),
                               {QStringLiteral("Reference"), QStringLiteral("Variation"),
                                QStringLiteral("Breakdown / substantiation"),
                                QStringLiteral("Client approval evidence"),
                                QStringLiteral("Other supporting evidence")});
    }
    if (!l.siteVariations.isEmpty()) {
        Rows rows;
        for (const ProjectActionItem &r : l.siteVariations) {
            // The client's status takes precedence as soon as it has text, and the record's own
            // status is used otherwise. A record with status Open and client status Approved gets
            // the label for Approved.
            const QString status = r.clientStatus.trimmed().isEmpty() ? r.status : r.clientStatus;
            rows << Cells{raised(r),
                          r.displayReference(),
                          r.title,
                          ec::statusLabel(status),
                          ec::money(r.costImpact.toDouble()),
                          ec::orDash(r.clientResponder),
                          instantDateTime(r.clientRespondedAt),
                          ec::actionNotes(r)};
        }
        blocks << pdfkit::vspace(10) << sectionTitle(QStringLiteral("Site-Supplied Variation Records"))
               << sectionTable({1.05, 0.75, 1.55, 0.85, 0.9, 1.15, 1.0, 2.4}, rows,
                               QStringLiteral("No site-supplied variation records exist."),
                               {QStringLiteral("Raised"), QStringLiteral("Reference"), QStringLiteral("Variation"),
                                QStringLiteral("Status"), QStringLiteral("Value impact"), QStringLiteral("Decision by"),
                                QStringLiteral("Decision date"), QStringLiteral("Evidence / comments")});
    }
    Rows links;
    for (const AdjudicationCommercialIssueEntry &e : in.commercialIssueLog) {
        // A blank issuer or recipient is named by role, so with both blank the two cells read
        // Contractor and Client and the direction of the link stays clear.
        const QString by = e.issuedBy.trimmed();
        const QString to = e.issuedTo.trimmed();
        links << Cells{evidence_report_data::dateTime(e.issuedAt),
                       e.linkLabel,
                       by.isEmpty() ? QStringLiteral("Contractor") : by,
                       to.isEmpty() ? QStringLiteral("Client") : to,
                       e.itemSummary(),
                       e.clientResponseSummary(),
                       e.contractorResponseSummary()};
    }
    // Unlike the two tables before it, this one is not guarded by a check for an empty list: its
    // heading appears along with the message when no links were recorded.
    blocks << pdfkit::vspace(10) << sectionTitle(QStringLiteral("Commercial Links Sent"))
           << sectionTable({1.05, 1.2, 1.0, 1.0, 1.6, 2.05, 2.25}, links,
                           QStringLiteral("No commercial review links have been recorded."),
                           {QStringLiteral("Sent"), QStringLiteral("Link / report"), QStringLiteral("Issued by"),
                            QStringLiteral("Issued to"), QStringLiteral("Captured items"),
                            QStringLiteral("Client responses"), QStringLiteral("Contractor approvals / comments")});
    return blocks;
}

QList<pdfkit::Block> weatherSection(const EvidenceReportInputs &in, const Lists &l) {
    const auto n = [](qsizetype count) { return QString::number(count); };
    QList<pdfkit::Block> blocks;
    // Rainfall is shown to one decimal, wind and cold as whole numbers. The rounding is for
    // display alone: a wind limit of 38.6 prints as 39mph, while the threshold tests are given
    // 38.6.
    blocks << keyValues({
        {QStringLiteral("Rainfall threshold"), QString::number(in.rainfallThresholdMm, 'f', 1) + QStringLiteral("mm")},
        {QStringLiteral("Wind / peak gust threshold"),
         QString::number(in.windThresholdMph, 'f', 0) + QStringLiteral("mph")},
        {QStringLiteral("Cold-weather threshold"),
         QString::number(in.coldThresholdC, 'f', 0) + QStringLiteral(" C or below")},
        {QStringLiteral("Rainfall threshold days"), n(l.rainDays)},
        {QStringLiteral("Wind / gust threshold days"), n(l.windDays)},
        {QStringLiteral("Cold / frost threshold days"), n(l.coldDays)},
        {QStringLiteral("Total days highlighted red"), n(l.redDays)},
        {QStringLiteral("Evidence weather window"),
         ec::date(in.project.projectStartDate) + QStringLiteral(" - ") + ec::date(in.project.proposedHandoverDate)},
        {QStringLiteral("Stored weather records included"), n(l.windowDays.size())},
    });
    Rows rows;
    QSet<int> red;
    QSet<int> grey;
    // The index ties the day to its flags in the parallel lists and to the row sets. Each day adds
    // exactly one row, with no skipping, so day i is table row i and the colours land on the right
    // days.
    for (int i = 0; i < l.windowDays.size(); ++i) {
        const ProjectWeatherDay &day = l.windowDays[i];
        // The else keeps a day out of both sets at once, which sectionTable() needs for its fill
        // and text to match.
        if (l.nonWorking[i]) {
            grey.insert(i);
        } else if (l.red[i]) {
            red.insert(i);
        }
        const QString conditions = day.conditions.value_or(QString()).trimmed();
        const QString source = day.sourceName.trimmed();
        // An absent rainfall figure gives a dash, whereas a recorded zero gives 0.0mm, so no data
        // and a dry day can be told apart. weatherStatus() receives the same limits and
        // non-working flag that decided the row's colour in listsOf().
        rows << Cells{
            ec::date(std::optional<QDateTime>(day.weatherDate)),
            conditions.isEmpty() ? QStringLiteral("Not recorded") : conditions,
            day.rainfallMm ? QString::number(*day.rainfallMm, 'f', 1) + QStringLiteral("mm") : QStringLiteral("-"),
            ec::weatherTemperature(day),
            ec::weatherWind(day),
            ec::weatherStatus(day, l.nonWorking[i], in.coldThresholdC, in.rainfallThresholdMm, in.windThresholdMph),
            source.isEmpty() ? QString::fromLatin1(ProjectWeatherDay::defaultSourceName) : source};
    }
    // With no grey or red day both sets are empty and sectionTable() uses its plain form. The note
    // follows even when there are no weather rows.
    blocks << pdfkit::vspace(8)
           << sectionTable({0.8, 1.35, 0.7, 1.0, 0.9, 1.0, 1.25}, rows,
                           QStringLiteral("No weather records have been recorded."),
                           {QStringLiteral("Date"), QStringLiteral("Conditions"), QStringLiteral("Rainfall"),
                            QStringLiteral("Temperature"), QStringLiteral("Wind / peak gust"),
                            QStringLiteral("Threshold"), QStringLiteral("Source")},
                           red, grey)
           << pdfkit::vspace(6) << pdfkit::text(QString::fromUtf8(weatherNote), body(7.5));
    return blocks;
}

QList<pdfkit::Block> issueSections(const EvidenceReportInputs &in, const Lists &l) {
    // Built once over the whole sorted log, since what an entry replaces depends on the other
    // entries; of() then answers for one entry at a time.
    const pdf_issue_log::SupersededLabels superseded = pdf_issue_log::SupersededLabels::over(l.issues);
    Rows issues;
    for (const ReportExportLogEntry &e : l.issues) {
        const std::optional<QString> replaces = superseded.of(e);
        const QString by = e.issuedBy.value_or(QString()).trimmed();
        const QString to = e.issuedTo.value_or(QString()).trimmed();
        // Current issue or Superseded is printed beside the stored issue status. By and To share a
        // cell, split by a newline, with a dash for a blank name. The cloud copy and SHA-256 texts
        // are made only when they apply, and fileSha256 is checked for a value before it is
        // dereferenced.
        issues << Cells{
            evidence_report_data::dateTime(
                e.generatedAt.isValid() ? std::optional<QDateTime>(e.generatedAt.toDateTime()) : std::nullopt),
            evidence_report_data::join({e.issueStatus, l.currentIssueIds.contains(e.id)
                                                           ? QStringLiteral("Current issue")
                                                           : QStringLiteral("Superseded")}),
            e.reportType,
            e.title,
            evidence_report_data::join(
                {e.reference, e.revisionLabel(),
                 replaces ? std::optional<QString>(QStringLiteral("Supersedes ") + *replaces) : std::nullopt}),
            pdf_issue_log::reportPeriod(e).value_or(QStringLiteral("-")),
            QStringLiteral("By: ") + (by.isEmpty() ? QStringLiteral("-") : by) + QStringLiteral("\nTo: ") +
                (to.isEmpty() ? QStringLiteral("-") : to),
            evidence_report_data::join(
                {e.fileName, pdf_issue_log::fileSize(e),
                 e.hasRemotePdfCopy() ? std::optional<QString>(QStringLiteral("Secure cloud copy")) : std::nullopt,
                 e.hasIntegrityFingerprint() && e.fileSha256
                     ? std::optional<QString>(QStringLiteral("SHA-256 ") + *e.fileSha256)
                     : std::nullopt})};
    }
    // The inputs are const here, so the documents are copied before sorting. Documents that the
    // comparator ranks as equal keep their input order.
    QList<ProjectCompletionEvidence> documents = in.handoverDocuments;
    std::stable_sort(documents.begin(), documents.end(), compareProjectDocumentsChronologically);
    Rows rows;
    for (const ProjectCompletionEvidence &d : documents) {
        rows << Cells{ec::date(d.certificateDate), defectsworkflow::evidenceTypeLabel(d.type), ec::orDash(d.reference),
                      evidence_report_data::dateTime(d.uploadedAt.isValid() ? std::optional<QDateTime>(d.uploadedAt)
                                                                            : std::nullopt),
                      d.fileName};
    }
    // The issue table comes first without a title because document() prints the section title
    // above this list; the documents table brings its own gap and title. Both depend on the single
    // issued PDFs option.
    return {
        sectionTable({0.9, 0.65, 1.05, 1.4, 1.1, 1.15, 1.3, 1.55}, issues,
                     QStringLiteral("No issued PDF records have been logged."),
                     {QStringLiteral("Issued"), QStringLiteral("Status"), QStringLiteral("Type"),
                      QStringLiteral("Title"), QStringLiteral("Reference / revision"), QStringLiteral("Report period"),
                      QStringLiteral("Issued by / to"), QStringLiteral("File / size")}),
        pdfkit::vspace(10), sectionTitle(QStringLiteral("Project Contract & Handover Documents")),
        sectionTable({1.05, 1.8, 1.1, 1.1, 2.2}, rows,
                     QStringLiteral("No pre-start, contract, completion or handover documents have been uploaded."),
                     {QStringLiteral("Document date"), QStringLiteral("Type"), QStringLiteral("Reference"),
                      QStringLiteral("Uploaded"), QStringLiteral("File")})};
}

// The project name is held to one line and takes the spare width, so a long name cannot push the
// page count aside or make the footer taller.
pdfkit::Block footer(const QString &projectName, const pdfkit::PageInfo &page) {
    return pdfkit::row({pdfkit::expanded(pdfkit::text(projectName + QStringLiteral(" | Project Evidence Report"),
                                                      style(7, false, labelInk).withMaxLines(1))),
                        pdfkit::text(QStringLiteral("Page %1 of %2").arg(page.pageNumber).arg(page.pageCount),
                                     style(8, false, QColor::fromRgba(docpalette::evidence::pageCount)))},
                       pdfkit::FlexOptions{pdfkit::MainAlign::SpaceBetween, pdfkit::CrossAlign::Center, 8});
}

} // namespace
} // namespace evidence_report_pdf_service

// Puts the whole layout together without rendering it. The time is passed in and not read here,
// which lets a caller repeat a report for a given moment. The order in which blocks are appended
// is their order on paper.
pdfkit::Document EvidenceReportPdfService::document(const EvidenceReportInputs &in, const QDateTime &now) {
    using namespace evidence_report_pdf_service;
    const Lists l = listsOf(in);
    // The conversion to local time comes before date(): late in the evening UTC it can already be
    // the next day locally, and the overdue and late figures would be a day out without it.
    const QDate today = now.toLocalTime().date();

    pdfkit::Document doc;
    doc.format = pdfkit::PageFormat::a4(pdfkit::Orientation::Landscape, 24);
    doc.title = QStringLiteral("Project Evidence Report - ") + in.project.projectName;
    // The name is captured by copy because the footer is drawn after document() has returned, when
    // the inputs held by the worker in build() may be gone. A captured reference to them would
    // dangle.
    doc.footer = [name = in.project.projectName](const pdfkit::PageInfo &page) { return footer(name, page); };
    doc.footerSpacing = 8;

    // This local hides the body() text style brought in by the using-directive, so that helper
    // cannot be called by its plain name in the rest of this method.
    QList<pdfkit::Block> &body = doc.body;
    // The front matter is added without consulting the options, so a report with its sections
    // switched off still has the title, purpose, metrics and review position.
    body << titleBlock(in, now) << pdfkit::vspace(10) << purposeBox() << pdfkit::vspace(10) << metricBand(in, l)
         << pdfkit::vspace(10) << reviewPosition(in, l, today) << pdfkit::vspace(12);

    const AdjudicationReportOptions &options = in.options;
    const auto on = [&options](const char *key) { return options.includes(QString::fromLatin1(key)); };
    // The first three sections close with their gap; the rest open with it.
    const auto leading = [&body](const QString &title, const QList<pdfkit::Block> &content) {
        // Title, content blocks and gap become separate entries of the document body; they are not
        // wrapped in one column.
        body << sectionTitle(title) << content << pdfkit::vspace(12);
    };
    const auto following = [&body](const QString &title, const QList<pdfkit::Block> &content) {
        body << pdfkit::vspace(12) << sectionTitle(title) << content;
    };
    if (on(evidence_report_data::projectParticulars)) {
        leading(QStringLiteral("Project Particulars"), {particulars(in.project)});
    }
    if (on(evidence_report_data::delayAttribution)) {
        leading(QStringLiteral("Delay Attribution Summary"), {delayAttribution(l)});
    }
    if (on(evidence_report_data::programmeRecord)) {
        leading(QStringLiteral("Programme Record"), {programmeRecord(l)});
    }
    // Needs both the option and at least one movement, so this section vanishes where the sections
    // around it would print an empty message.
    if (on(evidence_report_data::programmeMovements) && !in.programmeMovements.isEmpty()) {
        following(QStringLiteral("Programme Movement / Change History"), {programmeMovements(in.programmeMovements)});
    }
    if (on(evidence_report_data::rfiSchedule)) {
        following(QStringLiteral("RFI Schedule"), {rfiSchedule(l, today)});
    }
    if (on(evidence_report_data::actionTracker)) {
        following(QStringLiteral("Action Tracker"), {actionTracker(l)});
    }
    // No option is consulted here: the snag register is printed whenever there is a snag and left
    // out otherwise.
    if (!l.snags.isEmpty()) {
        following(QStringLiteral("Snag / Completion Register"), {snagRegister(l, today)});
    }
    if (on(evidence_report_data::eotAndEwn)) {
        following(QStringLiteral("Potential Events"), {potentialEvents(l)});
    }
    if (on(evidence_report_data::variations)) {
        // The variations, weather and issue builders return a list of blocks and are passed as
        // they are; the single-block builders are wrapped in braces to make a list of one.
        following(QStringLiteral("Variations And Commercial Position"), variationsSection(in, l));
    }
    if (on(evidence_report_data::projectRecords)) {
        following(QStringLiteral("Daily Diaries, Surveys And Other Project Records"), {otherRecords(l)});
    }
    if (on(evidence_report_data::progressOverview)) {
        following(QStringLiteral("Progress Overview"), {progressOverview(in.progressUpdates)});
    }
    if (on(evidence_report_data::siteEvidence)) {
        following(QStringLiteral("Site Visits And Photo Evidence"), {siteEvidence(l)});
    }
    if (on(evidence_report_data::weatherRecord)) {
        following(QStringLiteral("Weather Record"), weatherSection(in, l));
    }
    if (on(evidence_report_data::issuedPdfs)) {
        following(QStringLiteral("Issued PDF / Notice History"), issueSections(in, l));
    }
    return doc;
}

// Both arguments are taken by value because the coroutine can suspend at its first co_await, and a
// reference might then outlive the caller's object.
QCoro::Task<QByteArray> EvidenceReportPdfService::build(EvidenceReportInputs inputs, std::optional<QDateTime> now) {
    // Awaited before any layout starts. The result is not kept; what counts here is that the call
    // has finished.
    co_await pellorinPdfTheme();
    // Read once and copied into the worker, so the time in the title panel and the date used for
    // lateness come from the same moment. It is taken after the theme wait, not when build() was
    // called.
    const QDateTime at = now.value_or(QDateTime::currentDateTime());
    // The rows of a multi-year project run to thousands: they are made off the UI thread too.
    QFuture<pdfkit::Document> making =
        QtConcurrent::run([inputs = std::move(inputs), at] { return document(inputs, at); });
    // Awaiting the future suspends this coroutine without blocking its thread while the worker
    // runs. The lambda owns the inputs moved in above, so the parameter must not be used from here
    // on. It captures no this either, which means document() has to be callable without an object.
    pdfkit::Document doc = co_await making;
    co_return co_await pdfkit::buildPdf(std::move(doc));
}

} // namespace pellorin::reports
