/*
 * Turns a labour model into a landscape PDF: the weeks are cut into groups of ten, and each group
 * becomes a document section with its own summary cards and schedule table. The helpers in
 * model_pdf are pure builders that return pdfkit blocks, and document() assembles them without
 * waiting on anything. buildOperationsLabourModel() wraps that step in the asynchronous work,
 * fonts first and rendering last, and shareOperationsLabourModel() adds the file name and the
 * save. Page titles and footers are passed as functions, because page numbers are known only when
 * pages are laid out.
 */
#include "features/labour/data/labour_model_pdf_service.h"

#include "core/pdf/pdf_output.h"
#include "core/theme/labour_palette.h"
#include "pdfkit/pdfkit.h"
#include "shared/kit/kit_views.h"

#include <QRegularExpression>

#include <algorithm>

namespace pellorin::labour {

namespace lpk = pdfkit;
namespace lp = labourpalette;

namespace model_pdf {
namespace {

// The first and last columns are fixed and the weeks share what is left equally, so a last group
// of three weeks gets wider week columns, not a narrower table.
constexpr qreal roleColumnWidth = 125;
constexpr qreal totalColumnWidth = 52;
constexpr qreal headingRowHeight = 38;
constexpr qreal bodyRowHeight = 43;
constexpr int weeksPerPage = 10;
constexpr qreal issuerWidth = 180;

// fromRgba() keeps the alpha byte, unlike the QColor(QRgb) constructor, so a palette value must
// carry its alpha: 0x00RRGGBB would come out fully transparent.
QColor colour(QRgb rgb) { return QColor::fromRgba(rgb); }

// 2 March 2026 gives "02 Mar 2026"; an invalid date gives an empty string.
QString date(const QDate &date) { return date.toString(QStringLiteral("dd MMM yyyy")); }

// Consecutive groups of ten weeks, the last shorter; one empty group when there are none.
QList<QList<QDate>> chunks(const QList<QDate> &weeks) {
    QList<QList<QDate>> groups;
    // With 23 weeks the groups start at 0, 10 and 20 and hold 10, 10 and 3 weeks; mid() stops at
    // the end of the list by itself.
    for (qsizetype i = 0; i < weeks.size(); i += weeksPerPage) {
        groups.append(weeks.mid(i, weeksPerPage));
    }
    // The empty group keeps a model without weeks printable: document() makes one section per
    // group, so no groups would mean no sections.
    if (groups.isEmpty()) {
        groups.append(QList<QDate>());
    }
    return groups;
}

// Adds up all roles over the given weeks only, so each group's cards show that group's figures. A
// week for which find() has no plan adds nothing.
int operativeDays(const ProjectLabourModel &model, const QList<QDate> &weeks, bool weekendOnly) {
    int days = 0;
    for (const LabourRolePlan &role : model.roles) {
        for (const QDate &week : weeks) {
            const LabourWeekPlan *plan = role.weeks.find(week);
            if (plan) {
                days += weekendOnly ? plan->weekendOperativeDays() : plan->operativeDays();
            }
        }
    }
    return days;
}

lpk::Block header(const QByteArray &logo, const QString &companyName, const Project &project, const QString &issued,
                  const lpk::PageInfo &page) {
    // A missing address and one of blanks only are treated alike, so the meta line never starts
    // with an empty part.
    const QString address = project.siteAddress && !project.siteAddress->trimmed().isEmpty()
                                ? project.siteAddress->trimmed()
                                : QStringLiteral("Site address not recorded");
    // A null job number becomes an empty string here, so null, empty and blank all end as "Job no.
    // Not set" below.
    const QString job = project.jobNumber ? project.jobNumber->trimmed() : QString();
    const QString meta = address + QStringLiteral(" | Job no. ") + (job.isEmpty() ? QStringLiteral("Not set") : job);
    const QString pageText = QStringLiteral("Page %1 of %2").arg(page.pageNumber).arg(page.pageCount);
    const lpk::Block details = lpk::column({
        lpk::text(QStringLiteral("OPERATIONAL LABOUR MODEL"), lpk::TextStyle{18, true, colour(lp::pdfTitle)}),
        lpk::vspace(3),
        lpk::text(project.projectName, lpk::TextStyle{12, true, colour(lp::pdfBody)}),
        lpk::text(meta, lpk::TextStyle{8.5, false, colour(lp::pdfMeta)}),
    });
    const lpk::TextStyle right{8, false, colour(lp::pdfBody), lpk::TextAlign::Right};
    const lpk::Block issuer = lpk::column(
        {
            lpk::text(companyName, right.withSize(10).withBold()),
            lpk::text(QStringLiteral("Issued ") + issued, right),
            lpk::text(pageText, right),
        },
        lpk::FlexOptions{lpk::MainAlign::Start, lpk::CrossAlign::End, 0});
    // The image is fitted to the same 130 by 42 as the box around it in the row. The box holds
    // that space whatever the logo's proportions, so the title starts at the same place for each
    // logo.
    lpk::ImageOptions fit;
    fit.width = 130;
    fit.height = 42;
    const lpk::Block top = lpk::row({lpk::box(lpk::image(logo, fit), lpk::BoxStyle().withWidth(130).withHeight(42)),
                                     lpk::hspace(16), lpk::expanded(details),
                                     // Right-aligned texts take all the width they are offered.
                                     lpk::box(issuer, lpk::BoxStyle().withWidth(issuerWidth))},
                                    lpk::FlexOptions{lpk::MainAlign::Start, lpk::CrossAlign::Center, 0});
    return lpk::column({top, lpk::vspace(10), lpk::divider(2, colour(lp::pdfAccentRule), 2)});
}

// `flex` is the card's share of the row. summary() gives the period 3 and the other three cards 1
// each, so the period takes 3 of 6 shares, half of the width to be divided.
lpk::Block summaryCard(const QString &label, const QString &value, int flex = 1) {
    lpk::BoxStyle style =
        lpk::BoxStyle().withBackground(colour(lp::pdfCardFill)).withBorder(lpk::Border{0.8, colour(lp::pdfCardBorder)});
    style.radius = 4;
    style.padding = QMarginsF(10, 8, 10, 8);
    const lpk::Block content = lpk::column({
        lpk::text(label, lpk::TextStyle{7, true, colour(lp::pdfCardLabel)}),
        lpk::vspace(2),
        lpk::text(value, lpk::TextStyle{10, true, colour(lp::pdfBody)}.withMaxLines(1)),
    });
    return lpk::expanded(lpk::box(content, style), flex);
}

// The period and both day counts cover this group's weeks, while LABOUR TYPES counts every role of
// the model. The weeks must come in ascending order, since the first and last entries are taken as
// the ends of the period.
lpk::Block summary(const ProjectLabourModel &model, const QList<QDate> &weeks) {
    // A week is held by its first day, so six days are added to reach its end: ten weeks from 2
    // March to 4 May 2026 print as "02 Mar 2026 - 10 May 2026".
    const QString period = weeks.isEmpty()
                               ? QStringLiteral("No programme weeks")
                               : date(weeks.first()) + QStringLiteral(" - ") + date(weeks.last().addDays(6));
    return lpk::row(
        {
            summaryCard(QStringLiteral("PERIOD"), period, 3),
            summaryCard(QStringLiteral("LABOUR TYPES"), QString::number(model.roles.size())),
            summaryCard(QStringLiteral("OPERATIVE DAYS"), QString::number(operativeDays(model, weeks, false))),
            summaryCard(QStringLiteral("WEEKEND DAYS"), QString::number(operativeDays(model, weeks, true))),
        },
        lpk::FlexOptions{lpk::MainAlign::Start, lpk::CrossAlign::Stretch, 8});
}

// Each entry is a text of its own, centred in a box of fixed height, so the one-line "LABOUR TYPE"
// and the two-line "W/C" headings line up in the middle.
lpk::TableCell headerCell(const QStringList &lines) {
    QList<lpk::Block> texts;
    for (const QString &line : lines) {
        texts.append(lpk::text(line, lpk::TextStyle{7, true, colour(lp::pdfHeaderInk), lpk::TextAlign::Center}));
    }
    lpk::BoxStyle style = lpk::BoxStyle().withHeight(headingRowHeight);
    style.padding = QMarginsF(5, 5, 5, 5);
    return lpk::TableCell(
        lpk::box(lpk::column(texts, lpk::FlexOptions{lpk::MainAlign::Center, lpk::CrossAlign::Stretch, 0}), style));
}

// The small line asks the role for its total without naming weeks, so it is the same in every
// group, while the TOTAL DAYS cell counts only the group's weeks. A role with 50 days in the first
// group and 20 in the second shows 70 here both times. Both texts are held to one line because the
// row height is fixed.
lpk::TableCell roleCell(const LabourRolePlan &role) {
    lpk::BoxStyle style = lpk::BoxStyle().withHeight(bodyRowHeight);
    style.padding = QMarginsF(8, 7, 8, 7);
    return lpk::TableCell(lpk::box(
        lpk::column({lpk::text(role.name, lpk::TextStyle{9, true, colour(lp::pdfBody)}.withMaxLines(1)),
                     lpk::text(QString::number(role.totalOperativeDays()) + QStringLiteral(" operative days overall"),
                               lpk::TextStyle{6.5, false, colour(lp::pdfMuted)}.withMaxLines(1))},
                    lpk::FlexOptions{lpk::MainAlign::Center, lpk::CrossAlign::Stretch, 0}),
        style));
}

lpk::TableCell weekCell(const LabourWeekPlan &plan) {
    lpk::BoxStyle style = lpk::BoxStyle().withHeight(bodyRowHeight);
    style.padding = QMarginsF(4, 4, 4, 4);
    QList<lpk::Block> lines;
    // Working days are printed only beside a quantity: 3 operatives on days 1 to 5 give "3" over
    // "MON-FRI", while a quantity of 0 gives a single dash even if days are set.
    if (plan.quantity != 0) {
        lines = {lpk::text(QString::number(plan.quantity),
                           lpk::TextStyle{12, true, colour(lp::pdfQuantity), lpk::TextAlign::Center}),
                 lpk::text(labourPdfDaysText(plan.workingDays),
                           lpk::TextStyle{5.8, false, colour(lp::pdfDays), lpk::TextAlign::Center})};
    } else {
        lines = {
            lpk::text(QStringLiteral("-"), lpk::TextStyle{10, false, colour(lp::pdfNone), lpk::TextAlign::Center})};
    }
    lpk::TableCell cell(
        lpk::box(lpk::column(lines, lpk::FlexOptions{lpk::MainAlign::Center, lpk::CrossAlign::Stretch, 0}), style));
    // Week cells set their own background, planned or white; role and total cells set none and
    // leave theirs to the table style.
    return cell.withBackground(colour(plan.quantity >= 1 ? lp::pdfPlannedGround : lp::pdfRowWhite));
}

lpk::TableCell totalCell(int total) {
    lpk::BoxStyle style = lpk::BoxStyle().withHeight(bodyRowHeight);
    style.padding = QMarginsF(4, 4, 4, 4);
    return lpk::TableCell(lpk::box(
        lpk::column(
            {lpk::text(QString::number(total), lpk::TextStyle{10, true, colour(lp::pdfBody), lpk::TextAlign::Center})},
            lpk::FlexOptions{lpk::MainAlign::Center, lpk::CrossAlign::Stretch, 0}),
        style));
}

// Columns and cells must stay in step: one for the role, one per week and one for the total, so
// ten weeks make 12 columns and 12 cells in the heading and in each row.
lpk::Block schedule(const ProjectLabourModel &model, const QList<QDate> &weeks) {
    lpk::Table table;
    table.style = lpk::TableStyle::ruled(0.6, colour(lp::pdfRule));
    // Each cell's box brings its own padding and fixed height; table padding would be added on top
    // of them.
    table.style.cellPadding = QMarginsF();
    table.style.headerBackground = colour(lp::pdfHeaderGround);
    table.style.zebra = {colour(lp::pdfRowWhite), colour(lp::pdfRowAlternate)};
    table.columns.append(lpk::TableColumn::fixed(roleColumnWidth));
    for (qsizetype i = 0; i < weeks.size(); ++i) {
        table.columns.append(lpk::TableColumn::flex(1, lpk::TextAlign::Center));
    }
    // Without weeks no flexible column is left to fill the page, so the total column takes that
    // part.
    table.columns.append(weeks.isEmpty() ? lpk::TableColumn::flex(1, lpk::TextAlign::Center)
                                         : lpk::TableColumn::fixed(totalColumnWidth, lpk::TextAlign::Center));

    lpk::TableRow heading;
    heading.cells.append(headerCell({QStringLiteral("LABOUR TYPE")}));
    for (const QDate &week : weeks) {
        heading.cells.append(headerCell({QStringLiteral("W/C"), week.toString(QStringLiteral("dd MMM"))}));
    }
    heading.cells.append(headerCell({QStringLiteral("TOTAL"), QStringLiteral("DAYS")}));
    table.headerRows.append(heading);

    for (const LabourRolePlan &role : model.roles) {
        lpk::TableRow line;
        line.cells.append(roleCell(role));
        // Starts again for each role and adds the same plan that the cell shows, so the last cell
        // is the sum of the row's weeks in this group.
        int total = 0;
        for (const QDate &week : weeks) {
            const LabourWeekPlan plan = role.week(week);
            total += plan.operativeDays();
            line.cells.append(weekCell(plan));
        }
        line.cells.append(totalCell(total));
        table.rows.append(line);
    }
    return pdfkit::table(std::move(table));
}

lpk::Block footer(const lpk::PageInfo &page) {
    const lpk::TextStyle style{7, false, colour(lp::pdfMuted)};
    return lpk::column(
        {lpk::divider(1, colour(lp::pdfRule), 1), lpk::vspace(6),
         lpk::row({lpk::text(QStringLiteral("Generated by Pellorin | Operational labour allowance"), style),
                   lpk::text(QStringLiteral("Page %1 of %2").arg(page.pageNumber).arg(page.pageCount),
                             style.withAlign(lpk::TextAlign::Right))},
                  lpk::FlexOptions{lpk::MainAlign::SpaceBetween, lpk::CrossAlign::Center, 0})});
}

} // namespace
} // namespace model_pdf

QString labourPdfDaysText(const QList<int> &days) {
    // The argument is const, so a copy is sorted. Sorting must come before std::unique, which
    // drops only neighbouring duplicates: {5, 1, 2, 3, 4, 4} becomes {1, 2, 3, 4, 5}.
    QList<int> sorted = days;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    // The list must match exactly: with Saturday added, {1, 2, 3, 4, 5, 6} is written out as "M T
    // W T F S".
    if (sorted == QList<int>{1, 2, 3, 4, 5}) {
        return QStringLiteral("MON-FRI");
    }
    static const QString letters = QStringLiteral("MTWTFSS");
    QStringList parts;
    for (int day : sorted) {
        // Days count from 1 for Monday to 7 for Sunday, hence the index day - 1. Other numbers are
        // skipped, so {0, 1, 3} gives "M W".
        if (day >= 1 && day <= 7) {
            parts << letters.at(day - 1);
        }
    }
    return parts.join(u' ');
}

pdfkit::Document LabourModelPdfService::document(const QByteArray &logo, const QString &companyName,
                                                 const ProjectLabourModel &model, const Project &project,
                                                 const QList<QDate> &weeks, const QDate &issued) {
    const lpk::PageFormat format =
        lpk::PageFormat::a4(lpk::Orientation::Landscape).withMargins(QMarginsF(24, 22, 24, 20));
    const QString issuedText = model_pdf::date(issued);
    lpk::Document doc;
    doc.format = format;
    doc.title = QStringLiteral("Operational Labour Model");
    // chunks() returns at least one group, so the document has at least one section.
    for (const QList<QDate> &group : model_pdf::chunks(weeks)) {
        lpk::DocumentSection section;
        section.format = format;
        // Built once per group, as nothing in it depends on the page; every page of the section
        // shows the same cards.
        const lpk::Block summary = model_pdf::summary(model, group);
        // Everything is captured by value: the function is called for pages laid out after
        // document() has returned, when references to its parameters or to `group` would dangle.
        section.header = [logo, companyName, project, issuedText, summary](const lpk::PageInfo &page) {
            return lpk::column(
                {model_pdf::header(logo, companyName, project, issuedText, page), lpk::vspace(12), summary});
        };
        section.headerSpacing = 12;
        section.footer = [](const lpk::PageInfo &page) { return model_pdf::footer(page); };
        section.body = {model_pdf::schedule(model, group)};
        doc.sections.append(std::move(section));
    }
    return doc;
}

// The parameters are taken by value because the coroutine suspends at its first await, and a
// caller's temporaries may be gone when it resumes.
QCoro::Task<QByteArray> LabourModelPdfService::buildOperationsLabourModel(std::optional<QByteArray> logo,
                                                                          QString companyName, ProjectLabourModel model,
                                                                          Project project, QList<QDate> weeks,
                                                                          std::optional<QDate> issued) {
    // Must finish before document() is called, which needs the fonts to be loaded.
    co_await pellorinPdfTheme();
    // Drawn here, on the UI thread, before the build moves to its worker.
    const QByteArray drawnLogo = logo && !logo->isEmpty() ? *logo : PellorinLogo::reportPng();
    pdfkit::Document doc =
        document(drawnLogo, companyName, model, project, weeks, issued.value_or(QDate::currentDate()));
    co_return co_await pdfkit::buildPdf(std::move(doc));
}

QCoro::Task<LabourModelPdfService::Shared>
LabourModelPdfService::shareOperationsLabourModel(SaveLocationChooser choose, std::optional<QByteArray> logo,
                                                  QString companyName, ProjectLabourModel model, Project project,
                                                  QList<QDate> weeks) {
    // Taken before `project` is moved into the build below; afterwards its name could be empty.
    const QString fileName = shareFileName(project.projectName);
    Shared shared;
    // No issue date is passed, so a shared document carries the current date.
    shared.bytes = co_await buildOperationsLabourModel(std::move(logo), std::move(companyName), std::move(model),
                                                       std::move(project), std::move(weeks));
    // The bytes are kept in the result whether or not the user goes through with the save, so a
    // cancelled save still returns the document.
    shared.written = co_await PdfOutput::sharePdf(std::move(choose), shared.bytes, fileName);
    co_return shared;
}

QString LabourModelPdfService::shareFileName(const QString &projectName) {
    // Lower case, each run of characters other than a-z and 0-9 one "-", none at either end.
    static const QRegularExpression separators(QStringLiteral("[^a-z0-9]+"));
    // Lower case must come first, since the pattern keeps only a-z: "Kings Road" would otherwise
    // become "-ings-oad".
    QString safe = projectName.trimmed().toLower();
    // " Kings Road (Phase 2) " is by now "kings road (phase 2)" and becomes "kings-road-phase-2-";
    // the loops below take off the dash at the end.
    safe.replace(separators, QStringLiteral("-"));
    while (safe.startsWith(u'-')) {
        safe.remove(0, 1);
    }
    while (safe.endsWith(u'-')) {
        safe.chop(1);
    }
    // Reached when the name has no a-z or 0-9 at all, such as "---" or a name wholly in another
    // script.
    if (safe.isEmpty()) {
        safe = QStringLiteral("pellorin");
    }
    return safe + QStringLiteral("-operational-labour-model.pdf");
}

} // namespace pellorin::labour
