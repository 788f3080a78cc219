#pragma once

#include "model/programme/data/resource_plan_remote.h"
#include "model/programme/domain/resource_cover_periods.h"

#include "state/change_notice.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>

namespace pellorin {

// The annual leave of a workspace: table `workspace_resource_leave`, a shared `app_settings` row
// "resource-leave-" + workspace id holding the whole list, and a local copy in the settings store.
//
// Loading never fails: the table (within the read limit), else the shared row, else the local copy.
// A successful table read is the answer even when empty, and replaces the local copy.
//
// A save tells the resource plan's readers (`changes`) once the backend took it, or, without a
// backend, once the local copy they then read has changed.
class ResourceLeaveStorage {
public:
    explicit ResourceLeaveStorage(std::shared_ptr<ResourcePlanRemote> remote,
                                  std::chrono::milliseconds readLimit = std::chrono::seconds(5),
                                  state::ChangeNotifier changes = {})
        : m_remote(std::move(remote)), m_readLimit(readLimit), m_changes(std::move(changes)) { }

    QCoro::Task<QList<ResourceLeavePeriod>> loadResourceLeavePeriods(QString workspaceId);

    // Replaces every period of the person (name without regard to case) in the role. The local copy
    // is written first (a settings-store failure is thrown); then the backend replaces the person's
    // rows in one transaction, and its refusal is thrown so the caller can say the change did not
    // reach the company; the shared row follows, its failure only logged.
    QCoro::Task<> saveResourceLeavePeriods(QList<ResourceLeavePeriod> periods, QString personName, QString roleKey,
                                           QString workspaceId);

    static QString localKey(const QString &workspaceId);
    static QString sharedRowId(const QString &workspaceId);

private:
    QCoro::Task<std::optional<QList<ResourceLeavePeriod>>> readTable(QString workspaceId);
    QCoro::Task<std::optional<QList<ResourceLeavePeriod>>> readSharedRow(QString workspaceId);

    std::shared_ptr<ResourcePlanRemote> m_remote;
    std::chrono::milliseconds m_readLimit;
    state::ChangeNotifier m_changes;
};

// The periods of the object entries of a JSON list; none for anything that is not a list.
std::optional<QList<ResourceLeavePeriod>> resourceLeaveFromList(const QJsonValue &value);

} // namespace pellorin
