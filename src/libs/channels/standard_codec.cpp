/*
 * Converts QVariant trees to and from a tagged binary format, and frames method calls and replies
 * with it. Writer and Reader mirror each other: a type tag, then a size where the length varies,
 * then padding and data. Both count padding from the start of the whole buffer, so the values of
 * one message must go through a single Writer and a single Reader in the same order. Malformed
 * input ends in CodecError, while a well-formed error reply is thrown as MethodCallError.
 */
#include "channels/standard_codec.h"

#include <QtEndian>

#include <cstring>
#include <limits>

namespace pellorin::channels {

namespace {

// These numbers are the tag bytes on the wire, so they cannot be renumbered without breaking
// peers. Writer does not produce the typed number lists (9, 10, 11 and 14); Reader accepts them.
enum Type : quint8 {
    Null = 0,
    True = 1,
    False = 2,
    Int32 = 3,
    Int64 = 4,
    Float64 = 6,
    String = 7,
    Uint8List = 8,
    Int32List = 9,
    Int64List = 10,
    Float64List = 11,
    List = 12,
    Map = 13,
    Float32List = 14,
};

// Nesting deeper than this is refused rather than risking the stack on hostile input.
constexpr int MaxDepth = 256;

class Writer {
public:
    QByteArray bytes;

    void byte(quint8 b) { bytes.append(char(b)); }
    template<typename T>
    void raw(T v) {
        // Numbers are little-endian on the wire whatever the host's byte order.
        v = qToLittleEndian(v);
        bytes.append(reinterpret_cast<const char *>(&v), sizeof v);
    }
    // Pads to a multiple counted from the start of the buffer. A double encoded alone has its tag
    // at 0, seven zero bytes, and its number at 8.
    void align(int alignment) {
        while (bytes.size() % alignment != 0) {
            byte(0);
        }
    }
    // Sizes below 254 take one byte; 254 and 255 announce a 16-bit or 32-bit size. A size of 300
    // is written as 254, 0x2C, 0x01.
    void size(qsizetype n) {
        if (n < 254) {
            byte(quint8(n));
        } else if (n <= 0xffff) {
            byte(254);
            raw(quint16(n));
        } else {
            byte(255);
            raw(quint32(n));
        }
    }

    void value(const QVariant &v) {
        if (!v.isValid()) {
            byte(Null);
            return;
        }
        switch (v.typeId()) {
        case QMetaType::Nullptr: byte(Null); return;
        case QMetaType::Bool: byte(v.toBool() ? True : False); return;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::ULong:
        case QMetaType::ULongLong: {
            const qint64 n = v.toLongLong();
            // The value picks the width, not the C++ type: a qlonglong of 5 is sent as Int32,
            // while 3000000000 needs Int64.
            if (n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max()) {
                byte(Int32);
                raw(qint32(n));
            } else {
                byte(Int64);
                raw(n);
            }
            return;
        }
        case QMetaType::Double:
        case QMetaType::Float: {
            byte(Float64);
            align(8);
            raw(v.toDouble());
            return;
        }
        case QMetaType::QString: {
            const QByteArray utf8 = v.toString().toUtf8();
            byte(String);
            // The size counts UTF-8 bytes, not characters: "é" has size 2.
            size(utf8.size());
            bytes.append(utf8);
            return;
        }
        case QMetaType::QByteArray: {
            const QByteArray data = v.toByteArray();
            byte(Uint8List);
            size(data.size());
            bytes.append(data);
            return;
        }
        case QMetaType::QVariantList:
        case QMetaType::QStringList: {
            const QVariantList list = v.toList();
            byte(List);
            size(list.size());
            for (const auto &item : list) {
                value(item);
            }
            return;
        }
        case QMetaType::QVariantMap:
        case QMetaType::QVariantHash: {
            // Going through QVariantMap writes the entries of a hash in key order too.
            const QVariantMap map = v.toMap();
            byte(Map);
            size(map.size());
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                value(it.key());
                value(it.value());
            }
            return;
        }
        // An unsupported value at any depth fails the whole encode.
        default: throw CodecError(std::string("unsupported value type: ") + v.typeName());
        }
    }
};

class Reader {
public:
    explicit Reader(const QByteArray &bytes) : m_data(bytes) { }

    bool atEnd() const { return m_pos == m_data.size(); }

    quint8 byte() {
        need(1);
        return quint8(m_data[m_pos++]);
    }
    template<typename T>
    T raw() {
        need(sizeof(T));
        T v;
        // Copied with memcpy because m_pos need not be a suitable address for T.
        std::memcpy(&v, m_data.constData() + m_pos, sizeof v);
        m_pos += sizeof v;
        return qFromLittleEndian(v);
    }
    // Skips the padding Writer::align() wrote, without checking that it is zero.
    void align(int alignment) {
        const qsizetype mod = m_pos % alignment;
        if (mod != 0) {
            need(alignment - mod);
            m_pos += alignment - mod;
        }
    }
    qsizetype size() {
        const quint8 b = byte();
        if (b < 254) {
            return b;
        }
        if (b == 254) {
            return raw<quint16>();
        }
        return qsizetype(raw<quint32>());
    }
    QByteArray take(qsizetype n) {
        need(n);
        QByteArray out = m_data.mid(m_pos, n);
        m_pos += n;
        return out;
    }

    QVariant value(int depth = 0) {
        // The outermost value has depth 0, so depth 256 is still read and 257 is refused.
        if (depth > MaxDepth) {
            throw CodecError("message nested too deeply");
        }
        const quint8 type = byte();
        switch (type) {
        case Null: return QVariant();
        case True: return true;
        case False: return false;
        // The wire width decides the type the caller gets: int here, qint64 for Int64.
        case Int32: return int(raw<qint32>());
        case Int64: return qint64(raw<qint64>());
        case Float64: align(8); return raw<double>();
        case String: return QString::fromUtf8(take(size()));
        case Uint8List: return take(size());
        case Int32List: return numbers<qint32>(4);
        case Int64List: return numbers<qint64>(8);
        case Float64List: return numbers<double>(8);
        case Float32List: return numbers<float>(4);
        case List: {
            const qsizetype n = size();
            // Checked before reserve(), so a count larger than the remaining bytes allocates
            // nothing.
            need(n); // every element takes at least one byte
            QVariantList list;
            list.reserve(n);
            for (qsizetype i = 0; i < n; ++i) {
                list.append(value(depth + 1));
            }
            return list;
        }
        case Map: {
            const qsizetype n = size();
            // An entry takes at least two bytes, one tag for the key and one for the value.
            need(n * 2);
            QVariantMap map;
            for (qsizetype i = 0; i < n; ++i) {
                // The key is read in a statement of its own, because the evaluation order of
                // function arguments is unspecified. Keys become text, so 5 turns into "5", and
                // for equal keys the last entry wins.
                const QVariant key = value(depth + 1);
                map.insert(key.toString(), value(depth + 1));
            }
            return map;
        }
        default: throw CodecError("unknown value type " + std::to_string(type));
        }
    }

private:
    template<typename T>
    QVariantList numbers(int alignment) {
        const qsizetype n = size();
        // Padding comes after the size: for an Int64List at the start of a message the tag is at
        // 0, a short size at 1, and the numbers begin at 8.
        align(alignment);
        need(n * qsizetype(sizeof(T)));
        QVariantList list;
        list.reserve(n);
        for (qsizetype i = 0; i < n; ++i) {
            list.append(QVariant::fromValue(raw<T>()));
        }
        return list;
    }

    void need(qsizetype n) const {
        // Comparing with the bytes left avoids the overflow that m_pos + n could cause.
        if (n < 0 || n > m_data.size() - m_pos) {
            throw CodecError("message truncated");
        }
    }

    // A reference, so the byte array must outlive the Reader.
    const QByteArray &m_data;
    qsizetype m_pos = 0;
};

} // namespace

QByteArray StandardCodec::encode(const QVariant &value) {
    Writer w;
    w.value(value);
    return w.bytes;
}

QVariant StandardCodec::decode(const QByteArray &bytes) {
    Reader r(bytes);
    QVariant v = r.value();
    // The buffer must hold exactly one value; leftovers are an error, not ignored.
    if (!r.atEnd()) {
        throw CodecError("unexpected bytes after the message");
    }
    return v;
}

MethodCallError::MethodCallError(QString code_, QString message_, QVariant details_)
    : std::runtime_error((code_ + ": " + message_).toStdString()), code(std::move(code_)), message(std::move(message_)),
      details(std::move(details_)) { }

MethodNotImplemented::MethodNotImplemented(const QString &method)
    : std::runtime_error(("method not implemented: " + method).toStdString()) { }

QByteArray StandardMethodCodec::encodeMethodCall(const MethodCall &call) {
    Writer w;
    w.value(call.method);
    // Padding continues from the method name: "ping" fills bytes 0 to 5, so a double argument has
    // its tag at 6, one padding byte, and its number at 8.
    w.value(call.arguments);
    return w.bytes;
}

MethodCall StandardMethodCodec::decodeMethodCall(const QByteArray &bytes) {
    Reader r(bytes);
    const QVariant method = r.value();
    if (method.typeId() != QMetaType::QString) {
        throw CodecError("method call without a method name");
    }
    MethodCall call{method.toString(), r.value()};
    if (!r.atEnd()) {
        throw CodecError("unexpected bytes after the method call");
    }
    return call;
}

QByteArray StandardMethodCodec::encodeSuccessEnvelope(const QVariant &result) {
    Writer w;
    // The kind byte keeps even a null result, sent as the bytes 0 and 0, distinct from the empty
    // "not implemented" reply.
    w.byte(0);
    w.value(result);
    return w.bytes;
}

QByteArray StandardMethodCodec::encodeErrorEnvelope(const QString &code, const QString &message,
                                                    const QVariant &details) {
    Writer w;
    w.byte(1);
    w.value(code);
    // A null string is sent as Null, but an empty non-null one stays a string.
    w.value(message.isNull() ? QVariant() : QVariant(message));
    w.value(details);
    return w.bytes;
}

QVariant StandardMethodCodec::decodeEnvelope(const QByteArray &bytes) {
    Reader r(bytes);
    // Empty input throws "message truncated" here, so callers must check for an empty reply first,
    // as invokeMethod() does.
    const quint8 kind = r.byte();
    if (kind == 0) {
        QVariant result = r.value();
        if (!r.atEnd()) {
            throw CodecError("unexpected bytes after the reply");
        }
        return result;
    }
    if (kind != 1) {
        throw CodecError("invalid reply envelope");
    }
    const QVariant code = r.value();
    const QVariant message = r.value();
    const QVariant details = r.value();
    if (!r.atEnd()) {
        r.value(); // an optional stack trace some peers add
    }
    if (code.typeId() != QMetaType::QString) {
        throw CodecError("error envelope without a code");
    }
    // An error envelope is never returned as a value. A message that is not text becomes a null
    // string instead of failing the decode.
    throw MethodCallError(code.toString(), message.typeId() == QMetaType::QString ? message.toString() : QString(),
                          details);
}

} // namespace pellorin::channels
