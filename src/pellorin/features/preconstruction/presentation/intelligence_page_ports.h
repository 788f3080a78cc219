#pragma once

#include "core/ports/port.h"
#include "model/projects/domain/procurement_route.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

class QWidget;

namespace pellorin::preconstruction {

// The pipeline page's ties to screens other features build; each left empty is not offered.
struct IntelligencePagePorts {
    // A lead's design card (its procurement route and health check), for its details sheet.
    std::function<QWidget *(QString leadId)> leadDesignCard;
    // Opens a project's health check page over `context` at a stage (1 to 4); finishes when closed.
    std::function<QCoro::Task<>(QWidget *context, QString projectId, int stage)> openHealthCheck;
    // The company template bar of the director's bid / no-bid checklist: it replaces the questions
    // of the response being written with the template's, and takes the questions again as they change.
    std::function<QWidget *(QString workspaceId, std::function<QCoro::Task<>(QList<QJsonObject>)> apply)>
        bidChecklistTemplates;
    std::function<void(QWidget *bar, QList<QJsonObject> entries)> setBidChecklistEntries;
    // A tender's design card (its procurement route): on the planning dashboard alone, on the
    // submitted one with its design steps.
    std::function<QWidget *(QString tenderId, bool withDesignSteps)> tenderDesignCard;
    // A tender's numbered design steps, the first numbered `firstNumber`.
    std::function<QWidget *(QString tenderId, std::optional<QString> planningProjectId, ProcurementRoute route,
                            int firstNumber)>
        tenderDesignSteps;
    // Opens a tender's design register over `context`; finishes when it is closed (a failure is said there).
    std::function<QCoro::Task<>(QWidget *context, QString tenderId)> openTenderDesignRegister;
};

inline const Port<IntelligencePagePorts> intelligencePagePort =
    declarePort<IntelligencePagePorts>("intelligencePagePort");

// The binding above `context`, or nothing offered where there is none.
inline IntelligencePagePorts offeredPagePorts(const QObject *context) {
    try {
        return portOf(context, intelligencePagePort);
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace pellorin::preconstruction
