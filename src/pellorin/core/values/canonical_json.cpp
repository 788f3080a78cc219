/*
 * Writes and reads JSON over QCborValue, which keeps integers and reals apart, so 1 and 1.0 give
 * different text. One recursive writer serves both outputs: map keys are sorted for the canonical
 * form and keep the map's order in the other. Equality and fingerprints compare or hash the
 * canonical bytes. The reader is a recursive descent parser whose methods share one position and
 * one error text; a failure at any depth returns none through every caller and rejects the whole
 * document.
 */
#include "core/values/canonical_json.h"

#include "core/values/digest.h"

#include <QCborArray>
#include <QCborMap>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <vector>

namespace pellorin {

namespace {

void appendString(QByteArray &out, const QString &text) {
    static const char hex[] = "0123456789abcdef";
    out.append('"');
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        // The unsigned copy matters where char is signed: bytes of a multi-byte UTF-8 character
        // would be negative there, count as below 0x20 and be escaped. As it is, they are written
        // through unchanged.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        case '\b': out.append("\\b"); break;
        case '\f': out.append("\\f"); break;
        default:
            if (byte < 0x20) {
                out.append("\\u00");
                out.append(hex[byte >> 4]);
                out.append(hex[byte & 0x0F]);
            } else {
                out.append(c);
            }
        }
    }
    out.append('"');
}

// Shortest round-trip digits laid out the way JSON producers commonly print numbers (plain
// notation for decimal exponents from -7 to 20, exponent notation beyond), a whole real keeping
// ".0" so that it never reads as the integer of the same value.
void appendReal(QByteArray &out, double value) {
    // JSON has no spelling for infinity or NaN, so both become null and also compare equal to null
    // in jsonEquals.
    if (!std::isfinite(value)) {
        out.append("null");
        return;
    }
    // Zero is settled here with its sign, so 0.0 and -0.0 give different canonical text.
    if (value == 0) {
        out.append(std::signbit(value) ? "-0.0" : "0.0");
        return;
    }
    // "d.ddde+XX": the shortest digits that read back as the same double.
    const QByteArray scientific = QByteArray::number(std::fabs(value), 'e', QLocale::FloatingPointShortest);
    // For 1234.5 the text is "1.2345e+03": digits become "12345", exponent 3, k 5 and n 4, so the
    // point belongs after the fourth digit.
    const qsizetype ePos = scientific.indexOf('e');
    QByteArray digits = scientific.left(ePos);
    digits.replace(".", "");
    const int exponent = scientific.mid(ePos + 1).toInt();
    const int k = int(digits.size());
    const int n = exponent + 1; // position of the decimal point relative to the digits
    if (value < 0) {
        out.append('-');
    }
    // Whole values: 1500.0 has digits "15" and n 4, so two zeros and ".0" follow. 1e20 still has n
    // 21 and is written out; 1e21 goes to the exponent form.
    if (k <= n && n <= 21) {
        out.append(digits);
        out.append(QByteArray(n - k, '0'));
        out.append(".0");
    } else if (0 < n && n <= 21) {
        // The point falls inside the digits: "12345" with n 4 gives 1234.5.
        out.append(digits.left(n));
        out.append('.');
        out.append(digits.mid(n));
    } else if (-6 < n && n <= 0) {
        // Values below 1: 0.00012 has digits "12" and n -3, so three zeros come after "0.". The
        // smallest power of ten written this way is 1e-6, where n is -5.
        out.append("0.");
        out.append(QByteArray(-n, '0'));
        out.append(digits);
    } else {
        // The exponent itself marks the number as a real, so no ".0" is needed: 1e21 prints as
        // 1e+21 and 1.5e-9 as 1.5e-9.
        out.append(digits.left(1));
        if (k > 1) {
            out.append('.');
            out.append(digits.mid(1));
        }
        out.append('e');
        out.append(n - 1 >= 0 ? '+' : '-');
        out.append(QByteArray::number(std::abs(n - 1)));
    }
}

// JSON keys must be text, while a CBOR map may have keys of other kinds. An integer key gives its
// digits, and any other kind is written out as JSON text and that text becomes the key.
QString keyText(const QCborValue &key) {
    if (key.isString()) {
        return key.toString();
    }
    if (key.isInteger()) {
        return QString::number(key.toInteger());
    }
    return QString::fromUtf8(kindedJsonText(key));
}

// sortKeys is handed down unchanged, so maps nested in arrays or other maps follow the same order
// rule as the outermost one.
void append(QByteArray &out, const QCborValue &value, bool sortKeys) {
    switch (value.type()) {
    case QCborValue::Integer: out.append(QByteArray::number(value.toInteger())); break;
    case QCborValue::Double: appendReal(out, value.toDouble()); break;
    case QCborValue::String: appendString(out, value.toString()); break;
    case QCborValue::True: out.append("true"); break;
    case QCborValue::False: out.append("false"); break;
    case QCborValue::Array: {
        out.append('[');
        const QCborArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (i > 0) {
                out.append(',');
            }
            append(out, array.at(i), sortKeys);
        }
        out.append(']');
        break;
    }
    case QCborValue::Map: {
        const QCborMap map = value.toMap();
        std::vector<std::pair<QString, QCborValue>> entries;
        entries.reserve(size_t(map.size()));
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            entries.emplace_back(keyText(it.key()), it.value());
        }
        // Keys of different kinds can give the same text, such as 7 and "7". Both entries are
        // written, and the stable sort keeps them in the map's order.
        if (sortKeys) {
            // QString's operator< compares UTF-16 code units.
            std::stable_sort(entries.begin(), entries.end(),
                             [](const auto &a, const auto &b) { return a.first < b.first; });
        }
        out.append('{');
        bool first = true;
        for (const auto &[key, item] : entries) {
            if (!first) {
                out.append(',');
            }
            first = false;
            appendString(out, key);
            out.append(':');
            append(out, item, sortKeys);
        }
        out.append('}');
        break;
    }
    default:
        // null, undefined and any CBOR-only kind
        out.append("null");
        break;
    }
}

// A small strict JSON reader that keeps each number's kind.
class KindedParser {
public:
    // The parser keeps a view, not a copy, so the caller's bytes must outlive it.
    explicit KindedParser(QByteArrayView text) : m_text(text) { }

    std::optional<QCborValue> parseDocument(QString *error) {
        skipSpace();
        std::optional<QCborValue> value = parseValue(0);
        skipSpace();
        // Only white space may follow the value; "1 2" is refused as a whole instead of yielding
        // 1.
        if (value && m_pos != m_text.size()) {
            fail("unexpected text after the value");
            value.reset();
        }
        // The offset is where reading stopped. The error text is left untouched on success, and a
        // null pointer means that the caller does not want it.
        if (!value && error) {
            *error = QStringLiteral("Invalid JSON at offset %1: %2").arg(m_pos).arg(m_error);
        }
        return value;
    }

private:
    // Bounds the recursion, so deeply nested input ends in an error instead of exhausting the
    // stack. The outermost value has depth 0, and a value at depth 513 is refused.
    static constexpr int maxDepth = 512;

    // The first message stays, so a caller further out cannot cover the cause found deeper in.
    void fail(const char *message) {
        if (m_error.isEmpty()) {
            m_error = QString::fromLatin1(message);
        }
    }
    void skipSpace() {
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
                break;
            }
            ++m_pos;
        }
    }
    // Matches a prefix and moves on only when it fits. In "truex" it takes "true", and the "x" is
    // then refused by whichever method reads on.
    bool consume(QByteArrayView word) {
        if (m_text.sliced(m_pos).startsWith(word)) {
            m_pos += word.size();
            return true;
        }
        return false;
    }

    std::optional<QCborValue> parseValue(int depth) {
        if (depth > maxDepth) {
            fail("nested too deeply");
            return std::nullopt;
        }
        if (m_pos >= m_text.size()) {
            fail("unexpected end");
            return std::nullopt;
        }
        const char c = m_text[m_pos];
        if (c == '{') {
            return parseObject(depth);
        }
        if (c == '[') {
            return parseArray(depth);
        }
        if (c == '"') {
            auto text = parseString();
            if (!text) {
                return std::nullopt;
            }
            return QCborValue(*text);
        }
        if (consume("true")) {
            return QCborValue(true);
        }
        if (consume("false")) {
            return QCborValue(false);
        }
        if (consume("null")) {
            return QCborValue(nullptr);
        }
        // Whatever fits no other kind is tried as a number, so stray text is reported from there
        // as "invalid value".
        return parseNumber();
    }

    std::optional<QCborValue> parseObject(int depth) {
        ++m_pos; // {
        QCborMap map;
        skipSpace();
        if (m_pos < m_text.size() && m_text[m_pos] == '}') {
            ++m_pos;
            return QCborValue(map);
        }
        while (true) {
            skipSpace();
            // This check also runs after a comma, so {"a":1,} fails here: a key must follow.
            if (m_pos >= m_text.size() || m_text[m_pos] != '"') {
                fail("expected a key");
                return std::nullopt;
            }
            auto key = parseString();
            if (!key) {
                return std::nullopt;
            }
            skipSpace();
            if (m_pos >= m_text.size() || m_text[m_pos] != ':') {
                fail("expected ':'");
                return std::nullopt;
            }
            ++m_pos;
            skipSpace();
            auto value = parseValue(depth + 1);
            if (!value) {
                return std::nullopt;
            }
            map[*key] = *value; // a repeated key: the last one wins
            skipSpace();
            if (m_pos < m_text.size() && m_text[m_pos] == ',') {
                ++m_pos;
                continue;
            }
            if (m_pos < m_text.size() && m_text[m_pos] == '}') {
                ++m_pos;
                return QCborValue(map);
            }
            fail("expected ',' or '}'");
            return std::nullopt;
        }
    }

    std::optional<QCborValue> parseArray(int depth) {
        ++m_pos; // [
        QCborArray array;
        skipSpace();
        if (m_pos < m_text.size() && m_text[m_pos] == ']') {
            ++m_pos;
            return QCborValue(array);
        }
        while (true) {
            skipSpace();
            // After a comma a value must follow, so the "]" in [1,] reaches parseNumber and is
            // refused.
            auto value = parseValue(depth + 1);
            if (!value) {
                return std::nullopt;
            }
            array.append(*value);
            skipSpace();
            if (m_pos < m_text.size() && m_text[m_pos] == ',') {
                ++m_pos;
                continue;
            }
            if (m_pos < m_text.size() && m_text[m_pos] == ']') {
                ++m_pos;
                return QCborValue(array);
            }
            fail("expected ',' or ']'");
            return std::nullopt;
        }
    }

    // Reads four hex digits after the "u", shifting in four bits for each: "00e9" gives 0x00E9.
    // Upper and lower case are both accepted.
    std::optional<uint> parseHex4() {
        if (m_pos + 4 > m_text.size()) {
            fail("short \\u escape");
            return std::nullopt;
        }
        uint value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = m_text[m_pos++];
            value <<= 4;
            if (c >= '0' && c <= '9') {
                value |= uint(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                value |= uint(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                value |= uint(c - 'A' + 10);
            } else {
                fail("bad \\u escape");
                return std::nullopt;
            }
        }
        return value;
    }

    std::optional<QString> parseString() {
        ++m_pos; // opening quote
        QByteArray utf8;
        QString out;
        // Plain bytes are gathered and decoded as a run, since a multi-byte UTF-8 character cannot
        // be decoded one byte at a time.
        auto flush = [&] {
            if (!utf8.isEmpty()) {
                out += QString::fromUtf8(utf8);
                utf8.clear();
            }
        };
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos++];
            if (c == '"') {
                flush();
                return out;
            }
            // Control characters must come as escapes; a raw line break inside the quotes is
            // refused.
            if (static_cast<unsigned char>(c) < 0x20) {
                fail("control character in a string");
                return std::nullopt;
            }
            if (c != '\\') {
                utf8.append(c);
                continue;
            }
            // A backslash as the very last byte ends the loop and is reported as an unterminated
            // string.
            if (m_pos >= m_text.size()) {
                break;
            }
            const char e = m_text[m_pos++];
            switch (e) {
            case '"': utf8.append('"'); break;
            case '\\': utf8.append('\\'); break;
            case '/': utf8.append('/'); break;
            case 'b': utf8.append('\b'); break;
            case 'f': utf8.append('\f'); break;
            case 'n': utf8.append('\n'); break;
            case 'r': utf8.append('\r'); break;
            case 't': utf8.append('\t'); break;
            case 'u': {
                auto unit = parseHex4();
                if (!unit) {
                    return std::nullopt;
                }
                flush();
                out.append(QChar(char16_t(*unit)));
                break;
            }
            default: fail("bad escape"); return std::nullopt;
            }
        }
        fail("unterminated string");
        return std::nullopt;
    }

    std::optional<QCborValue> parseNumber() {
        const qsizetype start = m_pos;
        if (m_pos < m_text.size() && m_text[m_pos] == '-') {
            ++m_pos;
        }
        auto digits = [&] {
            const qsizetype from = m_pos;
            while (m_pos < m_text.size() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9') {
                ++m_pos;
            }
            return m_pos - from;
        };
        const qsizetype intStart = m_pos;
        // Refuses a missing integer part and a leading zero: "0" and "0.5" pass, "01" does not.
        // The first digit is looked at only when there is one, which keeps the index in range.
        // Going back to the start makes the error offset point at the value.
        if (digits() == 0 || (m_text[intStart] == '0' && m_pos - intStart > 1)) {
            m_pos = start;
            fail("invalid value");
            return std::nullopt;
        }
        // A point or an exponent makes the number a real even when its value is whole, so 1.0 and
        // 1e3 are both stored as doubles.
        bool real = false;
        if (m_pos < m_text.size() && m_text[m_pos] == '.') {
            ++m_pos;
            real = true;
            if (digits() == 0) {
                fail("digits expected after '.'");
                return std::nullopt;
            }
        }
        if (m_pos < m_text.size() && (m_text[m_pos] == 'e' || m_text[m_pos] == 'E')) {
            ++m_pos;
            real = true;
            if (m_pos < m_text.size() && (m_text[m_pos] == '+' || m_text[m_pos] == '-')) {
                ++m_pos;
            }
            if (digits() == 0) {
                fail("digits expected in the exponent");
                return std::nullopt;
            }
        }
        const QByteArray number = m_text.sliced(start, m_pos - start).toByteArray();
        // An integer too large for qint64, from 9223372036854775808 up, falls through and is
        // stored as a double, which may lose digits.
        if (!real) {
            bool ok = false;
            const qint64 integer = number.toLongLong(&ok);
            if (ok) {
                return QCborValue(integer);
            }
        }
        bool ok = false;
        const double value = number.toDouble(&ok);
        // A number such as 1e400 overflows to infinity with ok false. It is accepted as infinity,
        // and the writer later prints it as null.
        if (!ok && !std::isinf(value)) {
            fail("invalid number");
            return std::nullopt;
        }
        return QCborValue(value);
    }

    QByteArrayView m_text;
    qsizetype m_pos = 0;
    QString m_error;
};

} // namespace

QByteArray canonicalJson(const QCborValue &value) {
    QByteArray out;
    // Equality and fingerprints rest on these exact bytes: a change to escapes, number layout or
    // key order also changes the fingerprint of values that have not changed.
    append(out, value, true);
    return out;
}

QByteArray canonicalJson(const QJsonValue &value) { return canonicalJson(QCborValue::fromJsonValue(value)); }

// Key order makes no difference here, but the number kind does: the integer 1 and the real 1.0 are
// unequal.
bool jsonEquals(const QCborValue &a, const QCborValue &b) { return canonicalJson(a) == canonicalJson(b); }

bool jsonEquals(const QJsonValue &a, const QJsonValue &b) { return canonicalJson(a) == canonicalJson(b); }

QString jsonFingerprint(const QCborValue &value) { return sha256Hex(canonicalJson(value)); }

QString jsonFingerprint(const QJsonValue &value) { return sha256Hex(canonicalJson(value)); }

std::optional<QCborValue> parseKindedJson(QByteArrayView text, QString *error) {
    KindedParser parser(text);
    return parser.parseDocument(error);
}

// Shares the writer with canonicalJson but leaves keys unsorted, so equal maps filled in a
// different order may give different text. keyText also calls it for keys that are neither text
// nor integers.
QByteArray kindedJsonText(const QCborValue &value) {
    QByteArray out;
    append(out, value, false);
    return out;
}

} // namespace pellorin
