#pragma once

#include <QCoroTask>
#include <QFrame>

#include <memory>

class QLabel;
class QPushButton;

namespace pellorin::site {

class SiteOfflineFlushPort;

// The strip that counts the signed-in user's saved updates waiting to sync:
// "Syncing 2 saved items…" on teal while a flush sends (no taps), else "2 saved
// updates awaiting sync" and "Details" on amber, which opens the saved-updates
// sheet. Nothing while the queue is empty and idle.
class MobileOfflineSyncBanner : public QFrame {
    Q_OBJECT

public:
    explicit MobileOfflineSyncBanner(std::shared_ptr<SiteOfflineFlushPort> queue, QWidget *parent = nullptr);
    QString text() const;
    bool syncing() const { return m_syncing; }
    void refresh();
    // Whether it may show at all (the site page holds it back until its start-up
    // is over).
    void setActive(bool active);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::shared_ptr<SiteOfflineFlushPort> m_queue;
    QLabel *m_icon;
    QWidget *m_spinner;
    QLabel *m_text;
    QLabel *m_details;
    bool m_syncing = false;
    bool m_active = true;
};

// "Saved updates": one row per queued write (its title and why it waits), "All
// updates synced." when none; "Retry sync" sends even without a detected
// network and reads every project's records again. Follows the queue while
// open; completes when it closes.
QCoro::Task<> showPendingMobileUpdates(QWidget *context, std::shared_ptr<SiteOfflineFlushPort> queue);

} // namespace pellorin::site
