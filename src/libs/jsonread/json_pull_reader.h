#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <stdexcept>

namespace pellorin::jsonread {

// The text is not JSON this reader takes. It is strict: a reader that meets this error hands the
// whole text to Qt's parser instead, which decides what the text means (Qt also takes "1.", ".5",
// raw control characters in strings and lone surrogate escapes, which this reader refuses).
class JsonReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A pull reader over UTF-8 JSON text, for large stored documents read straight into records without
// building a QJsonDocument of the whole text. The caller walks the structure it expects:
//
//     JsonPullReader reader(text);
//     reader.beginObject();
//     while (reader.nextKey()) {
//         if (reader.key() == "weeks") { ... } else { reader.skipValue(); }
//     }
//     reader.finish();
//
// Values read as Qt's parser reads them: a number whose value is whole and fits a qint64 is an
// integer QJsonValue ("12", "12.0", "1e2"), any other finite number a double, so QJsonValue-based
// field rules give what they give on a parsed document. Every call throws JsonReadError on text
// outside strict JSON (RFC 8259), on invalid UTF-8, a lone surrogate escape, a raw control
// character in a string, a number Qt would refuse or round to zero or infinity, nesting deeper than
// 512, or a call that does not match what comes next (beginArray() before an object).
class JsonPullReader {
public:
    enum class Kind { Object, Array, String, Number, Bool, Null };

    explicit JsonPullReader(QByteArrayView text) : m_text(text) { }

    // The kind of the next value, without reading it.
    Kind peek();

    // Objects: beginObject(), then nextKey() until it answers false (it reads the closing brace).
    // After a true answer, key() is the member's name (escapes decoded, as UTF-8) until the next
    // call, and exactly one value must be read or skipped.
    void beginObject();
    bool nextKey();
    QByteArrayView key() const { return m_key; }
    QString keyString() const { return QString::fromUtf8(m_key); }

    // Arrays: beginArray(), then nextElement() until it answers false; after a true answer one
    // value must be read or skipped.
    void beginArray();
    bool nextElement();

    // Scalars of the named kind; anything else throws.
    QString readString();
    // A string's text as UTF-8 (escapes decoded), valid until the next call: readString() without
    // a QString, for a text the caller reads by itself (a fixed-width date, a name it compares).
    QByteArrayView readStringUtf8();
    // The next value when it is a number written as a plain integer (an optional minus and digits,
    // no fraction or exponent) that fits a qint64: read, as readValue() would give it. Otherwise
    // none, and nothing is read.
    std::optional<qint64> readInteger();
    // Any value as Qt's parser gives it, containers included (parsed by Qt from their text).
    QJsonValue readValue();
    // Skips one value of any kind, checking its syntax.
    void skipValue();
    // Skips one value and answers its text exactly as it stands in the document.
    QByteArrayView rawValue();
    // Only white space may follow the document.
    void finish();

private:
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    void skipSpace();
    // The next byte after white space, not consumed; throws at the end of the text. Compact text
    // has no white space between tokens, so that case is checked here first.
    char next() {
        if (m_pos < m_text.size() && !isSpace(m_text.data()[m_pos])) {
            return m_text.data()[m_pos];
        }
        return nextAfterSpace();
    }
    char nextAfterSpace();
    void expect(char c);
    [[noreturn]] void fail(const char *what) const;
    void enter();
    void leave() { --m_depth; }
    // Reads a string after its opening quote. Answers the span of its text when it has no escape
    // (`ascii` says whether it is all ASCII); otherwise the decoded UTF-8 in `decoded`.
    QByteArrayView readStringSpan(QByteArray &decoded, bool &ascii);
    QJsonValue readNumber();

    QByteArrayView m_text;
    qsizetype m_pos = 0;
    int m_depth = 0;
    bool m_expectComma = false;
    QByteArrayView m_key;
    QByteArray m_keyBuffer;
    QByteArray m_scratch;
};

} // namespace pellorin::jsonread
