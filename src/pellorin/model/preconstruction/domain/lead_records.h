#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <stdexcept>

namespace pellorin {

// The stages of an open lead: the only ones a lead may be moved to or deleted in.
bool isOpenLeadStage(const QString &stage);

// An argument refused before any request: its name, the value given and why.
class LeadArgumentError : public std::invalid_argument {
public:
    LeadArgumentError(QString name, QString value, const QString &message)
        : std::invalid_argument(message.toStdString()), m_name(std::move(name)), m_value(std::move(value)),
          m_message(message) { }
    QString name() const { return m_name; }
    QString value() const { return m_value; }
    QString message() const { return m_message; }

private:
    QString m_name;
    QString m_value;
    QString m_message;
};

// One action of a lead's journal; the summary comes without the contact marker.
// A lead as stored once entered by hand: what the database settled for it.
struct StoredLead {
    QString id;
    QString name;
    QString stage;
    std::optional<QString> leadStatus;
    std::optional<QString> procurementRoute;
    std::optional<QString> ownerMemberId;

    // From an `intelligence_opportunities` row.
    static StoredLead fromRow(const QJsonObject &row);
};

struct LeadActionJournalEntry {
    QString id;
    QString summary;
    QDateTime recordedAt;
    std::optional<QDateTime> nextFollowUpAt;
    bool contacted = false;
    std::optional<QString> contactName;

    // From a journal row ("id, activity_type, summary, due_at, completed_at, created_at"): the record
    // time is when the entry's action was done, else when it was written; `now` stands in for both
    // missing or unreadable.
    static LeadActionJournalEntry fromRow(const QJsonObject &row, const QDateTime &now);

    bool operator==(const LeadActionJournalEntry &) const = default;
};

// A journal text split into the action and the contact name carried at its end.
struct DecodedLeadActivity {
    QString summary;
    std::optional<QString> contactName;
};

// The summary with the contact name appended as a marker when the trimmed name is not empty.
QString encodeLeadActivitySummary(const QString &summary, const std::optional<QString> &contactName);
// The reverse; a text without a readable marker comes back whole, without a name.
DecodedLeadActivity decodeLeadActivitySummary(const QString &text);

// "contactable_lead" when a phone or an e-mail is given (a name alone does not count), else
// "research_queue".
QString leadStatusFor(const QString &contactPhone, const QString &contactEmail);

// The read-only view of one open lead.
struct PotentialLeadSummary {
    QString id;
    QString name;
    QString client;
    double value = 0;
    std::optional<QDateTime> expectedTenderDate;
    QString stage;
    QString origin;
    QString workstream;
    QString region;
    QString contactRoute;
    std::optional<QString> ownerName;
    std::optional<QString> latestActionSummary;
    std::optional<QString> latestActionContactName;
    std::optional<QDateTime> latestActionAt;
    std::optional<QDateTime> nextFollowUpAt;

    // From a lead row, with the owner's name looked up by `owner_member_id`.
    static PotentialLeadSummary fromRow(const QJsonObject &row, const QMap<QString, QString> &ownerNames = {});

    PotentialLeadSummary withLatestAction(const std::optional<LeadActionJournalEntry> &entry) const;
    // A copy with the trimmed name as owner; the same summary for a blank name or the current one.
    PotentialLeadSummary withOwnerName(const std::optional<QString> &name) const;

    bool operator==(const PotentialLeadSummary &) const = default;
};

// A member's name for the owner column: the first non-blank of display name, invited e-mail and
// job title (trimmed); none when all are blank.
std::optional<QString> leadOwnerName(const QJsonObject &memberRow);

// The summaries of lead rows in their order, each with its owner's name and the first journal row
// met for it in `newestFirstActions` (rows "id, opportunity_id, activity_type, summary, due_at,
// created_at", newest first).
QList<PotentialLeadSummary> leadSummaries(const QJsonArray &leads, const QMap<QString, QString> &ownerNames,
                                          const QJsonArray &newestFirstActions, const QDateTime &now);

// The app's local copies of the lead journal and the lead owners, as stored JSON text.
using LeadJournalMap = QMap<QString, QList<LeadActionJournalEntry>>;
using LeadOwnerMap = QMap<QString, QString>;

QString leadJournalText(const LeadJournalMap &journal);
// An unreadable copy reads as empty; elements that are not objects are skipped.
LeadJournalMap leadJournalFromText(const QString &text, const QDateTime &now);
QString leadOwnersText(const LeadOwnerMap &owners);
LeadOwnerMap leadOwnersFromText(const QString &text);

} // namespace pellorin
