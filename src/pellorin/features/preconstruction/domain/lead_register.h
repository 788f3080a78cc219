#pragma once

#include "core/session/access_records.h"
#include "model/preconstruction/domain/intelligence_opportunity.h"
#include "model/preconstruction/domain/lead_records.h"
#include "model/preconstruction/domain/manual_lead_row.h"
#include "model/preconstruction/domain/preconstruction_reference.h"

#include <QDateTime>
#include <QJsonObject>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The leads of the pipeline: how a stored lead row becomes the lead the page holds, and what the
// page derives from a lead for every view that shows it (client, tender dates, status,
// temperature, search text, order, owner labels, dossier). Pure: every reading of the clock is
// passed in.
namespace pellorin::preconstruction {

// The page's extra data of a lead.
struct LeadMetadata {
    QString clientName;
    std::optional<QString> contactName;
    std::optional<QString> contactPhone;
    std::optional<QString> contactEmail;
    std::optional<QDateTime> expectedTenderDate;
    std::optional<QDateTime> expectedStartDate; // no default, unlike the lead's expectedStart
    std::optional<QString> notes;

    bool operator==(const LeadMetadata &) const = default;
};

// A lead row read: the lead, its metadata and, when the row carries one, its status and when it
// was recorded (the page keeps its own status maps untouched otherwise).
struct ManualLead {
    IntelligenceOpportunity lead;
    LeadMetadata metadata;
    std::optional<QString> status;
    std::optional<QDateTime> statusAt;
};

// The lead the page holds for a register row; `now` stands in for missing times (the expected start
// 180 calendar days later). Texts the row holds blank read as missing and take the defaults.
ManualLead manualLeadFrom(const ManualLeadRow &row, const QDateTime &now);

// What the page holds about its leads, as the derivations below read it (every map by lead id).
struct LeadRegisterState {
    QMap<QString, LeadMetadata> metadata;
    QMap<QString, QString> owners;
    QMap<QString, QString> status;
    QMap<QString, QDateTime> statusAt;
    QMap<QString, QDateTime> lastContactAt;  // contacts recorded on this page only
    QMap<QString, QDateTime> nextFollowUpAt; // follow-ups recorded on this page only
    LeadJournalMap journal;                  // oldest first
};

// The dossier a lead is shown with: the preview dossier under its id, else the one built from the
// page's data.
OpportunityDossier leadDossier(const IntelligenceOpportunity &lead, const std::optional<LeadMetadata> &metadata);
OpportunityDossier dossierForLead(const IntelligenceOpportunity &lead, const std::optional<LeadMetadata> &metadata);

QString leadClient(const IntelligenceOpportunity &lead, const LeadRegisterState &state);
// The tender date as recorded: the metadata's (absent stays absent), else a preview dossier's.
std::optional<QDateTime> leadTenderReceiptDate(const IntelligenceOpportunity &lead, const LeadRegisterState &state);
// The date timing reads: as recorded, else the dossier's anticipated date.
QDateTime leadTenderDate(const IntelligenceOpportunity &lead, const LeadRegisterState &state);
QString leadCurrentStatus(const IntelligenceOpportunity &lead, const LeadRegisterState &state);
// "Hot", "Warm" or "Cold"; days are counted on the local calendar and clock.
QString leadTemperature(const IntelligenceOpportunity &lead, const LeadRegisterState &state, const QDateTime &now);
QString leadSearchText(const IntelligenceOpportunity &lead, const LeadRegisterState &state, const QDateTime &now);
// The trimmed, lower-cased search split at runs of white space.
QStringList searchPieces(const QString &search);
// Dated leads first, earliest first; then the lower-cased names.
bool leadComesBefore(const IntelligenceOpportunity &a, const IntelligenceOpportunity &b,
                     const LeadRegisterState &state);

// The leads a register lists: those matching every search piece, in order.
// `searchTexts`, when given, holds each visible lead's leadSearchText under its id as worked out
// for the same state and day (a keystroke changes neither).
QList<IntelligenceOpportunity> listedLeads(const QList<IntelligenceOpportunity> &visible, const QString &search,
                                           const LeadRegisterState &state, const QDateTime &now,
                                           const QHash<QString, QString> *searchTexts = nullptr);
QHash<QString, QString> leadSearchTexts(const QList<IntelligenceOpportunity> &leads, const LeadRegisterState &state,
                                        const QDateTime &now);

// What the register shows of the lead journal, merged over the page's own maps: per lead with
// entries, one history line per entry ("Contacted" or "Status", the local time, the summary), the
// time of the last entry marked contacted and the follow-up of the last entry that has one.
struct LeadJournalView {
    QMap<QString, QStringList> history;
    QMap<QString, QDateTime> lastContactAt;
    QMap<QString, QDateTime> nextFollowUpAt;
};
LeadJournalView leadJournalView(const LeadRegisterState &state, const QMap<QString, QStringList> &history);

// One lead's part of that view, as its row shows it: how many history lines, the last contact and
// the next follow-up. Worked out for the rows shown only, not for every lead at each keystroke.
struct LeadJournalSummary {
    qsizetype entries = 0;
    std::optional<QDateTime> lastContactAt;
    std::optional<QDateTime> nextFollowUpAt;
    bool operator==(const LeadJournalSummary &) const = default;
};
LeadJournalSummary leadJournalSummary(const LeadRegisterState &state, const QMap<QString, QStringList> &history,
                                      const QString &leadId);
LeadJournalSummary leadJournalSummary(const LeadJournalView &view, const QString &leadId);

// The signed-in user as the owner labels read it; empty when no backend is in use.
struct SignedInUser {
    std::optional<QString> id;
    std::optional<QString> email;
};
// How a member is offered as owner: "Name · e-mail" when an e-mail (the invited one, or the
// signed-in user's own for their membership) is known and differs from the name.
QString leadOwnerOptionLabel(const WorkspaceMember &member, const SignedInUser &user);
// The name stored as owner: the e-mail for a member whose name is the "User …" placeholder.
QString leadOwnerDisplayName(const WorkspaceMember &member, const SignedInUser &user);

} // namespace pellorin::preconstruction
