/*
 * Makes lists of projects, tenders and leads whose fields all follow from the loop index, with no
 * random values. Remainders by different divisors spread statuses, clients, dates and amounts over
 * the records, so a larger count extends a list without altering its earlier entries. Dates are
 * offsets from the day the caller passes in, which keeps the mix of past and future the same on
 * whatever day a benchmark runs. The functions share no records, and each call builds a new list.
 */
#pragma once

// The portfolio the dashboard benchmarks run over: projects in five statuses, tenders of every
// status and open leads, made the same way each time.

#include "model/preconstruction/domain/lead_records.h"
#include "model/preconstruction/domain/tender_records.h"
#include "model/projects/domain/project.h"

#include <QDate>
#include <QList>

namespace pellorin::bench {

inline QList<Project> dashboardBenchProjects(int count, const QDate &today) {
    QList<Project> projects;
    for (int i = 0; i < count; ++i) {
        Project project;
        project.id = QStringLiteral("p-%1").arg(i, 4, 10, QLatin1Char('0'));
        project.workspaceId = QStringLiteral("w-1");
        project.projectName = QStringLiteral("Project %1").arg(i);
        project.clientName = QStringLiteral("Client %1").arg(i % 40);
        // Needs at least five entries in allProjectStatuses. For i = 7 the project takes entry 2,
        // starts 193 days ago, was due for handover 67 days later and left its defects period 3
        // days ago.
        project.status = allProjectStatuses[std::size_t(i % 5)];
        project.projectStartDate = today.addDays(i % 400 - 200);
        // Reads the start date set just above, so the order matters; handover always falls 60 to
        // 359 days after the start.
        project.proposedHandoverDate = project.projectStartDate->addDays(60 + i % 300);
        project.defectsEndDate = today.addDays(i % 60 - 10);
        project.contractValue = 250000 + i * 1000;
        project.currentValuation = 100000 + i * 500;
        project.retentionPercentage = 3;
        projects << project;
    }
    return projects;
}

inline QList<PreconstructionTenderSummary> dashboardBenchTenders(int count, const QDate &today) {
    static const char *statuses[] = {"received", "estimating", "submitted", "won", "lost", "withdrawn"};
    QList<PreconstructionTenderSummary> tenders;
    for (int i = 0; i < count; ++i) {
        PreconstructionTenderSummary tender;
        tender.id = QStringLiteral("t-%1").arg(i);
        tender.name = QStringLiteral("Tender %1").arg(i);
        tender.client = QStringLiteral("Client %1").arg(i % 60);
        tender.workstream = QStringLiteral("Workstream %1").arg(i % 9);
        tender.value = 50000 + i * 250;
        // The divisor must match the length of the statuses array, or the index runs past its end
        // or skips entries.
        tender.status = QString::fromLatin1(statuses[i % 6]);
        // As 6 is a multiple of 3, the approved gate only ever falls on received and won tenders.
        tender.bidGateStatus = i % 3 == 0 ? QStringLiteral("approved") : QStringLiteral("not_requested");
        tender.returnDate = QDateTime(today.addDays(i % 120 - 40), QTime(12, 0));
        tender.submittedAt = QDateTime(today.addDays(i % 90 - 60), QTime(9, 0), Qt::UTC);
        if (i % 4 == 0) {
            tender.estimator = QStringLiteral("Estimator %1").arg(i % 7);
        }
        tenders << tender;
    }
    return tenders;
}

inline QList<PotentialLeadSummary> dashboardBenchLeads(int count) {
    QList<PotentialLeadSummary> leads;
    for (int i = 0; i < count; ++i) {
        PotentialLeadSummary lead;
        lead.id = QStringLiteral("l-%1").arg(i);
        lead.name = QStringLiteral("Lead %1").arg(i);
        lead.client = QStringLiteral("Client %1").arg(i % 50);
        // Leads whose index divides by 30 are worth zero; the highest value is 290,000, at i = 29.
        lead.value = 10000.0 * (i % 30);
        lead.stage = QStringLiteral("discovered");
        lead.workstream = QStringLiteral("Unclassified");
        lead.contactRoute = QStringLiteral("Contact route to confirm");
        leads << lead;
    }
    return leads;
}

} // namespace pellorin::bench
