#include "model/records/domain/tender_design_steps.h"

#include "core/values/count_text.h"

namespace pellorin {

bool designApplies(ProcurementRoute route, bool contractorDesign) {
    return route == ProcurementRoute::designBuild || contractorDesign;
}

int healthCheckPhase(bool isLead, const QString &tenderStatus) {
    if (isLead) {
        return 1;
    }
    if (tenderStatus == QLatin1String("submitted")) {
        return 3;
    }
    if (tenderStatus == QLatin1String("won")) {
        return 4;
    }
    return 2;
}

QList<DesignRecordKind> tenderDesignStepKinds() { return {DesignRecordKind::team}; }

QString tenderDesignStepKey(DesignRecordKind kind) { return QStringLiteral("design:") + designkind::name(kind); }

QString tenderDesignStepBaseText(DesignRecordKind kind) {
    switch (kind) {
    case DesignRecordKind::brief: return QStringLiteral("Employer requirements, scope, surveys and design assumptions");
    case DesignRecordKind::team:
        return QStringLiteral(
            "Manage the brief, design stages, deliverables, decisions, changes and handover in one register");
    case DesignRecordKind::deliverable:
        return QStringLiteral("Concept, coordinated and technical design: owners, dates, revisions and approvals");
    case DesignRecordKind::conceptReview:
        return QStringLiteral("Develop options, record client feedback and approval evidence");
    case DesignRecordKind::coordinated:
        return QStringLiteral("Coordinate disciplines and develop technical information to the agreed tender scope");
    case DesignRecordKind::tenderReview:
        return QStringLiteral("Review design scope, pricing assumptions, exclusions, risks and submission approval");
    case DesignRecordKind::clarification:
        return QStringLiteral("Record client queries, revised proposals and post-submission design decisions");
    case DesignRecordKind::awardHandover:
        return QStringLiteral(
            "Transfer agreed scope, design obligations, outstanding decisions and responsibilities to delivery");
    case DesignRecordKind::meeting:
        return QStringLiteral("Design team meetings, coordination decisions and action references");
    case DesignRecordKind::change:
        return QStringLiteral("Design changes, value engineering and cost/programme implications");
    case DesignRecordKind::readiness:
        return QStringLiteral("Review package approvals and information needed for procurement and construction");
    case DesignRecordKind::handover:
        return QStringLiteral("Carry design information through award to construction and as-built handover");
    }
    return {};
}

QString tenderDesignStepDescription(DesignRecordKind kind, const std::optional<QList<DesignRecord>> &records) {
    const QString base = tenderDesignStepBaseText(kind);
    if (!records) {
        return base;
    }
    // Every record of the planning project counts for the register step.
    if (records->isEmpty()) {
        return base + QStringLiteral(" \u00B7 Not started");
    }
    qsizetype open = 0;
    for (const DesignRecord &record : *records) {
        if (!designstatus::isClosed(record.status)) {
            ++open;
        }
    }
    return base + QStringLiteral(" \u00B7 ") +
           countText(records->size(), QStringLiteral("record"), QStringLiteral("records")) +
           QStringLiteral(" \u00B7 %1 open / in review").arg(open);
}

QString tenderDesignStepStatusText(const std::optional<QList<DesignRecord>> &records) {
    if (!records) {
        return QStringLiteral("Unavailable");
    }
    return records->isEmpty() ? QStringLiteral("To complete") : QStringLiteral("View records");
}

} // namespace pellorin
