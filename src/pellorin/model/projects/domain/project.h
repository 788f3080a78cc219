#pragma once

#include "model/projects/domain/procurement_route.h"
#include "model/projects/domain/project_status.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin {

// One row of `projects`: the record almost every screen, report and planner reads. Built from a
// backend row or from its own cache copy; apart from the status it is never changed in place.
struct Project {
    ProcurementRoute procurementRoute = ProcurementRoute::unconfirmed;
    bool contractorDesign = false;
    QString designStage = QStringLiteral("Not yet confirmed");
    QString designApproach = QStringLiteral("Not yet confirmed");
    QString id;
    std::optional<QString> workspaceId;
    bool isTenderWorkspace = false;
    QString projectName;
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
    std::optional<QString> handoverStatus;
    std::optional<QString> delayNotes;
    ProjectStatus status = ProjectStatus::planned;
    std::optional<QDateTime> createdAt;
    std::optional<QString> createdBy;
    std::optional<double> contractValue;
    std::optional<double> originalTenderSum;
    std::optional<double> purchaseOrderValue;
    std::optional<double> letterOfIntentValue;
    std::optional<QString> purchaseOrderReference;
    std::optional<double> currentValuation;
    std::optional<double> retentionPercentage;
    std::optional<double> certifiedPercentage;
    std::optional<QString> projectManagerName;
    std::optional<QString> projectManagerPhone;
    std::optional<QString> projectManagerEmail;
    std::optional<QString> siteManagerName;
    std::optional<QString> siteManagerPhone;
    std::optional<QString> siteManagerEmail;
    std::optional<QString> quantitySurveyorName;
    std::optional<QString> quantitySurveyorPhone;
    std::optional<QString> quantitySurveyorEmail;
    std::optional<QDateTime> archivedAt;
    std::optional<QString> archivedBy;
    // When the status was last changed and when the row was last written, as the backend sent them
    // (the revision text is kept exactly; the backend compares it at microsecond precision).
    std::optional<QDateTime> statusChangedAt;
    std::optional<QString> updatedAt;

    // Throws RowTypeError when `id` or `project_name` is missing or not text, or a text column holds
    // anything but text.
    static Project fromJson(const QJsonObject &row);
    // Every field under its column name; `fromJson` reads it back to the same record.
    QJsonObject toCacheJson() const;
};

// The tolerant readers of project rows, shared with the stored detail overrides.
namespace projectrows {

// Text or null, nothing else (no conversion, no trimming); throws RowTypeError otherwise.
std::optional<QString> text(const QJsonValue &value, const char *key);
// The calendar day of an ISO-8601 date or date-time text; none when missing or unreadable.
std::optional<QDate> date(const QJsonValue &value);
std::optional<QDateTime> dateTime(const QJsonValue &value);

// Writers of column values: trimmed text (null when blank), "yyyy-MM-dd", numbers; null for none.
QJsonValue trimmedTextColumn(const std::optional<QString> &value);
QJsonValue dateColumn(const std::optional<QDate> &value);
QJsonValue numberColumn(const std::optional<double> &value);

} // namespace projectrows

// Placeholder contacts ("TBC", "To be confirmed") are kept out of what is shown or printed.
bool isUnconfirmedProjectTeamValue(const QString &text);
QString externalProjectTeamValue(const std::optional<QString> &value);
std::optional<QString> externalProjectTeamNullable(const std::optional<QString> &value);

// The key by which client names are matched: lower-cased, only a-z and 0-9 kept.
QString normaliseProjectClientName(const QString &text);

// A client's contact details gathered from earlier projects, newest first.
struct ProjectClientProfile {
    QString name;
    std::optional<QString> contactName;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> address;

    QString matchKey() const { return normaliseProjectClientName(name); }
    static QList<ProjectClientProfile> fromProjects(const QList<Project> &projects);
    void fillMissingFrom(const Project &project);
};

} // namespace pellorin
