/*
 * Turns delay records from three sources into one table of CSV text. Each source has its own row
 * function, which returns a list of finished cells in the order of the column names; only the
 * position ties a value to its heading. Cells are made by registerexport's textCell for words and
 * plainCell for figures, dates, headings and blanks, so the rows need nothing more than joining
 * with commas. The money and date formats are public functions that the cell helpers share.
 */
#include "features/project_events/domain/delay_log_csv.h"

#include "features/project_events/domain/delay_register_rules.h"
#include "model/records/domain/record_text.h"
#include "model/records/domain/register_csv.h"

#include <QStringList>

namespace pellorin::project_events {

namespace log_csv {
namespace {

// The order here is the contract for eventRow, linkedRow and signalRow, which each return 28 cells
// by position. A column added, removed or moved here needs the same change in all three, or the
// later values land under the wrong heading with no compile error.
const QStringList csvHeaders{
    QStringLiteral("Source"),
    QStringLiteral("Reference"),
    QStringLiteral("Title"),
    QStringLiteral("Contract framework"),
    QStringLiteral("Submission type"),
    QStringLiteral("Status"),
    QStringLiteral("Responsible party"),
    QStringLiteral("Contractual risk"),
    QStringLiteral("Event date"),
    QStringLiteral("Notice date"),
    QStringLiteral("Response due"),
    QStringLiteral("Next review"),
    QStringLiteral("Affected activity"),
    QStringLiteral("Days claimed"),
    QStringLiteral("Days assessed"),
    QStringLiteral("Days agreed"),
    QStringLiteral("Time unit"),
    QStringLiteral("Amount claimed"),
    QStringLiteral("Amount assessed"),
    QStringLiteral("Amount agreed"),
    QStringLiteral("Cause"),
    QStringLiteral("Programme impact"),
    QStringLiteral("Current status since EWN"),
    QStringLiteral("Action required"),
    QStringLiteral("Evidence"),
    QStringLiteral("Contract clause reference"),
    QStringLiteral("Commercial note"),
    QStringLiteral("Uploaded correspondence"),
};

// A zero is written as "0", not left blank; a row uses emptyCell where its source has no such
// figure, so the two can be told apart.
QString daysCell(qint64 days) { return registerexport::plainCell(QString::number(days)); }
QString moneyCell(double amount) { return registerexport::plainCell(csvMoney(amount)); }
QString dateCell(const std::optional<QDate> &date) { return registerexport::plainCell(csvDate(date)); }
// Drops the time of day, as the log shows whole days. The explicit optional<QDate> gives both
// branches of the conditional one type; a bare QDate and std::nullopt have none in common.
QString signalDateCell(const std::optional<SignalDate> &date) {
    return dateCell(date ? std::optional<QDate>(date->dateOnly()) : std::nullopt);
}
// Worked out with the program's static objects, so plainCell must not depend on a static object of
// another source file being ready. Rows use it to hold the place of a column their source cannot
// fill.
const QString emptyCell = registerexport::plainCell(QString());

QStringList eventRow(const DelayEotEvent &event) {
    // File names alone go into the last column, in the order of the attachments and joined into
    // one cell, so the number of attachments never changes the number of columns.
    QStringList files;
    for (const ProjectEventAttachment &attachment : event.attachments) {
        files << attachment.fileName;
    }
    // The only source that fills every column. The potential cost goes under "Amount claimed" and
    // the claim update under "Current status since EWN".
    return {registerexport::textCell(QStringLiteral("Formal submission")),
            registerexport::textCell(event.reference),
            registerexport::textCell(event.title),
            registerexport::textCell(event.contractType),
            registerexport::textCell(event.submissionType),
            registerexport::textCell(event.status),
            registerexport::textCell(event.responsibleParty),
            registerexport::textCell(event.riskAllocation),
            dateCell(event.eventDate),
            dateCell(event.noticeDate),
            dateCell(event.responseDueDate),
            dateCell(event.nextReviewDate),
            registerexport::textCell(event.affectedActivity),
            daysCell(event.daysClaimed),
            daysCell(event.daysAssessed),
            daysCell(event.daysAgreed),
            registerexport::textCell(event.timeUnit),
            moneyCell(event.potentialCost),
            moneyCell(event.assessedCost),
            moneyCell(event.agreedCost),
            registerexport::textCell(event.cause),
            registerexport::textCell(event.programmeImpact),
            registerexport::textCell(event.claimUpdate),
            registerexport::textCell(event.actionRequired),
            registerexport::textCell(event.evidenceSummary),
            registerexport::textCell(event.contractClauseReference),
            registerexport::textCell(event.commercialNote),
            registerexport::textCell(files.join(QStringLiteral(" | ")))};
}

// The status goes through the communication status rule, so wording that rule does not know is
// written as "Logged only". The description serves as both title and cause.
QStringList linkedRow(const LinkedCommercialEotItem &item) {
    // The movement is written as the claimed amount in any status but as the agreed amount only
    // once approved: a movement of 1250 on an unapproved item gives "1250.00" claimed and a blank
    // agreed amount. The agreed days have no such condition.
    return {registerexport::textCell(QStringLiteral("Linked commercial statement")),
            registerexport::textCell(item.reference),
            registerexport::textCell(item.description),
            emptyCell,
            registerexport::textCell(QStringLiteral("Commercial statement change")),
            registerexport::textCell(normalisePotentialEventCommunicationStatus(item.status)),
            registerexport::textCell(item.requestedBy),
            registerexport::textCell(QStringLiteral("Commercial item")),
            dateCell(item.requestedDate),
            emptyCell,
            emptyCell,
            emptyCell,
            registerexport::textCell(item.section),
            daysCell(item.requestedDays),
            emptyCell,
            daysCell(item.agreedDays),
            registerexport::textCell(QStringLiteral("Working days")),
            moneyCell(item.movement),
            emptyCell,
            item.isApproved() ? moneyCell(item.movement) : emptyCell,
            registerexport::textCell(item.description),
            registerexport::textCell(QStringLiteral("Commercial time-adjustment request linked from ") + item.section +
                                     QLatin1Char('.')),
            emptyCell,
            registerexport::textCell(QStringLiteral("Review commercial status and programme handover impact.")),
            registerexport::textCell(QStringLiteral("Commercial statement reference ") + item.bqRef),
            emptyCell,
            registerexport::textCell(item.comments),
            emptyCell};
}

// Signals carry no contract framework, notice date, next review or assessed figures, so those
// columns stay blank. The agreed amount is blank too, although the agreed days are written. The
// signal's own source follows the fixed prefix in the first column.
QStringList signalRow(const PotentialDelaySignal &signal) {
    return {registerexport::textCell(QStringLiteral("Potential event signal - ") + signal.source),
            registerexport::textCell(signal.reference),
            registerexport::textCell(signal.title),
            emptyCell,
            registerexport::textCell(QStringLiteral("Potential event")),
            registerexport::textCell(signal.status),
            registerexport::textCell(signal.responsibleParty),
            registerexport::textCell(signal.riskAllocation),
            signalDateCell(signal.eventDate),
            emptyCell,
            signalDateCell(signal.responseDueDate),
            emptyCell,
            registerexport::textCell(signal.affectedActivity),
            daysCell(signal.daysClaimed),
            emptyCell,
            daysCell(signal.daysAgreed),
            registerexport::textCell(QStringLiteral("Working days")),
            moneyCell(signal.potentialCost),
            emptyCell,
            emptyCell,
            registerexport::textCell(signal.cause),
            registerexport::textCell(signal.programmeImpact),
            emptyCell,
            registerexport::textCell(signal.actionRequired),
            registerexport::textCell(signal.evidence),
            emptyCell,
            registerexport::textCell(signal.commercialNote),
            emptyCell};
}

} // namespace
} // namespace log_csv

QString csvMoney(double amount) {
    QString text = QString::number(amount, 'f', 2);
    // Tested after rounding, because a small negative such as -0.004 only becomes "-0.00" once it
    // is cut to two decimals. A value such as -0.25 keeps its sign.
    if (text == QLatin1String("-0.00")) {
        text = QStringLiteral("0.00");
    }
    return text;
}

// An optional that holds an invalid QDate gives the same empty text as one that holds nothing.
QString csvDate(const std::optional<QDate> &date) {
    return date && date->isValid() ? date->toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString delayLogCsv(const QList<DelayEotEvent> &events, const QList<LinkedCommercialEotItem> &linkedItems,
                    const QList<PotentialDelaySignal> &visibleSignals) {
    // The three lists are written as given, without comparing them, so a signal passed along with
    // the event made from it appears twice. Leaving signals out is the caller's task.
    QStringList rows;
    QStringList header;
    for (const QString &name : log_csv::csvHeaders) {
        header << registerexport::plainCell(name);
    }
    // The header is the first row whatever the lists hold, so three empty lists give the column
    // names alone.
    rows << header.join(QLatin1Char(','));
    for (const DelayEotEvent &event : events) {
        rows << log_csv::eventRow(event).join(QLatin1Char(','));
    }
    for (const LinkedCommercialEotItem &item : linkedItems) {
        rows << log_csv::linkedRow(item).join(QLatin1Char(','));
    }
    for (const PotentialDelaySignal &signal : visibleSignals) {
        rows << log_csv::signalRow(signal).join(QLatin1Char(','));
    }
    return rows.join(QStringLiteral("\r\n"));
}

// Nothing but the project's name goes into the result, so repeated exports of one project get the
// same file name.
QString delayLogCsvFileName(const QString &projectName) {
    return records::slug(projectName) + QStringLiteral("-delay-eot-log.csv");
}

} // namespace pellorin::project_events
