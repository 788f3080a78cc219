#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// The small fixed vocabularies of leads and the sample dossiers the pipeline shows in preview mode.
namespace pellorin {

// A lead's stage; the first three are the stages of an open lead.
enum class OpportunityStage { discovered, qualified, pursuing, tendering, submitted, won, lost };
QString opportunityStageKey(OpportunityStage stage);   // "discovered"
QString opportunityStageLabel(OpportunityStage stage); // "Discovered"
std::optional<OpportunityStage> opportunityStageFromKey(const QString &key);
bool isOpenOpportunityStage(OpportunityStage stage);
// How the pipeline reads a stored stage of an open lead: "pursuing" and "qualified" as such, any
// other text as discovered.
OpportunityStage openLeadStageFromStored(const QString &stored);

// The decision recorded on a lead.
enum class OpportunityDecision { pursue };
QString opportunityDecisionLabel(OpportunityDecision decision); // "Pursue"

// How far a dossier contact is confirmed.
enum class ContactConfidence { verified, likelyCurrent, organisationRoute, researchRequired };
QString contactConfidenceLabel(ContactConfidence confidence);

struct IntelligenceContact {
    QString name;
    QString role;
    QString organisation;
    ContactConfidence confidence = ContactConfidence::researchRequired;
    QString relationshipStrength;
    QString influence;
    QString nextAction;
    QString routeEvidence;
    std::optional<QDate> lastVerified;
};

struct OpportunityTimelineEvent {
    QDate date;
    QString title;
    QString detail;
    bool done = false; // happened, rather than forecast
};

struct ComparableProject {
    QString name;
    double value = 0;   // GBP
    double margin = 0;  // percent
    int similarity = 0; // percent
    QString note;
};

struct CapacitySignal {
    QString label;
    double load = 0; // 0..1
    QString status;
    QString note;
    // Red from 85 % upwards.
    bool isStretched() const { return load >= 0.85; }
};

struct OpportunityDossier {
    IntelligenceContact primaryContact;
    QDate anticipatedTenderDate;
    int fitScore = 0;                    // 0..100
    double historicMargin = 0;           // percent, shown with one decimal
    QList<IntelligenceContact> contacts; // ranked
    QList<OpportunityTimelineEvent> timeline;
    QList<ComparableProject> comparableProjects;
    QList<CapacitySignal> capacitySignals;
    QString procurementRoute;
    QString client;
    QString architect;
    QString costConsultant;
    QString clientProjectManager;
    QString deliveryOutlook;
    QString keyRisk;
};

// The sample dossiers of the preview route's three sample leads (fictional people and firms).
const QMap<QString, OpportunityDossier> &intelligencePreviewDossiers();

// One entry of the consultant relationship journal. Nothing in the app records one yet.
struct ConsultantRelationshipActivity {
    QString consultant;
    QString summary;
    std::optional<QDate> followUpOn;
    bool followedUp = false;
};

// Entries whose follow-up date has come (on or before `today`) and that were not followed up.
QList<ConsultantRelationshipActivity> dueConsultantFollowUps(const QList<ConsultantRelationshipActivity> &activities,
                                                             const QDate &today = QDate::currentDate());

} // namespace pellorin
