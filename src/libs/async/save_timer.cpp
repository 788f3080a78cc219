/*
 * Runs a stored callback once a single-shot QTimer expires; start replaces both callback and
 * deadline, cancel drops both.
 */
#include "async/save_timer.h"

#include <QObject>
#include <QTimer>

namespace pellorin::async {

namespace {

class QtSaveTimer : public SaveTimer {
public:
    QtSaveTimer() {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            if (m_fire) {
                // A copy: the callback may start the timer again, replacing `m_fire` as it runs.
                auto fire = m_fire;
                fire();
            }
        });
    }
    void start(std::chrono::milliseconds delay, std::function<void()> fire) override {
        m_fire = std::move(fire);
        // Starting a running QTimer restarts it: start(500 ms) called again after 300 ms fires
        // once, at 800 ms, with the later callback.
        m_timer.start(delay);
    }
    void cancel() override {
        m_timer.stop();
        m_fire = nullptr;
    }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_fire;
};

} // namespace

std::unique_ptr<SaveTimer> makeSaveTimer() { return std::make_unique<QtSaveTimer>(); }

} // namespace pellorin::async
