#pragma once

#include <QByteArray>
#include <QCborValue>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QLocale>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace pellorin {

// Writes compact JSON text straight from values, byte for byte what
// QJsonDocument(...).toJson(QJsonDocument::Compact) gives for the same document, without building
// the document first (for large records that costs far more than the text).
//
// The caller writes each object's keys in the order QJsonObject keeps them (sorted). A real is
// written as a QJsonValue made from it stores it (Qt keeps many whole values as integers), and a
// number read from JSON in the kind it was stored as.
class JsonTextWriter {
public:
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();

    void key(QLatin1StringView name);
    void key(QStringView name);

    void string(QStringView text);
    void real(double value);
    // A number of the kind it is stored as (QCborValue Integer or Double).
    void number(const QCborValue &number);
    void integer(qint64 value);
    void boolean(bool value);
    void null();
    // Any value; an object's members in QJsonObject's order.
    void value(const QJsonValue &value);
    void object(const QJsonObject &object);
    void array(const QJsonArray &array);

    // Room for this many more bytes, when the size is known roughly in advance.
    void reserve(qsizetype bytes) { m_out.reserve(m_out.size() + bytes); }

    const QByteArray &text() const { return m_out; }
    QByteArray take() { return std::move(m_out); }

private:
    void separate() {
        if (m_needComma) {
            m_out.append(',');
        }
    }

    QByteArray m_out;
    bool m_needComma = false;
};

// The escaped, quoted form of a text as QJsonDocument writes it.
void appendJsonString(QByteArray &out, QStringView text);

// The compact JSON text of any value, a scalar as much as a list or map (QJsonDocument writes only
// a list or map on its own); undefined is written as null.
QString compactJsonText(const QJsonValue &value);

// The text a JSON text column or setting keeps for a value: a string is taken to be JSON text
// already and kept as it is; any other value is written as compact JSON (null as "null").
QString jsonColumnText(const QJsonValue &value);

namespace detail {

inline constexpr char jtwHex[] = "0123456789abcdef";

inline void jtwEscape(QByteArray &out, char16_t unit) {
    const char escaped[] = {'\\',
                            'u',
                            jtwHex[(unit >> 12) & 0xF],
                            jtwHex[(unit >> 8) & 0xF],
                            jtwHex[(unit >> 4) & 0xF],
                            jtwHex[unit & 0xF]};
    out.append(escaped, sizeof escaped);
}

// ASCII that needs no escape, copied in one piece.
inline bool jtwPlain(char16_t unit) { return unit >= 0x20 && unit < 0x80 && unit != u'"' && unit != u'\\'; }

} // namespace detail

inline void appendJsonString(QByteArray &out, QStringView text) {
    out.append('"');
    const char16_t *at = text.utf16();
    const char16_t *const end = at + text.size();
    while (at != end) {
        const char16_t *run = at;
        while (at != end && detail::jtwPlain(*at)) {
            ++at;
        }
        while (run != at) { // copied through a small buffer: one append per chunk
            char chunk[256];
            const qsizetype count = std::min<qsizetype>(at - run, qsizetype(sizeof chunk));
            for (qsizetype i = 0; i < count; ++i) {
                chunk[i] = char(run[i]);
            }
            out.append(chunk, count);
            run += count;
        }
        if (at == end) {
            break;
        }
        const char16_t unit = *at++;
        if (unit < 0x80) {
            switch (unit) {
            case u'"': out.append("\\\"", 2); break;
            case u'\\': out.append("\\\\", 2); break;
            case u'\b': out.append("\\b", 2); break;
            case u'\f': out.append("\\f", 2); break;
            case u'\n': out.append("\\n", 2); break;
            case u'\r': out.append("\\r", 2); break;
            case u'\t': out.append("\\t", 2); break;
            default: detail::jtwEscape(out, unit); break;
            }
        } else if (unit < 0x800) {
            const char bytes[] = {char(0xC0 | (unit >> 6)), char(0x80 | (unit & 0x3F))};
            out.append(bytes, 2);
        } else if (QChar::isHighSurrogate(unit) && at != end && QChar::isLowSurrogate(*at)) {
            const char32_t point = QChar::surrogateToUcs4(unit, *at++);
            const char bytes[] = {char(0xF0 | (point >> 18)), char(0x80 | ((point >> 12) & 0x3F)),
                                  char(0x80 | ((point >> 6) & 0x3F)), char(0x80 | (point & 0x3F))};
            out.append(bytes, 4);
        } else if (QChar::isSurrogate(unit)) {
            detail::jtwEscape(out, unit); // a lone half of a pair is no UTF-8
        } else {
            const char bytes[] = {char(0xE0 | (unit >> 12)), char(0x80 | ((unit >> 6) & 0x3F)),
                                  char(0x80 | (unit & 0x3F))};
            out.append(bytes, 3);
        }
    }
    out.append('"');
}

inline void JsonTextWriter::beginObject() {
    separate();
    m_out.append('{');
    m_needComma = false;
}

inline void JsonTextWriter::endObject() {
    m_out.append('}');
    m_needComma = true;
}

inline void JsonTextWriter::beginArray() {
    separate();
    m_out.append('[');
    m_needComma = false;
}

inline void JsonTextWriter::endArray() {
    m_out.append(']');
    m_needComma = true;
}

inline void JsonTextWriter::key(QLatin1StringView name) {
    separate();
    m_out.append('"');
    m_out.append(name.data(), name.size()); // keys of our own records: plain ASCII
    m_out.append("\":", 2);
    m_needComma = false;
}

inline void JsonTextWriter::key(QStringView name) {
    separate();
    appendJsonString(m_out, name);
    m_out.append(':');
    m_needComma = false;
}

inline void JsonTextWriter::string(QStringView text) {
    separate();
    appendJsonString(m_out, text);
    m_needComma = true;
}

inline void JsonTextWriter::real(double value) {
    // The kind a QJsonValue made from the double stores (a whole value may become an integer).
    number(QCborValue::fromJsonValue(QJsonValue(value)));
}

inline void JsonTextWriter::number(const QCborValue &number) {
    if (number.isInteger()) {
        integer(number.toInteger());
        return;
    }
    separate();
    const double value = number.toDouble();
    if (std::isfinite(value)) {
        m_out.append(QByteArray::number(value, 'g', QLocale::FloatingPointShortest));
    } else {
        m_out.append("null", 4); // as QJsonDocument writes infinities and NaN
    }
    m_needComma = true;
}

inline void JsonTextWriter::integer(qint64 value) {
    separate();
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    m_out.append(digits, written.ptr - digits);
    m_needComma = true;
}

inline void JsonTextWriter::boolean(bool value) {
    separate();
    m_out.append(value ? "true" : "false");
    m_needComma = true;
}

inline void JsonTextWriter::null() {
    separate();
    m_out.append("null", 4);
    m_needComma = true;
}

inline void JsonTextWriter::value(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::Bool: boolean(value.toBool()); break;
    case QJsonValue::Double: number(QCborValue::fromJsonValue(value)); break;
    case QJsonValue::String: string(value.toString()); break;
    case QJsonValue::Array: array(value.toArray()); break;
    case QJsonValue::Object: object(value.toObject()); break;
    case QJsonValue::Null:
    case QJsonValue::Undefined: null(); break;
    }
}

inline void JsonTextWriter::object(const QJsonObject &object) {
    beginObject();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        key(it.key());
        value(it.value());
    }
    endObject();
}

inline void JsonTextWriter::array(const QJsonArray &array) {
    beginArray();
    for (const QJsonValue &item : array) {
        value(item);
    }
    endArray();
}

inline QString compactJsonText(const QJsonValue &value) {
    JsonTextWriter writer;
    writer.value(value);
    return QString::fromUtf8(writer.text());
}

inline QString jsonColumnText(const QJsonValue &value) {
    return value.isString() ? value.toString() : compactJsonText(value);
}

} // namespace pellorin
