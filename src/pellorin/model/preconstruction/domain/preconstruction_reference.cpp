/*
 * Answers three needs of the preconstruction pipeline: turning lead stages, decisions and contact
 * confidence into text, handing out the preview dossiers, and picking due consultant follow-ups.
 * The stage functions share one table, read by position when going from enum to text and searched
 * when going from key to enum, so its row order has to follow the enum. The dossiers are built by
 * three functions that fill a local object and return it, and they are then held in one map for
 * the rest of the run. Nothing here does I/O, and the map is the one piece of state that outlives
 * a call.
 */
#include "model/preconstruction/domain/preconstruction_reference.h"

#include <array>

namespace pellorin {

namespace {

// Links an enumerator to its key and label. The forward lookup ignores `stage` and trusts the row
// position; the search by key is what returns it.
struct StageText {
    OpportunityStage stage;
    const char *key;
    const char *label;
};

// Row order must equal the enumerator order, since stageText uses the enum value as an index:
// tendering is 3 and so reads the fourth row. A new stage needs a row at the matching place and a
// larger array size. Raising the size without adding a row would leave a last entry with null text
// pointers.
constexpr std::array<StageText, 7> stageTexts{{
    {OpportunityStage::discovered, "discovered", "Discovered"},
    {OpportunityStage::qualified, "qualified", "Qualified"},
    {OpportunityStage::pursuing, "pursuing", "Pursuing"},
    {OpportunityStage::tendering, "tendering", "Tendering"},
    {OpportunityStage::submitted, "submitted", "Submitted"},
    {OpportunityStage::won, "won", "Won"},
    {OpportunityStage::lost, "lost", "Lost"},
}};

// The bounds-checked at() makes a value outside the table throw std::out_of_range instead of
// reading past the array.
const StageText &stageText(OpportunityStage stage) { return stageTexts.at(static_cast<size_t>(stage)); }

// Seven of the parameters are plain strings, so two swapped arguments still compile and simply
// show up in the wrong field. Pass std::nullopt as `verified` for a contact that has not been
// confirmed on a date.
IntelligenceContact sampleContact(const char *name, const char *role, const char *organisation,
                                  ContactConfidence confidence, const char *strength, const char *influence,
                                  const char *next, const char *evidence, std::optional<QDate> verified) {
    // Filled by position, so this order has to follow the member order of IntelligenceContact.
    return {QString::fromUtf8(name),
            QString::fromUtf8(role),
            QString::fromUtf8(organisation),
            confidence,
            QString::fromUtf8(strength),
            QString::fromUtf8(influence),
            QString::fromUtf8(next),
            QString::fromUtf8(evidence),
            verified};
}

OpportunityDossier hotelSample() {
    OpportunityDossier d;
    d.primaryContact =
        sampleContact("Alex Sample", "Development Director", "Sample Hotel Developments", ContactConfidence::verified,
                      "Warm", "Decision maker", "Arrange a site walk before the tender list closes",
                      "Met at a regional construction forum", QDate(2026, 9, 14));
    // The same day appears again as the forecast event that ends the timeline; change both
    // together.
    d.anticipatedTenderDate = QDate(2027, 2, 15);
    d.fitScore = 82;
    d.historicMargin = 11.4;
    // The primary contact is copied in as the first of the ranked contacts, so it must be complete
    // before this line. Later changes to primaryContact would not reach the list.
    d.contacts = {d.primaryContact,
                  sampleContact("Jordan Example", "Associate", "Example Architects Studio",
                                ContactConfidence::likelyCurrent, "Neutral", "Specifier",
                                "Share recent hotel fit-out case studies", "Named on the planning drawings",
                                std::nullopt),
                  sampleContact("Sam Placeholder", "Cost Manager", "Placeholder Cost Consultants",
                                ContactConfidence::researchRequired, "New", "Tender list",
                                "Ask to be added to the tender list", "Practice switchboard", std::nullopt)};
    // Oldest first, with the one event still to come at the end, marked false.
    d.timeline = {{QDate(2026, 5, 12), "Site acquired", "Former office block bought for conversion.", true},
                  {QDate(2026, 8, 3), "Planning granted", "Full consent for a 140-bed hotel.", true},
                  {QDate(2026, 9, 14), "Client meeting", "Site walk with the development director.", true},
                  {QDate(2026, 11, 20), "Design team appointed", "Stage 3 design under way.", true},
                  {QDate(2027, 2, 15), "Tender issue (forecast)", "Two-stage design and build expected.", false}};
    // Margins and similarity are percentages, so 10.8 means 10.8 % and not a fraction.
    d.comparableProjects = {{"Sample riverside hotel", 14'200'000, 10.8, 78, "Similar frame and fit-out."},
                            {"Example city aparthotel", 9'600'000, 12.1, 64, "Smaller; same client type."},
                            {"Sample boutique hotel refit", 5'300'000, 9.6, 58, "Occupied building, phased."}};
    // Loads are fractions. At 0.9 site management passes the 0.85 limit of isStretched, while 0.72
    // and 0.6 do not. The status words are separate text and are not derived from the load.
    d.capacitySignals = {{"Estimating team", 0.72, "Good", "Two estimators free from January."},
                         {"Site management", 0.9, "Tight", "Two projects hand over in spring."},
                         {"Commercial team", 0.6, "Good", "Cover for a second-stage negotiation."}};
    d.procurementRoute = QStringLiteral("Two-stage design and build");
    d.client = QStringLiteral("Sample Hotel Developments");
    d.architect = QStringLiteral("Example Architects Studio");
    d.costConsultant = QStringLiteral("Placeholder Cost Consultants");
    d.clientProjectManager = QStringLiteral("Sample Project Management");
    d.deliveryOutlook = QStringLiteral("Start on site expected in the summer, 60-week programme.");
    d.keyRisk = QStringLiteral("Tight city-centre logistics and a live neighbouring building.");
    return d;
}

// The short case: a single contact, and a timeline whose events have all happened, so the tender
// date stands in its own field alone.
OpportunityDossier rolloutSample() {
    OpportunityDossier d;
    d.primaryContact = sampleContact("Morgan Demo", "Estates Manager", "Demo Retail Group", ContactConfidence::verified,
                                     "Developing", "Budget holder", "Send the framework capability statement",
                                     "Introduced through an earlier store refit", QDate(2026, 6, 2));
    d.anticipatedTenderDate = QDate(2027, 1, 11);
    d.fitScore = 68;
    d.historicMargin = 9.2;
    d.contacts = {d.primaryContact};
    d.timeline = {{QDate(2026, 6, 2), "Introduction", "Met through an earlier store refit.", true},
                  {QDate(2026, 10, 5), "Programme announced", "Twelve store refits over two years.", true}};
    d.comparableProjects = {{"Sample store refit programme", 3'400'000, 8.7, 71, "Night working, phased."}};
    d.capacitySignals = {{"Fit-out teams", 0.55, "Good", "One team free from February."},
                         {"Night supervision", 0.8, "Watch", "Two supervisors on night rotas."}};
    d.procurementRoute = QStringLiteral("Framework call-off");
    d.client = QStringLiteral("Demo Retail Group");
    d.architect = QStringLiteral("Sample Retail Design");
    d.costConsultant = QStringLiteral("Test Procurement Partners");
    d.clientProjectManager = QStringLiteral("In-house estates team");
    d.deliveryOutlook = QStringLiteral("Repeat work across the region if the first stores go well.");
    d.keyRisk = QStringLiteral("Trading stores: short night-time working windows.");
    return d;
}

// Covers a primary contact without a verification date, reached through an organisation and not
// confirmed in person.
OpportunityDossier officeSample() {
    OpportunityDossier d;
    d.primaryContact = sampleContact(
        "Casey Mock", "Head of Property", "Mock Office Investments", ContactConfidence::organisationRoute, "New",
        "Sponsor", "Request an introduction through the agent", "Agent's marketing brochure", std::nullopt);
    d.anticipatedTenderDate = QDate(2027, 4, 6);
    d.fitScore = 57;
    d.historicMargin = 13.0;
    d.contacts = {d.primaryContact};
    d.timeline = {{QDate(2026, 9, 21), "Agent briefing", "Building marketed for refurbishment.", true},
                  {QDate(2026, 12, 1), "Pre-application submitted", "Refurbishment of a 1980s office.", true}};
    d.comparableProjects = {{"Sample office refurbishment", 6'100'000, 12.4, 69, "Cat A with new facade."}};
    // 0.86 lies just over the 0.85 limit, so this team counts as stretched.
    d.capacitySignals = {{"Estimating team", 0.86, "Tight", "Three returns due in April."},
                         {"Facade specialists", 0.5, "Good", "Framework partner has capacity."}};
    d.procurementRoute = QStringLiteral("Single-stage traditional");
    d.client = QStringLiteral("Mock Office Investments");
    d.architect = QStringLiteral("Example Workplace Architects");
    d.costConsultant = QStringLiteral("Sample Quantity Surveyors");
    d.clientProjectManager = QStringLiteral("Mock Project Services");
    d.deliveryOutlook = QStringLiteral("Depends on the pre-application response.");
    d.keyRisk = QStringLiteral("Unknown condition of the existing structure.");
    return d;
}

} // namespace

QString opportunityStageKey(OpportunityStage stage) { return QString::fromLatin1(stageText(stage).key); }

QString opportunityStageLabel(OpportunityStage stage) { return QString::fromLatin1(stageText(stage).label); }

// Exact, case-sensitive search: "won" is found, while "Won" and an empty string give no value.
// Callers have to handle that case themselves.
std::optional<OpportunityStage> opportunityStageFromKey(const QString &key) {
    for (const StageText &text : stageTexts) {
        if (key == QLatin1String(text.key)) {
            return text.stage;
        }
    }
    return std::nullopt;
}

// The open stages are listed one by one, so a stage added to the enum counts as not open until it
// is named here.
bool isOpenOpportunityStage(OpportunityStage stage) {
    return stage == OpportunityStage::discovered || stage == OpportunityStage::qualified ||
           stage == OpportunityStage::pursuing;
}

// Unlike opportunityStageFromKey this has no failure result, and what it returns satisfies
// isOpenOpportunityStage. Stored text "tendering" therefore comes back as discovered here,
// although the other function would return tendering.
OpportunityStage openLeadStageFromStored(const QString &stored) {
    if (stored == QLatin1String("pursuing")) {
        return OpportunityStage::pursuing;
    }
    if (stored == QLatin1String("qualified")) {
        return OpportunityStage::qualified;
    }
    return OpportunityStage::discovered;
}

// The argument is unnamed because the enum has a single value; a second decision would need a
// branch here.
QString opportunityDecisionLabel(OpportunityDecision) { return QStringLiteral("Pursue"); }

QString contactConfidenceLabel(ContactConfidence confidence) {
    switch (confidence) {
    case ContactConfidence::verified: return QStringLiteral("Verified");
    case ContactConfidence::likelyCurrent: return QStringLiteral("Likely current");
    case ContactConfidence::organisationRoute: return QStringLiteral("Organisation route");
    // Leaves the switch for the shared return below, which also catches a value outside the enum.
    // Having no default lets compiler warnings point out an enumerator that is not handled.
    case ContactConfidence::researchRequired: break;
    }
    return QStringLiteral("Research required");
}

// The map is built on the first call, and C++ guarantees that this happens once even with several
// threads. The returned reference stays valid until the program shuts down. QMap iterates by key,
// so Leeds comes before Liverpool and Manchester, whatever the order below.
const QMap<QString, OpportunityDossier> &intelligencePreviewDossiers() {
    static const QMap<QString, OpportunityDossier> dossiers{
        {QStringLiteral("preview-manchester-hotel"), hotelSample()},
        {QStringLiteral("preview-liverpool-rollout"), rolloutSample()},
        {QStringLiteral("preview-leeds-office"), officeSample()},
    };
    return dossiers;
}

// Returns copies in the order of the journal, not sorted by date. An entry without a follow-up
// date is left out; one dated `today` is included.
QList<ConsultantRelationshipActivity> dueConsultantFollowUps(const QList<ConsultantRelationshipActivity> &activities,
                                                             const QDate &today) {
    QList<ConsultantRelationshipActivity> due;
    for (const ConsultantRelationshipActivity &activity : activities) {
        if (!activity.followedUp && activity.followUpOn && *activity.followUpOn <= today) {
            due.append(activity);
        }
    }
    return due;
}

} // namespace pellorin
