/*
 * Reads ISO-8601 dates and times into a signed count of microseconds since the 1970 epoch and
 * writes such counts back as text. Parsing tries a scan at fixed positions first, then a regular
 * expression when the scan gives nothing; both fill one WrittenTime, which instantOf checks for
 * range and converts. A text with a zone has its offset subtracted, while one without goes through
 * the local zone, where converted midnights are kept per thread. The writers split the count with
 * floorDiv, so times before 1970 round down as later ones do.
 */
#include "core/values/instant.h"

#include "core/values/plain_numbers.h"

#include <QHash>
#include <QRegularExpression>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

namespace pellorin {

namespace {

// Rounds the quotient down, where C++ division rounds towards zero: -1 by 1000 gives 0 with a
// remainder, the signs differ, and the result is -1. For a positive divisor the rest is thus 0 to
// b - 1, which the text writers rely on.
qint64 floorDiv(qint64 a, qint64 b) {
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --q;
    }
    return q;
}

// Compiled on the first call and kept. matchPattern reads the groups by number (1 to 3 date, 4 to
// 6 time, 7 fraction, 8 to 11 zone), so a new capturing group would shift them. In "20240605" the
// year first takes six digits, then gives back two so that month and day can match.
const QRegularExpression &isoPattern() {
    // date [T|t|space time [fraction]] [zone]
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[Tt ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?\s*(?:([zZ])|([+-])(\d\d)(?::?(\d\d))?)?)?$)"));
    return pattern;
}

// Local wall-clock time to epoch milliseconds. A time inside a spring-forward gap (which Qt
// calls invalid) is read with the offset in force before the gap, so it lands after the gap
// instead of being lost: a plain date in a zone that changes clocks at midnight still reads.
qint64 convertLocalMilliseconds(const QDate &date, const QTime &time) {
    const QDateTime local(date, time, Qt::LocalTime);
    if (local.isValid()) {
        return local.toMSecsSinceEpoch();
    }
    // The wall time is read as if it were UTC, and the offset in force a day earlier is taken off.
    // With clocks going from +01:00 to +02:00 at 02:00, 02:30 becomes 01:30 UTC, which local
    // clocks show as 03:30.
    const qint64 asUtc = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    const int offsetBefore = QDateTime::fromMSecsSinceEpoch(asUtc - 86400000LL, Qt::LocalTime).offsetFromUtc();
    return asUtc - qint64(offsetBefore) * 1000;
}

// Plain dates are most of what rows carry, and the C library converts local times under one
// process-wide lock, so rows read on several threads queue behind it. Each thread remembers the
// local midnights it has converted, for the zone named in TZ when it converted them: a change of
// TZ (tests change it; the app sets it once) starts the memory afresh.
class LocalMidnights {
public:
    std::optional<qint64> find(qint64 day) {
        forgetOnZoneChange();
        const auto found = m_milliseconds.constFind(day);
        return found == m_milliseconds.cend() ? std::nullopt : std::optional<qint64>(*found);
    }
    // Relies on find having run just before on the same thread: only find compares TZ, and an
    // entry is stored without a look at the zone.
    void remember(qint64 day, qint64 milliseconds) {
        if (m_milliseconds.size() >= limit) {
            m_milliseconds.clear();
        }
        m_milliseconds.insert(day, milliseconds);
    }

private:
    static constexpr qsizetype limit = 8192;

    void forgetOnZoneChange() {
        const char *zone = std::getenv("TZ");
        const bool named = zone != nullptr;
        // An unset TZ and an empty one count as different, hence the flag beside the name. The
        // name is held as a copy, since the text behind getenv's pointer can change with the
        // environment.
        if (named == m_zoneNamed && (!named || m_zone == zone)) {
            return;
        }
        m_zoneNamed = named;
        m_zone = named ? std::string(zone) : std::string();
        m_milliseconds.clear();
    }

    bool m_zoneNamed = false;
    std::string m_zone;
    QHash<qint64, qint64> m_milliseconds;
};

qint64 localMilliseconds(const QDate &date, const QTime &time) {
    // Only midnight is remembered, keyed by the Julian day number; any other time of day is
    // converted at each call.
    if (time != QTime(0, 0)) {
        return convertLocalMilliseconds(date, time);
    }
    thread_local LocalMidnights midnights;
    const qint64 day = date.toJulianDay();
    if (const auto known = midnights.find(day)) {
        return *known;
    }
    const qint64 milliseconds = convertLocalMilliseconds(date, time);
    midnights.remember(day, milliseconds);
    return milliseconds;
}

} // namespace

namespace {

// The parts of a written time, however they were found.
struct WrittenTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // A view into the scanned text, which must outlive this struct; the callers keep their trimmed
    // copy until instantOf has returned.
    QStringView fraction; // digits after the decimal mark, possibly none
    bool utc = false;     // "Z"
    QChar offsetSign;     // '+' or '-' when an offset was written
    int offsetHours = 0, offsetMinutes = 0;
};

// The shapes the backend and the app write ("2024-06-05", "2024-06-05T10:20:30[.123456](Z|+01:00)"),
// read without the general pattern: rows carry many of them. Any other shape gives none here and is
// left to the pattern.
std::optional<WrittenTime> scanCommonShape(QStringView text) {
    const qsizetype size = text.size();
    if (size < 10 || text[4] != u'-' || text[7] != u'-') {
        return std::nullopt;
    }
    WrittenTime written;
    written.year = decimalDigitsAt(text, 0, 4);
    written.month = decimalDigitsAt(text, 5, 2);
    written.day = decimalDigitsAt(text, 8, 2);
    if (written.year < 0 || written.month < 0 || written.day < 0) {
        return std::nullopt;
    }
    if (size == 10) {
        return written;
    }
    const char16_t mark = text[10].unicode();
    // 19 is the length of "2024-06-05T10:20:30", so positions 13 and 16 are in bounds; a time
    // without seconds goes to the pattern.
    if (size < 19 || (mark != u'T' && mark != u't' && mark != u' ') || text[13] != u':' || text[16] != u':') {
        return std::nullopt;
    }
    written.hour = decimalDigitsAt(text, 11, 2);
    written.minute = decimalDigitsAt(text, 14, 2);
    written.second = decimalDigitsAt(text, 17, 2);
    if (written.hour < 0 || written.minute < 0 || written.second < 0) {
        return std::nullopt;
    }
    qsizetype at = 19;
    if (at < size && (text[at] == u'.' || text[at] == u',')) {
        const qsizetype first = ++at;
        while (at < size && text[at] >= u'0' && text[at] <= u'9') {
            ++at;
        }
        if (at == first) {
            return std::nullopt;
        }
        written.fraction = text.mid(first, at - first);
    }
    if (at == size) {
        return written;
    }
    if ((text[at] == u'Z' || text[at] == u'z') && at + 1 == size) {
        written.utc = true;
        return written;
    }
    // Exactly six characters must remain, which also keeps the look at the colon in bounds;
    // "+0100" and "+01" are left to the pattern.
    if ((text[at] == u'+' || text[at] == u'-') && at + 6 == size && text[at + 3] == u':') {
        written.offsetSign = text[at];
        written.offsetHours = decimalDigitsAt(text, at + 1, 2);
        written.offsetMinutes = decimalDigitsAt(text, at + 4, 2);
        if (written.offsetHours >= 0 && written.offsetMinutes >= 0) {
            return written;
        }
    }
    return std::nullopt;
}

std::optional<WrittenTime> matchPattern(const QString &text) {
    const auto match = isoPattern().match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    WrittenTime written;
    written.year = match.captured(1).toInt();
    written.month = match.captured(2).toInt();
    written.day = match.captured(3).toInt();
    written.hour = match.captured(4).isEmpty() ? 0 : match.captured(4).toInt();
    written.minute = match.captured(5).isEmpty() ? 0 : match.captured(5).toInt();
    written.second = match.captured(6).isEmpty() ? 0 : match.captured(6).toInt();
    written.fraction = match.capturedView(7);
    written.utc = !match.captured(8).isEmpty();
    if (!match.captured(9).isEmpty()) {
        written.offsetSign = match.captured(9).at(0);
        written.offsetHours = match.captured(10).toInt();
        written.offsetMinutes = match.captured(11).isEmpty() ? 0 : match.captured(11).toInt();
    }
    return written;
}

// Declared ahead because the two parsers below call it before its definition further down.
std::optional<Instant> instantOf(const QString &raw, const WrittenTime &written);

} // namespace

std::optional<Instant> Instant::parse(const QString &text) {
    const QString trimmed = text.trimmed();
    // Once the scan has read the text, its result is final: "2024-13-01" fits the shape, instantOf
    // refuses the month, and the pattern is not tried. The untrimmed text is passed on, so raw()
    // keeps surrounding spaces.
    if (const auto written = scanCommonShape(trimmed)) {
        return instantOf(text, *written);
    }
    return detail::parseInstantByPattern(text);
}

namespace detail {

std::optional<Instant> parseInstantByPattern(const QString &text) {
    const QString trimmed = text.trimmed();
    const auto written = matchPattern(trimmed);
    return written ? instantOf(text, *written) : std::nullopt;
}

} // namespace detail

namespace {

std::optional<Instant> instantOf(const QString &raw, const WrittenTime &written) {
    const QDate date(written.year, written.month, written.day);
    if (!date.isValid() || written.hour > 23 || written.minute > 59 || written.second > 59) {
        return std::nullopt;
    }
    const QTime time(written.hour, written.minute, written.second);
    // Keeps at most six digits and pads on the right: "12" becomes "120000", which is 120000
    // microseconds, and "1234567" is cut to 123456 without rounding.
    const qint64 fractionMicros =
        written.fraction.isEmpty() ? 0 : written.fraction.left(6).toString().leftJustified(6, u'0').toLongLong();
    const bool offset = !written.offsetSign.isNull();
    if (written.utc || offset) {
        qint64 offsetSeconds = 0;
        if (offset) {
            if (written.offsetHours > 23 || written.offsetMinutes > 59) {
                return std::nullopt;
            }
            // The sign covers hours and minutes together: "-05:30" is -(18000 + 1800) = -19800
            // seconds. Subtracting that below moves 10:00 to 15:30 UTC.
            offsetSeconds =
                (written.offsetHours * 3600 + written.offsetMinutes * 60) * (written.offsetSign == u'-' ? -1 : 1);
        }
        const qint64 ms = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch() - offsetSeconds * 1000;
        return Instant::fromWritten(raw, ms * 1000 + fractionMicros, true, QDate());
    }
    // The written day is stored with the moment, so calendarDate can return it without asking the
    // local zone again.
    return Instant::fromWritten(raw, localMilliseconds(date, time) * 1000 + fractionMicros, false, date);
}

} // namespace

Instant Instant::fromWritten(const QString &raw, qint64 micros, bool hasZone, const QDate &civilDate) {
    Instant instant;
    instant.m_raw = raw;
    instant.m_valid = true;
    instant.m_micros = micros;
    instant.m_hasZone = hasZone;
    instant.m_civilDate = civilDate;
    return instant;
}

Instant Instant::fromUtcMicroseconds(qint64 microseconds) {
    Instant instant;
    instant.m_micros = microseconds;
    instant.m_valid = true;
    return instant;
}

Instant Instant::fromDateTime(const QDateTime &dateTime) {
    if (!dateTime.isValid()) {
        return {};
    }
    Instant instant = fromUtcMicroseconds(dateTime.toMSecsSinceEpoch() * 1000);
    instant.m_hasZone = dateTime.timeSpec() != Qt::LocalTime;
    if (!instant.m_hasZone) {
        instant.m_civilDate = dateTime.date();
    }
    return instant;
}

Instant Instant::now() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return fromUtcMicroseconds(std::chrono::duration_cast<std::chrono::microseconds>(since).count());
}

QDateTime Instant::toUtc() const {
    if (!m_valid) {
        return {};
    }
    return QDateTime::fromMSecsSinceEpoch(floorDiv(m_micros, 1000), Qt::UTC);
}

QDateTime Instant::toDateTime() const {
    if (!m_valid) {
        return {};
    }
    const qint64 ms = floorDiv(m_micros, 1000);
    return m_hasZone ? QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC) : QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
}

QString Instant::toIsoUtc() const {
    if (!m_valid) {
        return {};
    }
    const QDateTime utc = toUtc();
    // The microseconds within the second, 0 to 999999 for negative counts too: -1 gives 999999,
    // which matches the 23:59:59 that toUtc yields by rounding down as well.
    const qint64 micros = m_micros - floorDiv(m_micros, 1000000) * 1000000;
    return utc.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.")) +
           QStringLiteral("%1Z").arg(micros, 6, 10, QLatin1Char('0'));
}

QDate Instant::calendarDate() const {
    if (!m_valid) {
        return {};
    }
    if (!m_hasZone && m_civilDate.isValid()) {
        return m_civilDate;
    }
    return toDateTime().date();
}

QString Instant::toIsoText() const {
    if (!m_valid) {
        return {};
    }
    const QDateTime shown = toDateTime();
    // The 0 to 999 microseconds below the millisecond are appended straight after "zzz", padded to
    // three digits: 120456 shows as ".120" plus "456", and a rest of 7 as "007".
    const qint64 subMillisecond = m_micros - floorDiv(m_micros, 1000) * 1000;
    QString text = shown.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
    if (subMillisecond != 0) {
        text += QStringLiteral("%1").arg(subMillisecond, 3, 10, QLatin1Char('0'));
    }
    if (m_hasZone) {
        text += u'Z';
    }
    return text;
}

std::optional<QDateTime> parseDateTime(const QString &text) {
    const auto instant = Instant::parse(text);
    if (!instant) {
        return std::nullopt;
    }
    return instant->toDateTime();
}

// The microseconds come from a QDateTime's milliseconds, so the last three of the six digits are
// zero; an invalid time gives empty text.
QString formatUtcIso(const QDateTime &dateTime) { return Instant::fromDateTime(dateTime).toIsoUtc(); }

QString formatIsoText(const QDateTime &dateTime) { return Instant::fromDateTime(dateTime).toIsoText(); }

} // namespace pellorin
