#pragma once

#include "model/projects/domain/project.h"

#include <QJsonObject>

namespace pellorin {

// The changes of one detail update; an absent value keeps the project's.
struct ProjectUpdate {
    std::optional<QString> projectName;
    std::optional<QString> jobNumber;
    std::optional<QString> clientName;
    std::optional<QString> clientContactName;
    std::optional<QString> clientPhone;
    std::optional<QString> clientEmail;
    std::optional<QString> clientAddress;
    std::optional<QString> siteAddress;
    std::optional<QDate> projectStartDate;
    std::optional<QDate> proposedHandoverDate;
    std::optional<QDate> forecastHandoverDate;
    std::optional<QDate> defectsStartDate;
    std::optional<QDate> defectsEndDate;
    std::optional<QDate> defectsInspectionDate;
    std::optional<int> defectsLiabilityMonths;
    std::optional<ProjectStatus> status;
    std::optional<double> contractValue;
    std::optional<double> originalTenderSum;
    std::optional<double> purchaseOrderValue;
    std::optional<double> letterOfIntentValue;
    std::optional<double> retentionPercentage;
    std::optional<QString> purchaseOrderReference;
    std::optional<QString> siteManagerName;
    std::optional<QString> siteManagerPhone;
    std::optional<QString> siteManagerEmail;
    std::optional<ProcurementRoute> procurementRoute;
    std::optional<bool> contractorDesign;
    bool clearDefectsPeriod = false;
    bool clearPurchaseOrderValue = false;
    bool clearLetterOfIntentValue = false;
};

namespace projectupdate {

// The project as the update leaves it: given values over the project's, blank texts keeping the old
// ones, and the defects end and inspection dates worked out from the liability months when the
// update calls for it.
Project effectiveValues(const Project &project, const ProjectUpdate &update);

// The columns written for `effective`; the procurement route and contractor design only when given.
QJsonObject payload(const Project &effective, const ProjectUpdate &update);

// What a schema without the optional columns still takes.
QJsonObject reducedPayload(const Project &effective);

} // namespace projectupdate
} // namespace pellorin
