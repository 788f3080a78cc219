/*
 * Keeps one process-wide messenger and a list of handlers per channel, and passes calls between
 * host and app over them. Messenger and handlers may arrive in either order: adding a handler
 * installs the channel's dispatcher if a messenger is set, and setting a messenger installs it for
 * the channels already known. The dispatcher looks the handlers up at call time, so it follows
 * later additions and removals.
 */
#include "core/platform/host_channels.h"

#include "channels/method_channel.h"

#include <QHash>
#include <QList>

namespace pellorin {

namespace {

// The owner is only compared as an address, never dereferenced.
struct RegisteredHandler {
    const void *owner;
    HostCallHandler handler;
};

channels::BinaryMessenger *&currentMessenger() {
    static channels::BinaryMessenger *messenger = nullptr;
    return messenger;
}

QHash<QString, QList<RegisteredHandler>> &handlers() {
    static QHash<QString, QList<RegisteredHandler>> registered;
    return registered;
}

QCoro::Task<QVariant> dispatch(QString channel, channels::MethodCall call) {
    // A copy: a handler may register or remove handlers while it runs.
    const QList<RegisteredHandler> candidates = handlers().value(channel);
    // With A registered before B, B is asked first, and A only if B throws MethodNotImplemented.
    // Another exception ends the walk and reaches the caller.
    for (qsizetype i = candidates.size() - 1; i >= 0; --i) {
        try {
            co_return co_await candidates.at(i).handler(call);
        } catch (const channels::MethodNotImplemented &) {
            continue; // the next one may answer it
        }
    }
    throw channels::MethodNotImplemented(call.method);
}

void installDispatch(const QString &channel) {
    if (channels::BinaryMessenger *messenger = currentMessenger()) {
        channels::MethodChannel(channel, messenger).setMethodCallHandler([channel](channels::MethodCall call) {
            return dispatch(channel, std::move(call));
        });
    }
}

} // namespace

void setHostMessenger(channels::BinaryMessenger *messenger) {
    currentMessenger() = messenger;
    // Installing reads the handlers and never changes them, so the channels are walked in place.
    const QHash<QString, QList<RegisteredHandler>> &registered = handlers();
    for (auto it = registered.cbegin(); it != registered.cend(); ++it) {
        installDispatch(it.key());
    }
}

channels::BinaryMessenger *hostMessenger() { return currentMessenger(); }

QCoro::Task<QVariant> invokeHostMethod(QString channel, QString method, QVariant arguments) {
    channels::BinaryMessenger *messenger = currentMessenger();
    if (!messenger) {
        throw channels::MethodNotImplemented(method);
    }
    channels::MethodChannel target(channel, messenger);
    co_return co_await target.invokeMethod(method, std::move(arguments));
}

void addHostCallHandler(const QString &channel, const void *owner, HostCallHandler handler) {
    // Drops the owner's earlier handler first, so an owner has at most one per channel, and
    // registering again makes it the newest.
    removeHostCallHandler(channel, owner);
    handlers()[channel].append(RegisteredHandler{owner, std::move(handler)});
    installDispatch(channel);
}

void removeHostCallHandler(const QString &channel, const void *owner) {
    auto it = handlers().find(channel);
    if (it == handlers().end()) {
        return;
    }
    // The list may become empty while its channel stays known; calls on it then end in
    // MethodNotImplemented.
    it->removeIf([owner](const RegisteredHandler &entry) { return entry.owner == owner; });
}

} // namespace pellorin
