/*
 * Carries out a detail update in two steps: effectiveValues() lays the update over the project,
 * and payload() turns the outcome into columns. payload() needs the update a second time because
 * two of its columns appear only when the update names them; the rest carry the effective value,
 * changed or not. reducedPayload() makes a short form from the same effective project. An absent
 * value is written as null, which is how a cleared field empties its column.
 */
#include "model/projects/domain/project_update.h"

#include "core/values/calendar.h"

namespace pellorin::projectupdate {

namespace {

std::optional<QString> trimmedText(const std::optional<QString> &value) {
    if (!value || value->trimmed().isEmpty()) {
        return std::nullopt;
    }
    return value->trimmed();
}

// A given text replaces the old one unless it is blank.
std::optional<QString> givenOr(const std::optional<QString> &given, const std::optional<QString> &old) {
    // "  Acme " gives "Acme", while "   " keeps the old text. Fields set through here can
    // therefore be replaced but not emptied by an update. The old text is passed on as it is,
    // untrimmed.
    const auto clean = trimmedText(given);
    return clean ? clean : old;
}

// Tests only whether a value is given, so a given 0 or empty text does replace the old one.
template<typename T>
std::optional<T> givenOrOld(const std::optional<T> &given, const std::optional<T> &old) {
    return given ? given : old;
}

// Null and not undefined: a QJsonObject drops a key whose value is undefined, and the column would
// then be missing from the payload. The overloads below follow the same rule.
QJsonValue columnValue(const std::optional<QString> &value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}
QJsonValue columnValue(const std::optional<QDate> &value) {
    return value ? QJsonValue(dateOnlyText(*value)) : QJsonValue(QJsonValue::Null);
}
QJsonValue columnValue(const std::optional<double> &value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}
QJsonValue columnValue(const std::optional<int> &value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace

Project effectiveValues(const Project &project, const ProjectUpdate &u) {
    // Starting from a copy keeps the fields an update has no member for, such as the project
    // manager's and quantity surveyor's, which payload() writes again.
    Project e = project;
    const auto name = trimmedText(u.projectName);
    e.projectName = name ? *name : project.projectName;
    e.jobNumber = givenOr(u.jobNumber, project.jobNumber);
    e.clientName = givenOr(u.clientName, project.clientName);
    e.clientContactName = givenOr(u.clientContactName, project.clientContactName);
    e.clientPhone = givenOr(u.clientPhone, project.clientPhone);
    e.clientEmail = givenOr(u.clientEmail, project.clientEmail);
    e.clientAddress = givenOr(u.clientAddress, project.clientAddress);
    // Not trimmed like the texts above, so a given empty address replaces the old one.
    e.siteAddress = givenOrOld(u.siteAddress, project.siteAddress);
    e.projectStartDate = givenOrOld(u.projectStartDate, project.projectStartDate);
    // The status and both handover dates must be settled before the defects dates, which are
    // worked out from the effective values.
    e.status = u.status.value_or(project.status);
    e.forecastHandoverDate = givenOrOld(u.forecastHandoverDate, project.forecastHandoverDate);
    e.proposedHandoverDate = givenOrOld(u.proposedHandoverDate, project.proposedHandoverDate);

    // Clearing wins over months given in the same update. Without months nothing is computed
    // further down.
    const auto months =
        u.clearDefectsPeriod ? std::nullopt : givenOrOld(u.defectsLiabilityMonths, project.defectsLiabilityMonths);
    std::optional<QDate> start;
    if (!u.clearDefectsPeriod) {
        start = givenOrOld(u.defectsStartDate, project.defectsStartDate);
        // Only a project in its defects period borrows a handover date as its start, the forecast
        // one before the proposed one.
        if (!start && e.status == ProjectStatus::defectsPeriod) {
            start = givenOrOld(e.forecastHandoverDate, e.proposedHandoverDate);
        }
    }
    // In any other status the handover date still serves as the base for the end date, but `start`
    // stays empty and is saved that way.
    const std::optional<QDate> base = start ? start : givenOrOld(e.forecastHandoverDate, e.proposedHandoverDate);
    std::optional<QDate> computed;
    if (base && months) {
        computed = addMonthsOverflowing(*base, *months);
    }
    // A computed date steps in when the update gives no end date and either touches the months or
    // a handover date, or the project has no end date yet. With a base of 10 January 2024,
    // changing 12 months to 6 moves the end from 10 January 2025 to 10 July 2024; an update of
    // just the client's phone leaves an existing end date alone.
    const bool useComputed =
        !u.defectsEndDate && computed &&
        (u.defectsLiabilityMonths || u.forecastHandoverDate || u.proposedHandoverDate || !project.defectsEndDate);
    e.defectsLiabilityMonths = months;
    e.defectsStartDate = start;
    // Clearing also overrides end and inspection dates given in the same update.
    if (u.clearDefectsPeriod) {
        e.defectsEndDate = std::nullopt;
        e.defectsInspectionDate = std::nullopt;
    } else {
        e.defectsEndDate = u.defectsEndDate ? u.defectsEndDate : (useComputed ? computed : project.defectsEndDate);
        // The inspection falls on the computed end date unless it is given. When the update gives
        // the end date itself, nothing computed is used and the old inspection date stays.
        e.defectsInspectionDate = u.defectsInspectionDate ? u.defectsInspectionDate
                                                          : (useComputed ? computed : project.defectsInspectionDate);
    }
    e.contractValue = givenOrOld(u.contractValue, project.contractValue);
    e.originalTenderSum = givenOrOld(u.originalTenderSum, project.originalTenderSum);
    // An absent value means "keep", so removing the amount takes a flag of its own, which wins
    // over a given amount. The letter of intent below works the same way.
    e.purchaseOrderValue =
        u.clearPurchaseOrderValue ? std::nullopt : givenOrOld(u.purchaseOrderValue, project.purchaseOrderValue);
    e.letterOfIntentValue =
        u.clearLetterOfIntentValue ? std::nullopt : givenOrOld(u.letterOfIntentValue, project.letterOfIntentValue);
    e.retentionPercentage = givenOrOld(u.retentionPercentage, project.retentionPercentage);
    e.purchaseOrderReference = givenOr(u.purchaseOrderReference, project.purchaseOrderReference);
    e.siteManagerName = givenOr(u.siteManagerName, project.siteManagerName);
    e.siteManagerPhone = givenOr(u.siteManagerPhone, project.siteManagerPhone);
    e.siteManagerEmail = givenOr(u.siteManagerEmail, project.siteManagerEmail);
    e.procurementRoute = u.procurementRoute.value_or(project.procurementRoute);
    e.contractorDesign = u.contractorDesign.value_or(project.contractorDesign);
    return e;
}

QJsonObject payload(const Project &e, const ProjectUpdate &u) {
    QJsonObject p;
    // Tested on the update, because the effective project always has a route and could not tell
    // whether one was given. Left out, the key is missing altogether and not null.
    if (u.procurementRoute) {
        p.insert(QStringLiteral("procurement_route"), procurementroute::name(*u.procurementRoute));
    }
    if (u.contractorDesign) {
        p.insert(QStringLiteral("contractor_design"), *u.contractorDesign);
    }
    p.insert(QStringLiteral("project_name"), e.projectName);
    p.insert(QStringLiteral("job_number"), columnValue(e.jobNumber));
    p.insert(QStringLiteral("client_name"), columnValue(e.clientName));
    p.insert(QStringLiteral("client_contact_name"), columnValue(e.clientContactName));
    p.insert(QStringLiteral("client_phone"), columnValue(e.clientPhone));
    p.insert(QStringLiteral("client_email"), columnValue(e.clientEmail));
    p.insert(QStringLiteral("client_address"), columnValue(e.clientAddress));
    p.insert(QStringLiteral("site_address"), columnValue(e.siteAddress));
    p.insert(QStringLiteral("project_start_date"), columnValue(e.projectStartDate));
    p.insert(QStringLiteral("proposed_handover_date"), columnValue(e.proposedHandoverDate));
    p.insert(QStringLiteral("forecast_handover_date"), columnValue(e.forecastHandoverDate));
    p.insert(QStringLiteral("defects_start_date"), columnValue(e.defectsStartDate));
    p.insert(QStringLiteral("defects_end_date"), columnValue(e.defectsEndDate));
    p.insert(QStringLiteral("defects_inspection_date"), columnValue(e.defectsInspectionDate));
    p.insert(QStringLiteral("defects_liability_months"), columnValue(e.defectsLiabilityMonths));
    p.insert(QStringLiteral("status"), projectstatus::storedText(e.status));
    p.insert(QStringLiteral("contract_value"), columnValue(e.contractValue));
    p.insert(QStringLiteral("original_tender_sum"), columnValue(e.originalTenderSum));
    p.insert(QStringLiteral("purchase_order_value"), columnValue(e.purchaseOrderValue));
    p.insert(QStringLiteral("letter_of_intent_value"), columnValue(e.letterOfIntentValue));
    p.insert(QStringLiteral("retention_percentage"), columnValue(e.retentionPercentage));
    p.insert(QStringLiteral("purchase_order_reference"), columnValue(e.purchaseOrderReference));
    // ProjectUpdate has no members for the project manager or the quantity surveyor, so these
    // columns repeat what the project passed in already held.
    p.insert(QStringLiteral("project_manager_name"), columnValue(e.projectManagerName));
    p.insert(QStringLiteral("project_manager_phone"), columnValue(e.projectManagerPhone));
    p.insert(QStringLiteral("project_manager_email"), columnValue(e.projectManagerEmail));
    p.insert(QStringLiteral("site_manager_name"), columnValue(e.siteManagerName));
    p.insert(QStringLiteral("site_manager_phone"), columnValue(e.siteManagerPhone));
    p.insert(QStringLiteral("site_manager_email"), columnValue(e.siteManagerEmail));
    p.insert(QStringLiteral("quantity_surveyor_name"), columnValue(e.quantitySurveyorName));
    p.insert(QStringLiteral("quantity_surveyor_phone"), columnValue(e.quantitySurveyorPhone));
    p.insert(QStringLiteral("quantity_surveyor_email"), columnValue(e.quantitySurveyorEmail));
    return p;
}

// Takes no update, so a given route or contractor design is not in it, and neither are changes to
// the client, money or defects fields. Of the handover dates it carries the proposed one alone.
QJsonObject reducedPayload(const Project &e) {
    return QJsonObject{{QStringLiteral("project_name"), e.projectName},
                       {QStringLiteral("site_address"), columnValue(e.siteAddress)},
                       {QStringLiteral("project_start_date"), columnValue(e.projectStartDate)},
                       {QStringLiteral("proposed_handover_date"), columnValue(e.proposedHandoverDate)},
                       {QStringLiteral("status"), projectstatus::storedText(e.status)}};
}

} // namespace pellorin::projectupdate
