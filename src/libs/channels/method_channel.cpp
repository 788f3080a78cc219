/*
 * Maps method calls and their outcomes onto byte messages of one messenger channel. invokeMethod()
 * encodes a call and turns the reply into a result or an exception; answer() does the reverse
 * around a handler, turning its exceptions into replies.
 */
#include "channels/method_channel.h"

namespace pellorin::channels {

MethodChannel::MethodChannel(QString name, BinaryMessenger *messenger)
    : m_name(std::move(name)), m_messenger(messenger) { }

QCoro::Task<QVariant> MethodChannel::invokeMethod(QString method, QVariant arguments) {
    QByteArray message = StandardMethodCodec::encodeMethodCall(MethodCall{method, std::move(arguments)});
    const QByteArray reply = co_await m_messenger->send(m_name, std::move(message));
    // Empty is unambiguous, because an encoded envelope has at least its leading kind byte.
    if (reply.isEmpty()) {
        throw MethodNotImplemented(method);
    }
    co_return StandardMethodCodec::decodeEnvelope(reply);
}

namespace {

// Parameters are taken by value, as the coroutine can outlive the messenger callback that started
// it.
QCoro::Task<> answer(MethodChannel::Handler handler, QByteArray message, Reply reply) {
    MethodCall call;
    try {
        call = StandardMethodCodec::decodeMethodCall(message);
    } catch (const CodecError &e) {
        reply.send(StandardMethodCodec::encodeErrorEnvelope("bad-call", QString::fromUtf8(e.what())));
        co_return;
    }
    try {
        const QVariant result = co_await handler(call);
        reply.send(StandardMethodCodec::encodeSuccessEnvelope(result));
    } catch (const MethodNotImplemented &) {
        reply.send(QByteArray());
    } catch (const MethodCallError &e) {
        reply.send(StandardMethodCodec::encodeErrorEnvelope(e.code, e.message, e.details));
    } catch (const std::exception &e) {
        reply.send(StandardMethodCodec::encodeErrorEnvelope("error", QString::fromUtf8(e.what())));
    }
}

} // namespace

void MethodChannel::setMethodCallHandler(Handler handler) {
    if (!handler) {
        m_messenger->setMessageHandler(m_name, nullptr);
        return;
    }
    m_messenger->setMessageHandler(m_name, [handler = std::move(handler)](const QByteArray &message, Reply reply) {
        // The task is not awaited: a QCoro coroutine starts at once and runs on after its Task is
        // dropped.
        answer(handler, message, std::move(reply));
    });
}

} // namespace pellorin::channels
