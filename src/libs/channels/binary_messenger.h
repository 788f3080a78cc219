#pragma once

#include "pellorin_messenger_abi.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>

namespace pellorin::channels {

// Answers one incoming message exactly once. Dropping it unanswered replies "not implemented".
class Reply {
public:
    using Fn = std::function<void(const QByteArray &)>;
    explicit Reply(Fn fn) : m_state(std::make_shared<State>(std::move(fn))) { }
    void send(const QByteArray &bytes) const;
    bool answered() const { return m_state->answered; }

private:
    struct State {
        explicit State(Fn f) : fn(std::move(f)) { }
        ~State();
        Fn fn;
        bool answered = false;
    };
    std::shared_ptr<State> m_state;
};

using MessageHandler = std::function<void(const QByteArray &message, Reply reply)>;

// One side of the host/app link. `send` delivers to the peer; incoming messages reach the handler
// set for their channel, or are answered "not implemented" when there is none.
class BinaryMessenger {
public:
    BinaryMessenger();
    ~BinaryMessenger();
    BinaryMessenger(const BinaryMessenger &) = delete;
    BinaryMessenger &operator=(const BinaryMessenger &) = delete;

    // The function the peer calls to deliver messages to this side.
    PellorinMessengerApi inboundApi();
    // Where this side's messages go; without a peer every send is answered "not implemented".
    void connectPeer(const PellorinMessengerApi &peer) { m_peer = peer; }
    bool hasPeer() const { return m_peer.deliver != nullptr; }

    void setMessageHandler(const QString &channel, MessageHandler handler);
    void send(const QString &channel, const QByteArray &message, Reply::Fn onReply);
    // Coroutines take their parameters by value: a reference could outlive its argument.
    // The peer's reply; empty when the peer does not handle the channel or method.
    QCoro::Task<QByteArray> send(QString channel, QByteArray message);

    void deliver(const QString &channel, const QByteArray &message, Reply reply);

private:
    static void deliverTrampoline(void *context, const char *channel, const uint8_t *data, size_t size,
                                  PellorinReplyFn reply, void *replyContext);

    PellorinMessengerApi m_peer{nullptr, nullptr};
    QHash<QString, MessageHandler> m_handlers;
};

// Two messengers wired to each other in one process (tests, and the app without a host).
void connectMessengers(BinaryMessenger &a, BinaryMessenger &b);

} // namespace pellorin::channels
