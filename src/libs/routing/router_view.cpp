#include "routing/router_view.h"

#include "routing/router.h"

#include <QSet>
#include <QStackedLayout>

namespace pellorin::routing {

RouterView::RouterView(Router *router, QWidget *parent)
    : QWidget(parent), m_router(router), m_layout(new QStackedLayout(this)) {
    m_layout->setContentsMargins(QMargins()); // the routed page fills the view
    connect(router, &Router::stackChanged, this, &RouterView::sync);
    sync();
}

QWidget *RouterView::currentPage() const { return m_layout->currentWidget(); }

QList<QWidget *> RouterView::pages() const {
    QList<QWidget *> result;
    if (!m_router) {
        return result;
    }
    for (const RouteEntry &entry : m_router->stack()) {
        if (QWidget *page = m_pages.value(entry.id)) {
            result.append(page);
        }
    }
    return result;
}

void RouterView::sync() {
    // A page builder may navigate; the outer call then repeats until the stack holds still.
    if (m_syncing) {
        m_again = true;
        return;
    }
    m_syncing = true;
    do {
        m_again = false;
        if (!m_router) {
            break;
        }
        const std::vector<RouteEntry> stack = m_router->stack();
        QSet<quint64> live;
        for (const RouteEntry &entry : stack) {
            live.insert(entry.id);
        }
        for (auto it = m_pages.begin(); it != m_pages.end();) {
            if (!live.contains(it.key())) {
                if (QWidget *page = it.value()) {
                    m_layout->removeWidget(page);
                    page->hide();
                    page->deleteLater();
                }
                it = m_pages.erase(it);
            } else {
                ++it;
            }
        }
        QWidget *top = nullptr;
        for (const RouteEntry &entry : stack) {
            QPointer<QWidget> &page = m_pages[entry.id];
            if (!page) {
                page = m_router->buildPage(entry);
                if (page) {
                    m_layout->addWidget(page);
                }
            }
            top = page;
            if (m_again) {
                break;
            }
        }
        if (!m_again && top) {
            m_layout->setCurrentWidget(top);
        }
    } while (m_again);
    m_syncing = false;
}

} // namespace pellorin::routing
