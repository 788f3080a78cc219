/*
 * Hands a widget's provider container to a callback once. A first try is made at once; if no
 * container is found, an event filter repeats the try at each show of the widget until one
 * succeeds.
 */
#include "shared/kit/provider_attachment.h"

#include "state/provider_scope.h"

#include <QEvent>
#include <QWidget>

namespace pellorin {

namespace {

// Watches its widget's show events until the widget finds its provider container.
class ScopeWatcher : public QObject {
public:
    // As a child of the widget, the watcher is deleted with it, and the callback is then dropped
    // without running.
    ScopeWatcher(QWidget *widget, std::function<void(state::ProviderContainer &)> attach)
        : QObject(widget), m_widget(widget), m_attach(std::move(attach)) { }

    // Attaches when the container is there; the watcher then goes.
    bool tryAttach() {
        auto *container = state::providerContainerOf(m_widget);
        if (!container) {
            return false;
        }
        m_widget->removeEventFilter(this);
        deleteLater();
        // The callback runs from a local, so it survives even if it deletes the widget and, with
        // it, this watcher.
        const auto attach = std::move(m_attach);
        attach(*container);
        return true;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == m_widget && event->type() == QEvent::Show && m_attach) {
            tryAttach();
        }
        // The show event is only observed and still reaches the widget.
        return false;
    }

private:
    QWidget *m_widget;
    std::function<void(state::ProviderContainer &)> m_attach;
};

} // namespace

void attachToProviderScope(QWidget *widget, std::function<void(state::ProviderContainer &)> attach) {
    auto *watcher = new ScopeWatcher(widget, std::move(attach));
    if (!watcher->tryAttach()) {
        widget->installEventFilter(watcher);
    }
}

} // namespace pellorin
