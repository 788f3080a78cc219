#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace pellorin {

// The pipeline entries a project form makes when it is saved at a preconstruction stage: a lead,
// and for the tender stages the tender received for it. Preconstruction stores them.

// What a new lead entered by hand holds.
struct ManualLeadInput {
    QString workspaceId;
    QString name;
    QString clientName;
    QString description;
    QString sector;
    QString projectType;
    QString address;
    QString region;
    std::optional<double> estimatedValue;
    std::optional<QDate> expectedStart;
    std::optional<QDateTime> expectedTenderAt;
    QString contactName;
    QString contactPhone;
    QString contactEmail;
    QString nextAction;
    std::optional<QString> ownerMemberId;
    QString origin = QStringLiteral("manual_client");
    // "unconfirmed", "traditional" or "designBuild"; left out when none.
    std::optional<QString> procurementRoute;
    bool contractorDesign = false;
};

// The lead a pipeline entry made.
struct PipelineLead {
    QString id;
};

// The tender received for a pipeline entry's lead, with its planning project (none when it has none).
struct PipelineTender {
    QString id;
    std::optional<QString> planningProjectId;
};

// A tender received for a lead.
struct LeadTenderInput {
    QString workspaceId;
    QString leadId;
    QString name;
    QString clientName;
    double value = 0;
    std::optional<QDateTime> returnAt;
    QString contactName;
    QString contactPhone;
    QString contactEmail;
    QString siteAddress;
    QString workstream;
    QString region;
    QString projectType;
    QString notes;
    std::optional<QDate> proposedStart;
    std::optional<QDate> proposedHandover;
};

} // namespace pellorin
