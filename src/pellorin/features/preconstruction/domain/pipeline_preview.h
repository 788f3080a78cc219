#pragma once

#include "features/preconstruction/domain/lead_register.h"
#include "features/preconstruction/domain/tender_record.h"

#include <QList>
#include <QString>

// The demonstration records of the preview page: three leads with their page data and three tenders
// (two being prepared, one submitted). The people and firms are fictional; the tenders' lead ids are
// the keys of the preview dossiers and match none of the preview leads.
namespace pellorin::preconstruction {

QList<IntelligenceOpportunity> previewLeads();
// The preview leads' metadata, owners, statuses and status times.
LeadRegisterState previewLeadState();
QList<TenderRecord> previewTenders();

} // namespace pellorin::preconstruction
