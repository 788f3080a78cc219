#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

class QStackedLayout;

namespace pellorin::routing {

class Router;

// Shows the router's page stack: the top page is visible, pages below it stay alive. A page is
// built once per stack entry and deleted (deleteLater, so a page may pop itself from its own
// slot) when its entry leaves the stack.
class RouterView : public QWidget {
    Q_OBJECT
public:
    explicit RouterView(Router *router, QWidget *parent = nullptr);

    Router *router() const { return m_router; }
    QWidget *currentPage() const;
    // Pages in stack order, bottom first.
    QList<QWidget *> pages() const;

private:
    void sync();

    QPointer<Router> m_router;
    QStackedLayout *m_layout;
    QHash<quint64, QPointer<QWidget>> m_pages;
    bool m_syncing = false;
    bool m_again = false;
};

} // namespace pellorin::routing
