#pragma once

#include "model/programme/data/programme_remote.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace pellorin::planner {

// The company's standard trade template: one JSON document kept in the app settings store and as
// an "app_settings" row scoped to the workspace (or, without one, to the signed-in user). When the
// two copies differ, the document's own "updatedAt" decides.
class TradeTemplateStorage {
public:
    explicit TradeTemplateStorage(std::shared_ptr<ProgrammeRemote> remote,
                                  std::chrono::milliseconds readLimit = std::chrono::seconds(4))
        : m_remote(std::move(remote)), m_readLimit(readLimit) { }

    // The local key of a workspace (or of the signed-in user, or the oldest bare key).
    QString localKey(const QString &workspaceId) const;
    // "workspace:<id>:standard_trade_template" or "user:<id>:standard_trade_template".
    QString remoteId(const QString &workspaceId) const;

    // The newer of the local and the remote copy, written back locally; never throws.
    QCoro::Task<std::optional<QString>> loadTradeTemplateJson(QString workspaceId) const;
    // Stores the document locally, then remotely, but only when it differs from the local copy by
    // more than its "updatedAt"; answers whether it was stored. Only a failing local write reaches
    // the caller; the remote copy catches up on the next change.
    QCoro::Task<bool> saveTradeTemplateJson(QString json, QString workspaceId) const;

private:
    QCoro::Task<std::optional<QString>> loadRemote(QString workspaceId) const;

    std::shared_ptr<ProgrammeRemote> m_remote;
    std::chrono::milliseconds m_readLimit;
};

namespace detail {
// The remote copy unless only the local one is present, or both carry an "updatedAt" and the local
// one is strictly later.
std::optional<QString> newestTradeTemplate(const std::optional<QString> &remote, const std::optional<QString> &local);
} // namespace detail

} // namespace pellorin::planner
