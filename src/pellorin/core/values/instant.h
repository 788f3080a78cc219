#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonValue>
#include <QString>

#include <compare>
#include <optional>

namespace pellorin {

// A point in time as the backend sent it. QDateTime holds milliseconds, but the backend compares
// revision stamps (`updated_at`) at microsecond precision, so an Instant keeps the microseconds
// and the exact text it was read from; send raw() back when a write is guarded by that stamp.
class Instant {
public:
    Instant() = default; // invalid

    // Lenient ISO-8601: "2024-06-05", "2024-06-05T10:20", "2024-06-05 10:20:30.123456",
    // basic forms ("20240605T102030"), "Z" or offsets ("+01:00", "+0100", "+01"). Fractions
    // beyond microseconds are cut off. A text without a zone is local time. None when unreadable
    // or out of range (month 13, 31 June, 25 o'clock). A local time that the clocks skip
    // (spring forward) reads as the moment just after the gap.
    static std::optional<Instant> parse(const QString &text);
    static Instant fromUtcMicroseconds(qint64 microseconds);
    // A QDateTime in any time zone (an invalid one gives an invalid Instant).
    static Instant fromDateTime(const QDateTime &dateTime);
    static Instant now();

    bool isValid() const { return m_valid; }
    qint64 utcMicroseconds() const { return m_micros; }
    // UTC, milliseconds (microseconds are cut off).
    QDateTime toUtc() const;
    // UTC when the text carried a zone, else local time; its date() is the calendar day below.
    QDateTime toDateTime() const;
    bool hadZone() const { return m_hasZone; }
    // The text it was parsed from; empty when it was not parsed.
    const QString &raw() const { return m_raw; }
    // The calendar day: the UTC day when the text had "Z" or an offset, else the day as written.
    QDate calendarDate() const;
    // "2024-06-05T09:30:00.123456Z": UTC with six fraction digits.
    QString toIsoUtc() const;
    // In the zone it was read in: UTC ends in "Z", local time has no designator; milliseconds
    // always, three more digits only when the microseconds are not zero
    // ("2024-06-05T09:30:00.120Z", "2024-06-05T10:30:00.120456").
    QString toIsoText() const;

    friend bool operator==(const Instant &a, const Instant &b) {
        return a.m_valid == b.m_valid && a.m_micros == b.m_micros;
    }
    friend std::strong_ordering operator<=>(const Instant &a, const Instant &b) {
        if (a.m_valid != b.m_valid) {
            return a.m_valid ? std::strong_ordering::greater : std::strong_ordering::less;
        }
        return a.m_micros <=> b.m_micros;
    }

    // A parsed text: what it was, the moment, whether it carried a zone and, without one, its day.
    static Instant fromWritten(const QString &raw, qint64 micros, bool hasZone, const QDate &civilDate);

private:
    qint64 m_micros = 0;
    bool m_valid = false;
    bool m_hasZone = true;
    QDate m_civilDate; // the day as written, for a text without a zone
    QString m_raw;
};

namespace detail {
// Instant::parse without its quick reading of the common shapes: what that reading must agree with.
std::optional<Instant> parseInstantByPattern(const QString &text);
} // namespace detail

// Lenient date-time reading (see Instant::parse): UTC when the text had a zone, else local.
std::optional<QDateTime> parseDateTime(const QString &text);
// A time as UTC ISO-8601 text with six fraction digits and "Z".
QString formatUtcIso(const QDateTime &dateTime);
// A time as ISO-8601 text in its own time zone (see Instant::toIsoText): "...T10:30:00.120Z" for UTC,
// without designator for local time.
QString formatIsoText(const QDateTime &dateTime);

} // namespace pellorin
