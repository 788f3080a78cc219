#pragma once

#include "core/ports/port.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace pellorin {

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
};

inline const Port<IntelligencePagePorts> intelligencePagePort =
    declarePort<IntelligencePagePorts>("intelligencePagePort");

} // namespace pellorin
