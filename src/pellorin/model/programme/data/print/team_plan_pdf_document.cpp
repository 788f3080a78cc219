/*
 * Lays out the week's Team Plan: a summary strip, a card for each project and, when anyone is
 * unplaced, a section of availability cards on a new page. The entry point at the end first
 * measures how much body height a page leaves, then uses it to choose between placing a pair of
 * cards side by side and running them on at full width. The helpers above it turn the passed data
 * into blocks and keep no state. Days are numbers from 1 to 7 throughout, Monday first, and the
 * day sets, weekend test and column loops all rely on that.
 */
#include "core/theme/master_programme_pdf_palette.h"
#include "model/programme/data/print/master_programme_pdf_frame.h"
#include "model/programme/data/print/company_planning_pdf_service.h"
#include "pdfkit/pdfkit.h"

#include <QSet>

#include <algorithm>

// The Team Plan document: one flowing A4 portrait document of the week's totals, its project cards
// in pairs and the people who still need attention.

namespace pellorin {

namespace {

namespace pk = pdfkit;
namespace pal = masterprogrammepdfpalette;
using mpdf::colour;

constexpr qreal tpdocRowHeight = 14;
constexpr qreal tpdocCardGap = 6;
// Cards are set two to a row, so a full group is 18 rows.
constexpr int tpdocUnplacedPerGroup = 36;
const QString tpdocTitle = QStringLiteral("Team Plan");
// Indexed from 0 while days count from 1, so readers use day - 1; the initials below follow the
// same order.
const QString tpdocDayNames[7] = {QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"),
                                  QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat"),
                                  QStringLiteral("Sun")};
const QString tpdocDayInitials = QStringLiteral("MTWTFSS");

bool tpdocWeekend(int day) { return day >= 6; }

// Site managers come first, and this order is the order of the card's rows. The lists are simply
// joined, so a person in both appears twice and is counted twice on the card.
QList<TeamSheetPdfOperative> tpdocPeople(const TeamSheetPdfProject &project) {
    return project.siteManagers + project.operatives;
}

// Only exactly one takes the singular: 0 gives "0 people", 1 gives "1 person".
QString tpdocCount(qsizetype count, const QString &one, const QString &many) {
    return QString::number(count) + u' ' + (count == 1 ? one : many);
}

// Without a width the chip is left to the space its container gives it, as in the day cells. The
// code key passes a width so that its chips match each other.
pk::Block tpdocChip(const QString &text, QRgb ground, QRgb ink, qreal size, qreal height, std::optional<qreal> width) {
    pk::BoxStyle style = pk::BoxStyle().withBackground(colour(ground)).withHeight(height);
    style.radius = 2;
    style.width = width;
    return pk::box(pk::column({pk::text(text, pk::TextStyle{size, true, colour(ink), pk::TextAlign::Center})},
                              pk::FlexOptions{pk::MainAlign::Center, pk::CrossAlign::Stretch, 0}),
                   style);
}

// A cell ground with a 1.4-point inset around its coded box.
pk::Block tpdocInset(pk::Block chip, QRgb ground, qreal height) {
    // The padding lies inside the given height: a 14-point cell holds an 11.2-point chip, and a
    // 10-point cell one of 7.2. A caller that changes the cell height has to change the chip
    // height with it.
    pk::BoxStyle style = pk::BoxStyle().withBackground(colour(ground)).withHeight(height).withPadding(1.4);
    return pk::box(std::move(chip), style);
}

// The fixed width keeps the five figures evenly spaced. With their gaps they take 5 × 64 + 4 × 5 +
// 7 = 347 points, and the shift standards get the rest of the strip.
pk::Block tpdocMetric(const QString &caption, const QString &value, QRgb accent) {
    return pk::box(
        pk::row({pk::box(pk::Block(), pk::BoxStyle().withBackground(colour(accent)).withWidth(3).withHeight(21)),
                 pk::hspace(5),
                 pk::expanded(pk::column({pk::text(caption, pk::TextStyle{4.5, false, colour(pal::mutedInk)}),
                                          pk::text(value, pk::TextStyle{10, true, colour(pal::ink)})}))},
                pk::FlexOptions{pk::MainAlign::Start, pk::CrossAlign::Center, 0}),
        pk::BoxStyle().withWidth(64));
}

pk::Block tpdocSummary(const TeamSheetPdfDocument &document) {
    // People are told apart by name alone, so two different people with the same name count as
    // one.
    QSet<QString> names;
    int shifts = 0;
    int nights = 0;
    for (const TeamSheetPdfProject &project : document.projects) {
        for (const TeamSheetPdfOperative &person : tpdocPeople(project)) {
            // Trimming and lower-casing make "Sam " and "sam" the same person across projects. A
            // blank name is left out of the people count, but its shifts below still count.
            const QString name = person.name.trimmed().toLower();
            if (!name.isEmpty()) {
                names.insert(name);
            }
            // Shifts add up per project: someone on two sites on the same day counts as one person
            // and two shifts. Nights are a separate figure and are not added to the shift total.
            shifts += person.days.size();
            nights += person.nightDays.size();
        }
    }
    const pk::Block standards = pk::column({
        pk::text(QStringLiteral("SHIFT STANDARDS"), pk::TextStyle{5.5, true, colour(pal::mutedInk)}),
        pk::text(QStringLiteral("D  ") + mpdf::pdfSafe(document.dayHours), pk::TextStyle{6, true, colour(pal::ink)}),
        pk::text(QStringLiteral("N  ") + mpdf::pdfSafe(document.nightHours), pk::TextStyle{6, false, colour(pal::ink)}),
    });
    pk::BoxStyle style = pk::BoxStyle().withBackground(colour(pal::summaryTint)).withPadding(6);
    style.radius = 4;
    return pk::box(
        pk::row({tpdocMetric(QStringLiteral("LIVE SITES"), QString::number(document.projects.size()), pal::liveSites),
                 pk::hspace(5),
                 tpdocMetric(QStringLiteral("PEOPLE DEPLOYED"), QString::number(names.size()), pal::peopleDeployed),
                 pk::hspace(5),
                 tpdocMetric(QStringLiteral("SHIFTS PLANNED"), QString::number(shifts), pal::shiftsPlanned),
                 pk::hspace(5), tpdocMetric(QStringLiteral("NIGHT SHIFTS"), QString::number(nights), pal::nightShifts),
                 pk::hspace(5),
                 tpdocMetric(QStringLiteral("REQUIRING REVIEW"), QString::number(document.unplaced.size()),
                             pal::requiringReview),
                 pk::hspace(7), pk::expanded(standards)},
                pk::FlexOptions{pk::MainAlign::Start, pk::CrossAlign::Center, 0}),
        style);
}

// The note takes the remaining width and is aligned right, so it ends at the page's edge whatever
// the title's length.
pk::Block tpdocSectionTitle(const QString &title, const QString &note) {
    return pk::row(
        {pk::box(pk::Block(), pk::BoxStyle().withBackground(colour(pal::liveSites)).withWidth(3).withHeight(13)),
         pk::hspace(5), pk::text(title, pk::TextStyle{7, true, colour(pal::ink)}),
         pk::expanded(pk::text(note, pk::TextStyle{6, false, colour(pal::mutedInk), pk::TextAlign::Right}))},
        pk::FlexOptions{pk::MainAlign::Start, pk::CrossAlign::Center, 0});
}

QString tpdocShiftLabel(const TeamSheetPdfOperative &person) {
    if (person.nightDays.isEmpty()) {
        return QStringLiteral("Days");
    }
    // "Nights" needs every working day to be a night as well. Days 1, 2, 3 with night 3 give "Days
    // / nights"; with nights 1, 2, 3 they give "Nights".
    return person.days.isSubsetOf(person.nightDays) ? QStringLiteral("Nights") : QStringLiteral("Days / nights");
}

// Fixed height and a two-line limit keep rows even: two lines at size 5 take 10 of the 14 points
// before line spacing. The text goes through pdfSafe here, so callers pass it raw.
pk::TableCell tpdocTextCell(const QString &text, bool bold, pk::TextAlign align = pk::TextAlign::Left) {
    pk::BoxStyle box = pk::BoxStyle().withHeight(tpdocRowHeight);
    box.padding = QMarginsF(2, 0, 2, 0);
    return pk::TableCell(pk::box(
        pk::column({pk::text(mpdf::pdfSafe(text), pk::TextStyle{5, bold, colour(pal::ink), align}.withMaxLines(2))},
                   pk::FlexOptions{pk::MainAlign::Center, pk::CrossAlign::Stretch, 0}),
        box));
}

pk::TableCell tpdocDayCell(const TeamSheetPdfOperative &person, int day) {
    const QRgb ground = tpdocWeekend(day) ? pal::weekendGround : pal::paper;
    const bool working = person.days.contains(day);
    const bool night = person.nightDays.contains(day);
    // A day without an entry counts as one allocation, so only days with several need recording.
    const int count = person.allocationCounts.value(day, 1);
    pk::Block chip;
    // Several allocations are tested before nights, since the split code carries the shift letter
    // itself: two allocations on a night print "SP N2", on a day "SP D2". The longer code is set
    // at size 4 instead of 5.
    if (working && count >= 2) {
        chip = tpdocChip(QStringLiteral("SP ") + (night ? u'N' : u'D') + QString::number(count), pal::liveSites,
                         pal::reverseInk, 4, tpdocRowHeight - 2.8, std::nullopt);
    } else if (working && night) {
        chip = tpdocChip(QStringLiteral("N"), pal::nightShift, pal::reverseInk, 5, tpdocRowHeight - 2.8, std::nullopt);
    } else if (working) {
        chip = tpdocChip(QStringLiteral("D"), pal::dayShift, pal::reverseInk, 5, tpdocRowHeight - 2.8, std::nullopt);
    } else {
        // A day not in the person's working days prints a dash, whatever the night set or the
        // counts hold for it. The box has no ground of its own, so the weekend or paper shade
        // shows through.
        pk::BoxStyle style = pk::BoxStyle().withHeight(tpdocRowHeight - 2.8);
        chip = pk::box(pk::column({pk::text(QStringLiteral("-"),
                                            pk::TextStyle{5, false, colour(pal::ink), pk::TextAlign::Center})},
                                  pk::FlexOptions{pk::MainAlign::Center, pk::CrossAlign::Stretch, 0}),
                       style);
    }
    return pk::TableCell(tpdocInset(chip, ground, tpdocRowHeight));
}

// A card is one table whose heading rows (the project's strip and the column heads) repeat on every
// page it runs onto; rows stay whole.
pk::Block tpdocProjectCard(const TeamSheetPdfProject &project) {
    // The same joined list feeds the head count in the strip and the rows, so the two agree.
    const QList<TeamSheetPdfOperative> people = tpdocPeople(project);
    pk::Table table;
    table.style = pk::TableStyle::ruled(0.45, colour(pal::rule));
    table.style.cellPadding = QMarginsF();
    table.style.zebra = {colour(pal::paper), colour(pal::zebra)};
    // Columns are shares of the card's width, not points, because a card is drawn both at half
    // width in a pair and at full width when it runs on. The shares sum to 1.15 + 1.8 + 0.72 + 7 ×
    // 0.52 = 7.31, so the name column gets about a quarter.
    table.columns = {pk::TableColumn::flex(1.15), pk::TableColumn::flex(1.8), pk::TableColumn::flex(0.72)};
    for (int day = 1; day <= 7; ++day) {
        table.columns.append(pk::TableColumn::flex(0.52, pk::TextAlign::Center));
    }

    // An address of spaces only counts as missing.
    const QString address =
        project.siteAddress.trimmed().isEmpty() ? QStringLiteral("Site address not recorded") : project.siteAddress;
    pk::BoxStyle pill = pk::BoxStyle().withBackground(colour(pal::liveSites));
    pill.radius = 4;
    pill.padding = QMarginsF(5, 2, 5, 2);
    // Name and address are held to one line each and take what the count pill leaves, so a long
    // project name neither heightens the strip nor pushes the pill out.
    const pk::Block strip =
        pk::box(pk::row({pk::expanded(pk::column({
                             pk::text(mpdf::pdfSafe(project.projectName),
                                      pk::TextStyle{7, true, colour(pal::reverseInk)}.withMaxLines(1)),
                             pk::text(mpdf::pdfSafe(QStringLiteral("Job no. ") + mpdf::value(project.jobNumber) +
                                                    QStringLiteral(" | ") + address),
                                      pk::TextStyle{5, false, colour(pal::cardSubtitle)}.withMaxLines(1)),
                         })),
                         pk::hspace(4),
                         pk::box(pk::text(tpdocCount(people.size(), QStringLiteral("person"), QStringLiteral("people")),
                                          pk::TextStyle{5, true, colour(pal::reverseInk)}),
                                 pill)},
                        pk::FlexOptions{pk::MainAlign::Start, pk::CrossAlign::Center, 0}),
                pk::BoxStyle().withPadding(5));
    // The span covers the three text columns and seven days. Adding or removing a column means
    // changing it too.
    table.headerRows.append(pk::TableRow({pk::TableCell(strip).withSpan(10)}).withBackground(colour(pal::headerBand)));

    pk::TableRow heads;
    heads.cells << tpdocTextCell(QStringLiteral("Job / trade"), true) << tpdocTextCell(QStringLiteral("Name"), true)
                << tpdocTextCell(QStringLiteral("Pattern"), true);
    for (int day = 1; day <= 7; ++day) {
        pk::TableCell cell = tpdocTextCell(tpdocDayNames[day - 1], true, pk::TextAlign::Center);
        // The weekend shade is set on the cell itself, so it stands out from the shade given to
        // the whole heading row below.
        heads.cells.append(tpdocWeekend(day) ? cell.withBackground(colour(pal::weekendHead)) : cell);
    }
    table.headerRows.append(heads.withBackground(colour(pal::frameShade)));

    // A project without people keeps one placeholder row with all ten cells, which is why the
    // height estimate counts at least one row.
    if (people.isEmpty()) {
        pk::TableRow none;
        none.cells << tpdocTextCell(QStringLiteral("-"), false)
                   << tpdocTextCell(QStringLiteral("No operatives allocated"), true)
                   << tpdocTextCell(QStringLiteral("-"), false);
        for (int day = 1; day <= 7; ++day) {
            none.cells.append(tpdocTextCell(QStringLiteral("-"), false, pk::TextAlign::Center));
        }
        table.rows.append(none);
    }
    for (const TeamSheetPdfOperative &person : people) {
        pk::TableRow line;
        line.cells << tpdocTextCell(person.trade, true) << tpdocTextCell(person.name, true)
                   << tpdocTextCell(tpdocShiftLabel(person), false);
        for (int day = 1; day <= 7; ++day) {
            line.cells.append(tpdocDayCell(person, day));
        }
        table.rows.append(line);
    }
    return pk::table(std::move(table));
}

// Estimated without layout: 39 for the headings and 13 a person. An empty card and a card with one
// person both give 52, ten people give 169. The result decides whether a pair is set side by side
// and how much room is asked for it.
qreal tpdocCardMinimumHeight(const TeamSheetPdfProject &project) {
    return 39 + 13 * std::max<qsizetype>(1, project.siteManagers.size() + project.operatives.size());
}

pk::Block tpdocLegendChip(const QString &code, const QString &label, QRgb ground, QRgb ink) {
    return pk::row({tpdocChip(code, ground, ink, 5, 10, 16), pk::hspace(3),
                    pk::text(label, pk::TextStyle{5.5, false, colour(pal::ink)})},
                   pk::FlexOptions{pk::MainAlign::Start, pk::CrossAlign::Center, 0});
}

// The codes and colours here repeat those picked in tpdocCodeCell, so a change to one has to be
// made in the other.
pk::Block tpdocCodeKey() {
    pk::BoxStyle style = pk::BoxStyle().withBorder(pk::Border{0.6, colour(pal::frameBorder)}).withPadding(5);
    style.radius = 4;
    return pk::box(
        pk::row(
            {pk::text(QStringLiteral("CODE KEY"), pk::TextStyle{6, true, colour(pal::ink)}), pk::hspace(9),
             tpdocLegendChip(QStringLiteral("TP"), QStringLiteral("To place"), pal::toPlace, pal::ink), pk::hspace(9),
             tpdocLegendChip(QStringLiteral("TR"), QStringLiteral("Training"), pal::training, pal::reverseInk),
             pk::hspace(9),
             tpdocLegendChip(QStringLiteral("AL"), QStringLiteral("Annual leave"), pal::annualLeave, pal::reverseInk),
             pk::hspace(9),
             tpdocLegendChip(QStringLiteral("SL"), QStringLiteral("Sick leave"), pal::sickLeave, pal::reverseInk),
             pk::expanded(pk::text(QStringLiteral("Review exceptions before issue"),
                                   pk::TextStyle{5.5, false, colour(pal::mutedInk), pk::TextAlign::Right}))},
            pk::FlexOptions{pk::MainAlign::Start, pk::CrossAlign::Center, 0}),
        style);
}

// Lists every kind of day the person has, so days to place together with leave give "To place /
// Annual leave". With all four sets empty it reads "No free days".
QString tpdocUnplacedStatus(const TeamSheetPdfUnplaced &person) {
    QStringList parts;
    if (!person.daysToPlace.isEmpty()) {
        parts << QStringLiteral("To place");
    }
    if (!person.trainingDays.isEmpty()) {
        parts << QStringLiteral("Training");
    }
    if (!person.leaveDays.isEmpty()) {
        parts << QStringLiteral("Annual leave");
    }
    if (!person.sickDays.isEmpty()) {
        parts << QStringLiteral("Sick leave");
    }
    return parts.isEmpty() ? QStringLiteral("No free days") : parts.join(QStringLiteral(" / "));
}

pk::Block tpdocCodeCell(const TeamSheetPdfUnplaced &person, int day) {
    const QRgb ground = tpdocWeekend(day) ? pal::weekendGround : pal::paper;
    QString code = QStringLiteral("-");
    QRgb box = ground;
    QRgb ink = pal::ink;
    // A day shows a single code even if it is in several sets: leave wins over sick leave, then
    // training, then a day still to place. A day both on leave and to place therefore prints AL,
    // though the status line names both.
    if (person.leaveDays.contains(day)) {
        code = QStringLiteral("AL"), box = pal::annualLeave, ink = pal::reverseInk;
    } else if (person.sickDays.contains(day)) {
        code = QStringLiteral("SL"), box = pal::sickLeave, ink = pal::reverseInk;
    } else if (person.trainingDays.contains(day)) {
        code = QStringLiteral("TR"), box = pal::training, ink = pal::reverseInk;
    } else if (person.daysToPlace.contains(day)) {
        // The ink stays dark on this ground, as in the code key; the other three codes switch to
        // the reverse ink.
        code = QStringLiteral("TP"), box = pal::toPlace;
    }
    return tpdocInset(tpdocChip(code, box, ink, 5, 10 - 2.8, std::nullopt), ground, 10);
}

// The seven day columns take 7 × (1.5 + 16) = 122.5 points, and the name and status share what is
// left, each cut to one line so that they fit the fixed card height.
pk::Block tpdocAvailabilityCard(const TeamSheetPdfUnplaced &person) {
    QList<pk::Block> parts{pk::expanded(
        pk::column({pk::text(mpdf::pdfSafe(person.name), pk::TextStyle{5.8, true, colour(pal::ink)}.withMaxLines(1)),
                    pk::text(mpdf::pdfSafe(tpdocUnplacedStatus(person)),
                             pk::TextStyle{4.7, false, colour(pal::mutedInk)}.withMaxLines(1))}))};
    for (int day = 1; day <= 7; ++day) {
        parts << pk::hspace(1.5)
              << pk::box(pk::column({pk::text(tpdocDayInitials.at(day - 1),
                                              pk::TextStyle{4, false, colour(pal::mutedInk), pk::TextAlign::Center}),
                                     tpdocCodeCell(person, day)}),
                         pk::BoxStyle().withWidth(16));
    }
    pk::BoxStyle style = pk::BoxStyle()
                             .withBackground(colour(pal::paper))
                             .withBorder(pk::Border{0.6, colour(pal::frameBorder)})
                             .withHeight(24);
    // Replaces the uniform padding with 2 points above and below, leaving 20 of the 24 points for
    // the day initial and its 10-point code cell.
    style.radius = 4;
    style.padding = QMarginsF(4, 2, 4, 2);
    return pk::box(pk::row(parts, pk::FlexOptions{pk::MainAlign::Start, pk::CrossAlign::Center, 0}), style);
}

// A missing right card becomes an empty block that still takes its half, so a lone last card keeps
// the width of the others instead of stretching across the page. Both sides start at the top, so
// cards of unequal length line up by their headings.
pk::Block tpdocPair(pk::Block left, std::optional<pk::Block> right, qreal gap) {
    return pk::row({pk::expanded(std::move(left)), pk::hspace(gap), pk::expanded(right.value_or(pk::Block()))},
                   pk::FlexOptions{pk::MainAlign::Start, pk::CrossAlign::Start, 0});
}

} // namespace

// Expects weekStart to be the Monday of the week, since day 1 is headed "Mon"; the printed period
// ends six days later.
pdfkit::Document MasterProgrammePdfService::teamSheetDocument(const QByteArray &logo,
                                                              const TeamSheetPdfDocument &document) const {
    const pk::PageFormat format = mpdf::portraitPage();
    const QDate weekStart = document.weekStart;
    const QDate weekEnd = weekStart.addDays(6);
    const mpdf::TitleBlock block{logo, tpdocTitle, document.companyName,
                                 QStringLiteral("Weekly labour, shifts and availability | ") +
                                     weekStart.toString(QStringLiteral("dd MMM")) + QStringLiteral(" - ") +
                                     weekEnd.toString(QStringLiteral("dd MMM yyyy")),
                                 today()};
    pk::Document doc;
    doc.format = format;
    doc.title = tpdocTitle;
    doc.header = [block](const pk::PageInfo &info) { return mpdf::header(block, info); };
    doc.headerSpacing = 6;
    // The title is a namespace constant that outlives the document, so it needs no capture. The
    // header's block is a local and is copied into its callback.
    doc.footer = [](const pk::PageInfo &) { return mpdf::footer(tpdocTitle); };
    doc.footerSpacing = 6;

    // The height a page leaves for the body, to know a pair of cards that no page can hold.
    pk::Measurer measurer;
    // Both spacings have to be set before this point because they are subtracted here. The header
    // is measured once with a default PageInfo, so the result holds for every page only while its
    // height does not depend on the page number.
    const qreal bodyHeight = format.size.height() - format.margins.top() - format.margins.bottom() -
                             measurer.blockSize(mpdf::header(block, pk::PageInfo{}), format.contentWidth()).height() -
                             measurer.blockSize(mpdf::footer(tpdocTitle), format.contentWidth()).height() -
                             doc.headerSpacing - doc.footerSpacing;

    // Blocks are added in print order, and the break requests among them act on whatever has been
    // placed before them.
    QList<pk::Block> &body = doc.body;
    body << tpdocSummary(document) << pk::vspace(6);
    const qsizetype projects = document.projects.size();
    body << tpdocSectionTitle(QStringLiteral("PROJECT ALLOCATIONS"),
                              projects == 0 ? QStringLiteral("No sites scheduled this week")
                                            : tpdocCount(projects, QStringLiteral("site"), QStringLiteral("sites")) +
                                                  QStringLiteral(" scheduled"))
         << pk::vspace(4);
    // Kept in a named list because the loop finds the last pair by comparing addresses. Looping
    // over copies or calling chunks again would make that comparison fail, and the last pair would
    // get its gap after all.
    const QList<QList<TeamSheetPdfProject>> pairs = mpdf::chunks(document.projects, 2);
    for (const QList<TeamSheetPdfProject> &pair : pairs) {
        // No gap after the last pair: a gap at the foot of a full page would open an empty one.
        const qreal gap = &pair == &pairs.last() ? 0 : tpdocCardGap;
        // The taller card decides for both: with 3 and 8 people the estimates are 78 and 143, so
        // the pair needs 143.
        qreal needed = 0;
        for (const TeamSheetPdfProject &project : pair) {
            needed = std::max(needed, tpdocCardMinimumHeight(project));
        }
        // The break request keeps the pair together by moving it to the next page when the current
        // one lacks the room. That helps only if a whole page is high enough, hence the test
        // against the body height first.
        if (needed <= bodyHeight) {
            body << pk::pageBreakUnlessRoom(needed)
                 << tpdocPair(tpdocProjectCard(pair.first()),
                              pair.size() > 1 ? std::optional(tpdocProjectCard(pair.at(1))) : std::nullopt,
                              tpdocCardGap)
                 << pk::vspace(gap);
            // Skips the full-width layout below, which would otherwise print the same cards a
            // second time.
            continue;
        }
        // No page holds this pair: it starts on a fresh page and each card runs on over the pages
        // at full width, its strip and column heads repeated.
        body << pk::pageBreakUnlessRoom(bodyHeight - 1);
        // Cards follow one another here, so the normal gap goes between them, and only the last
        // one takes the pair's own gap, which is 0 at the end of the list.
        for (const TeamSheetPdfProject &project : pair) {
            body << tpdocProjectCard(project) << pk::vspace(&project == &pair.last() ? gap : tpdocCardGap);
        }
    }
    // The loop above added nothing in this case, so the notice stands in the place of the cards.
    if (projects == 0) {
        pk::BoxStyle style = pk::BoxStyle().withBorder(pk::Border{0.6, colour(pal::frameBorder)}).withPadding(10);
        style.radius = 4;
        body << pk::box(pk::text(QStringLiteral("No live projects fall within this week."),
                                 pk::TextStyle{10, true, colour(pal::ink)}),
                        style);
    }
    // The break belongs to this condition: with nobody unplaced, an unconditional one would leave
    // an empty page at the end.
    if (!document.unplaced.isEmpty()) {
        body << pk::pageBreak()
             << tpdocSectionTitle(
                    QStringLiteral("AVAILABILITY AND EXCEPTIONS"),
                    tpdocCount(document.unplaced.size(), QStringLiteral("person"), QStringLiteral("people")) +
                        QStringLiteral(" requiring review"))
             << pk::vspace(4) << tpdocCodeKey() << pk::vspace(4);
        // Named for the same reason as the project pairs: the gap between groups depends on the
        // address of the last one.
        const QList<QList<TeamSheetPdfUnplaced>> groups = mpdf::chunks(document.unplaced, tpdocUnplacedPerGroup);
        for (const QList<TeamSheetPdfUnplaced> &group : groups) {
            // Asks for the group's whole height so that it starts where it fits. Adding 1 before
            // the integer division rounds an odd count up: 5 people make 3 rows, 3 × 27 + 20 =
            // 101, and a full group of 36 asks for 18 × 27 + 20 = 506. The 27 is a 24-point card
            // and the 3-point gap under it, so it has to change with either.
            body << pk::pageBreakUnlessRoom(static_cast<qreal>((group.size() + 1) / 2) * 27 + 20);
            for (const QList<TeamSheetPdfUnplaced> &pair : mpdf::chunks(group, 2)) {
                body << tpdocPair(tpdocAvailabilityCard(pair.first()),
                                  pair.size() > 1 ? std::optional(tpdocAvailabilityCard(pair.at(1))) : std::nullopt, 5)
                     << pk::vspace(3);
            }
            // Extra space goes only between groups, on top of the gap under each row of cards.
            if (&group != &groups.last()) {
                body << pk::vspace(5);
            }
        }
    }
    return doc;
}

} // namespace pellorin
