/*
 * Splits the page's leads and tenders into the lists its registers show and reads which register a
 * query value asks for. Tenders are read first for the leads they name, because those leads must
 * be gone before the search runs.
 */
#include "features/preconstruction/domain/pipeline_sections.h"

#include <QSet>

#include <algorithm>

namespace pellorin::preconstruction {

PipelineSections pipelineSections(const QList<IntelligenceOpportunity> &leads, const QList<TenderRecord> &tenders,
                                  const LeadRegisterState &state, const QString &search, const QDateTime &now,
                                  const QHash<QString, QString> *searchTexts) {
    QSet<QString> linked;
    for (const auto &tender : tenders) {
        // A blank id links nothing. Others are kept untrimmed, so only a lead with exactly the
        // same id is hidden.
        if (!tender.opportunityId.trimmed().isEmpty())
            linked.insert(tender.opportunityId);
    }
    PipelineSections sections;
    for (const auto &lead : leads) {
        if (!linked.contains(lead.id))
            sections.visibleLeads << lead;
    }
    sections.listedLeads = listedLeads(sections.visibleLeads, search, state, now, searchTexts);
    for (const auto &tender : tenders) {
        // The tendering test comes first, so a tender lands in one list at most.
        if (isTenderingRecord(tender))
            sections.tendering << tender;
        else if (isSubmittedRecord(tender))
            sections.submitted << tender;
    }
    // With the stable sort, tenders due at the same moment keep their given order.
    const auto byReturn = [](const TenderRecord &a, const TenderRecord &b) { return a.returnDate < b.returnDate; };
    std::stable_sort(sections.tendering.begin(), sections.tendering.end(), byReturn);
    std::stable_sort(sections.submitted.begin(), sections.submitted.end(), byReturn);
    return sections;
}

// The match is exact and case-sensitive, so "Tenders" gives leads.
PreconstructionSection sectionFromQuery(const QString &value) {
    if (value == QLatin1String("tenders"))
        return PreconstructionSection::tenders;
    if (value == QLatin1String("submitted"))
        return PreconstructionSection::submitted;
    return PreconstructionSection::leads;
}

} // namespace pellorin::preconstruction
