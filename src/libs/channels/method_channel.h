#pragma once

#include "channels/binary_messenger.h"
#include "channels/standard_codec.h"

#include <QCoroTask>
#include <QVariant>

#include <functional>

namespace pellorin::channels {

// Method calls over a named channel in the standard method codec.
class MethodChannel {
public:
    // A handler returns the result, throws MethodCallError for an error reply or
    // MethodNotImplemented for an empty reply.
    using Handler = std::function<QCoro::Task<QVariant>(MethodCall call)>;

    MethodChannel(QString name, BinaryMessenger *messenger);

    const QString &name() const { return m_name; }

    // Throws MethodNotImplemented when the other side does not answer, MethodCallError for an error
    // reply, CodecError for a reply that cannot be read.
    QCoro::Task<QVariant> invokeMethod(QString method, QVariant arguments = {});

    void setMethodCallHandler(Handler handler);

private:
    QString m_name;
    BinaryMessenger *m_messenger;
};

} // namespace pellorin::channels
