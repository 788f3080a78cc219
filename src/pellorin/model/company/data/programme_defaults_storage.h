#pragma once

#include "model/company/data/programme_defaults_remote.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace pellorin {

// What became of a save once the local copy was written. The local copy is in force either way;
// when the backend did not take the document, the next save sends it again.
struct ProgrammeDefaultsSaveOutcome {
    bool storedRemotely = false;
    // Why the backend did not store the document (its own message); empty when it did.
    QString failureMessage;

    // The sentence a screen shows after a save the backend did not take.
    QString userMessage() const;
};

// The time limits of the storage (the defaults are the app's; tests shorten them).
struct ProgrammeDefaultsLimits {
    std::chrono::milliseconds read{2000};       // each backend read
    std::chrono::milliseconds refresh{3000};    // a whole refresh of the local copy
    std::chrono::milliseconds write{12000};     // each backend write
    std::chrono::milliseconds throttle{120000}; // between refreshes of one local copy
};

// The title-block defaults document of a workspace: a local copy in the app settings store, kept
// fresh from the backend (table `workspace_branding`, with `app_settings` rows as fallback and for
// older data) at most once every two minutes per copy, so reading it costs no network round trip
// once a copy exists.
//
// One storage object keeps the refresh times and the refreshes in flight of every local copy; the
// app holds one for the whole process (programmeDefaultsStorageProvider).
class ProgrammeDefaultsStorage : public std::enable_shared_from_this<ProgrammeDefaultsStorage> {
public:
    using Clock = std::function<QDateTime()>;

    // Without a remote every backend read finds nothing and every backend write fails.
    static std::shared_ptr<ProgrammeDefaultsStorage> create(std::shared_ptr<ProgrammeDefaultsRemote> remote,
                                                            Clock clock = {}, ProgrammeDefaultsLimits limits = {});

    // The document's JSON text, or none when there is no copy anywhere. Never fails: a missing or
    // unreachable backend leaves the local copy.
    QCoro::Task<std::optional<QString>> loadProgrammeDefaultsJson(QString workspaceId);

    // Writes the local copy (a failure of the settings store reaches the caller), then the backend
    // row; a backend failure is reported in the outcome.
    QCoro::Task<ProgrammeDefaultsSaveOutcome> saveProgrammeDefaultsJson(QString json, QString workspaceId);

    // True while a refresh of the workspace's local copy runs.
    bool isRefreshing(const QString &workspaceId) const;

    // "pellorin.programmeTitleDefaults.v1" + "." + trimmed workspace id; the bare key without one.
    static QString localKey(const QString &workspaceId);
    // The `app_settings` id: "workspace:<id>:programme_title_defaults", or "programme_title_defaults".
    static QString fallbackId(const QString &workspaceId);

private:
    struct PendingRefresh;
    ProgrammeDefaultsStorage(std::shared_ptr<ProgrammeDefaultsRemote> remote, Clock clock,
                             ProgrammeDefaultsLimits limits);

    std::shared_ptr<PendingRefresh> startOrJoinRefresh(const QString &key, const QString &workspaceId);
    QCoro::Task<> runRefresh(QString key, QString workspaceId, std::shared_ptr<PendingRefresh> pending);
    QCoro::Task<std::optional<QString>> refreshOnce(QString key, QString workspaceId);
    QCoro::Task<std::optional<QString>> loadRemoteDefaultsJson(QString workspaceId);
    QCoro::Task<std::optional<QString>> readRemoteText(QString table, QString column, QString keyColumn, QString key);

    std::shared_ptr<ProgrammeDefaultsRemote> m_remote;
    Clock m_clock;
    ProgrammeDefaultsLimits m_limits;
    QHash<QString, QDateTime> m_lastRefreshStart;
    QHash<QString, std::shared_ptr<PendingRefresh>> m_inFlight;
};

} // namespace pellorin
