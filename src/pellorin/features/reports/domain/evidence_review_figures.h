#pragma once

#include "features/reports/domain/evidence_report_data.h"

#include <QList>
#include <QString>

// What the evidence report's options sheet shows before the user chooses the sections: the
// preview's figures and the number of entries each section would hold.
namespace pellorin::reports {

struct EvidenceReviewFigures {
    qsizetype windowDays = 0;    // weather days from the project's start to its hand-over
    qsizetype thresholdDays = 0; // of those, days that reach a weather threshold, working or not
    qsizetype rfis = 0;          // records of the category "RFI"
    qsizetype actions = 0;       // records of the category "Action"
    qsizetype earlyWarnings = 0;
    // Records that are no early warning, RFI, action or variation; snags among them.
    qsizetype otherRecords = 0;
    qsizetype photoReferences = 0; // photo references over all records
    QList<PartyDelayDays> delayDays;

    qsizetype programmeTasks = 0;
    qsizetype programmeMovements = 0;
    qsizetype progressUpdates = 0;
    qsizetype siteVisits = 0;
    qsizetype variationLogs = 0;
    qsizetype reportExports = 0;

    static EvidenceReviewFigures of(const EvidenceReviewInputs &inputs);
    // The entries the section of `key` would hold: always 1 for the particulars; 0 for an unknown key.
    qsizetype sectionCount(const QString &key) const;
};

} // namespace pellorin::reports
