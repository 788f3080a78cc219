#pragma once

#include "features/preconstruction/domain/lead_register.h"
#include "features/preconstruction/domain/tender_record.h"

#include <QDateTime>
#include <QList>
#include <QString>

// What the pipeline's three registers hold, worked out from the page's records each time it builds.
namespace pellorin::preconstruction {

struct PipelineSections {
    // Leads without a tender: a lead any held tender names (a lost one included) shows only as
    // that tender. Their number is the Leads count, before the search.
    QList<IntelligenceOpportunity> visibleLeads;
    // The visible leads the search lists, in register order.
    QList<IntelligenceOpportunity> listedLeads;
    // Tenders being prepared and submitted or won tenders without a pre-start project, by their
    // return date, earliest first; lost tenders and those with a pre-start project are in neither.
    QList<TenderRecord> tendering;
    QList<TenderRecord> submitted;
};

PipelineSections pipelineSections(const QList<IntelligenceOpportunity> &leads, const QList<TenderRecord> &tenders,
                                  const LeadRegisterState &state, const QString &search, const QDateTime &now,
                                  const QHash<QString, QString> *searchTexts = nullptr);

// The section a "section" query value names: "tenders" or "submitted", anything else leads.
PreconstructionSection sectionFromQuery(const QString &value);

} // namespace pellorin::preconstruction
