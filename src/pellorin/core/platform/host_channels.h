#pragma once

#include "channels/standard_codec.h"

#include <QCoroTask>
#include <QString>
#include <QVariant>

#include <functional>

namespace pellorin {

namespace channels {
class BinaryMessenger;
}

// The two method channels between the host program and the app.
inline constexpr auto pdfChannelName = "com.quillmoor/pdf";
inline constexpr auto desktopChannelName = "com.quillmoor/desktop";

// The messenger that reaches the host, set once by the app's entry (none in tests that run without a
// host: every call is then "not implemented").
void setHostMessenger(channels::BinaryMessenger *messenger);
channels::BinaryMessenger *hostMessenger();

// Calls a method of the host. Throws channels::MethodNotImplemented when there is no host or it does
// not answer the method, channels::MethodCallError for the host's error reply.
QCoro::Task<QVariant> invokeHostMethod(QString channel, QString method, QVariant arguments = {});

// Calls from the host on `channel` go to the handlers registered for it, newest first, until one
// answers; a handler passes a call on by throwing channels::MethodNotImplemented. Several parts of the
// app answer methods of the same channel this way. Owners remove their handler when they go.
using HostCallHandler = std::function<QCoro::Task<QVariant>(channels::MethodCall)>;
void addHostCallHandler(const QString &channel, const void *owner, HostCallHandler handler);
void removeHostCallHandler(const QString &channel, const void *owner);

} // namespace pellorin
