#pragma once

#include "features/preconstruction/data/pipeline_records.h"
#include "features/preconstruction/presentation/intelligence_page_state.h"
#include "state/subscription.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pellorin::state {
class ProviderContainer;
}

namespace pellorin::preconstruction {

// The query values of the page's own address.
struct PipelineQuery {
    QString section;               // "tenders" or "submitted"; anything else Leads
    std::optional<QString> tender; // opens that tender after the first live load
    std::optional<QString> add;    // "lead", "tendering" or "submitted": acts once
};

// What an "add" value asks the page to open once.
enum class PipelineLaunch { newLead, tenderReceived, tenderSubmitted };

// The pipeline page's controller: it owns the page state, seeds it (demonstration records in
// preview mode), runs the live load and the refresh on the pulse, and saves changed tenders. Every
// step after a wait checks that the controller (and so its page) is still there.
class PipelineController : public QObject {
    Q_OBJECT

public:
    // `live` is the page's address ("/pre-construction"); `persistence` adds the backend
    // configuration to it. `isCurrent` answers whether the page is the one the user sees.
    PipelineController(bool live, bool persistence, PipelineQuery query, std::function<bool()> isCurrent,
                       QObject *parent = nullptr);

    // Reads the shared lead copies and, live, listens to the pulse and starts the first load.
    void attach(state::ProviderContainer &container);

    const IntelligencePageState &state() const { return m_state; }
    bool live() const { return m_live; }
    bool persistenceEnabled() const { return m_persistence; }

    void selectSection(PreconstructionSection section);
    void openTender(const QString &tenderId);
    // Back to the section the open tender belongs to.
    void closeTender();
    void setLeadSearch(const QString &text);
    // While changed() is being sent for a new search text alone (nothing the leads show changed).
    bool changingSearchOnly() const { return m_changingSearchOnly; }

    // The live load; the first one and "Retry" run in the foreground, the pulse in the background.
    QCoro::Task<> load(bool background = false);
    // Hands the changed tender's columns to the records layer and, once saved, holds the new record.
    // In preview mode only the held list changes. False (with a message) when the save failed.
    QCoro::Task<bool> saveTenderUpdate(TenderRecord changed, QJsonObject columns, QString eventType, QString summary);

    // The changes the lead operations make, each followed by one redraw.
    // A new lead with its data; its status is the one recorded at `statusAt`.
    void addLead(const ManualLead &built, const QDateTime &statusAt, const QString &ownerName);
    void setLeadOwner(const QString &leadId, const QString &ownerName);
    // The lead and everything the page holds about it.
    void removeLead(const QString &leadId);
    // A decision recorded against a lead; "pursue" moves the held lead to pursuing.
    void recordLeadDecision(const QString &leadId, OpportunityDecision decision);
    // A decision that could not be stored: forgotten, and the held lead back at `stage`.
    void withdrawLeadDecision(const QString &leadId, OpportunityStage stage);
    // An outcome recorded against a lead (on the page alone) and the held lead's stage after it.
    void recordLeadOutcome(const QString &leadId, const QString &outcome, OpportunityStage stage);
    // What a captured journal entry changes on the page.
    void noteLeadCapture(const QString &leadId, std::optional<QDateTime> contactedAt,
                         std::optional<QDateTime> nextFollowUp);
    // A tender received against a lead: held and opened; the lead, when given, leaves the page's
    // leads (stored, it has moved on to tendering).
    void addReceivedTender(const TenderRecord &tender, const std::optional<QString> &replacedLeadId);
    // An external tender: held, and the page shows the section it belongs to.
    void addExternalTender(const TenderRecord &tender);
    // A tender handed over: the won copy held, and its lead, when the page holds it, won on the page
    // alone (the stored lead keeps its stage).
    void holdWonTender(const TenderRecord &won);
    // A tender the records layer already stored (one the backend has given a planning project, say),
    // held in place of the one of its id.
    void holdStoredTender(const TenderRecord &tender);
    // The held lead of that id at `stage`, on the page alone (the records layer keeps the stored one).
    void moveHeldLead(const QString &leadId, OpportunityStage stage);
    // A tender no longer live: dropped, and the page back at its section view.
    void dropTender(const QString &tenderId);
    void showMessage(const QString &text) { Q_EMIT message(text); }

    state::ProviderContainer *container() const { return m_container; }
    // The stored records; none in preview mode.
    std::shared_ptr<PipelineRecords> records() const { return m_persistence ? m_records : nullptr; }

    // The member lists of the page: owners, estimators, project managers.
    QList<WorkspaceMember> activeTeamMembers() const;
    QList<WorkspaceMember> activeEstimatorMembers() const;
    QStringList projectManagerNames() const;
    SignedInUser signedInUser() const;

Q_SIGNALS:
    void changed();
    void message(const QString &text);
    void launchRequested(pellorin::preconstruction::PipelineLaunch launch);

private:
    void onPulse();
    QCoro::Task<> backgroundLoad();
    void applyLaunchAction();
    void mergeJournals(const QMap<QString, QList<LeadActionJournalEntry>> &journals);
    void mergeOwners(const QMap<QString, QString> &owners);
    // The held lead of that id, in its place, with only its stage changed.
    void setHeldLeadStage(const QString &leadId, OpportunityStage stage);

    bool m_live = false;
    bool m_persistence = false;
    PipelineQuery m_query;
    std::function<bool()> m_isCurrent;
    IntelligencePageState m_state;
    state::ProviderContainer *m_container = nullptr;
    std::shared_ptr<PipelineRecords> m_records;
    state::Subscription m_pulse;
    state::Subscription m_journal;
    bool m_changingSearchOnly = false;
    // Counts the changes the page took in from a write (a lead added or deleted, a tender stored):
    // a load whose read overlapped one reads again.
    quint64 m_storedWrites = 0;
};

} // namespace pellorin::preconstruction
