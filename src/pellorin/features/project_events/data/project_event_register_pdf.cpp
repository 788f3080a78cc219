/*
 * Lays out one project's event register as a PDF document and turns it into bytes. The build
 * coroutine first awaits the PDF theme, then assembles the document from the input, then awaits
 * the PDF builder, and that order matters because the layout needs its fonts. The document is a
 * flat list of body blocks: header, title, note, summary table, then the potential events and the
 * formal submissions. Small style and block helpers shape the parts, so a change to a shared one
 * such as the frame or the key and value table shows in several places.
 */
#include "features/project_events/data/project_event_register_pdf.h"

#include "core/pdf/pdf_output.h"
#include "core/theme/document_palette.h"
#include "core/values/en_gb_format.h"
#include "features/project_events/domain/delay_register_rules.h"
#include "features/project_events/domain/early_warning_notices.h"
#include "features/project_events/domain/potential_event_correspondence.h"
#include "features/project_events/domain/project_event_register.h"
#include "pdfkit/pdfkit.h"

#include <QImage>

namespace pellorin::project_events {

namespace register_pdf {
namespace {

// fromRgba keeps the alpha of the palette value; constructing a QColor straight from a QRgb would
// ignore it.
const QColor navy = QColor::fromRgba(docpalette::eventRegister::navy);
const QColor muted = QColor::fromRgba(docpalette::eventRegister::muted);
const QColor rule = QColor::fromRgba(docpalette::eventRegister::rule);
const QColor noteFill = QColor::fromRgba(docpalette::eventRegister::noteFill);
const QColor keyFill = QColor::fromRgba(docpalette::eventRegister::keyFill);
const QColor headingFill = QColor::fromRgba(docpalette::eventRegister::headingFill);
const QColor headingEdge = QColor::fromRgba(docpalette::eventRegister::headingEdge);

// Left, top, right, bottom: 34 at both sides, 26 at the top and 30 at the foot.
const QMarginsF pageMargins(34, 26, 34, 30);
constexpr qreal logoWidth = 110;
constexpr qreal logoHeight = 46;
constexpr qreal datesWidth = 90;
// Used for the document's title, the heading on the first page and the footer, so the three stay
// the same when it is changed here.
const QString registerTitle = QStringLiteral("Project Event Register");

pdfkit::TextStyle titleStyle() { return pdfkit::TextStyle{24, true, navy}; }
pdfkit::TextStyle headingStyle() { return pdfkit::TextStyle{13, true, navy}; }
pdfkit::TextStyle boldStyle(qreal size) { return pdfkit::TextStyle{size, true, navy}; }
// Body text sets its own line height, while the title, heading, bold and muted styles keep the
// default of TextStyle.
pdfkit::TextStyle textStyle(qreal size) {
    pdfkit::TextStyle style{size, false, navy};
    style.lineHeight = 1.18;
    return style;
}
pdfkit::TextStyle mutedStyle(qreal size = 8) { return pdfkit::TextStyle{size, false, muted}; }

// Takes three bare numbers in the order border width, corner radius, padding, which are easy to
// swap: frame(0.8, 6, 12) is a 0.8 border with a radius of 6 and a padding of 12.
pdfkit::BoxStyle frame(qreal width, qreal radius, qreal padding) {
    pdfkit::BoxStyle style = pdfkit::BoxStyle{}.withBorder(pdfkit::Border{width, rule}).withPadding(padding);
    style.radius = radius;
    return style;
}

// An absent text and a blank one both come back as an empty string, so callers need a single
// isEmpty test.
QString trimmedOf(const std::optional<QString> &text) { return text.value_or(QString()).trimmed(); }

// A logo the image reader cannot decode is left out rather than failing the register.
std::optional<QByteArray> usableLogo(const ProgrammeTitleDefaults &defaults) {
    const std::optional<QByteArray> bytes = defaults.companyLogoBytes();
    // The decoded image is thrown away: decoding is just the test, and the original bytes are what
    // goes into the PDF. The check for a value must come first, since the later tests dereference
    // it.
    if (!bytes || bytes->isEmpty() || QImage::fromData(*bytes).isNull()) {
        return std::nullopt;
    }
    return bytes;
}

pdfkit::Block header(const ProjectEventRegisterInput &input) {
    // The day comes from the input and not from the clock, so the issue date, the project week and
    // the "Generated" row of the summary agree however late the PDF is built.
    const QDate today = input.generated.date();
    QList<pdfkit::Block> cells;
    // The logo cell and its gap of 14 are added together, so without a usable logo the names start
    // at the left edge with no empty column.
    if (const std::optional<QByteArray> logo = usableLogo(input.defaults)) {
        pdfkit::ImageOptions fit;
        fit.width = logoWidth;
        fit.height = logoHeight;
        fit.alignment = Qt::AlignLeft | Qt::AlignVCenter;
        cells << pdfkit::box(pdfkit::image(*logo, fit), pdfkit::BoxStyle{}.withWidth(logoWidth)) << pdfkit::hspace(14);
    }
    QList<pdfkit::Block> names{pdfkit::text(input.project.projectName, headingStyle())};
    if (!input.defaults.companyName.trimmed().isEmpty()) {
        names << pdfkit::text(input.defaults.companyName.trimmed(), textStyle(9));
    }
    // The project name and a site line are printed in each case, the site line with a placeholder
    // when there is no address; the company line is dropped altogether when blank.
    const QString site = trimmedOf(input.project.siteAddress);
    names << pdfkit::text(site.isEmpty() ? QStringLiteral("Site address not recorded") : site, textStyle(9));
    // The names are the one flexible cell, taking the width left between the logo and the dates,
    // which both have fixed widths.
    cells << pdfkit::expanded(pdfkit::column(names, pdfkit::FlexOptions{pdfkit::MainAlign::Start, {}, 2}));
    cells << pdfkit::hspace(12);
    // Takes the style by value and returns a changed copy, so the shared style helpers stay
    // left-aligned for their other users.
    const auto right = [](pdfkit::TextStyle style) { return style.withAlign(pdfkit::TextAlign::Right); };
    cells << pdfkit::box(
        pdfkit::column(
            {pdfkit::text(QStringLiteral("Issue date"), right(mutedStyle())),
             pdfkit::text(eventRegisterDate(today), right(boldStyle(10))), pdfkit::vspace(4),
             pdfkit::text(QStringLiteral("Project week"), right(mutedStyle())),
             pdfkit::text(delayProjectWeekLabel(input.project.projectStartDate, today), right(boldStyle(10)))}),
        pdfkit::BoxStyle{}.withWidth(datesWidth));
    return pdfkit::box(pdfkit::row(cells, pdfkit::FlexOptions{pdfkit::MainAlign::Start, pdfkit::CrossAlign::Start, 0}),
                       frame(0.8, 6, 12));
}

// Shared by the summary table and the table in each submission block. The columns split 1.15 to 2,
// so of a width of 315 the keys get 115 and the values 200.
pdfkit::Block keyValueRows(const QList<QPair<QString, QString>> &rows) {
    pdfkit::Table table;
    table.columns = {pdfkit::TableColumn::flex(1.15), pdfkit::TableColumn::flex(2)};
    table.style = pdfkit::TableStyle::ruled(0.5, rule);
    table.style.text = textStyle(8.5);
    table.style.cellPadding = QMarginsF(6, 6, 6, 6);
    for (const auto &[key, value] : rows) {
        // A blank value is shown as "Not set" rather than as an empty cell. Zero counts and
        // amounts arrive here as text such as "0" or "GBP 0.00" and are printed as they are.
        const QString shown = value.trimmed().isEmpty() ? QStringLiteral("Not set") : value.trimmed();
        table.rows << pdfkit::TableRow(
            {pdfkit::TableCell(key, boldStyle(8.5)).withBackground(keyFill), pdfkit::TableCell(shown, textStyle(8.5))});
    }
    return pdfkit::table(table);
}

pdfkit::Block sectionHeading(const QString &title, const QString &subtitle) {
    pdfkit::BoxStyle style = pdfkit::BoxStyle{}.withBackground(headingFill);
    // Only the left border is set, which gives a coloured bar of width 4 beside the filled heading
    // instead of a full frame.
    style.left = pdfkit::Border{4, headingEdge};
    style.padding = QMarginsF(10, 8, 10, 8);
    return pdfkit::box(
        pdfkit::column({pdfkit::text(title, headingStyle()), pdfkit::vspace(2), pdfkit::text(subtitle, mutedStyle())}),
        style);
}

// Stands in for the records of a section that has none, so its heading is not left with nothing
// below it.
pdfkit::Block emptyBox(const QString &message) {
    return pdfkit::box(pdfkit::text(message, textStyle(9)), frame(0.6, 4, 10));
}

// After the gap of 8 the rest is shared 3 to 1, so a long title wraps within its three quarters
// and does not push the status off the line.
pdfkit::Block titleLine(const QString &left, const QString &status) {
    return pdfkit::row({pdfkit::expanded(pdfkit::text(left, boldStyle(10)), 3), pdfkit::hspace(8),
                        pdfkit::expanded(pdfkit::text(status, boldStyle(8.5).withAlign(pdfkit::TextAlign::Right)), 1)},
                       pdfkit::FlexOptions{pdfkit::MainAlign::Start, pdfkit::CrossAlign::Start, 0});
}

// A record block: split across pages only when it is taller than one.
pdfkit::Block recordFrame(QList<pdfkit::Block> lines) {
    // The padding lies outside the kept-together frame, so the 8 below is blank space between two
    // records and not part of the bordered box.
    return pdfkit::padding(pdfkit::keepTogether(pdfkit::box(pdfkit::column(lines), frame(0.6, 4, 9))),
                           QMarginsF(0, 0, 0, 8));
}

QString money(double amount) { return QStringLiteral("GBP ") + QString::number(amount, 'f', 2); }

pdfkit::Block submissionBlock(const DelayEotEvent &event) {
    // The title is tested trimmed but printed as stored; when it is blank the submission type
    // takes its place, so the line does not end in a bare separator.
    const QString title = event.title.trimmed().isEmpty() ? event.submissionType : event.title;
    QStringList files;
    for (const ProjectEventAttachment &attachment : event.attachments) {
        files << attachment.fileName;
    }
    QList<pdfkit::Block> lines{titleLine(event.reference + QStringLiteral(" | ") + title, event.status),
                               pdfkit::vspace(5)};
    // The rows are fixed, so each submission shows the same table and can be compared with the
    // next. The time unit is filled in after the three numbers, so a percent sign in that free
    // text cannot be taken for one of their placeholders. Days 10, 8 and 5 read "10 / 8 / 5
    // Working days".
    lines << keyValueRows({
        {QStringLiteral("Contract framework"), event.contractType},
        {QStringLiteral("Submission type"), event.submissionType},
        {QStringLiteral("Event date"), eventRegisterDate(event.eventDate)},
        {QStringLiteral("Submission date"), eventRegisterDate(event.noticeDate)},
        {QStringLiteral("Time claimed / assessed / agreed"), QStringLiteral("%1 / %2 / %3 %4")
                                                                 .arg(event.daysClaimed)
                                                                 .arg(event.daysAssessed)
                                                                 .arg(event.daysAgreed)
                                                                 .arg(event.timeUnit)},
        {QStringLiteral("Amount claimed / assessed / agreed"), money(event.potentialCost) + QStringLiteral(" / ") +
                                                                   money(event.assessedCost) + QStringLiteral(" / ") +
                                                                   money(event.agreedCost)},
        {QStringLiteral("Uploaded correspondence"),
         files.isEmpty() ? QStringLiteral("None uploaded") : files.join(QStringLiteral(", "))},
    });
    // The two free texts follow the table and are left out when blank, each together with its gap,
    // so a submission without them ends at the table.
    if (!event.cause.trimmed().isEmpty()) {
        lines << pdfkit::vspace(5) << pdfkit::text(QStringLiteral("Event / basis: ") + event.cause, textStyle(8.5));
    }
    if (!event.claimUpdate.trimmed().isEmpty()) {
        lines << pdfkit::vspace(3)
              << pdfkit::text(QStringLiteral("Current position: ") + event.claimUpdate, textStyle(8.5));
    }
    return recordFrame(lines);
}

// Collects the file names from the record's journal in journal order. Entries of other types and
// entries without a name are passed over; a name that occurs twice is listed twice.
QStringList correspondenceNames(const ProjectActionItem &record) {
    QStringList names;
    for (const QCborMap &entry : record.clientJournal) {
        // The type must match the shared constant exactly. A missing or non-text type reads as an
        // empty string here, so such an entry does not fail the register.
        if (entry.value(QStringLiteral("type")).toString() != QLatin1String(projectEventCorrespondenceEntryType)) {
            continue;
        }
        const QString name = entry.value(QStringLiteral("file_name")).toString().trimmed();
        if (!name.isEmpty()) {
            names << name;
        }
    }
    return names;
}

pdfkit::Block potentialBlock(const ProjectActionItem &record) {
    // The status goes through the communication status mapping before it is shown, so the printed
    // word can differ from the stored one.
    QList<pdfkit::Block> lines{titleLine(record.displayReference() + QStringLiteral(" | ") + record.title,
                                         normalisePotentialEventCommunicationStatus(record.status)),
                               pdfkit::vspace(4)};
    // The logged date is always present; contact and review date join it only when known, and
    // joining the list at the end avoids stray separators. With both the line has the form "Logged
    // ... | Contact: ... | Review due: ...".
    QStringList logged{QStringLiteral("Logged ") + formatDateTimePattern(record.raisedAt.toDateTime(), u"dd MMM yyyy")};
    if (!trimmedOf(record.ownerName).isEmpty()) {
        logged << QStringLiteral("Contact: ") + trimmedOf(record.ownerName);
    }
    // The date has to be present and valid; the order of the tests keeps the second from
    // dereferencing an empty optional.
    if (record.dueAt && record.dueAt->isValid()) {
        logged << QStringLiteral("Review due: ") + formatDateTimePattern(record.dueAt->toDateTime(), u"dd MMM yyyy");
    }
    lines << pdfkit::text(logged.join(QStringLiteral(" | ")), mutedStyle());
    // Framework and purpose are not fields of the record: they are looked up in the details text
    // by their labels. The labels here must stay the same as those in the stored text, or the line
    // disappears from the register.
    const QString details = record.details.value_or(QString());
    QStringList metadata;
    const QString framework = noticeMetadataLine(details, QStringLiteral("Contract framework:"));
    if (!framework.isEmpty()) {
        metadata << QStringLiteral("Contract: ") + framework;
    }
    const QString purpose = noticeMetadataLine(details, QStringLiteral("Communication purpose:"));
    if (!purpose.isEmpty()) {
        metadata << QStringLiteral("Purpose: ") + purpose;
    }
    if (!metadata.isEmpty()) {
        lines << pdfkit::vspace(5) << pdfkit::text(metadata.join(QStringLiteral(" | ")), mutedStyle());
    }
    // The description goes first in body text, and the other sections are gathered below in a
    // list.
    const EarlyWarningNoticeSections sections = earlyWarningNoticeSections(record);
    if (!sections.description.trimmed().isEmpty()) {
        lines << pdfkit::vspace(5) << pdfkit::text(sections.description, textStyle(8.5));
    }
    // Gathering the optional lines first gives them one gap and one text size in a single loop,
    // and the order of the appends is the printed order.
    QStringList further;
    if (!sections.potentialImpact.trimmed().isEmpty()) {
        further << QStringLiteral("Potential impact: ") + sections.potentialImpact;
    }
    if (!sections.mitigation.trimmed().isEmpty()) {
        further << QStringLiteral("Action / mitigation: ") + sections.mitigation;
    }
    const QStringList files = correspondenceNames(record);
    if (!files.isEmpty()) {
        further << QStringLiteral("Supporting correspondence: ") + files.join(QStringLiteral(", "));
    }
    if (!trimmedOf(record.evidenceNote).isEmpty()) {
        further << QStringLiteral("Evidence: ") + trimmedOf(record.evidenceNote);
    }
    for (const QString &line : further) {
        lines << pdfkit::vspace(4) << pdfkit::text(line, textStyle(8.2));
    }
    return recordFrame(lines);
}

// Page number and page count come from the page info passed in, so they are not known while the
// body is put together.
pdfkit::Block footer(const QString &projectName, const pdfkit::PageInfo &page) {
    // The name is held to one line, so a long project name cannot make the footer taller; the page
    // count at the right keeps its own width.
    return pdfkit::column(
        {pdfkit::divider(1, rule, 1), pdfkit::vspace(8),
         pdfkit::row(
             {pdfkit::expanded(
                  pdfkit::text(projectName + QStringLiteral(" | ") + registerTitle, mutedStyle().withMaxLines(1))),
              pdfkit::text(QStringLiteral("Page %1 of %2").arg(page.pageNumber).arg(page.pageCount), mutedStyle())},
             pdfkit::FlexOptions{pdfkit::MainAlign::Start, {}, 8})});
}

} // namespace
} // namespace register_pdf

pdfkit::Document projectEventRegisterDocument(const ProjectEventRegisterInput &input) {
    using namespace register_pdf;
    pdfkit::Document doc;
    doc.format = pdfkit::PageFormat::a4().withMargins(pageMargins);
    doc.title = registerTitle;
    const QString projectName = input.project.projectName;
    // The footer is called later, while the PDF is being built, so it captures its own copy of the
    // name. Capturing the input by reference would leave it dangling if the document outlives the
    // input.
    doc.footer = [projectName](const pdfkit::PageInfo &page) { return footer(projectName, page); };
    doc.footerSpacing = 6;

    // Sums the files attached to the formal submissions for the summary: events with 2, 0 and 3
    // files give 5.
    qsizetype attachments = 0;
    for (const DelayEotEvent &event : input.events) {
        attachments += event.attachments.size();
    }
    doc.body << header(input) << pdfkit::vspace(16) << pdfkit::text(registerTitle, titleStyle()) << pdfkit::vspace(5)
             << pdfkit::text(QStringLiteral("Potential events, contract-specific submissions and uploaded "
                                            "correspondence"),
                             textStyle(10))
             << pdfkit::vspace(12);
    // The shared frame gets a fill here, which sets the note apart from the records that follow.
    pdfkit::BoxStyle note = frame(0.6, 5, 10).withBackground(noteFill);
    doc.body << pdfkit::box(
                    pdfkit::text(QStringLiteral("This is a factual project record. Potential events are recorded for "
                                                "project review and communication. Where required by the applicable "
                                                "contract, separate formal notifications will be supplied and recorded "
                                                "here. Uploaded correspondence is identified by file name and should "
                                                "be reviewed in its original form."),
                                 textStyle(8.5)),
                    note)
             << pdfkit::vspace(12);
    doc.body << keyValueRows({
        {QStringLiteral("Generated"), formatDateTimePattern(input.generated, u"dd MMM yyyy HH:mm")},
        {QStringLiteral("Potential events"), QString::number(input.records.size())},
        {QStringLiteral("Formal submissions"), QString::number(input.events.size())},
        {QStringLiteral("Uploaded correspondence"), QString::number(attachments)},
    });

    doc.body << pdfkit::vspace(18)
             << sectionHeading(QStringLiteral("Potential Events"),
                               QStringLiteral("Events or risks logged for review. Contract treatment remains "
                                              "project-specific."))
             << pdfkit::vspace(8);
    // An empty list gets the message and the loop below then adds nothing, so a section shows
    // either the message or its records.
    if (input.records.isEmpty()) {
        doc.body << emptyBox(QStringLiteral("No potential events have been recorded."));
    }
    for (const ProjectActionItem &record : input.records) {
        doc.body << potentialBlock(record);
    }
    doc.body << pdfkit::vspace(18)
             << sectionHeading(QStringLiteral("Formal Submissions"),
                               QStringLiteral("A register of separately prepared notices, applications, quotations "
                                              "and claims."))
             << pdfkit::vspace(8);
    if (input.events.isEmpty()) {
        doc.body << emptyBox(QStringLiteral("No formal submissions have been recorded."));
    }
    // Events are printed in the order given, with no sorting or filtering, so the number of blocks
    // matches the "Formal submissions" row.
    for (const DelayEotEvent &event : input.events) {
        doc.body << submissionBlock(event);
    }
    return doc;
}

// The input is taken by value so that it lives in the coroutine frame. A reference could dangle
// once the first co_await suspends and the caller moves on.
QCoro::Task<QByteArray> buildProjectEventRegisterPdf(ProjectEventRegisterInput input) {
    // Must finish before the document is made, since the layout relies on the loaded fonts.
    co_await pellorinPdfTheme();
    pdfkit::Document doc = projectEventRegisterDocument(input);
    // The document is moved because it is not used again; an exception from the builder passes
    // through this task to whoever awaits it.
    co_return co_await pdfkit::buildPdf(std::move(doc));
}

} // namespace pellorin::project_events
