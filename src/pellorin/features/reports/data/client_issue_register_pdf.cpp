/*
 * Turns a project's logged PDF issues into the client issue register and describes the result for
 * the report log. buildClientIssueRegisterPdf waits for the theme, has registerDocument build the
 * blocks on a worker, then hands them to pdfkit for the bytes. registerDocument puts a project
 * header first, then a band per day with a card per issue, or one notice when the log is empty.
 * registerExport works apart from that, wrapping finished bytes with the names and period they are
 * logged under.
 */
#include "features/reports/data/client_issue_register_pdf.h"

#include "core/pdf/pdf_output.h"
#include "core/theme/document_palette.h"
#include "core/values/en_gb_format.h"
#include "features/reports/domain/client_issue_register.h"
#include "pdfkit/pdfkit.h"

#include <QCoroFuture>
#include <QImage>
#include <QtConcurrent>

namespace pellorin::reports::client_issue_register_pdf {

namespace {

// fromRgba keeps the alpha of each palette value, where the QColor constructor taking a QRgb would
// ignore it.
const QColor ink = QColor::fromRgba(docpalette::issueRegister::ink);
const QColor bodyText = QColor::fromRgba(docpalette::issueRegister::text);
const QColor muted = QColor::fromRgba(docpalette::issueRegister::muted);
const QColor border = QColor::fromRgba(docpalette::issueRegister::border);
const QColor panelFill = QColor::fromRgba(docpalette::issueRegister::panelFill);
const QColor badgeFill = QColor::fromRgba(docpalette::issueRegister::badge);
const QColor accent = QColor::fromRgba(docpalette::issueRegister::accent);
const QColor tagFill = QColor::fromRgba(docpalette::issueRegister::tagFill);
const QColor paper = QColor::fromRgba(docpalette::paper);
const QColor onBadge = QColor::fromRgba(docpalette::reverseInk);

constexpr qreal pageMargin = 28;
constexpr qreal detailWidth = 150;
constexpr qreal detailGap = 6;
constexpr qreal cardPadding = 9;
constexpr qreal hairline = 0.6;

pdfkit::TextStyle label() {
    pdfkit::TextStyle style;
    style.size = 7;
    style.bold = true;
    style.colour = muted;
    return style;
}

pdfkit::TextStyle registerText(qreal size) {
    pdfkit::TextStyle style;
    style.size = size;
    style.colour = bodyText;
    return style;
}

pdfkit::TextStyle bold(qreal size) {
    pdfkit::TextStyle style;
    style.size = size;
    style.bold = true;
    style.colour = ink;
    return style;
}

// The border is always hairline wide, which registerEntry counts on when it subtracts two borders
// from the card's width.
pdfkit::BoxStyle outline(qreal radius, qreal padding) {
    pdfkit::BoxStyle style = pdfkit::BoxStyle{}.withBorder(pdfkit::Border{hairline, border}).withPadding(padding);
    style.radius = radius;
    return style;
}

// A logo that does not decode is left out rather than failing the register.
std::optional<QByteArray> registerLogo(const ProgrammeTitleDefaults &defaults) {
    const std::optional<QByteArray> bytes = defaults.companyLogoBytes();
    // The decoded image is thrown away: decoding only tests the bytes, which go into the document
    // unchanged. QImage, unlike QPixmap, can be used off the GUI thread, where registerDocument
    // runs during a build.
    if (!bytes || bytes->isEmpty() || QImage::fromData(*bytes).isNull()) {
        return std::nullopt;
    }
    return bytes;
}

// builtAt is passed to the formatter without a conversion here, so the caller chooses the time
// zone; buildClientIssueRegisterPdf gives local time.
pdfkit::Block headerBlock(const Project &project, const std::optional<QByteArray> &logo, const QDateTime &builtAt) {
    QList<pdfkit::Block> cells;
    if (logo) {
        pdfkit::ImageOptions fit;
        // The box is 115 by 52 with 4 of padding on each side, which leaves 107 by 44 for the
        // image. A change to the box or its padding has to be made here too.
        fit.width = 115 - 8;
        fit.height = 52 - 8;
        cells << pdfkit::box(pdfkit::image(*logo, fit),
                             pdfkit::BoxStyle{}.withBackground(paper).withWidth(115).withHeight(52).withPadding(4));
        cells << pdfkit::hspace(14);
    }
    QList<pdfkit::Block> titles;
    titles << pdfkit::text(QString::fromLatin1(client_issue_register::title), bold(16));
    titles << pdfkit::text(project.projectName, bold(11));
    // A missing or blank client leaves its line out, while a missing or blank site gets a line
    // saying so.
    if (const QString client = project.clientName.value_or(QString()).trimmed(); !client.isEmpty()) {
        titles << pdfkit::text(QStringLiteral("Client: ") + client, registerText(9));
    }
    const QString site = project.siteAddress.value_or(QString()).trimmed();
    titles << pdfkit::text(site.isEmpty() ? QStringLiteral("No site address recorded") : site, registerText(9));
    cells << pdfkit::expanded(pdfkit::column(titles, pdfkit::FlexOptions{pdfkit::MainAlign::Start, {}, 3}));
    cells << pdfkit::hspace(12);
    cells << pdfkit::box(pdfkit::column({pdfkit::text(QStringLiteral("Issue date"), label()),
                                         pdfkit::text(formatDateTimePattern(builtAt, u"dd.MM.yyyy HH:mm"), bold(9)),
                                         pdfkit::vspace(4), pdfkit::text(QStringLiteral("Register"), label()),
                                         pdfkit::text(QStringLiteral("Client issue register"), bold(9))},
                                        pdfkit::FlexOptions{pdfkit::MainAlign::Start, {}, 2}),
                         pdfkit::BoxStyle{}.withBackground(panelFill).withWidth(130).withPadding(8));
    return pdfkit::box(pdfkit::row(cells, pdfkit::FlexOptions{pdfkit::MainAlign::Start, pdfkit::CrossAlign::Start, 0}),
                       outline(6, 12));
}

pdfkit::Block dateHeader(const QDate &date, qsizetype count) {
    const pdfkit::Block bar =
        pdfkit::box(pdfkit::spacer(5, 18), pdfkit::BoxStyle{}.withBackground(accent).withWidth(5).withHeight(18));
    return pdfkit::box(
        pdfkit::row({bar, pdfkit::hspace(8),
                     pdfkit::expanded(pdfkit::text(formatDatePattern(date, u"EEEE dd.MM.yyyy"), bold(13))),
                     pdfkit::text(client_issue_register::issueCount(count), registerText(8))},
                    pdfkit::FlexOptions{pdfkit::MainAlign::Start, pdfkit::CrossAlign::Center, 0}),
        pdfkit::BoxStyle{}.withBackground(panelFill).withBorder(pdfkit::Border{hairline, border}).withPadding(7));
}

pdfkit::Block registerTag(const QString &text) {
    pdfkit::TextStyle style = bold(8);
    style.colour = accent;
    pdfkit::BoxStyle tag = pdfkit::BoxStyle{}.withBackground(tagFill).withBorder(pdfkit::Border{hairline, accent});
    tag.padding = QMarginsF(6, 3, 6, 3);
    tag.radius = 8;
    return pdfkit::box(pdfkit::text(text, style), tag);
}

// Fixed at detailWidth whatever its text, because detailRows counts the boxes of a row by that
// width alone.
pdfkit::Block registerDetail(const client_issue_register::RegisterDetail &detail) {
    return pdfkit::box(
        pdfkit::column({pdfkit::text(detail.label, label()), pdfkit::text(detail.value, registerText(8))},
                       pdfkit::FlexOptions{pdfkit::MainAlign::Start, {}, 2}),
        pdfkit::BoxStyle{}.withBackground(panelFill).withWidth(detailWidth).withPadding(5));
}

// The detail boxes in rows of as many as the card's width holds, wrapping like words.
pdfkit::Block detailRows(const QList<client_issue_register::RegisterDetail> &details, qreal width) {
    // n boxes need n * 150 + (n - 1) * 6, so one gap is added to the width before dividing by 156.
    // A width of 462 gives 468 / 156 = 3, where 462 / 156 would round down to 2; 520 also gives 3,
    // since four boxes need 618. The lower bound of 1 serves a card narrower than one box: a step
    // of 0 would keep the loop below from ending.
    const int perRow = std::max(1, int((width + detailGap) / (detailWidth + detailGap)));
    QList<pdfkit::Block> rows;
    for (qsizetype start = 0; start < details.size(); start += perRow) {
        QList<pdfkit::Block> boxes;
        for (qsizetype i = start; i < std::min(details.size(), start + perRow); ++i) {
            boxes << registerDetail(details.at(i));
        }
        rows << pdfkit::row(boxes,
                            pdfkit::FlexOptions{pdfkit::MainAlign::Start, pdfkit::CrossAlign::Stretch, detailGap});
    }
    return pdfkit::column(rows, pdfkit::FlexOptions{pdfkit::MainAlign::Start, pdfkit::CrossAlign::Start, detailGap});
}

// Whether the entry is current and its superseded label come from the caller, as both depend on
// the other entries, which are not seen here.
pdfkit::Block registerEntry(const ReportExportLogEntry &entry, bool isCurrent,
                            const std::optional<QString> &supersededLabel, qreal contentWidth) {
    pdfkit::TextStyle time = bold(9);
    time.colour = onBadge;
    time.align = pdfkit::TextAlign::Center;
    pdfkit::BoxStyle badge = pdfkit::BoxStyle{}.withBackground(badgeFill).withWidth(52);
    badge.padding = QMarginsF(4, 5, 4, 5);
    badge.radius = 4;
    const pdfkit::Block heading =
        pdfkit::row({pdfkit::box(pdfkit::text(pdf_issue_log::localText(entry.generatedAt, u"HH:mm"), time), badge),
                     pdfkit::hspace(9),
                     pdfkit::expanded(pdfkit::column(
                         {pdfkit::text(entry.title, bold(11)), pdfkit::text(entry.fileName, registerText(8))},
                         pdfkit::FlexOptions{pdfkit::MainAlign::Start, {}, 2})),
                     pdfkit::hspace(9), registerTag(entry.reportType)},
                    pdfkit::FlexOptions{pdfkit::MainAlign::Start, pdfkit::CrossAlign::Start, 0});
    // The width left for the detail boxes inside the card: a content width of 540 gives 540 - 18 -
    // 1.2 = 520.8. It has to follow the padding and border that outline gives the card.
    const qreal inner = contentWidth - 2 * cardPadding - 2 * hairline;
    pdfkit::BoxStyle card = outline(6, cardPadding).withBackground(paper);
    // The gap below the card belongs to the kept group, so card and gap move to another page as
    // one.
    return pdfkit::keepTogether(pdfkit::column(
        {pdfkit::box(pdfkit::column(
                         {heading, pdfkit::vspace(7),
                          detailRows(client_issue_register::entryDetails(entry, isCurrent, supersededLabel), inner)}),
                     card),
         pdfkit::vspace(7)}));
}

pdfkit::Block empty() {
    return pdfkit::box(pdfkit::text(QStringLiteral("No PDF issues have been logged yet."), registerText(9)),
                       outline(0, 12));
}

pdfkit::Block footer(const pdfkit::PageInfo &page) {
    pdfkit::TextStyle produced = registerText(7);
    produced.colour = muted;
    return pdfkit::row(
        {pdfkit::expanded(pdfkit::text(QStringLiteral("Produced with Pellorin"), produced)),
         pdfkit::text(QStringLiteral("Page %1 of %2").arg(page.pageNumber).arg(page.pageCount), registerText(8))},
        pdfkit::FlexOptions{pdfkit::MainAlign::Start, pdfkit::CrossAlign::End, 10});
}

} // namespace

pdfkit::Document registerDocument(const ProgrammeTitleDefaults &defaults, const QList<ReportExportLogEntry> &entries,
                                  const Project &project, const QDateTime &builtAt) {
    pdfkit::Document doc;
    doc.format = pdfkit::PageFormat::a4().withMargin(pageMargin);
    doc.title =
        QString::fromLatin1(client_issue_register::title) + QStringLiteral(" - ") + project.projectName.trimmed();
    // Stored in the document and run later, when pdfkit has a page's number and the page count. It
    // captures nothing, so it stays valid after registerDocument returns and the document passes
    // to another thread.
    doc.footer = [](const pdfkit::PageInfo &page) { return footer(page); };
    doc.footerSpacing = 10;
    doc.body << headerBlock(project, registerLogo(defaults), builtAt) << pdfkit::vspace(14);
    if (entries.isEmpty()) {
        doc.body << empty();
        return doc;
    }
    // Worked out over the whole log and not per day, because a later revision can fall on another
    // day than the issue it replaces; a single day's group would not show that.
    const QSet<QString> current = currentReportRevisionEntryIds(entries);
    const pdf_issue_log::SupersededLabels labels = pdf_issue_log::SupersededLabels::over(entries);
    const qreal width = doc.format.contentWidth();
    for (const PdfIssueLogDateGroup &group : client_issue_register::registerDateGroups(entries)) {
        doc.body << dateHeader(group.date, group.entries.size()) << pdfkit::vspace(7);
        for (const ReportExportLogEntry &entry : group.entries) {
            doc.body << registerEntry(entry, current.contains(entry.id), labels.of(entry), width);
        }
        doc.body << pdfkit::vspace(10);
    }
    return doc;
}

// Takes its arguments by value because the coroutine can go on after the caller's statement has
// ended, when references might dangle.
QCoro::Task<QByteArray> buildClientIssueRegisterPdf(ProgrammeTitleDefaults defaults,
                                                    QList<ReportExportLogEntry> entries, Project project) {
    co_await pellorinPdfTheme();
    // Read once, before the worker starts, so the header does not depend on how long the work
    // waits for a free thread.
    const QDateTime builtAt = QDateTime::currentDateTime();
    // A register of a long log makes thousands of blocks: off the UI loop too, over the copies given.
    QFuture<pdfkit::Document> making = QtConcurrent::run(
        [defaults, entries, project, builtAt] { return registerDocument(defaults, entries, project, builtAt); });
    pdfkit::Document doc = co_await making;
    co_return co_await pdfkit::buildPdf(std::move(doc));
}

PdfReportExport registerExport(const Project &project, const ProgrammeTitleDefaults &defaults,
                               const QList<ReportExportLogEntry> &entries, QByteArray bytes, const QDateTime &now) {
    PdfReportExport pdf;
    pdf.bytes = std::move(bytes);
    pdf.fileName = client_issue_register::registerFileName(project.projectName);
    pdf.issuedTo = project.clientName;
    pdf.projectId = project.id;
    // Title and report type are the same for every register; the reference adds the time down to
    // the minute, so two registers with now in the same minute share it.
    pdf.reference =
        QStringLiteral("Client Issue Register - ") + formatDateTimePattern(now.toLocalTime(), u"dd/MM/yyyy HH:mm");
    pdf.reportType = QString::fromLatin1(client_issue_register::reportType);
    pdf.title = QString::fromLatin1(client_issue_register::title);
    pdf.workspaceId = project.workspaceId;
    pdf.issuedBy = defaults.companyName;
    if (!entries.isEmpty()) {
        // Takes the last entry as the oldest, so the list has to arrive newest first.
        pdf.periodStart = pdf_issue_log::localDay(entries.last().generatedAt);
    }
    // A local day, like the start of the period: with a clock one hour ahead of UTC, 23:30 UTC
    // counts as the next day.
    pdf.periodEnd = now.toLocalTime().date();
    return pdf;
}

} // namespace pellorin::reports::client_issue_register_pdf
