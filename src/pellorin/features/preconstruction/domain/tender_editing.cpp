/*
 * Fills the two edit forms from a tender and turns the edited entries back into one save. Each
 * save is built twice from the same entry, once as the changed copy of the tender and once as the
 * stored columns, so a field added to one must be added to the other. Input that cannot be saved
 * is turned down before anything is built. Nothing is stored here; the caller gets the update.
 */
#include "features/preconstruction/domain/tender_editing.h"

#include "core/values/instant.h"
#include "features/preconstruction/domain/tender_intake.h"

#include <cmath>

namespace pellorin::preconstruction {

namespace tender_editing {
namespace {

// An unset day becomes a JSON null, which stays in the columns as an explicit value instead of
// being left out. A set day is written without a time, as in "2027-01-18".
QJsonValue dateOrNull(const std::optional<QDate> &day) {
    return day ? QJsonValue(day->toString(QStringLiteral("yyyy-MM-dd"))) : QJsonValue();
}

// Takes the first moment of the day in local time, the counterpart of the toLocalTime().date()
// that projectInformationDefaults() uses, so a day survives opening and saving unchanged.
std::optional<QDateTime> pickedDayStart(const std::optional<QDate> &day) {
    return day ? std::optional<QDateTime>(day->startOfDay()) : std::nullopt;
}

} // namespace
} // namespace tender_editing

using namespace tender_editing;

// "1,250,000" reads as 1250000. Commas go wherever they stand, so "1,2,5" reads as 125, and an
// empty text is unreadable.
std::optional<double> readEditedTenderValue(const QString &text) {
    QString cleaned = text;
    cleaned.remove(QLatin1Char(','));
    bool ok = false;
    const double value = cleaned.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

TenderControlsEntry tenderControlsDefaults(const TenderRecord &tender) {
    TenderControlsEntry entry;
    // Shown as a whole number without separators, halves rounding away from zero: 1499.5 opens as
    // "1500".
    entry.value = QString::number(std::llround(tender.tenderValue));
    entry.workstream = tender.workstream.value_or(QString());
    entry.region = tender.region.value_or(QString());
    entry.margin = tender.tenderMargin ? QString::number(*tender.tenderMargin, 'f', 1) : QString();
    entry.returnAt = tender.returnDate;
    return entry;
}

// Only the value can stop the save. Workstream and region may be empty and are then written as
// empty texts, not as null.
std::optional<TenderUpdate> tenderControlsUpdate(const TenderRecord &tender, const TenderControlsEntry &entry) {
    const std::optional<double> value = readEditedTenderValue(entry.value);
    if (!value)
        return std::nullopt;
    TenderUpdate update;
    TenderChanges changes;
    changes.tenderValue = *value;
    changes.returnDate = entry.returnAt;
    changes.workstream = entry.workstream.trimmed();
    changes.region = entry.region.trimmed();
    update.tender = copyWith(tender, changes);
    update.columns = QJsonObject{{"tender_value", *value},
                                 {"tender_return_at", formatUtcIso(entry.returnAt.toUTC())},
                                 {"workstream", entry.workstream.trimmed()},
                                 {"region", entry.region.trimmed()}};
    // Set directly on the copy, after copyWith() has made it, because an earlier assignment would
    // be overwritten. Where the margin is not offered, both the held margin and its column are
    // left alone.
    if (tender.marginVisible) {
        bool ok = false;
        const double margin = entry.margin.trimmed().toDouble(&ok);
        // Text that is no number is treated like an emptied field and clears the margin; it does
        // not stop the save.
        const bool readable = ok && std::isfinite(margin);
        update.tender.tenderMargin = readable ? std::optional<double>(margin) : std::nullopt;
        update.columns.insert("tender_margin", readable ? QJsonValue(margin) : QJsonValue());
    }
    update.eventType = QStringLiteral("tender_controls_updated");
    update.summary = QStringLiteral("Tender value and return controls updated.");
    return update;
}

// The comparison is exact, so a different case or a stray space falls back to the placeholder.
QString listedProjectManager(const TenderRecord &tender, const QStringList &managerNames) {
    if (tender.projectManager && managerNames.contains(*tender.projectManager))
        return *tender.projectManager;
    return QStringLiteral("To be confirmed");
}

ProjectInformationEntry projectInformationDefaults(const TenderRecord &tender, const QStringList &managerNames) {
    ProjectInformationEntry entry;
    entry.siteAddress = tender.siteAddress.value_or(QString());
    entry.contactName = tender.clientContactName.value_or(QString());
    entry.contactPhone = tender.clientPhone.value_or(QString());
    entry.contactEmail = tender.clientEmail.value_or(QString());
    entry.projectManager = listedProjectManager(tender, managerNames);
    if (tender.proposedStartDate)
        entry.start = tender.proposedStartDate->toLocalTime().date();
    if (tender.proposedHandoverDate)
        entry.handover = tender.proposedHandoverDate->toLocalTime().date();
    return entry;
}

std::variant<QString, TenderUpdate> projectInformationUpdate(const TenderRecord &tender,
                                                             const ProjectInformationEntry &entry) {
    // Checked before any change is made, so a refused entry yields only the message.
    if (const std::optional<QString> problem = anticipatedDatesProblem(entry.start, entry.handover))
        return *problem;
    TenderChanges changes;
    changes.siteAddress = entry.siteAddress.trimmed();
    changes.clientContactName = entry.contactName.trimmed();
    changes.clientPhone = entry.contactPhone.trimmed();
    changes.clientEmail = entry.contactEmail.trimmed();
    changes.proposedStartDate = pickedDayStart(entry.start);
    changes.proposedHandoverDate = pickedDayStart(entry.handover);
    // The clear flag is true exactly when the entry holds no day, which marks an emptied date as a
    // removal.
    changes.clearProposedStartDate = !entry.start;
    changes.clearProposedHandoverDate = !entry.handover;
    changes.projectManager = entry.projectManager;
    TenderUpdate update;
    update.tender = copyWith(tender, changes);
    // The dates go out as plain days, though the copy holds them as local day starts. The manager
    // is written as chosen, "To be confirmed" included.
    update.columns = QJsonObject{
        {"site_address", entry.siteAddress.trimmed()},     {"client_contact_name", entry.contactName.trimmed()},
        {"client_phone", entry.contactPhone.trimmed()},    {"client_email", entry.contactEmail.trimmed()},
        {"proposed_start_date", dateOrNull(entry.start)},  {"proposed_handover_date", dateOrNull(entry.handover)},
        {"proposed_project_manager", entry.projectManager}};
    update.eventType = QStringLiteral("project_information_updated");
    update.summary = QStringLiteral("Pre-construction project information updated.");
    return update;
}

} // namespace pellorin::preconstruction
