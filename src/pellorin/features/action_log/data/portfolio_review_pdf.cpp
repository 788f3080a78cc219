/*
 * Lays out the portfolio review as a PDF register, with an optional section that lists the
 * outstanding actions by person. The document step puts each group's live rows before its closed
 * ones, sorts the groups, indexes the actions by row id and then flattens everything into one list
 * of register rows. Headings are not rows of their own: each row carries the bands to be drawn
 * before it. The section by person is built last, because it refers to register rows by their
 * number. The asynchronous entry point waits for the PDF theme before it lays anything out.
 */
#include "features/action_log/data/portfolio_review_pdf.h"

#include "core/values/date_forms.h"
#include "core/errors/app_error.h"
#include "core/pdf/pdf_output.h"
#include "core/values/en_gb_format.h"
#include "features/action_log/domain/lead_actions.h"
#include "features/action_log/domain/meeting_actions.h"
#include "model/records/data/design_register_pdf_layout.h"

#include <QHash>

#include <algorithm>

namespace pellorin::action_log {

namespace {

// The one test for closed rows: it splits a group's rows, picks the column band, adds the closing
// text and keeps rows out of the section by person, so these four agree.
bool closedRow(const DesignRecord &row) { return closedDesignStatus(designstatus::name(row.status)); }

// What the report looks up once over all groups.
struct PortfolioLookups {
    QHash<QString, QString> sections;      // action row id -> section
    QHash<QString, QString> statusTexts;   // action row id -> status, " - Overdue" when overdue
    QHash<QString, QString> reviewNotes;   // action row id -> programme-review details
    QHash<QString, ActionClosure> closing; // row id -> closing, a later group's winning
};

// The keys are row ids made from the action ids, and the register looks them up by record id; a
// record that did not come from an action finds nothing and falls back to its own kind and status.
// Where an id occurs twice, the later entry replaces the earlier one.
PortfolioLookups portfolioLookups(const QList<DesignActionGroup> &groups, const QDate &today) {
    PortfolioLookups lookups;
    for (const DesignActionGroup &group : groups) {
        for (const ProjectActionItem &action : group.actions) {
            const QString id = log_types::actionRowId(action.id);
            lookups.sections.insert(id, meetingActionSection(action));
            lookups.statusTexts.insert(id, meetingActionStatus(action) +
                                               (action.isOverdue(today) ? QStringLiteral(" - Overdue") : QString()));
            // Only actions with the programme-review tag get a note. Missing details are stored as
            // empty text, which the update cell treats as no note.
            if (action.tags.contains(meeting_actions::programmeReviewTag)) {
                lookups.reviewNotes.insert(id, action.details.value_or(QString()));
            }
        }
        for (auto it = group.closings.constBegin(); it != group.closings.constEnd(); ++it) {
            lookups.closing.insert(it.key(), it.value());
        }
    }
    return lookups;
}

pdfkit::TextStyle pdfStyle(qreal size, bool bold, QColor colour) {
    pdfkit::TextStyle s;
    s.size = size;
    s.bold = bold;
    s.colour = std::move(colour);
    return s;
}

// An owner of spaces alone counts as unassigned. Sorting, grouping and the heading in the section
// by person all use this name, so blank owners end up in one group.
QString personOf(const DesignRecord &row) {
    const QString owner = row.owner.trimmed();
    return owner.isEmpty() ? QStringLiteral("Unassigned") : owner;
}

QString percentagePoints(double value) { return QString::number(value, 'f', 1); }

// The band always has seven cells, the same number as the column titles. With a summary there are
// four cells, two more when the viewer may see commercial figures, and one for the variance or a
// message; the rest is padded. A viewer without commercial access thus has 4 + 1 cells and two
// blanks.
designpdf::Band projectBand(const DesignActionGroup &group) {
    designpdf::Band band;
    band.colour = designpdf::colours::navy;
    band.cells = {QString(), group.project.projectName};
    if (!group.summary) {
        while (band.cells.size() < 7) {
            band.cells << QString();
        }
        return band;
    }
    const ActionProjectSummary &summary = *group.summary;
    band.cells << QStringLiteral("Programme planned\n") + ActionProjectSummary::percentage(summary.planned)
               << QStringLiteral("Programme actual\n") + ActionProjectSummary::percentage(summary.actual);
    if (summary.canViewCommercial) {
        band.cells << QStringLiteral("Proposed margin\n") + ActionProjectSummary::percentage(summary.proposedMargin)
                   << QStringLiteral("Forecast margin\n") + ActionProjectSummary::percentage(summary.forecastMargin);
    }
    // Unavailable figures take precedence over a variance. The variance itself needs both margins
    // and the right to see them; otherwise the cell stays blank, so that a missing margin is not
    // counted as zero.
    if (summary.commercialUnavailable) {
        band.cells << QStringLiteral("Financial information unavailable");
    } else if (summary.canViewCommercial && summary.proposedMargin && summary.forecastMargin) {
        // The sign becomes a word and the figure is printed without it: a proposed margin of 8.0
        // and a forecast of 6.5 give -1.5, shown as "1.5 percentage points below". Equal margins
        // read as "0.0 percentage points ahead". The word follows the unrounded difference, so
        // -0.04 still reads "below" beside 0.0.
        const double variance = *summary.forecastMargin - *summary.proposedMargin;
        band.cells << QStringLiteral("Margin variance\n") + percentagePoints(std::abs(variance)) +
                          QStringLiteral(" percentage points ") +
                          (variance >= 0 ? QStringLiteral("ahead") : QStringLiteral("below"));
    } else {
        band.cells << QString();
    }
    while (band.cells.size() < 7) {
        band.cells << QString();
    }
    return band;
}

// Stands before the first row of a project and again where its rows turn from live to closed, so
// the second title tells the reader which part follows.
designpdf::Band columnBand(bool closed) {
    designpdf::Band band;
    band.colour = designpdf::colours::grey;
    band.cells = {QStringLiteral("NO."),
                  (closed ? QStringLiteral("COMPLETED / CLOSE-OUT REVIEW") : QStringLiteral("LIVE ACTIONS")) +
                      QStringLiteral("\nACTION / SECTION / STAGE"),
                  QStringLiteral("ASSIGNED TO"),
                  QStringLiteral("REFERENCE / REV."),
                  QStringLiteral("DUE"),
                  QStringLiteral("STATUS"),
                  QStringLiteral("CURRENT UPDATE")};
    return band;
}

QString titleCell(const DesignRecord &row, const PortfolioLookups &lookups) {
    QString cell = row.title;
    const auto section = lookups.sections.constFind(row.id);
    cell += QLatin1Char('\n') + (section != lookups.sections.constEnd() ? *section : designkind::label(row.kind));
    // The stage is added only to rows without an action section; a row found in the lookup shows
    // its section alone under the title.
    if (section == lookups.sections.constEnd() && row.ribaStage) {
        cell += QLatin1Char('\n') + QStringLiteral("Stage ") + designstage::label(*row.ribaStage);
    }
    return cell;
}

// Puts the text together in a fixed order: the review note, the current update, then the closing
// details of a closed row. The result may be long; the section by person decides from its length
// whether to repeat it or to point to the appendix.
QString fullUpdate(const DesignRecord &row, const PortfolioLookups &lookups) {
    QString text;
    const QString note = lookups.reviewNotes.value(row.id);
    if (!note.isEmpty()) {
        text = note + QStringLiteral("\n\n");
    }
    text += row.currentUpdate;
    if (closedRow(row)) {
        // A closed row without a known closing still gets a closing text, which says that date and
        // person were not recorded.
        const auto closing = lookups.closing.constFind(row.id);
        text += QStringLiteral("\n\n") +
                portfolioClosureText(closing != lookups.closing.constEnd() ? std::optional(*closing) : std::nullopt,
                                     designstatus::label(row.status));
    }
    return text;
}

// Expects the finished register rows, since both the action numbers and the update texts are taken
// from them. Closed rows are left out, and each entry carries its project name because the order
// by person mixes the projects.
QList<pdfkit::Block> peopleSection(const QList<designpdf::RegisterRow> &register_,
                                   const QList<DesignActionGroup> &groups, const PortfolioLookups &lookups,
                                   const QDateTime &now) {
    struct Entry {
        QString project;
        DesignRecord row;
    };
    QList<Entry> entries;
    for (const DesignActionGroup &group : groups) {
        for (const DesignRecord &row : group.records) {
            if (!closedRow(row)) {
                entries << Entry{group.project.projectName, row};
            }
        }
    }
    // Orders by person regardless of case, then dated rows before undated ones, then the earlier
    // date, then the title. For one person, rows due on the 9th, on the 3rd and without a date
    // come out as 3rd, 9th, undated. The sort is stable, so full ties keep the order of the
    // groups.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        const QString left = personOf(a.row).toLower();
        const QString right = personOf(b.row).toLower();
        if (left != right) {
            return left < right;
        }
        if (a.row.dueDate.has_value() != b.row.dueDate.has_value()) {
            return a.row.dueDate.has_value();
        }
        // Past the check above, both rows have a date or neither has. Two missing dates compare
        // equal and skip this branch, so the dates are read only when both exist.
        if (a.row.dueDate != b.row.dueDate) {
            return *a.row.dueDate < *b.row.dueDate;
        }
        return a.row.title < b.row.title;
    });
    QList<pdfkit::Block> blocks{
        pdfkit::text(QStringLiteral("ACTIONS BY PERSON"), pdfStyle(15, true, designpdf::colours::navy)),
        pdfkit::text(QStringLiteral("Outstanding actions in due-date order, matching the selected view."),
                     pdfStyle(9, false, designpdf::colours::grey)),
        pdfkit::vspace(8)};
    if (entries.isEmpty()) {
        blocks << pdfkit::text(QStringLiteral("No outstanding actions in this view."),
                               pdfStyle(10, false, designpdf::colours::navy));
        return blocks;
    }
    // The register's own cell text for a row (a long update points to the appendix).
    QHash<QString, QString> registerUpdates;
    // The number quoted to the reader is the row's place in the register, counted from one: index
    // 11 is action 12. Reordering the register rows after this point would make the references
    // wrong.
    for (qsizetype i = 0; i < register_.size(); ++i) {
        const designpdf::RegisterRow &row = register_.at(i);
        registerUpdates.insert(
            row.record.id,
            designpdf::isLongUpdate(row.fullUpdate)
                ? QStringLiteral("See detailed update for action %1 in ACTION UPDATE DETAILS.").arg(i + 1)
                : row.fullUpdate);
    }
    pdfkit::Table table;
    table.columns = {pdfkit::TableColumn::flex(2.0), pdfkit::TableColumn::flex(3.0), pdfkit::TableColumn::flex(1.0),
                     pdfkit::TableColumn::flex(1.3), pdfkit::TableColumn::flex(3.0)};
    table.style = pdfkit::TableStyle::ruled(0.4, designpdf::colours::rule);
    table.style.text = pdfStyle(8, false, designpdf::colours::navy);
    table.style.headerText = pdfStyle(8, true, QColor::fromRgba(docpalette::reverseInk));
    table.style.headerBackground = designpdf::colours::grey;
    table.headerRows << pdfkit::TableRow(
        QList<pdfkit::TableCell>{"PROJECT", "ACTION", "DUE", "STATUS", "CURRENT UPDATE"});
    const pdfkit::TextStyle bandText = pdfStyle(8, true, QColor::fromRgba(docpalette::reverseInk));
    QString person;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Entry &entry = entries.at(i);
        // A new heading starts when the lower-cased name changes, so two spellings that differ
        // only in case share one heading, written as in the first of their entries. This relies on
        // the sort above having used the same key.
        if (i == 0 || personOf(entry.row).toLower() != person) {
            person = personOf(entry.row).toLower();
            table.rows << pdfkit::TableRow(QList<pdfkit::TableCell>{
                                               pdfkit::TableCell(designpdf::printable(personOf(entry.row)), bandText),
                                               pdfkit::TableCell(QString()).withSpan(4)})
                              .withBackground(designpdf::colours::purple);
        }
        // The colour comes from the record's own status even where the wording is taken from the
        // action lookup.
        const auto [markText, colour] = designpdf::statusCell(entry.row, now);
        const QString status = lookups.statusTexts.value(entry.row.id, markText);
        const QString update = registerUpdates.value(entry.row.id, entry.row.currentUpdate);
        // Each cell's text is cut into pieces, and the entry takes as many table rows as its
        // longest cell has pieces. If the update has three pieces and the other cells one, three
        // rows follow, with the other cells blank in the second and third.
        const QList<QStringList> pieces{
            designpdf::cellPieces(designpdf::printable(entry.project)),
            designpdf::cellPieces(designpdf::printable(entry.row.title)),
            designpdf::cellPieces(entry.row.dueDate ? formatDateNumericFull(*entry.row.dueDate) : QStringLiteral("-")),
            designpdf::cellPieces(designpdf::printable(status)), designpdf::cellPieces(designpdf::printable(update))};
        qsizetype lines = 1;
        for (const QStringList &cell : pieces) {
            lines = std::max(lines, cell.size());
        }
        // The shade depends on the entry and not on the piece, so the rows of a split entry look
        // like one block.
        const QColor background = i % 2 ? designpdf::colours::alternateRow : QColor::fromRgba(docpalette::paper);
        for (qsizetype k = 0; k < lines; ++k) {
            QList<pdfkit::TableCell> cells;
            for (qsizetype column = 0; column < pieces.size(); ++column) {
                const QString piece = k < pieces.at(column).size() ? pieces.at(column).at(k) : QString();
                // Column 3 is the status, the only one set in bold and in the status colour; a
                // change to the column order must move this index too.
                cells << (column == 3 ? pdfkit::TableCell(piece, pdfStyle(8, true, colour)) : pdfkit::TableCell(piece));
            }
            table.rows << pdfkit::TableRow(cells).withBackground(background);
        }
    }
    blocks << pdfkit::table(table);
    return blocks;
}

} // namespace

// A recorded closing shows its time to the minute, any other only its day. The closing update is
// left out when the comment is empty.
QString portfolioClosureText(const std::optional<ActionClosure> &closing, const QString &statusLabel) {
    if (!closing) {
        return QStringLiteral("Completion date / person: not recorded");
    }
    const QString when = closing->recorded ? formatDateTimePattern(closing->closedAt, u"dd MMM yyyy HH:mm")
                                           : formatDateMediumPadded(closing->closedAt.date());
    QString text = QStringLiteral("Closed: ") + when + QStringLiteral("\nBy: ") + closing->closedBy +
                   QStringLiteral("\nWas: ") + closing->previousStatus + QStringLiteral(" | Now: ") + statusLabel;
    if (!closing->comment.isEmpty()) {
        text += QStringLiteral("\nClosing update: ") + closing->comment;
    }
    return text;
}

pdfkit::Document PortfolioReviewPdf::document(const ProgrammeTitleDefaults &titleDefaults,
                                              QList<DesignActionGroup> groups, bool actionsByPerson,
                                              const std::optional<QString> &viewLabel, const QDateTime &now) {
    if (groups.isEmpty()) {
        throw AppError(QStringLiteral("No actions to export"));
    }
    for (DesignActionGroup &group : groups) {
        // The phase is read and fixed before the rows are filtered and reordered, so that the sort
        // and the bands below work with the phase the group came with.
        const QString phase = group.phase();
        QList<DesignRecord> live;
        QList<DesignRecord> closed;
        for (const DesignRecord &row : visibleDesignActions(group.records)) {
            (closedRow(row) ? closed : live) << row;
        }
        // With live rows first, a project changes from live to closed at most once and needs no
        // more than two column bands. The order within each part is kept.
        group.records = live + closed;
        group.explicitPhase = phase;
    }
    // The sort has to come before the lookups, where a later group's entry wins, and before the
    // row loop, which opens a phase band whenever the phase differs from the previous row's.
    // Groups that compare equal keep the caller's order.
    std::stable_sort(groups.begin(), groups.end(), compareActionGroups);
    const PortfolioLookups lookups = portfolioLookups(groups, now.date());

    designpdf::RegisterContent content;
    content.now = now;
    content.reportTitle = QStringLiteral("Portfolio Review & Action Report");
    content.footerTitle = QStringLiteral("Portfolio Review & Actions");
    // The default applies only when no label is given. The text merely describes the view; the
    // rows are not filtered by it here.
    content.projectLine = viewLabel.value_or(QStringLiteral("Overdue + next 14 days | Closures in the last 14 days"));
    content.companyName = titleDefaults.companyName;
    content.viewLine = QStringLiteral("Current register view");
    content.logo = titleDefaults.companyLogoBytes();
    content.titleHeading = QStringLiteral("ACTION / SECTION / STAGE");
    content.recordDetails = false;
    content.columnHeader = false;

    QString previousPhase;
    QString previousProject;
    bool previousClosed = false;
    for (const DesignActionGroup &group : groups) {
        for (const DesignRecord &record : group.records) {
            const bool first = content.rows.isEmpty();
            designpdf::RegisterRow row;
            row.record = record;
            const bool closed = closedRow(record);
            const QString phase = group.phase();
            // Projects are told apart by id, so two projects with the same name still get a band
            // each.
            const bool newProject = first || group.project.id != previousProject;
            if (first || phase != previousPhase) {
                row.bandsBefore << designpdf::Band{phase.toUpper(), designpdf::colours::purple, {}};
            }
            if (newProject) {
                row.bandsBefore << projectBand(group);
            }
            // A project with two live rows and one closed row, coming first in its phase, gets the
            // phase, project and live bands on its first row, none on the second and only the
            // closed band on the third.
            if (newProject || closed != previousClosed) {
                row.bandsBefore << columnBand(closed);
            }
            row.titleCell = titleCell(record, lookups);
            const auto [markText, colour] = designpdf::statusCell(record, now);
            row.statusText = lookups.statusTexts.value(record.id, markText);
            row.statusColour = colour;
            row.fullUpdate = fullUpdate(record, lookups);
            row.projectName = group.project.projectName;
            content.rows << row;
            // These are updated per row and not per group, so a group left without visible rows
            // adds no band and does not affect the next one.
            previousPhase = phase;
            previousProject = group.project.id;
            previousClosed = closed;
        }
    }
    // Runs after the loop because it needs the complete register rows; the page break starts the
    // register on a page of its own.
    if (actionsByPerson) {
        content.beforeTable << peopleSection(content.rows, groups, lookups, now) << pdfkit::pageBreak();
    }
    content.beforeTable << pdfkit::text(QStringLiteral("PHASE & PROJECT REVIEW"),
                                        pdfStyle(15, true, designpdf::colours::navy))
                        << pdfkit::vspace(8);
    return designpdf::registerDocument(content);
}

QCoro::Task<QByteArray> PortfolioReviewPdf::buildGlobal(ProgrammeTitleDefaults titleDefaults,
                                                        QList<DesignActionGroup> groups, bool actionsByPerson,
                                                        std::optional<QString> viewLabel,
                                                        std::optional<QDateTime> now) {
    // Checked here as well, so that an empty export fails before the theme is awaited.
    if (groups.isEmpty()) {
        throw AppError(QStringLiteral("No actions to export"));
    }
    co_await pellorinPdfTheme();
    // The time is settled once and passed on, so overdue marks and status cells throughout the
    // report are judged against the same moment.
    pdfkit::Document doc = document(titleDefaults, std::move(groups), actionsByPerson, viewLabel,
                                    now.value_or(QDateTime::currentDateTime()));
    co_return co_await pdfkit::buildPdf(std::move(doc));
}

} // namespace pellorin::action_log
