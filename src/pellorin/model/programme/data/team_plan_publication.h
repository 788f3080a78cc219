#pragma once

#include "model/programme/data/team_sheet_remote.h"

#include "state/change_notice.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace pellorin {

// A published Team Plan week. Rows are made only by the backend's publish procedure, which also
// tells the company's managers; the app reads them.
struct TeamPlanPublication {
    int revision = 0;
    std::optional<QDateTime> publishedAt; // none when unreadable

    bool operator==(const TeamPlanPublication &) const = default;
};

// What one publish call did: whether it published the week (false when it already was, and then
// nobody is told again) and how many people it told.
struct TeamPlanPublishResult {
    bool published = false;
    int notified = 0;
};

struct TeamPlanPublicationLimits {
    std::chrono::milliseconds read{std::chrono::seconds(5)};
    std::chrono::milliseconds publish{std::chrono::seconds(20)};
};

class TeamPlanPublications {
public:
    using Limits = TeamPlanPublicationLimits;

    // A publication that succeeds tells the team plan's readers (`changes`).
    explicit TeamPlanPublications(std::shared_ptr<TeamSheetRemote> remote, Limits limits = {},
                                  state::ChangeNotifier changes = {})
        : m_remote(std::move(remote)), m_limits(limits), m_changes(std::move(changes)) { }

    // The week's publication; none when it was never published or the workspace id is empty. A
    // failed or slow read is thrown.
    QCoro::Task<std::optional<TeamPlanPublication>> load(QString weekKey, QString workspaceId);
    // Publishes the week of `monday`; the backend's refusal (not a manager, not a Monday) is thrown.
    QCoro::Task<TeamPlanPublishResult> publish(QDate monday, QString workspaceId);

private:
    std::shared_ptr<TeamSheetRemote> m_remote;
    Limits m_limits;
    state::ChangeNotifier m_changes;
};

} // namespace pellorin
