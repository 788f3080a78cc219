#include "features/project_events/domain/delay_log_csv.h"

#include "features/project_events/domain/delay_register_rules.h"
#include "model/records/domain/record_text.h"
#include "model/records/domain/register_csv.h"

#include <QStringList>

namespace pellorin::delaylogs {

namespace {

using registerexport::plainCell;
using registerexport::textCell;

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

QString dlcDays(qint64 days) { return plainCell(QString::number(days)); }
QString dlcMoney(double amount) { return plainCell(csvMoney(amount)); }
QString dlcDate(const std::optional<QDate> &date) { return plainCell(csvDate(date)); }
QString dlcSignalDate(const std::optional<SignalDate> &date) {
    return dlcDate(date ? std::optional<QDate>(date->dateOnly()) : std::nullopt);
}
const QString dlcEmpty = plainCell(QString());

QStringList eventRow(const DelayEotEvent &event) {
    QStringList files;
    for (const ProjectEventAttachment &attachment : event.attachments) {
        files << attachment.fileName;
    }
    return {textCell(QStringLiteral("Formal submission")),
            textCell(event.reference),
            textCell(event.title),
            textCell(event.contractType),
            textCell(event.submissionType),
            textCell(event.status),
            textCell(event.responsibleParty),
            textCell(event.riskAllocation),
            dlcDate(event.eventDate),
            dlcDate(event.noticeDate),
            dlcDate(event.responseDueDate),
            dlcDate(event.nextReviewDate),
            textCell(event.affectedActivity),
            dlcDays(event.daysClaimed),
            dlcDays(event.daysAssessed),
            dlcDays(event.daysAgreed),
            textCell(event.timeUnit),
            dlcMoney(event.potentialCost),
            dlcMoney(event.assessedCost),
            dlcMoney(event.agreedCost),
            textCell(event.cause),
            textCell(event.programmeImpact),
            textCell(event.claimUpdate),
            textCell(event.actionRequired),
            textCell(event.evidenceSummary),
            textCell(event.contractClauseReference),
            textCell(event.commercialNote),
            textCell(files.join(QStringLiteral(" | ")))};
}

QStringList linkedRow(const LinkedCommercialEotItem &item) {
    return {
        textCell(QStringLiteral("Linked commercial statement")),
        textCell(item.reference),
        textCell(item.description),
        dlcEmpty,
        textCell(QStringLiteral("Commercial statement change")),
        textCell(normalisePotentialEventCommunicationStatus(item.status)),
        textCell(item.requestedBy),
        textCell(QStringLiteral("Commercial item")),
        dlcDate(item.requestedDate),
        dlcEmpty,
        dlcEmpty,
        dlcEmpty,
        textCell(item.section),
        dlcDays(item.requestedDays),
        dlcEmpty,
        dlcDays(item.agreedDays),
        textCell(QStringLiteral("Working days")),
        dlcMoney(item.movement),
        dlcEmpty,
        item.isApproved() ? dlcMoney(item.movement) : dlcEmpty,
        textCell(item.description),
        textCell(QStringLiteral("Commercial time-adjustment request linked from ") + item.section + QLatin1Char('.')),
        dlcEmpty,
        textCell(QStringLiteral("Review commercial status and programme handover impact.")),
        textCell(QStringLiteral("Commercial statement reference ") + item.bqRef),
        dlcEmpty,
        textCell(item.comments),
        dlcEmpty};
}

QStringList signalRow(const PotentialDelaySignal &signal) {
    return {textCell(QStringLiteral("Potential event signal - ") + signal.source),
            textCell(signal.reference),
            textCell(signal.title),
            dlcEmpty,
            textCell(QStringLiteral("Potential event")),
            textCell(signal.status),
            textCell(signal.responsibleParty),
            textCell(signal.riskAllocation),
            dlcSignalDate(signal.eventDate),
            dlcEmpty,
            dlcSignalDate(signal.responseDueDate),
            dlcEmpty,
            textCell(signal.affectedActivity),
            dlcDays(signal.daysClaimed),
            dlcEmpty,
            dlcDays(signal.daysAgreed),
            textCell(QStringLiteral("Working days")),
            dlcMoney(signal.potentialCost),
            dlcEmpty,
            dlcEmpty,
            textCell(signal.cause),
            textCell(signal.programmeImpact),
            dlcEmpty,
            textCell(signal.actionRequired),
            textCell(signal.evidence),
            dlcEmpty,
            textCell(signal.commercialNote),
            dlcEmpty};
}

} // namespace

QString csvMoney(double amount) {
    QString text = QString::number(amount, 'f', 2);
    if (text == QLatin1String("-0.00")) {
        text = QStringLiteral("0.00");
    }
    return text;
}

QString csvDate(const std::optional<QDate> &date) {
    return date && date->isValid() ? date->toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString delayLogCsv(const QList<DelayEotEvent> &events, const QList<LinkedCommercialEotItem> &linkedItems,
                    const QList<PotentialDelaySignal> &visibleSignals) {
    QStringList rows;
    QStringList header;
    for (const QString &name : csvHeaders) {
        header << plainCell(name);
    }
    rows << header.join(QLatin1Char(','));
    for (const DelayEotEvent &event : events) {
        rows << eventRow(event).join(QLatin1Char(','));
    }
    for (const LinkedCommercialEotItem &item : linkedItems) {
        rows << linkedRow(item).join(QLatin1Char(','));
    }
    for (const PotentialDelaySignal &signal : visibleSignals) {
        rows << signalRow(signal).join(QLatin1Char(','));
    }
    return rows.join(QStringLiteral("\r\n"));
}

QString delayLogCsvFileName(const QString &projectName) {
    return records::slug(projectName) + QStringLiteral("-delay-eot-log.csv");
}

} // namespace pellorin::delaylogs
