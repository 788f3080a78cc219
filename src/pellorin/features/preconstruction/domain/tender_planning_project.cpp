/*
 * Builds, in memory, the delivery project that stands for a tender during planning.
 * tenderPlanningProject copies the tender's details and falls back on tenderWorkspaceProjectId
 * when the tender has no project id of its own. That id depends on nothing but the tender id, so
 * separate calls agree without storing it.
 */
#include "features/preconstruction/domain/tender_planning_project.h"

#include <array>

namespace pellorin::preconstruction {

QString tenderWorkspaceProjectId(const QString &tenderId) {
    // Changing this text or any of the arithmetic below would give every tender without its own
    // project id a different one.
    const QString seed = QStringLiteral("pellorin-tender-workspace:") + tenderId;
    const ushort *units = seed.utf16();
    const qsizetype length = seed.size();
    // Carried on from round to round, not reset, so each byte depends on all earlier rounds.
    // Unsigned 32-bit arithmetic wraps, which keeps the result the same on every platform.
    quint32 h = 2166136261u;
    std::array<quint8, 16> bytes{};
    for (quint32 round = 0; round < 16; ++round) {
        for (qsizetype i = 0; i < length; ++i) {
            const quint32 c = units[i];
            h = (h ^ (c + round)) * 16777619u;
        }
        // Takes the four bytes of `h` in turn: round 5 uses bits 8 to 15.
        bytes[round] = static_cast<quint8>((h >> (8 * (round % 4))) & 0xFFu);
    }
    // Sets the UUID's version to 5 and, on the next line, its variant: 0xA7 becomes 0x57, and 0xC3
    // becomes 0x83.
    bytes[6] = static_cast<quint8>((bytes[6] & 0x0F) | 0x50);
    bytes[8] = static_cast<quint8>((bytes[8] & 0x3F) | 0x80);
    QString hex;
    for (const quint8 byte : bytes)
        hex += QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0'));
    return hex.mid(0, 8) + QLatin1Char('-') + hex.mid(8, 4) + QLatin1Char('-') + hex.mid(12, 4) + QLatin1Char('-') +
           hex.mid(16, 4) + QLatin1Char('-') + hex.mid(20, 12);
}

Project tenderPlanningProject(const TenderRecord &tender, const std::optional<QString> &pageWorkspaceId) {
    Project project;
    project.id = tender.planningProjectId.value_or(tenderWorkspaceProjectId(tender.id));
    project.workspaceId = tender.workspaceId ? tender.workspaceId : pageWorkspaceId;
    project.projectName = tender.name;
    project.clientName = tender.client;
    project.status = ProjectStatus::planned;
    project.isTenderWorkspace = false;
    project.procurementRoute = ProcurementRoute::unconfirmed;
    project.contractorDesign = false;
    project.designStage = QStringLiteral("Not yet confirmed");
    project.designApproach = QStringLiteral("Not yet confirmed");
    project.clientContactName = tender.clientContactName;
    project.clientPhone = tender.clientPhone;
    project.clientEmail = tender.clientEmail;
    project.siteAddress = tender.siteAddress;
    if (tender.proposedStartDate)
        project.projectStartDate = tender.proposedStartDate->date();
    if (tender.proposedHandoverDate)
        project.proposedHandoverDate = tender.proposedHandoverDate->date();
    project.contractValue = tender.tenderValue;
    project.originalTenderSum = tender.tenderValue;
    project.projectManagerName = tender.projectManager;
    return project;
}

} // namespace pellorin::preconstruction
