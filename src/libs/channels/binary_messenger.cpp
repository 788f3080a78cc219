/*
 * Passes byte messages between two sides through plain C function pointers and brings each reply
 * back to its sender. An outgoing send() moves the reply callback to the heap and passes it to the
 * peer as an opaque context, which replyTrampoline() turns back into a call. An incoming message
 * enters at deliverTrampoline(), is routed by channel name in deliver(), and is answered through a
 * Reply. The awaitable send() is built on the callback one.
 */
#include "channels/binary_messenger.h"

#include <coroutine>
#include <optional>

namespace pellorin::channels {

void Reply::send(const QByteArray &bytes) const {
    // Copies of a Reply share this state, so only the first send() through any of them counts.
    if (m_state->answered) {
        return;
    }
    // Set before the call, so that a nested send() from inside fn does nothing.
    m_state->answered = true;
    if (m_state->fn) {
        m_state->fn(bytes);
    }
}

// Runs when the last copy of the Reply is dropped, which may be long after the handler returned.
Reply::State::~State() {
    if (!answered && fn) {
        fn(QByteArray());
    }
}

BinaryMessenger::BinaryMessenger() = default;
BinaryMessenger::~BinaryMessenger() = default;

PellorinMessengerApi BinaryMessenger::inboundApi() {
    // The peer keeps a raw pointer to this object, so the messenger must outlive the peer's use of
    // it.
    return PellorinMessengerApi{this, &BinaryMessenger::deliverTrampoline};
}

void BinaryMessenger::setMessageHandler(const QString &channel, MessageHandler handler) {
    if (handler) {
        m_handlers.insert(channel, std::move(handler));
    } else {
        m_handlers.remove(channel);
    }
}

void BinaryMessenger::deliver(const QString &channel, const QByteArray &message, Reply reply) {
    const auto it = m_handlers.constFind(channel);
    if (it == m_handlers.cend()) {
        reply.send(QByteArray());
        return;
    }
    const MessageHandler handler = it.value(); // the handler may replace itself
    handler(message, std::move(reply));
}

namespace {

struct PendingReply {
    Reply::Fn fn;
};

void replyTrampoline(void *replyContext, const uint8_t *data, size_t size) {
    // Takes back ownership of the object allocated in send(); this is why the peer must reply
    // exactly once.
    std::unique_ptr<PendingReply> pending(static_cast<PendingReply *>(replyContext));
    if (pending->fn) {
        pending->fn(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    }
}

} // namespace

void BinaryMessenger::send(const QString &channel, const QByteArray &message, Reply::Fn onReply) {
    if (!m_peer.deliver) {
        if (onReply) {
            onReply(QByteArray());
        }
        return;
    }
    const QByteArray name = channel.toUtf8();
    auto *pending = new PendingReply{std::move(onReply)};
    m_peer.deliver(m_peer.context, name.constData(), reinterpret_cast<const uint8_t *>(message.constData()),
                   size_t(message.size()), &replyTrampoline, pending);
}

void BinaryMessenger::deliverTrampoline(void *context, const char *channel, const uint8_t *data, size_t size,
                                        PellorinReplyFn reply, void *replyContext) {
    auto *self = static_cast<BinaryMessenger *>(context);
    // Copies the borrowed buffer, so a handler may keep the message after this call returns.
    const QByteArray message(reinterpret_cast<const char *>(data), qsizetype(size));
    self->deliver(QString::fromUtf8(channel), message, Reply([reply, replyContext](const QByteArray &bytes) {
                      reply(replyContext, reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
                  }));
}

namespace {

// Resumes the awaiting coroutine with the reply, whether it arrives during send() or later.
struct ReplyAwaiter {
    struct State {
        std::optional<QByteArray> reply;
        std::coroutine_handle<> waiter;
    };
    BinaryMessenger *messenger;
    QString channel;
    QByteArray message;
    std::shared_ptr<State> state = std::make_shared<State>();

    bool await_ready() const noexcept { return false; }
    // During send() the waiter is still unset, so an immediate reply is only stored and returning
    // false continues the coroutine without suspending. A later reply finds the handle and resumes
    // it.
    bool await_suspend(std::coroutine_handle<> h) {
        messenger->send(channel, message, [s = state](const QByteArray &bytes) {
            s->reply = bytes;
            if (auto w = std::exchange(s->waiter, nullptr)) {
                w.resume();
            }
        });
        if (state->reply) {
            return false; // answered synchronously
        }
        state->waiter = h;
        return true;
    }
    QByteArray await_resume() { return state->reply.value_or(QByteArray()); }
};

} // namespace

QCoro::Task<QByteArray> BinaryMessenger::send(QString channel, QByteArray message) {
    ReplyAwaiter awaiter{this, channel, message};
    co_return co_await awaiter;
}

void connectMessengers(BinaryMessenger &a, BinaryMessenger &b) {
    // Each side now holds a raw pointer to the other, so neither may be used after the other is
    // destroyed.
    a.connectPeer(b.inboundApi());
    b.connectPeer(a.inboundApi());
}

} // namespace pellorin::channels
