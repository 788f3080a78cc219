// The pipeline's three registers: which leads and tenders each holds and in what order, from the
// page's own records and from the preview data the preview page opens with.

#include "features/preconstruction/domain/pipeline_preview.h"
#include "features/preconstruction/domain/lead_register.h"
#include "features/preconstruction/domain/pipeline_sections.h"

#include "test_registry.h"

#include <ctime>

using namespace pellorin;
using namespace pellorin::preconstruction;

namespace {

// Builds a lead with fixed dates, so two leads differ in id and name alone and their tenders
// decide where they go.
IntelligenceOpportunity sectionLead(const QString &id, const QString &name) {
    IntelligenceOpportunity lead;
    lead.id = id;
    lead.canonicalName = name;
    lead.expectedStart = QDateTime(QDate(2027, 6, 1), QTime(0, 0));
    lead.lastVerifiedAt = QDateTime(QDate(2025, 1, 1), QTime(0, 0));
    return lead;
}

// returnDay is a day in October 2026 and is what sets the order within a register; prestart marks
// a tender whose planned project has been created.
TenderRecord sectionTender(const QString &id, const QString &leadId, TenderWorkStatus status, int returnDay,
                           bool prestart = false) {
    TenderRecord tender;
    tender.id = id;
    tender.opportunityId = leadId;
    tender.status = status;
    tender.returnDate = QDateTime(QDate(2026, 10, returnDay), QTime(12, 0));
    tender.plannedProjectCreated = prestart;
    return tender;
}

// Takes leads and tenders alike, and keeps the list's order, so comparing the ids checks the
// sorting as well as the membership.
QStringList idsOf(const auto &records) {
    QStringList ids;
    for (const auto &record : records)
        ids << record.id;
    return ids;
}

class TestPipelineSections : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // Fixes the zone before the local dates of the records are built.
        qputenv("TZ", "Europe/London");
        tzset();
    }

    void registers() {
        const QList<IntelligenceOpportunity> leads{sectionLead("l-open", "Open lead"),
                                                   sectionLead("l-tendering", "Has a tender"),
                                                   sectionLead("l-lost", "Lost tender's lead")};
        // The tender due on the 20th is listed before the one due on the 2nd, so the expected
        // order cannot come from the input.
        const QList<TenderRecord> tenders{
            sectionTender("t-late", "l-tendering", TenderWorkStatus::estimating, 20),
            sectionTender("t-early", "external-t-early", TenderWorkStatus::decisionRequired, 2),
            sectionTender("t-lost", "l-lost", TenderWorkStatus::lost, 5),
            sectionTender("t-won", "l-x", TenderWorkStatus::won, 9),
            sectionTender("t-submitted", "l-y", TenderWorkStatus::submitted, 4),
            sectionTender("t-prestart", "l-z", TenderWorkStatus::won, 1, true),
        };
        const auto sections = pipelineSections(leads, tenders, {}, {}, QDateTime(QDate(2026, 9, 1), QTime(9, 0)));
        // l-tendering is left out because a tender names it, and l-lost stays out even though its
        // tender was lost.
        QCOMPARE(idsOf(sections.visibleLeads), QStringList{"l-open"});
        QCOMPARE(idsOf(sections.listedLeads), QStringList{"l-open"});
        QCOMPARE(idsOf(sections.tendering), (QStringList{"t-early", "t-late"}));
        // Ordered by return day again, 4 before 9. t-prestart is won like t-won, but its planned
        // project exists, so it is in neither register; the lost tender is in none either.
        QCOMPARE(idsOf(sections.submitted), (QStringList{"t-submitted", "t-won"}));
    }

    void sectionQuery_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("section");
        QTest::newRow("tenders") << "tenders" << int(PreconstructionSection::tenders);
        QTest::newRow("submitted") << "submitted" << int(PreconstructionSection::submitted);
        QTest::newRow("leads") << "leads" << int(PreconstructionSection::leads);
        // The match is on exact case, so the capital S falls through to leads.
        QTest::newRow("anything else") << "Submitted" << int(PreconstructionSection::leads);
    }
    void sectionQuery() {
        QFETCH(QString, value);
        QFETCH(int, section);
        QCOMPARE(int(sectionFromQuery(value)), section);
    }

    // The preview data: three leads, two tenders being prepared and one submitted; each lead has its
    // sample dossier, and no tender names a preview lead.
    void previewCounts() {
        // The current time is passed in, so the result does not change with the day the tests run.
        const auto sections = pipelineSections(previewLeads(), previewTenders(), previewLeadState(), {},
                                               QDateTime(QDate(2026, 9, 6), QTime(9, 0)));
        QCOMPARE(sections.visibleLeads.size(), 3);
        QCOMPARE(sections.tendering.size(), 2);
        QCOMPARE(sections.submitted.size(), 1);
        QStringList leadIds;
        for (const auto &lead : previewLeads()) {
            leadIds << lead.id;
            // Presence is checked first, because value() gives a default dossier for a missing id.
            QVERIFY2(intelligencePreviewDossiers().contains(lead.id), qPrintable(lead.id));
            QCOMPARE(dossierForLead(lead, std::nullopt).client, intelligencePreviewDossiers().value(lead.id).client);
        }
        // Together with the check on each lead, equal sizes mean that no dossier is left without a
        // lead.
        QCOMPARE(intelligencePreviewDossiers().size(), leadIds.size());
        for (const auto &tender : previewTenders())
            QVERIFY2(tender.opportunityId.startsWith(QLatin1String("preview-")) &&
                         !leadIds.contains(tender.opportunityId),
                     qPrintable(tender.opportunityId));
        QCOMPARE(leadTemperature(previewLeads().first(), previewLeadState(), QDateTime(QDate(2026, 9, 6), QTime(9, 0))),
                 QStringLiteral("Hot"));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestPipelineSections)
#include "test_pipeline_sections.moc"
