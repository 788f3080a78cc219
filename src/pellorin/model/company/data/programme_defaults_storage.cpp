/*
 * Keeps the title-block defaults in app settings, one copy per workspace, and synchronises them
 * with the backend. A load answers from the local copy and refreshes it in the background, or
 * waits for the refresh when there is nothing local. Refreshes are shared per key through
 * m_inFlight and spaced out by m_lastRefreshStart. A save writes locally first, then tries the
 * branding table and after it the settings table. The coroutines hold a shared pointer to the
 * storage so that it outlives their suspensions.
 */
#include "model/company/data/programme_defaults_storage.h"
#include <QCoreApplication>
#include "async/detach.h"

#include "async/timeout.h"
#include "core/errors/app_error.h"
#include "core/platform/app_settings.h"
#include "core/values/json_text_writer.h"
#include "model/company/data/company_logging.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <coroutine>
#include <vector>

namespace pellorin {

namespace {

const QString baseKey = QStringLiteral("pellorin.programmeTitleDefaults.v1");
const QString globalId = QStringLiteral("programme_title_defaults");
const QString brandingTable = QStringLiteral("workspace_branding");
const QString settingsTable = QStringLiteral("app_settings");

bool isBlank(const std::optional<QString> &text) { return !text || text->trimmed().isEmpty(); }

// Takes the place of a null remote, so the storage can call m_remote without checking it. It
// reports no user and no rows: loads are left with the local copy, and saves stop at the sign-in
// check before reaching upsert.
class NoRemote : public ProgrammeDefaultsRemote {
public:
    std::optional<QString> signedInUserId() const override { return std::nullopt; }
    QCoro::Task<std::optional<QJsonValue>> readColumn(QString, QString, QString, QString) override {
        co_return std::nullopt;
    }
    QCoro::Task<> upsert(QString, QJsonObject, QString) override {
        throw std::runtime_error("The backend is not configured.");
        // Not reached, but it makes the function a coroutine, so the exception is delivered
        // through the task when awaited instead of being thrown at the call.
        co_return;
    }
};

} // namespace

// Empty after a remote save, so an empty text means there is nothing to report. Otherwise the
// reason is closed with a full stop if it lacks end punctuation, because another sentence follows
// it.
QString ProgrammeDefaultsSaveOutcome::userMessage() const {
    if (storedRemotely) {
        return {};
    }
    QString reason = failureMessage.trimmed();
    if (reason.isEmpty()) {
        reason = QStringLiteral("The backend did not answer.");
    } else if (!reason.endsWith(QLatin1Char('.')) && !reason.endsWith(QLatin1Char('!')) &&
               !reason.endsWith(QLatin1Char('?'))) {
        reason += QLatin1Char('.');
    }
    return QStringLiteral("The defaults are saved on this device only; the company copy could not be updated: ") +
           reason + QStringLiteral(" They will be sent again with the next save.");
}

// A refresh in flight: its result once finished, and the callers waiting for it.
struct ProgrammeDefaultsStorage::PendingRefresh {
    bool finished = false;
    std::optional<QString> result;
    std::vector<std::coroutine_handle<>> waiters;

    // Each waiting caller holds the shared state itself, so the result is still there after the
    // refresh has left m_inFlight.
    struct Awaiter {
        std::shared_ptr<PendingRefresh> pending;
        // A finished refresh must not suspend its caller: the waiters have already been taken out
        // and resumed, and a handle added afterwards would stay suspended.
        bool await_ready() const noexcept { return pending->finished; }
        void await_suspend(std::coroutine_handle<> handle) { pending->waiters.push_back(handle); }
        std::optional<QString> await_resume() const { return pending->result; }
    };
};

// A null remote or an empty clock is replaced here, so the other methods use both unchecked.
ProgrammeDefaultsStorage::ProgrammeDefaultsStorage(std::shared_ptr<ProgrammeDefaultsRemote> remote, Clock clock,
                                                   ProgrammeDefaultsLimits limits)
    : m_remote(remote ? std::move(remote) : std::make_shared<NoRemote>()),
      m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); })), m_limits(limits) { }

// Ownership by shared_ptr is required, because the coroutines call shared_from_this(), which
// throws on an object that no shared_ptr owns.
std::shared_ptr<ProgrammeDefaultsStorage>
ProgrammeDefaultsStorage::create(std::shared_ptr<ProgrammeDefaultsRemote> remote, Clock clock,
                                 ProgrammeDefaultsLimits limits) {
    return std::shared_ptr<ProgrammeDefaultsStorage>(
        new ProgrammeDefaultsStorage(std::move(remote), std::move(clock), limits));
}

// Workspace "w1" gives "pellorin.programmeTitleDefaults.v1.w1"; a blank id gives the bare base
// key, which is also the older shared copy.
QString ProgrammeDefaultsStorage::localKey(const QString &workspaceId) {
    const QString id = workspaceId.trimmed();
    return id.isEmpty() ? baseKey : baseKey + QLatin1Char('.') + id;
}

// The row id in the settings table: "workspace:w1:programme_title_defaults" for workspace "w1",
// the global id for a blank one.
QString ProgrammeDefaultsStorage::fallbackId(const QString &workspaceId) {
    const QString id = workspaceId.trimmed();
    return id.isEmpty() ? globalId : QStringLiteral("workspace:") + id + QLatin1Char(':') + globalId;
}

bool ProgrammeDefaultsStorage::isRefreshing(const QString &workspaceId) const {
    return m_inFlight.contains(localKey(workspaceId));
}

// Waits for the backend only if the local copy is missing or blank. Otherwise the caller gets the
// present copy at once, and what a refresh brings shows up in a later load.
QCoro::Task<std::optional<QString>> ProgrammeDefaultsStorage::loadProgrammeDefaultsJson(QString workspaceId) {
    auto self = shared_from_this();
    const QString key = localKey(workspaceId);
    std::optional<QString> local = readAppSetting(key);
    // A copy that is stored but blank does not lead here; it goes on to the refresh below.
    if (!local) {
        // The copy written before copies were kept per workspace.
        local = readAppSetting(baseKey);
    }
    if (isBlank(local)) {
        PendingRefresh::Awaiter refresh{startOrJoinRefresh(key, workspaceId)};
        co_return co_await refresh;
    }
    const auto last = m_lastRefreshStart.constFind(key);
    // The limit is inclusive: with a throttle of 1000 ms, a refresh started 1000 ms ago is recent
    // and one started 1001 ms ago is not. A clock set back gives a negative interval, which also
    // counts as recent.
    const bool recent =
        last != m_lastRefreshStart.constEnd() && last.value().msecsTo(m_clock()) <= qint64(m_limits.throttle.count());
    if (!recent) {
        // The returned state can be dropped, as the running coroutine holds its own reference.
        startOrJoinRefresh(key, workspaceId);
    }
    co_return local;
}

std::shared_ptr<ProgrammeDefaultsStorage::PendingRefresh>
ProgrammeDefaultsStorage::startOrJoinRefresh(const QString &key, const QString &workspaceId) {
    if (auto running = m_inFlight.value(key)) {
        return running;
    }
    auto pending = std::make_shared<PendingRefresh>();
    // Must come before runRefresh is called, because a QCoro task starts running at once. If it
    // finished without suspending, an entry added afterwards would stay and be joined by later
    // loads.
    m_inFlight.insert(key, pending);
    // Records the start, not the success, so a failed refresh is throttled as well.
    m_lastRefreshStart.insert(key, m_clock());
    async::detach(runRefresh(key, workspaceId, pending), QCoreApplication::instance(),
                  lcCompany); // runs on by itself; it never throws
    return pending;
}

// Catches whatever refreshOnce throws, so the waiters are resumed after a failure too, with an
// empty result.
QCoro::Task<> ProgrammeDefaultsStorage::runRefresh(QString key, QString workspaceId,
                                                   std::shared_ptr<PendingRefresh> pending) {
    auto self = shared_from_this();
    std::optional<QString> result;
    try {
        const QString message = QStringLiteral("Refreshing the company defaults timed out.");
        auto refresh = refreshOnce(key, workspaceId);
        result = co_await async::withTimeout(std::move(refresh), m_limits.refresh, message);
    } catch (...) {
        result.reset(); // a failure, the time limit included, finds nothing
    }
    // Taken out before the waiters resume, so that one of them loading again starts a new refresh
    // instead of joining this finished one.
    if (m_inFlight.value(key) == pending) {
        m_inFlight.remove(key);
    }
    // Flag and result are set before the resume loop because each waiter runs on directly inside
    // resume() and reads the result there.
    pending->finished = true;
    pending->result = result;
    const auto waiters = std::exchange(pending->waiters, {});
    for (auto waiter : waiters) {
        waiter.resume();
    }
}

QCoro::Task<std::optional<QString>> ProgrammeDefaultsStorage::refreshOnce(QString key, QString workspaceId) {
    auto self = shared_from_this();
    // Snapshot to detect a save during the read. If the copy was A, a save stores B and the
    // backend then answers C, B differs from A, so C is not written and B is returned.
    const std::optional<QString> before = readAppSetting(key);
    const std::optional<QString> remote = co_await loadRemoteDefaultsJson(workspaceId);
    // A save made while the backend was read is newer than what the backend sent.
    if (!isBlank(remote) && readAppSetting(key) == before) {
        co_await writeAppSetting(key, *remote);
    }
    // Read again so that the caller gets what is now stored, be it the backend's text or a newer
    // save; the backend's answer serves if the key holds nothing.
    const std::optional<QString> local = readAppSetting(key);
    co_return local ? local : remote;
}

QCoro::Task<std::optional<QString>> ProgrammeDefaultsStorage::readRemoteText(QString table, QString column,
                                                                             QString keyColumn, QString key) {
    auto self = shared_from_this();
    const QString message = QStringLiteral("Reading the company defaults timed out.");
    auto read = m_remote->readColumn(table, column, keyColumn, key);
    // This limit covers a single read; one refresh can make up to three, and runRefresh bounds
    // them together.
    const std::optional<QJsonValue> value = co_await async::withTimeout(std::move(read), m_limits.read, message);
    // A JSON null counts as absent, so the caller moves on to its next source. An empty object
    // counts as found and ends the search.
    if (!value || value->isNull() || value->isUndefined()) {
        co_return std::nullopt;
    }
    co_return compactJsonText(*value);
}

// Goes from specific to general: the workspace's branding row, its own settings row, then the
// global settings row. The first one found wins.
QCoro::Task<std::optional<QString>> ProgrammeDefaultsStorage::loadRemoteDefaultsJson(QString workspaceId) {
    auto self = shared_from_this();
    const QString id = workspaceId.trimmed();
    if (!id.isEmpty()) {
        try {
            const QString column = QStringLiteral("settings");
            const QString keyColumn = QStringLiteral("workspace_id");
            const std::optional<QString> branding = co_await readRemoteText(brandingTable, column, keyColumn, id);
            if (branding) {
                co_return branding;
            }
        } catch (...) {
            // An unreachable or refused branding row falls back to the settings rows.
            qCInfo(lcCompany) << "Reading the branding defaults failed:" << failureMessage(std::current_exception());
        }
    }
    // Both settings reads share this try, so a failure of the first ends the search without trying
    // the global row.
    try {
        const QString column = QStringLiteral("value");
        const QString keyColumn = QStringLiteral("id");
        const QString scopedId = fallbackId(id);
        const std::optional<QString> scoped = co_await readRemoteText(settingsTable, column, keyColumn, scopedId);
        // For a blank id the scoped id is already the global one, so a second read would fetch the
        // same row.
        if (scoped || id.isEmpty()) {
            co_return scoped;
        }
        co_return co_await readRemoteText(settingsTable, column, keyColumn, globalId);
    } catch (...) {
        co_return std::nullopt;
    }
}

// The outcome describes the remote copy alone; the local one is written before any of the checks
// that can return early.
QCoro::Task<ProgrammeDefaultsSaveOutcome> ProgrammeDefaultsStorage::saveProgrammeDefaultsJson(QString json,
                                                                                              QString workspaceId) {
    auto self = shared_from_this();
    const QString key = localKey(workspaceId);
    // Written first so that the text survives a remote failure and a refresh in flight sees the
    // change and leaves it alone.
    co_await writeAppSetting(key, json);

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &parseError);
    // The backend rows take a JSON object, so an array is turned down here as well as text that
    // does not parse.
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        co_return ProgrammeDefaultsSaveOutcome{false, QStringLiteral("The defaults are not a JSON document.")};
    }
    const std::optional<QString> userId = m_remote->signedInUserId();
    if (!userId) {
        co_return ProgrammeDefaultsSaveOutcome{false, QStringLiteral("You are not signed in.")};
    }
    const QJsonObject settings = document.object();
    const QString now = m_clock().toUTC().toString(Qt::ISODateWithMs);
    const QString timeoutText = QStringLiteral("Saving the company defaults timed out.");
    const QString id = workspaceId.trimmed();
    QString firstFailure;
    if (!id.isEmpty()) {
        // One successful write is enough: if this one goes through, the settings row is not
        // touched. If it fails, the reason is kept and the settings table is tried.
        try {
            const QJsonObject row{{QStringLiteral("workspace_id"), id},
                                  {QStringLiteral("settings"), settings},
                                  {QStringLiteral("updated_by"), *userId},
                                  {QStringLiteral("updated_at"), now}};
            auto write = m_remote->upsert(brandingTable, row, QStringLiteral("workspace_id"));
            co_await async::withTimeout(std::move(write), m_limits.write, timeoutText);
            co_return ProgrammeDefaultsSaveOutcome{true, {}};
        } catch (...) {
            firstFailure = failureMessage(std::current_exception());
        }
    }
    try {
        const QJsonObject row{{QStringLiteral("id"), fallbackId(id)},
                              {QStringLiteral("value"), settings},
                              {QStringLiteral("updated_at"), now}};
        auto write = m_remote->upsert(settingsTable, row, QStringLiteral("id"));
        co_await async::withTimeout(std::move(write), m_limits.write, timeoutText);
        co_return ProgrammeDefaultsSaveOutcome{true, {}};
    } catch (...) {
        const QString failure = failureMessage(std::current_exception());
        // The branding failure is reported in preference to this one when both writes failed. Had
        // the settings write succeeded, the earlier failure would not have been reported at all.
        co_return ProgrammeDefaultsSaveOutcome{false, firstFailure.isEmpty() ? failure : firstFailure};
    }
}

} // namespace pellorin
