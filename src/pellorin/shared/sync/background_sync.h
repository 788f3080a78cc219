#pragma once

#include "shared/sync/refresh_pulse.h"
#include "state/provider.h"

#include <QCoroTask>
#include <QObject>
#include <QTimer>
#include <QWidget>

namespace pellorin {

// The outermost scope around every routed page: a periodic pulse (every minute on desktops, every half
// minute on phones and tablets), a pulse on return to the foreground, and the manual refresh on
// Ctrl+R, Cmd+R and F5. Refreshes of one scope never overlap.
class BackgroundSyncScope : public QWidget {
    Q_OBJECT

public:
    explicit BackgroundSyncScope(QWidget *child = nullptr, QWidget *parent = nullptr);
    ~BackgroundSyncScope() override;

    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }
    bool busy() const { return m_busy; }
    bool foreground() const { return m_foreground; }
    std::chrono::milliseconds period() const;

    // The periodic (and on-resume) pulse; it checks its own conditions.
    QCoro::Task<> tick();
    // The manual refresh of the refresh shortcuts, the refresh button and the refresh command.
    QCoro::Task<> manualRefresh();

    // Whether the keyboard focus is in an editable text field (or inside one).
    static bool userIsTyping();

    void setForeground(bool foreground); // as a life-cycle change would

private:
    void advance(const state::StateProvider<int> &pulse);

    QWidget *m_child = nullptr;
    QTimer m_timer;
    bool m_busy = false;
    bool m_foreground = true;
};

// Asks the nearest refresh scope above `origin` for a manual refresh; nothing when there is none.
void requestAppDataRefresh(QWidget *origin);

} // namespace pellorin
