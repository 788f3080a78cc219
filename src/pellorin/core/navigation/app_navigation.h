#pragma once

#include <QString>
#include <QVariant>

#include <functional>

namespace pellorin {

// How screens move the app between addresses. The app view installs the router's; screens shown
// outside it (tests, single-purpose views) may pass their own.
class AppNavigation {
public:
    virtual ~AppNavigation() = default;
    virtual QString location() const = 0; // path with query
    virtual void go(const QString &location) = 0;
    virtual void replace(const QString &location) = 0;
    virtual void push(const QString &location) = 0;
    virtual bool canPop() const = 0;
    virtual void pop() = 0;
    // replace() for a page that follows its own address: the page stays and only the address moves
    // on (a navigation that cannot keep pages replaces as usual).
    virtual void replaceKeepingPage(const QString &location) { replace(location); }
    // The same moves handing the page opened an object it may show at once (a loaded project, say);
    // a navigation that carries nothing along moves without it.
    virtual void pushWith(const QString &location, const QVariant &extra) {
        Q_UNUSED(extra);
        push(location);
    }
    // Pushes `location` and calls `closed` once its page leaves the stack again; a navigation that
    // cannot tell calls it straight after the push.
    virtual void pushUntilClosed(const QString &location, std::function<void()> closed) {
        push(location);
        if (closed) {
            closed();
        }
    }
    // pushWith, calling `closed` once the pushed page leaves the stack again (straight after the push
    // where the navigation cannot tell).
    virtual void pushWithUntilClosed(const QString &location, const QVariant &extra, std::function<void()> closed) {
        pushWith(location, extra);
        if (closed) {
            closed();
        }
    }
    virtual void replaceWith(const QString &location, const QVariant &extra) {
        Q_UNUSED(extra);
        replace(location);
    }

    static AppNavigation *current();
    static void setCurrent(AppNavigation *navigation); // null to clear
};

} // namespace pellorin
