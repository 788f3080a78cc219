/*
 * Builds the XML parts of an .xlsx workbook as text and packs them into a ZIP archive. The cell
 * builders and row() produce sheet fragments, while package() takes finished sheets and styles and
 * surrounds them with content types, relationships, properties and an optional logo drawing. Parts
 * refer to one another by path and rId number, and several methods spell these out separately, so
 * a renamed part or a changed numbering has to be carried through all of them. Names, titles,
 * formulas and cell texts pass through xml(), but ready-made fragments are inserted as they come.
 * Other helpers read dates and image sizes from loosely formatted input.
 */
#include "shared/workbook/xlsx_part_writer.h"

#include "archive/zip_archive.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace pellorin {

namespace {

const QString mainNamespace = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
// Serves both as the namespace of the r: prefix and as the stem of relationship types such as
// "/worksheet" and "/styles".
const QString documentRelationships =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString packageRelationships = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");

// The three values go in without escaping, so they must not contain XML special characters. The
// multi-argument arg() fills them in one pass, so a "%2" inside one value is not replaced by
// another.
QString relationship(const QString &id, const QString &type, const QString &target) {
    return QStringLiteral(R"(<Relationship Id="%1" Type="%2" Target="%3"/>)").arg(id, type, target);
}

QString relationships(const QString &entries) {
    return XlsxPartWriter::declaration + QStringLiteral(R"(<Relationships xmlns="%1">)").arg(packageRelationships) +
           entries + QStringLiteral("</Relationships>");
}

// `<c r="A1" s="3"` with room for the rest of the cell; sheets hold many thousands of cells, so
// the text is appended piece by piece rather than formatted.
QString cellStart(const QString &column, int row, int style, qsizetype rest) {
    QString out;
    out.reserve(column.size() + rest + 32);
    out += QLatin1String(R"(<c r=")");
    out += column;
    // Large enough for both numbers: an int takes at most 11 characters, so row, separator, style
    // and closing quote need at most 28.
    std::array<char, 48> tail{};
    char *end = std::to_chars(tail.data(), tail.data() + 16, row).ptr;
    for (const char c : std::string_view(R"(" s=")")) {
        *end++ = c;
    }
    // The limit stops one byte short of the end to leave room for the closing quote.
    end = std::to_chars(end, tail.data() + tail.size() - 1, style).ptr;
    *end++ = '"';
    out += QLatin1StringView(tail.data(), end - tail.data());
    return out;
}

// The text of a real the way the app has always written it: plain decimals with ".0" for whole
// values, exponent form from 1e21 up and below 1e-6. Written into a small buffer: a sheet writes
// many thousands.
QString realText(double value) {
    // NaN and the infinities have no numeric form in a cell, so they become a plain zero.
    if (!std::isfinite(value)) {
        return QStringLiteral("0");
    }
    // Zero has no leading non-zero digit and would fall into the exponent branch below, so it is
    // answered here; negative zero keeps its sign.
    if (value == 0) {
        return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");
    }
    const double magnitude = std::fabs(value);
    // Shortest round-trip digits d1d2...dk and decimal point position: magnitude = 0.d1...dk x 10^point.
    std::array<char, 64> scientific{};
    // For example 1234.5 gives "1.2345e+03": the digits become 12345, the exponent 3 and point 4,
    // which puts the decimal point after the fourth digit.
    const auto written = std::to_chars(scientific.data(), scientific.data() + scientific.size(), magnitude,
                                       std::chars_format::scientific);
    std::array<char, 32> digits{};
    int count = 0;
    const char *at = scientific.data();
    for (; at != written.ptr && *at != 'e'; ++at) {
        if (*at != '.') {
            digits[count++] = *at;
        }
    }
    int exponent = 0;
    // Steps over the "e" and a plus sign, because from_chars accepts a leading minus but not a
    // plus.
    std::from_chars(at + 1 + (at[1] == '+' ? 1 : 0), written.ptr, exponent);
    const int point = exponent + 1;
    while (count > 1 && digits[count - 1] == '0') {
        --count;
    }

    std::array<char, 400> out{};
    int size = 0;
    const auto put = [&](char c) { out[size++] = c; };
    const auto putDigits = [&](int from, int to) {
        for (int k = from; k < to; ++k) {
            put(digits[k]);
        }
    };
    if (value < 0) {
        put('-');
    }
    // Here the first digit stands before the decimal point, so the printed exponent is point - 1.
    // 1.5e-7 has point -6 and gives "1.5e-7"; 1e21 has point 22 and gives "1e+21".
    if (magnitude >= 1e21 || magnitude < 1e-6) {
        put(digits[0]);
        if (count > 1) {
            put('.');
            putDigits(1, count);
        }
        put('e');
        put(point - 1 < 0 ? '-' : '+');
        size = int(std::to_chars(out.data() + size, out.data() + out.size(), std::abs(point - 1)).ptr - out.data());
    } else if (count <= point) {
        // No digits fall behind the decimal point: 1200 has digits 12 and point 4, so two zeros
        // fill it up to "1200.0".
        putDigits(0, count);
        for (int k = count; k < point; ++k) {
            put('0');
        }
        put('.');
        put('0');
    } else if (point > 0) {
        // The point falls inside the digits: 12.5 has digits 125 and point 2.
        putDigits(0, point);
        put('.');
        putDigits(point, count);
    } else {
        put('0');
        put('.');
        // One zero for each step of point below zero: 0.00012 has digits 12 and point -3, which
        // gives three zeros and then 12.
        for (int k = point; k < 0; ++k) {
            put('0');
        }
        putDigits(0, count);
    }
    return QString::fromLatin1(out.data(), size);
}

// Bounds-checked reads of untrusted image bytes.
class ByteView {
public:
    explicit ByteView(const QByteArray &bytes) : m_bytes(bytes) { }
    qsizetype size() const { return m_bytes.size(); }
    std::optional<quint32> u8(qsizetype at) const {
        if (at < 0 || at >= m_bytes.size()) {
            return std::nullopt;
        }
        // Goes through quint8 first, because a plain char may be signed and 0xFF would otherwise
        // widen to 0xFFFFFFFF.
        return quint32(quint8(m_bytes.at(at)));
    }
    std::optional<quint32> be16(qsizetype at) const {
        const auto high = u8(at);
        const auto low = u8(at + 1);
        if (!high || !low) {
            return std::nullopt;
        }
        // Most significant byte first: 0x01 0x2C reads as 300. If either half lies outside the
        // data, the whole read fails.
        return (*high << 8) | *low;
    }
    std::optional<quint32> be32(qsizetype at) const {
        const auto high = be16(at);
        const auto low = be16(at + 2);
        if (!high || !low) {
            return std::nullopt;
        }
        return (*high << 16) | *low;
    }

private:
    // Only a reference, so the byte array must outlive the view.
    const QByteArray &m_bytes;
};

// JPEG frame headers, which carry the image size, use the codes C0 to CF except these three, which
// mark other kinds of segment.
bool isFrameMarker(quint32 marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the segments from marker to marker until a frame header yields a size. The caller has
// already checked the two opening bytes, so the walk begins behind them.
std::optional<XlsxImageSize> jpegDimensions(const ByteView &view) {
    qsizetype at = 2;
    // A frame header starting here has its last width byte at offset 8: FF, marker, two length
    // bytes, precision, two of height, two of width.
    while (at + 8 < view.size()) {
        if (view.u8(at) != 0xFFu) {
            ++at;
            continue;
        }
        // A marker may be preceded by several FF fill bytes; afterwards the position is on the
        // marker code itself.
        while (at < view.size() && view.u8(at) == 0xFFu) {
            ++at;
        }
        const auto marker = view.u8(at);
        if (!marker) {
            return std::nullopt;
        }
        // These two markers, start and end of image, stand alone without a length field.
        if (*marker == 0xD8 || *marker == 0xD9) {
            ++at;
            continue;
        }
        // The length counts its own two bytes but not the marker, so less than 2 is malformed. A
        // segment that runs past the end stops the search.
        const auto length = view.be16(at + 1);
        if (!length || *length < 2 || at + 1 + qsizetype(*length) > view.size()) {
            return std::nullopt;
        }
        // Length, precision, height and width take 7 bytes together. Height comes before width,
        // and a zero in either sends the walk on to the next segment.
        if (isFrameMarker(*marker) && *length > 6) {
            const auto height = view.be16(at + 4);
            const auto width = view.be16(at + 6);
            if (height && width && *height > 0 && *width > 0) {
                return XlsxImageSize{qint64(*width), qint64(*height)};
            }
        }
        at += 1 + qsizetype(*length);
    }
    return std::nullopt;
}

// Reads a day with or without dashes and with an optional time and offset. A text with an offset
// is converted to UTC before its date is taken, which can shift the day: "2024-03-01T00:30+02:00"
// is 22:30 UTC the evening before and gives 2024-02-29.
std::optional<QDate> isoDay(const QString &text) {
    static const QRegularExpression iso(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[Tt ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([+-])(\d\d)(?::?(\d\d))?)?)?$)"));
    const QRegularExpressionMatch m = iso.match(text);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!day.isValid()) {
        return std::nullopt;
    }
    if (m.captured(8).isEmpty()) {
        return day; // no offset: the date as written
    }
    // Parts left out of the text are captured as empty and read as 0, so an hour alone is enough.
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!time.isValid()) {
        return std::nullopt;
    }
    int offsetMinutes = 0;
    if (!m.captured(9).isEmpty()) {
        offsetMinutes = m.captured(10).toInt() * 60 + m.captured(11).toInt();
        if (m.captured(9) == u'-') {
            offsetMinutes = -offsetMinutes;
        }
    }
    // The offset is subtracted, since a local time ahead of UTC lies later on the clock.
    return QDateTime(day, time, Qt::UTC).addSecs(-qint64(offsetMinutes) * 60).date();
}

} // namespace

double XlsxNumber::toDouble() const {
    // Integers beyond 2^53 may be rounded here; text() prints them from the integer and stays
    // exact.
    return isInteger() ? double(std::get<qint64>(m_value)) : std::get<double>(m_value);
}

// The stored type shows in the output: an integer 5 gives "5", a real 5 gives "5.0".
QString XlsxNumber::text() const {
    return isInteger() ? QString::number(std::get<qint64>(m_value)) : realText(std::get<double>(m_value));
}

namespace {

// How many code units of the character at `i` XML 1.0 allows: 1, 2 for a surrogate pair, 0 when it
// is forbidden (C0 controls other than tab, line feed and carriage return, unpaired surrogates,
// U+FFFE and U+FFFF).
int xmlAllowedWidth(const QString &text, qsizetype i) {
    const QChar ch = text.at(i);
    const char16_t code = ch.unicode();
    // The pair test must come first, because the check below rejects any surrogate it sees.
    // Callers advance by the returned width and so never land in the middle of a pair.
    if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        return 2;
    }
    if ((code < 0x20 && code != 0x09 && code != 0x0A && code != 0x0D) || ch.isSurrogate() || code == 0xFFFE ||
        code == 0xFFFF) {
        return 0;
    }
    return 1;
}

// A quick test that may say no too often: tabs, line breaks and everything from U+D800 up fail it
// even where XML allows them, and the slower loop then decides. With escapes set, the five
// characters that need an entity fail as well.
bool plainXml(const QString &text, bool escapes) {
    return std::all_of(text.cbegin(), text.cend(), [escapes](QChar ch) {
        const char16_t code = ch.unicode();
        return code >= 0x20 && code < 0xD800 &&
               (!escapes || (code != u'&' && code != u'<' && code != u'>' && code != u'"' && code != u'\''));
    });
}

} // namespace

QString XlsxPartWriter::xml(const QString &text) {
    // Most texts need no change: hand them back as they are.
    if (plainXml(text, true)) {
        return text;
    }
    QString out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size();) {
        const int width = xmlAllowedWidth(text, i);
        // Width 2 copies a surrogate pair whole. Width 0 copies nothing, and the step of at least
        // 1 moves past the forbidden character, which drops it.
        if (width != 1) {
            out += QStringView(text).mid(i, width);
            i += std::max(width, 1);
            continue;
        }
        const QChar ch = text.at(i++);
        switch (ch.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        case u'\'': out += QLatin1String("&apos;"); break;
        default: out += ch;
        }
    }
    return out;
}

// Drops the same forbidden characters as xml() but leaves ampersands, angle brackets and quotes as
// they are, so the result still needs escaping before it goes into markup.
QString XlsxPartWriter::xmlCharacters(const QString &text) {
    if (plainXml(text, false)) {
        return text;
    }
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const int width = xmlAllowedWidth(text, i);
        out += QStringView(text).mid(i, width);
        i += std::max(width, 1);
    }
    return out;
}

// Letters count from A = 1 with no zero digit, hence the - 1 in both steps. 28 gives B (27 % 26 =
// 1), then 27 / 26 = 1 gives A, so "AB". Zero or less gives an empty string.
QString XlsxPartWriter::column(int number) {
    QString letters;
    while (number > 0) {
        letters.prepend(QChar(u'A' + (number - 1) % 26));
        number = (number - 1) / 26;
    }
    return letters;
}

// The text is stored inside the cell, so the package needs no shared string table. The preserve
// attribute keeps leading and trailing spaces, which a reader might otherwise strip.
QString XlsxPartWriter::textCell(const QString &column, int row, const QString &text, int style) {
    QString out = cellStart(column, row, style, text.size() + 56);
    out += QLatin1String(R"( t="inlineStr"><is><t xml:space="preserve">)");
    out += xml(text);
    out += QLatin1String("</t></is></c>");
    return out;
}

QString XlsxPartWriter::numberCell(const QString &column, int row, XlsxNumber value, int style) {
    QString out = cellStart(column, row, style, 32);
    out += QLatin1String("><v>");
    out += value.text();
    out += QLatin1String("</v></c>");
    return out;
}

// The cached value is what a reader shows until it recalculates the formula. The formula is
// escaped because operators such as "&" and the comparison signs are markup in XML.
QString XlsxPartWriter::formulaCell(const QString &column, int row, const QString &formula, XlsxNumber cached,
                                    int style) {
    QString out = cellStart(column, row, style, formula.size() + 48);
    out += QLatin1String("><f>");
    out += xml(formula);
    out += QLatin1String("</f><v>");
    out += cached.text();
    out += QLatin1String("</v></c>");
    return out;
}

// A text that is not a readable day leaves an empty cell that still carries the style. Otherwise
// the cell holds a plain day number, and it is the style's number format that makes it look like a
// date.
QString XlsxPartWriter::dateCell(const QString &column, int row, const QString &dateText, int style) {
    const std::optional<QDate> day = clientResponseDay(dateText);
    if (!day) {
        return textCell(column, row, QString(), style);
    }
    return numberCell(column, row, dateSerial(*day), style);
}

QString XlsxPartWriter::row(int number, const QString &cells, std::optional<int> height) {
    QString out;
    out.reserve(cells.size() + 64);
    out += QLatin1String(R"(<row r=")");
    out += QString::number(number);
    out += u'"';
    // The height is in points; customHeight marks it as set by hand, so the row is not fitted to
    // its contents.
    if (height) {
        out += QLatin1String(R"( ht=")");
        out += QString::number(*height);
        out += QLatin1String(R"(" customHeight="1")");
    }
    out += u'>';
    out += cells;
    out += QLatin1String("</row>");
    return out;
}

// Tries a day serial, then an ISO date, then day/month/year with slashes. The first form that fits
// wins, and a text that fits none gives no day.
std::optional<QDate> XlsxPartWriter::clientResponseDay(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    bool isNumber = false;
    const double value = trimmed.toDouble(&isNumber);
    // The upper limit lets a compact date such as "20240301" fall through to the ISO form. Below
    // it a number is always a serial, even one that looks like a year. The fraction is the time of
    // day and is cut off: 45000.75 gives 2023-03-15.
    if (isNumber && value >= 1 && value < 100000) {
        return QDate(1899, 12, 30).addDays(qint64(std::floor(value)));
    }
    if (const std::optional<QDate> day = isoDay(trimmed)) {
        return day;
    }
    static const QRegularExpression slashed(QStringLiteral(R"(^(\d{1,2})/(\d{1,2})/(\d{2}|\d{4})$)"));
    const QRegularExpressionMatch m = slashed.match(trimmed);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    int year = m.captured(3).toInt();
    if (m.captured(3).size() == 2) {
        // Two-digit years turn over at 70: 69 becomes 2069 and 70 becomes 1970.
        year += year < 70 ? 2000 : 1900;
    }
    // The day comes first, so "3/4/24" is 3 April 2024. A day that does not exist, such as 31/2,
    // gives no result.
    const QDate day(year, m.captured(2).toInt(), m.captured(1).toInt());
    return day.isValid() ? std::optional<QDate>(day) : std::nullopt;
}

// Rewrites any accepted form as midnight UTC of that day, so "3/4/24" gives
// "2024-04-03T00:00:00.000Z"; an unreadable text gives an empty string.
QString XlsxPartWriter::normaliseClientResponseDate(const QString &text) {
    const std::optional<QDate> day = clientResponseDay(text);
    return day ? day->toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00.000Z") : QString();
}

// Spreadsheets count a 29 February 1900 that never existed; starting at 30 December 1899 makes the
// serials agree from 1 March 1900, which is 61. clientResponseDay() counts from the same day, so
// both must change together.
qint64 XlsxPartWriter::dateSerial(const QDate &day) { return QDate(1899, 12, 30).daysTo(day); }

// The mask drops the alpha byte and the padding keeps leading zeros: 0xFF00A0B0 gives "00A0B0".
QString XlsxPartWriter::rgb(quint32 argb) {
    return QStringLiteral("%1").arg(argb & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
}

bool XlsxPartWriter::isPng(const QByteArray &bytes) {
    return bytes.size() > 8 && quint8(bytes.at(0)) == 0x89 && bytes.at(1) == 'P' && bytes.at(2) == 'N' &&
           bytes.at(3) == 'G';
}

bool XlsxPartWriter::isJpeg(const QByteArray &bytes) {
    return bytes.size() > 2 && quint8(bytes.at(0)) == 0xFF && quint8(bytes.at(1)) == 0xD8;
}

std::optional<XlsxImageSize> XlsxPartWriter::imageDimensions(const QByteArray &bytes) {
    const ByteView view(bytes);
    // In a PNG the 8-byte signature, a chunk length and the chunk name come before the width at 16
    // and the height at 20, so 24 bytes are needed. A zero size fails the JPEG test below and ends
    // without a result.
    if (isPng(bytes) && bytes.size() > 23) {
        const auto width = view.be32(16);
        const auto height = view.be32(20);
        if (width && height && *width > 0 && *height > 0) {
            return XlsxImageSize{qint64(*width), qint64(*height)};
        }
    }
    if (!isJpeg(bytes)) {
        return std::nullopt;
    }
    return jpegDimensions(view);
}

// The leading bytes alone decide the format; a logo whose size cannot be read is still accepted,
// and logoExtent() then falls back to a fixed shape.
std::optional<XlsxLogo> XlsxPartWriter::logoOf(const std::optional<QByteArray> &bytes) {
    if (!bytes || !(isPng(*bytes) || isJpeg(*bytes))) {
        return std::nullopt;
    }
    if (isJpeg(*bytes)) {
        // File extension and media subtype differ here: the part is called logo.jpg, but its
        // content type is image/jpeg.
        return XlsxLogo{*bytes, QStringLiteral("jpg"), QStringLiteral("jpeg")};
    }
    return XlsxLogo{*bytes, QStringLiteral("png"), QStringLiteral("png")};
}

XlsxImageSize XlsxPartWriter::logoExtent(const QByteArray &bytes, const XlsxLogoAnchor &anchor) {
    // Only the proportion of the fallback counts, since the scaling below fits it to the box.
    // Sizes that were read are above zero, so the divisions are sound.
    const XlsxImageSize size = imageDimensions(bytes).value_or(XlsxImageSize{5, 1});
    const double width = double(size.width);
    const double height = double(size.height);
    // The smaller factor keeps the whole image in the box with its proportions, and small images
    // are enlarged too. 400 x 100 in a box 200 wide and 80 high scales by 0.5 to 200 x 50, which
    // gives 1905000 x 476250.
    const double scale = std::min(anchor.boxHeight / height, anchor.boxWidth / width);
    return XlsxImageSize{std::llround(width * scale * 9525), std::llround(height * scale * 9525)};
}

// Anchors the picture by its top left cell and gives its size outright, so resizing columns or
// rows does not stretch it. Column and row count from 0. The rId1 in the picture must match the
// one in drawingRelationshipsXml().
QString XlsxPartWriter::drawingXml(const QByteArray &logoBytes, const XlsxLogoAnchor &anchor) {
    const XlsxImageSize extent = logoExtent(logoBytes, anchor);
    return declaration +
           QStringLiteral(
               R"(<xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" )"
               R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r="%1">)")
               .arg(documentRelationships) +
           QStringLiteral("<xdr:oneCellAnchor><xdr:from><xdr:col>%1</xdr:col><xdr:colOff>%2</xdr:colOff>"
                          "<xdr:row>%3</xdr:row><xdr:rowOff>%4</xdr:rowOff></xdr:from>")
               .arg(anchor.column)
               .arg(anchor.columnOffset)
               .arg(anchor.row)
               .arg(anchor.rowOffset) +
           QStringLiteral(R"(<xdr:ext cx="%1" cy="%2"/>)").arg(extent.width).arg(extent.height) +
           QStringLiteral(
               R"(<xdr:pic><xdr:nvPicPr><xdr:cNvPr id="2" name="Company logo"/><xdr:cNvPicPr preferRelativeResize="0">)"
               R"(<a:picLocks noChangeAspect="1"/></xdr:cNvPicPr></xdr:nvPicPr><xdr:blipFill><a:blip r:embed="rId1"/>)"
               R"(<a:stretch><a:fillRect/></a:stretch></xdr:blipFill><xdr:spPr><a:prstGeom prst="rect"><a:avLst/>)"
               R"(</a:prstGeom></xdr:spPr></xdr:pic><xdr:clientData/></xdr:oneCellAnchor></xdr:wsDr>)");
}

QString XlsxPartWriter::drawingRelationshipsXml(const QString &imageExtension) {
    // The target is relative to xl/drawings, so it leads to xl/media, where package() stores the
    // image under the same name.
    return relationships(relationship(QStringLiteral("rId1"), documentRelationships + QStringLiteral("/image"),
                                      QStringLiteral("../media/logo.") + imageExtension));
}

// The entry points of the package: a reader finds the workbook and both property parts from here,
// with targets relative to the package root.
QString XlsxPartWriter::packageRelationshipsXml() {
    return relationships(
        relationship(QStringLiteral("rId1"), documentRelationships + QStringLiteral("/officeDocument"),
                     QStringLiteral("xl/workbook.xml")) +
        relationship(QStringLiteral("rId2"), packageRelationships + QStringLiteral("/metadata/core-properties"),
                     QStringLiteral("docProps/core.xml")) +
        relationship(QStringLiteral("rId3"), documentRelationships + QStringLiteral("/extended-properties"),
                     QStringLiteral("docProps/app.xml")));
}

QString XlsxPartWriter::appPropertiesXml(const QStringList &titlesOfParts) {
    QString titles;
    // With no titles the element is left out altogether; otherwise the size attribute has to equal
    // the number of entries.
    if (!titlesOfParts.isEmpty()) {
        titles = QStringLiteral(R"(<TitlesOfParts><vt:vector size="%1" baseType="lpstr">)").arg(titlesOfParts.size());
        for (const QString &title : titlesOfParts) {
            titles += QStringLiteral("<vt:lpstr>") + xml(title) + QStringLiteral("</vt:lpstr>");
        }
        titles += QStringLiteral("</vt:vector></TitlesOfParts>");
    }
    return declaration +
           QStringLiteral(
               R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties" )"
               R"(xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">)"
               "<Application>Pellorin</Application><AppVersion>1.0</AppVersion>") +
           titles + QStringLiteral("</Properties>");
}

QString XlsxPartWriter::corePropertiesXml(const QString &title, const QDateTime &at) {
    // Converted to UTC first, so the text ends in "Z" whatever time zone the caller used.
    const QString time = at.toUTC().toString(Qt::ISODateWithMs);
    return declaration +
           QStringLiteral(
               R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" )"
               R"(xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" )"
               R"(xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">)") +
           QStringLiteral("<dc:title>") + xml(title) +
           QStringLiteral(
               "</dc:title><dc:creator>Pellorin</dc:creator><cp:lastModifiedBy>Pellorin</cp:lastModifiedBy>") +
           QStringLiteral(R"(<dcterms:created xsi:type="dcterms:W3CDTF">%1</dcterms:created>)"
                          R"(<dcterms:modified xsi:type="dcterms:W3CDTF">%1</dcterms:modified></cp:coreProperties>)")
               .arg(time);
}

// Declares the type of the parts, either by extension or by exact path. The sheet count and logo
// flag must match what package() writes, or a reader may reject the workbook.
QString XlsxPartWriter::contentTypesXml(bool hasLogo, const QString &imageExtension, const QString &imageSubtype,
                                        int sheetCount) {
    auto override = [](const QString &part, const QString &type) {
        return QStringLiteral(R"(<Override PartName="/%1" ContentType="%2"/>)").arg(part, type);
    };
    const QString office = QStringLiteral("application/vnd.openxmlformats-officedocument.");
    QString text =
        declaration +
        QStringLiteral(
            R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
            R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
            R"(<Default Extension="xml" ContentType="application/xml"/>)");
    if (hasLogo) {
        // The image has no entry of its own further down, so its type comes from this extension
        // rule.
        text += QStringLiteral(R"(<Default Extension="%1" ContentType="image/%2"/>)").arg(imageExtension, imageSubtype);
    }
    text += override(QStringLiteral("xl/workbook.xml"), office + QStringLiteral("spreadsheetml.sheet.main+xml"));
    for (int sheet = 1; sheet <= sheetCount; ++sheet) {
        text += override(QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet),
                         office + QStringLiteral("spreadsheetml.worksheet+xml"));
    }
    text += override(QStringLiteral("xl/styles.xml"), office + QStringLiteral("spreadsheetml.styles+xml"));
    if (hasLogo) {
        text += override(QStringLiteral("xl/drawings/drawing1.xml"), office + QStringLiteral("drawing+xml"));
    }
    text += override(QStringLiteral("docProps/core.xml"),
                     QStringLiteral("application/vnd.openxmlformats-package.core-properties+xml"));
    text += override(QStringLiteral("docProps/app.xml"), office + QStringLiteral("extended-properties+xml"));
    return text + QStringLiteral("</Types>");
}

// Sheet n, counted from 1, refers to rId n, which workbookRelationshipsXml() must assign to the
// same sheet. The views and calculation fragments go in unescaped, on either side of the sheet
// list as the schema's element order requires.
QString XlsxPartWriter::workbookXml(const QStringList &sheetNames, const QString &bookViewsXml,
                                    const QString &calcPrXml) {
    QString sheets;
    for (int i = 0; i < sheetNames.size(); ++i) {
        // The name goes in last and whole: a "%1" typed into it stays as typed.
        sheets += QStringLiteral(R"(<sheet name=")") + xml(sheetNames.at(i)) +
                  QStringLiteral(R"(" sheetId="%1" r:id="rId%1"/>)").arg(i + 1);
    }
    return declaration +
           QStringLiteral(R"(<workbook xmlns="%1" xmlns:r="%2">)").arg(mainNamespace, documentRelationships) +
           bookViewsXml + QStringLiteral("<sheets>") + sheets + QStringLiteral("</sheets>") + calcPrXml +
           QStringLiteral("</workbook>");
}

QString XlsxPartWriter::workbookRelationshipsXml(int sheetCount) {
    QString entries;
    for (int sheet = 1; sheet <= sheetCount; ++sheet) {
        entries +=
            relationship(QStringLiteral("rId%1").arg(sheet), documentRelationships + QStringLiteral("/worksheet"),
                         QStringLiteral("worksheets/sheet%1.xml").arg(sheet));
    }
    // Styles take the first number after the sheets, rId4 for three of them, so the sheet ids keep
    // matching workbookXml().
    entries += relationship(QStringLiteral("rId%1").arg(sheetCount + 1),
                            documentRelationships + QStringLiteral("/styles"), QStringLiteral("styles.xml"));
    return relationships(entries);
}

// Links a sheet to the drawing; the sheet's own XML has to name this rId1 for the logo to appear.
QString XlsxPartWriter::sheetDrawingRelationshipsXml() {
    return relationships(relationship(QStringLiteral("rId1"), documentRelationships + QStringLiteral("/drawing"),
                                      QStringLiteral("../drawings/drawing1.xml")));
}

// Assembles the parts and returns the archive bytes. Sheets are numbered by their position in the
// content, and that number ties together file name, content type and relationship id.
QByteArray XlsxPartWriter::package(const XlsxWorkbookContent &content) {
    const bool hasLogo = content.logo.has_value();
    const int sheetCount = int(content.sheets.size());
    QStringList names;
    for (const XlsxSheet &sheet : content.sheets) {
        names.append(sheet.name);
    }
    QList<archive::ZipEntry> parts{
        {QStringLiteral("[Content_Types].xml"), contentTypesXml(hasLogo, hasLogo ? content.logo->extension : QString(),
                                                                hasLogo ? content.logo->subtype : QString(), sheetCount)
                                                    .toUtf8()},
        {QStringLiteral("_rels/.rels"), packageRelationshipsXml().toUtf8()},
        {QStringLiteral("docProps/app.xml"), appPropertiesXml(content.titlesOfParts).toUtf8()},
        {QStringLiteral("docProps/core.xml"), corePropertiesXml(content.title, content.createdAt).toUtf8()},
        {QStringLiteral("xl/workbook.xml"), workbookXml(names, content.bookViewsXml, content.calcPrXml).toUtf8()},
        {QStringLiteral("xl/_rels/workbook.xml.rels"), workbookRelationshipsXml(sheetCount).toUtf8()},
        {QStringLiteral("xl/styles.xml"), content.stylesXml.toUtf8()},
    };
    for (int sheet = 1; sheet <= sheetCount; ++sheet) {
        // File names count from 1 while the list counts from 0.
        parts.append(
            {QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet), content.sheets.at(sheet - 1).xml.toUtf8()});
    }
    // These four parts form one chain from sheet to drawing to image, so they are added together
    // or not at all. The logo always belongs to the first sheet.
    if (hasLogo) {
        parts.append({QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels"), sheetDrawingRelationshipsXml().toUtf8()});
        parts.append({QStringLiteral("xl/drawings/drawing1.xml"), content.drawingXml.toUtf8()});
        parts.append({QStringLiteral("xl/drawings/_rels/drawing1.xml.rels"),
                      drawingRelationshipsXml(content.logo->extension).toUtf8()});
        // The image bytes go in unchanged; scaling exists only as the extent in the drawing.
        parts.append({QStringLiteral("xl/media/logo.") + content.logo->extension, content.logo->bytes});
    }
    return archive::writeZip(parts);
}

} // namespace pellorin
