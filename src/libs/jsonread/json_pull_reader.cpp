/*
 * Reads strict JSON straight from a byte view through one cursor, m_pos, which the public calls
 * share and advance. The caller drives it: a begin call opens a container, nextKey() or
 * nextElement() steps through it, and a read or skip call takes the value. m_expectComma links the
 * steps: finishing a value sets it, opening a container or starting a member clears it, so the
 * next step knows whether a separator is due. Errors go through fail(), which throws with the
 * current byte offset. A container wanted as a value is checked here and then parsed by Qt.
 */
#include "jsonread/json_pull_reader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QVarLengthArray>

#include <charconv>
#include <cmath>
#include <cstring>

namespace pellorin::jsonread {

namespace {

// Shared by enter() and skipValue(), so a document is refused at the same depth whether its
// containers are walked or skipped. The 512th nested level is accepted and the 513th throws.
constexpr int maximumDepth = 512;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Picks one to four bytes by the size of the code point. U+20AC takes the three-byte branch:
// 0x20AC >> 12 is 2, giving E2, and the two groups of six bits give 82 and AC. Surrogate pairs
// must be joined before the call, as a surrogate value is not rejected here.
void appendUtf8(QByteArray &out, char32_t code) {
    if (code < 0x80) {
        out.append(char(code));
    } else if (code < 0x800) {
        out.append(char(0xC0 | (code >> 6)));
        out.append(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.append(char(0xE0 | (code >> 12)));
        out.append(char(0x80 | ((code >> 6) & 0x3F)));
        out.append(char(0x80 | (code & 0x3F)));
    } else {
        out.append(char(0xF0 | (code >> 18)));
        out.append(char(0x80 | ((code >> 12) & 0x3F)));
        out.append(char(0x80 | ((code >> 6) & 0x3F)));
        out.append(char(0x80 | (code & 0x3F)));
    }
}

// The length of the well-formed UTF-8 sequence starting at `at` (a byte of 0x80 or more), or 0:
// no overlong forms, no encoded surrogates, nothing past U+10FFFF.
int utf8SequenceLength(const unsigned char *at, const unsigned char *end) {
    const unsigned char lead = at[0];
    // The bounds check comes first, so a sequence cut off by the end of the text counts as
    // malformed and no byte past the end is read. low and high narrow the second byte for the
    // leads that need it.
    const auto continuation = [&](int i, unsigned char low = 0x80, unsigned char high = 0xBF) {
        return at + i < end && at[i] >= low && at[i] <= high;
    };
    if (lead >= 0xC2 && lead <= 0xDF) {
        return continuation(1) ? 2 : 0;
    }
    // After E0 a second byte below A0 would encode a value under U+0800, which has a shorter form.
    if (lead == 0xE0) {
        return continuation(1, 0xA0) && continuation(2) ? 3 : 0;
    }
    if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) {
        return continuation(1) && continuation(2) ? 3 : 0;
    }
    // ED followed by A0 or more would encode U+D800 to U+DFFF, the surrogates.
    if (lead == 0xED) {
        return continuation(1, 0x80, 0x9F) && continuation(2) ? 3 : 0;
    }
    if (lead == 0xF0) {
        return continuation(1, 0x90) && continuation(2) && continuation(3) ? 4 : 0;
    }
    if (lead >= 0xF1 && lead <= 0xF3) {
        return continuation(1) && continuation(2) && continuation(3) ? 4 : 0;
    }
    if (lead == 0xF4) {
        return continuation(1, 0x80, 0x8F) && continuation(2) && continuation(3) ? 4 : 0;
    }
    return 0;
}

} // namespace

// The offset is m_pos at the time of the throw, counted from 0. Code that scans with a local index
// stores that index in m_pos before it calls this.
void JsonPullReader::fail(const char *what) const {
    throw JsonReadError(std::string(what) + " at byte " + std::to_string(m_pos));
}

void JsonPullReader::skipSpace() {
    const char *const data = m_text.data();
    const qsizetype size = m_text.size();
    qsizetype i = m_pos;
    while (i < size && isSpace(data[i])) {
        ++i;
    }
    m_pos = i;
}

// Reached from next() when the cursor is on white space or at the end. It moves m_pos to the
// token, so even a call that then reads nothing can leave the cursor past the white space.
char JsonPullReader::nextAfterSpace() {
    skipSpace();
    if (m_pos >= m_text.size()) {
        fail("unexpected end of text");
    }
    return m_text.data()[m_pos];
}

void JsonPullReader::expect(char c) {
    if (next() != c) {
        fail("unexpected character");
    }
    ++m_pos;
}

void JsonPullReader::enter() {
    if (++m_depth > maximumDepth) {
        fail("nesting too deep");
    }
}

JsonPullReader::Kind JsonPullReader::peek() {
    switch (next()) {
    case '{': return Kind::Object;
    case '[': return Kind::Array;
    case '"': return Kind::String;
    case 't':
    case 'f': return Kind::Bool;
    case 'n': return Kind::Null;
    // Any other byte is reported as a number, even a stray ']' or a letter. readNumber() refuses
    // such a byte when the value is read.
    default: return Kind::Number;
    }
}

void JsonPullReader::beginObject() {
    expect('{');
    enter();
    m_expectComma = false;
}

// Tests for the close first and the comma second, so an empty object and the end of a filled one
// share a path. After a comma a quote must follow, which is why {"a":1,} fails at the brace.
bool JsonPullReader::nextKey() {
    char c = next();
    if (c == '}') {
        ++m_pos;
        leave();
        m_expectComma = true;
        return false;
    }
    if (m_expectComma) {
        if (c != ',') {
            fail("expected , or }");
        }
        ++m_pos;
        c = next();
    }
    if (c != '"') {
        fail("expected a member name");
    }
    ++m_pos;
    bool ascii = true;
    // The key has its own buffer because reading the value may overwrite m_scratch while key()
    // must still answer. The nextKey() of a nested object does replace it.
    m_key = readStringSpan(m_keyBuffer, ascii);
    expect(':');
    // readStringSpan() marked the name as a finished value, but a value and not a comma comes
    // next.
    m_expectComma = false;
    return true;
}

void JsonPullReader::beginArray() {
    expect('[');
    enter();
    m_expectComma = false;
}

// Leaves the cursor before the element without judging it. For [1,] it answers true after the
// comma, and readValue() or skipValue() then refuses the bracket.
bool JsonPullReader::nextElement() {
    const char c = next();
    if (c == ']') {
        ++m_pos;
        leave();
        m_expectComma = true;
        return false;
    }
    if (m_expectComma) {
        if (c != ',') {
            fail("expected , or ]");
        }
        ++m_pos;
    }
    m_expectComma = false;
    return true;
}

// Scans in two phases. The first returns a view into the source text and copies nothing; a
// backslash ends it, and the second phase then builds the text in decoded. The result points
// either into the text or into decoded, and in the second case it lasts until that buffer is next
// used.
QByteArrayView JsonPullReader::readStringSpan(QByteArray &decoded, bool &ascii) {
    const qsizetype start = m_pos;
    const char *data = m_text.data();
    const qsizetype size = m_text.size();
    ascii = true;
    // The common case: no escape; only a non-ASCII byte needs checking.
    qsizetype i = start;
    while (i < size) {
        const unsigned char c = static_cast<unsigned char>(data[i]);
        if (c == '"') {
            m_pos = i + 1;
            m_expectComma = true;
            return QByteArrayView(data + start, i - start);
        }
        if (c == '\\') {
            break;
        }
        if (c < 0x20) {
            m_pos = i;
            fail("control character in a string");
        }
        if (c >= 0x80) {
            const int length = utf8SequenceLength(reinterpret_cast<const unsigned char *>(data + i),
                                                  reinterpret_cast<const unsigned char *>(data + size));
            if (length == 0) {
                m_pos = i;
                fail("invalid UTF-8");
            }
            ascii = false;
            i += length;
            continue;
        }
        ++i;
    }
    if (i >= size) {
        m_pos = size;
        fail("unterminated string");
    }
    // Escapes: decode from the first one on.
    decoded.clear();
    // For the text ab\tc with an escaped tab, i - start is 2 here, so ab is copied and the loop
    // resumes at the backslash.
    decoded.append(data + start, i - start);
    while (true) {
        if (i >= size) {
            m_pos = size;
            fail("unterminated string");
        }
        const unsigned char c = static_cast<unsigned char>(data[i]);
        if (c == '"') {
            m_pos = i + 1;
            m_expectComma = true;
            return QByteArrayView(decoded);
        }
        if (c < 0x20) {
            m_pos = i;
            fail("control character in a string");
        }
        if (c >= 0x80) {
            const int length = utf8SequenceLength(reinterpret_cast<const unsigned char *>(data + i),
                                                  reinterpret_cast<const unsigned char *>(data + size));
            if (length == 0) {
                m_pos = i;
                fail("invalid UTF-8");
            }
            ascii = false;
            decoded.append(data + i, length);
            i += length;
            continue;
        }
        if (c != '\\') {
            decoded.append(char(c));
            ++i;
            continue;
        }
        if (i + 1 >= size) {
            m_pos = size;
            fail("unterminated string");
        }
        const char escape = data[i + 1];
        i += 2;
        switch (escape) {
        case '"': decoded.append('"'); continue;
        case '\\': decoded.append('\\'); continue;
        case '/': decoded.append('/'); continue;
        case 'b': decoded.append('\b'); continue;
        case 'f': decoded.append('\f'); continue;
        case 'n': decoded.append('\n'); continue;
        case 'r': decoded.append('\r'); continue;
        case 't': decoded.append('\t'); continue;
        case 'u': break;
        default: m_pos = i - 2; fail("unknown escape");
        }
        // Reads four hex digits at the given offset without moving i. 00e9 gives 14 * 16 + 9 =
        // 233.
        const auto hex4 = [&](qsizetype at) {
            if (at + 4 > size) {
                m_pos = at;
                fail("short \\u escape");
            }
            int value = 0;
            for (int k = 0; k < 4; ++k) {
                const int digit = hexValue(data[at + k]);
                if (digit < 0) {
                    m_pos = at;
                    fail("bad \\u escape");
                }
                value = value * 16 + digit;
            }
            return char32_t(value);
        };
        char32_t code = hex4(i);
        i += 4;
        if (code >= 0xDC00 && code <= 0xDFFF) {
            m_pos = i;
            fail("lone surrogate");
        }
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (i + 2 > size || data[i] != '\\' || data[i + 1] != 'u') {
                m_pos = i;
                fail("lone surrogate");
            }
            const char32_t low = hex4(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) {
                m_pos = i;
                fail("lone surrogate");
            }
            i += 6;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        // An escape can bring non-ASCII text out of pure ASCII source, so the flag must follow the
        // decoded value; otherwise readString() would take UTF-8 bytes for Latin-1.
        if (code >= 0x80) {
            ascii = false;
        }
        appendUtf8(decoded, code);
    }
}

QString JsonPullReader::readString() {
    if (next() != '"') {
        fail("expected a string");
    }
    ++m_pos;
    bool ascii = true;
    const QByteArrayView text = readStringSpan(m_scratch, ascii);
    return ascii ? QString::fromLatin1(text) : QString::fromUtf8(text);
}

QByteArrayView JsonPullReader::readStringUtf8() {
    if (next() != '"') {
        fail("expected a string");
    }
    ++m_pos;
    bool ascii = true;
    return readStringSpan(m_scratch, ascii);
}

// Scans with a local index and commits m_pos and m_expectComma at the end, so each early return
// leaves the token for readNumber(). 12 gives 12, while 1.5, 1e2, 012 and a value past the qint64
// range give none.
std::optional<qint64> JsonPullReader::readInteger() {
    const char first = next();
    if (first != '-' && !isDigit(first)) {
        return std::nullopt;
    }
    const char *data = m_text.data();
    const qsizetype size = m_text.size();
    qsizetype i = m_pos + (first == '-' ? 1 : 0);
    if (i >= size || !isDigit(data[i])) {
        return std::nullopt;
    }
    if (data[i] == '0') {
        ++i;
    } else {
        while (i < size && isDigit(data[i])) {
            ++i;
        }
    }
    // A fraction, an exponent or a digit after a leading zero: readNumber() settles it.
    if (i < size && (data[i] == '.' || data[i] == 'e' || data[i] == 'E' || isDigit(data[i]))) {
        return std::nullopt;
    }
    qint64 integer = 0;
    const auto [end, error] = std::from_chars(data + m_pos, data + i, integer);
    if (error != std::errc() || end != data + i) {
        return std::nullopt;
    }
    m_pos = i;
    m_expectComma = true;
    return integer;
}

// Checks the JSON grammar first and converts afterwards, because from_chars() alone would accept
// spellings that JSON forbids, such as 1. with no digit after the point.
QJsonValue JsonPullReader::readNumber() {
    next();
    const char *data = m_text.data();
    const qsizetype size = m_text.size();
    const qsizetype start = m_pos;
    qsizetype i = start;
    if (i < size && data[i] == '-') {
        ++i;
    }
    if (i >= size || !isDigit(data[i])) {
        m_pos = i;
        fail("expected a value");
    }
    // Tells a true zero such as 0.00 or 0e5 from a small number that was rounded to zero in the
    // conversion; the second is refused below.
    bool nonZeroDigit = false;
    if (data[i] == '0') {
        ++i;
    } else {
        while (i < size && isDigit(data[i])) {
            nonZeroDigit = true;
            ++i;
        }
    }
    bool whole = true;
    if (i < size && data[i] == '.') {
        whole = false;
        ++i;
        if (i >= size || !isDigit(data[i])) {
            m_pos = i;
            fail("bad number");
        }
        while (i < size && isDigit(data[i])) {
            nonZeroDigit = nonZeroDigit || data[i] != '0';
            ++i;
        }
    }
    if (i < size && (data[i] == 'e' || data[i] == 'E')) {
        whole = false;
        ++i;
        if (i < size && (data[i] == '+' || data[i] == '-')) {
            ++i;
        }
        if (i >= size || !isDigit(data[i])) {
            m_pos = i;
            fail("bad number");
        }
        while (i < size && isDigit(data[i])) {
            ++i;
        }
    }
    m_pos = i;
    m_expectComma = true;
    if (whole) {
        qint64 integer = 0;
        const auto [end, error] = std::from_chars(data + start, data + i, integer);
        if (error != std::errc() || end != data + i) {
            fail("integer out of range"); // Qt makes these doubles; let it
        }
        return QJsonValue(integer);
    }
    double number = 0;
    const auto [end, error] = std::from_chars(data + start, data + i, number);
    if (error != std::errc() || end != data + i || !std::isfinite(number) || (number == 0 && nonZeroDigit)) {
        fail("number out of range");
    }
    // Qt keeps a whole value that fits a qint64 as an integer, whatever its spelling.
    if (number == std::trunc(number) && number >= -9223372036854775808.0 && number < 9223372036854775808.0) {
        // The upper bound is exclusive because 2 to the 63rd is one more than the largest qint64,
        // and converting it would be undefined. 1e2 becomes the integer 100 and 1e19 stays a
        // double.
        return QJsonValue(qint64(number));
    }
    return QJsonValue(number);
}

void JsonPullReader::skipValue() {
    // One loop over the bytes, not a call per value: skipping is most of what cutting a large
    // document out of its row costs.
    enum class Want { Value, Key, After };
    const char *const data = m_text.data();
    const qsizetype size = m_text.size();
    // Holds the opening bracket of each container still open inside the skipped value. m_depth is
    // left alone meanwhile, so the depth check adds the two.
    QVarLengthArray<char, 64> open;
    Want want = Want::Value;
    const auto space = [&] {
        while (m_pos < size && isSpace(data[m_pos])) {
            ++m_pos;
        }
        if (m_pos >= size) {
            fail("unexpected end of text");
        }
    };
    while (true) {
        if (want == Want::Key) {
            space();
            if (data[m_pos] != '"') {
                fail("expected a member name");
            }
            ++m_pos;
            bool ascii = true;
            readStringSpan(m_scratch, ascii);
            space();
            if (data[m_pos] != ':') {
                fail("expected :");
            }
            ++m_pos;
            want = Want::Value;
        }
        if (want == Want::Value) {
            space();
            const char c = data[m_pos];
            if (c == '{' || c == '[') {
                if (m_depth + open.size() >= maximumDepth) {
                    fail("nesting too deep");
                }
                open.append(c);
                ++m_pos;
                space();
                // An empty container is closed at once. Without this step {} would enter the Key
                // state and fail for want of a name.
                if (data[m_pos] == (c == '{' ? '}' : ']')) {
                    ++m_pos;
                    open.removeLast();
                    want = Want::After;
                } else {
                    want = c == '{' ? Want::Key : Want::Value;
                    continue;
                }
            } else if (c == '"') {
                ++m_pos;
                bool ascii = true;
                readStringSpan(m_scratch, ascii);
                want = Want::After;
            } else if (c == 't' || c == 'f' || c == 'n') {
                const char *word = c == 't' ? "true" : c == 'f' ? "false" : "null";
                const qsizetype length = qsizetype(std::strlen(word));
                if (size - m_pos < length || std::memcmp(data + m_pos, word, size_t(length)) != 0) {
                    fail("expected a value");
                }
                m_pos += length;
                want = Want::After;
            } else {
                readNumber();
                want = Want::After;
            }
        }
        // After a value: the end of the skipped one, or a comma or the close of its container.
        if (open.isEmpty()) {
            m_expectComma = true;
            return;
        }
        space();
        const char c = data[m_pos];
        if (c == ',') {
            ++m_pos;
            want = open.last() == '{' ? Want::Key : Want::Value;
        } else if (c == (open.last() == '{' ? '}' : ']')) {
            ++m_pos;
            open.removeLast();
            want = Want::After;
        } else {
            fail("expected , or a closing bracket");
        }
    }
}

QJsonValue JsonPullReader::readValue() {
    // Relies on peek() having moved m_pos to the first letter. Just the letters are compared, so
    // in truex the x is left for the next call to refuse.
    const auto word = [this](const char *text, QJsonValue value) {
        const qsizetype length = qsizetype(std::strlen(text));
        if (m_text.size() - m_pos < length || std::memcmp(m_text.data() + m_pos, text, size_t(length)) != 0) {
            fail("expected a value");
        }
        m_pos += length;
        m_expectComma = true;
        return value;
    };
    switch (peek()) {
    case Kind::String: return readString();
    case Kind::Bool: return m_text[m_pos] == 't' ? word("true", true) : word("false", false);
    case Kind::Null: return word("null", QJsonValue::Null);
    case Kind::Number: return readNumber();
    case Kind::Object:
    case Kind::Array: break;
    }
    // A container where a scalar is usual: Qt reads its text (rare, and checked by skipValue).
    const QByteArrayView text = rawValue();
    QByteArray wrapped;
    wrapped.reserve(text.size() + 2);
    wrapped.append('[').append(text).append(']');
    return QJsonDocument::fromJson(wrapped).array().at(0);
}

// next() runs first so that the slice starts at the value and not at the white space before it.
QByteArrayView JsonPullReader::rawValue() {
    next();
    const qsizetype start = m_pos;
    skipValue();
    return m_text.sliced(start, m_pos - start);
}

void JsonPullReader::finish() {
    skipSpace();
    if (m_pos != m_text.size()) {
        fail("text after the document");
    }
}

} // namespace pellorin::jsonread
