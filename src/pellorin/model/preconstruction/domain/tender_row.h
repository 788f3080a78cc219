#pragma once

#include "core/values/instant.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace pellorin {

// One `intelligence_tenders` row as the register lists it, read once at the repository: texts
// trimmed with blank counting as missing (ids and the status as stored), times as sent, dates as
// calendar days. Screens and the programme read these fields, never the columns.
struct TenderRegisterRow {
    QString id;
    std::optional<QString> status;
    std::optional<QString> name;
    std::optional<QString> clientName;
    double value = 0;
    bool valueStored = false; // false when the row held no tender value (value then 0)
    std::optional<Instant> returnAt;
    std::optional<Instant> receivedAt;
    std::optional<Instant> createdAt;
    std::optional<QString> opportunityId;
    std::optional<QString> planningProjectId;
    std::optional<QString> estimator;
    std::optional<QString> workstream;
    std::optional<QDate> proposedStartDate;
    std::optional<QDate> proposedHandoverDate;
    std::optional<QString> initialSiteVisitStatus;
    std::optional<double> margin;
    // Whether the margin read answered for this tender (withTenderMargins' mark): only then may a
    // screen show the margin or send one back.
    bool marginVisible = false;
    // The workflow entries as texts (an object or array entry as its compact JSON); a stored value
    // that is neither an object nor the JSON text of one reads empty.
    QMap<QString, QString> workflow;

    // What the pipeline page holds besides (texts trimmed, blank as missing; numbers as stored).
    std::optional<QString> workspaceId;
    std::optional<QString> origin;
    std::optional<double> progress;
    std::optional<QString> bidGateStatus;
    std::optional<QString> approverName;
    bool programmePrepared = false;
    bool labourModelPrepared = false;
    std::optional<QString> programmeSource;
    bool teamAllocated = false;
    std::optional<double> teamMemberCount;
    std::optional<QString> followUpStatus;
    std::optional<Instant> lastFollowUpAt;
    std::optional<Instant> nextFollowUpAt;
    std::optional<Instant> submittedAt;
    std::optional<QString> awardProgrammeSource;
    std::optional<QString> masterProgrammeStatus;
    std::optional<double> masterProgrammeProbability;
    std::optional<QString> region;
    std::optional<QString> siteAddress;
    std::optional<QString> clientContactName;
    std::optional<QString> clientPhone;
    std::optional<QString> clientEmail;
    std::optional<QString> proposedProjectManager;
    std::optional<QString> wonProjectId;

    // The lead the tender came from, as embedded in the row; all missing without one.
    struct Lead {
        std::optional<QString> name;
        std::optional<double> value;
        std::optional<QDate> tenderDate;
        std::optional<QDate> expectedStart;
        std::optional<QString> address;
        std::optional<QString> sector;
        std::optional<QString> region;

        bool operator==(const Lead &) const = default;
    };
    Lead lead;

    // Throws AppError when the tender value is neither a number nor absent: a value the register
    // cannot add up is refused rather than read as nothing.
    static TenderRegisterRow fromRow(const QJsonObject &row);
    static QList<TenderRegisterRow> fromRows(const QJsonArray &rows);

    bool operator==(const TenderRegisterRow &) const = default;
};

// A stored workflow map (an object, or the JSON text of one) as the register reads it.
QMap<QString, QString> tenderWorkflowEntries(const QJsonValue &stored);

} // namespace pellorin
