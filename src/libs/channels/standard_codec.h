#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <stdexcept>

namespace pellorin::channels {

class CodecError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The standard message codec: little-endian values tagged by one type byte.
// QVariant mapping: null, bool, int/qint64 (int32 when it fits), double, QString, QByteArray
// (uint8 list), QVariantList, QVariantMap. Typed numeric lists decode to QVariantList.
namespace StandardCodec {
QByteArray encode(const QVariant &value);
QVariant decode(const QByteArray &bytes); // throws CodecError on malformed or truncated input
} // namespace StandardCodec

struct MethodCall {
    QString method;
    QVariant arguments;
};

// A failed call as the other side reported it.
class MethodCallError : public std::runtime_error {
public:
    MethodCallError(QString code, QString message, QVariant details = {});
    QString code;
    QString message;
    QVariant details;
};

// The other side did not answer the method (an empty reply).
class MethodNotImplemented : public std::runtime_error {
public:
    explicit MethodNotImplemented(const QString &method);
};

namespace StandardMethodCodec {
QByteArray encodeMethodCall(const MethodCall &call);
MethodCall decodeMethodCall(const QByteArray &bytes);
QByteArray encodeSuccessEnvelope(const QVariant &result);
QByteArray encodeErrorEnvelope(const QString &code, const QString &message, const QVariant &details = {});
// Returns the result of a success envelope, throws MethodCallError for an error envelope.
QVariant decodeEnvelope(const QByteArray &bytes);
} // namespace StandardMethodCodec

} // namespace pellorin::channels
