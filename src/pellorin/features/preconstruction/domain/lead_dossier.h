#pragma once

#include "model/preconstruction/domain/intelligence_opportunity.h"
#include "model/preconstruction/domain/lead_records.h"
#include "model/preconstruction/domain/preconstruction_reference.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// What a lead's dossier shows, worked out from the lead, its dossier and its journal: the action
// position, the fit ring, the delivery window and capacity check, the learning texts and the
// professional network searches. Pure.
namespace pellorin::preconstruction {

// The dossier's sections, in the navigation's order.
enum class DossierSection { overview, contacts, timeline, delivery, learning };
QString dossierSectionLabel(DossierSection section);

// The fit score as the brief shows it: the components' sum, unclamped.
int leadFitScore(const IntelligenceOpportunity &lead);
// The ring is drawn in the success colour from 90.
bool fitRingSucceeds(int score);

// The journal as the dossier reads it: its newest entry, its newest contact, and the follow-up
// (the newest entry's, else the page's own for the lead).
struct DossierJournal {
    std::optional<LeadActionJournalEntry> lastEntry;
    std::optional<LeadActionJournalEntry> lastContact;
    std::optional<QDateTime> nextFollowUpAt;
};
DossierJournal dossierJournal(QList<LeadActionJournalEntry> entries, const std::optional<QDateTime> &pageFollowUp);

// The four tiles of the action position and the owner button's text.
struct ActionPosition {
    QString currentPosition;
    QString actionOwner;
    QString lastContact;
    QString nextFollowUp;
    QString ownerButton;
};
ActionPosition actionPosition(const std::optional<QString> &ownerName, const DossierJournal &journal);

// Tiles laid out at a width: 4 in a row from `wideFrom`, else 2, each (width − gaps) / n.
struct TileRow {
    int perRow = 2;
    double tileWidth = 0;
};
TileRow tileRow(double width, int wideFrom, int perRowWide, int perRowNarrow, double gap);

// Delivery: the indicative duration, the window's last day and the master programme check.
int indicativeLeadDurationWeeks(const IntelligenceOpportunity &lead);
// The last calendar day of a window of `weeks` starting on `start` (start + weeks × 7 − 1 days).
QDate deliveryCompletion(const QDate &start, int weeks);
std::optional<double> peakUtilisation(const QList<CapacitySignal> &signals);
struct CapacityCheck {
    QString text;
    QString tone; // "warning" (not assessed), "danger" (pressure) or "success"
};
CapacityCheck capacityCheck(const std::optional<double> &peak);
// Utilisation as a whole percentage, halves away from zero.
int utilisationPercent(double utilisation);

// The learning panel's heading, explanation and button for the lead's outcome (if any).
struct LearningTexts {
    QString heading;
    QString explanation;
    QString button;
};
LearningTexts learningTexts(const std::optional<QString> &outcome, int fitScore, int winProbability);

// The professional network searches.
inline constexpr const char *professionalNetworkHostSettingKey = "pellorin.intelligence.professionalNetworkHost.v1";
inline constexpr const char *defaultProfessionalNetworkHost = "www.linkedin.com";
inline constexpr const char *peopleSearchPath = "/search/results/people/";
inline constexpr const char *companySearchPath = "/search/results/companies/";
// An organisation is named unless it reads "not yet …" or "… confirm …" (any case).
bool practiceIsNamed(const QString &organisation);
// Who to look for: the contact's role instead of a name "not yet verified", then the organisation.
QString peopleSearchKeywords(const IntelligenceContact &contact);
// The organisation and the label when the organisation is given; otherwise sector, label, location.
QString companySearchKeywords(const QString &organisation, const QString &label, const QString &sector,
                              const QString &location);
// The search address on `host`; none when the host is not a plain host name (letters, digits, dots,
// hyphens), so a setting cannot send the search anywhere but a host.
std::optional<QUrl> professionalNetworkAddress(const QString &host, const QString &path, const QString &keywords);

} // namespace pellorin::preconstruction
