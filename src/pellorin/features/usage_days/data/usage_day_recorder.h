#pragma once

#include "core/backend/accounts_backend.h"
#include "features/usage_days/domain/usage_day_throttle.h"

#include <QObject>

#include <chrono>
#include <memory>

namespace pellorin::usage_days {

// Reports usage days for the routed page tree: on each pointer press inside the application,
// when the application returns to the foreground, and when the caller reports a rebuild. What the
// application shows (user, workspace, support view) is handed in by its owner.
class UsageDayRecorder : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds sendLimit{5000};

    UsageDayRecorder(std::shared_ptr<AccountsBackend> backend, QString ownerEmail, QObject *parent = nullptr);
    ~UsageDayRecorder() override;

    void setUser(std::optional<SignedInUser> user);
    void setActiveWorkspaceId(std::optional<QString> workspaceId);
    void setSupportWorkspaceSet(bool set);

    // Starts listening for presses and application state changes on the application object.
    void watchApplication();
    // A rebuild: reports once the event loop is idle when the state is reportable.
    void rebuilt();
    // One report attempt; answers whether a report was sent.
    bool record();

    // The number of reports sent (for diagnostics and tests).
    int sentCount() const { return m_sent; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    UsageDaySituation situation() const;
    QCoro::Task<> submit(QString workspaceId);

    std::shared_ptr<AccountsBackend> m_backend;
    UsageDayThrottle m_throttle;
    std::optional<SignedInUser> m_user;
    std::optional<QString> m_workspaceId;
    bool m_supportSet = false;
    bool m_watching = false;
    int m_sent = 0;
};

} // namespace pellorin::usage_days
