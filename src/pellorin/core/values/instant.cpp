#include "core/values/instant.h"

#include <QRegularExpression>

#include <chrono>

namespace pellorin {

namespace {

qint64 floorDiv(qint64 a, qint64 b) {
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --q;
    }
    return q;
}

const QRegularExpression &isoPattern() {
    // date [T|t|space time [fraction]] [zone]
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[Tt ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?\s*(?:([zZ])|([+-])(\d\d)(?::?(\d\d))?)?)?$)"));
    return pattern;
}

// Local wall-clock time to epoch milliseconds. A time inside a spring-forward gap (which Qt
// calls invalid) is read with the offset in force before the gap, so it lands after the gap
// instead of being lost: a plain date in a zone that changes clocks at midnight still reads.
qint64 localMilliseconds(const QDate &date, const QTime &time) {
    const QDateTime local(date, time, Qt::LocalTime);
    if (local.isValid()) {
        return local.toMSecsSinceEpoch();
    }
    const qint64 asUtc = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    const int offsetBefore = QDateTime::fromMSecsSinceEpoch(asUtc - 86400000LL, Qt::LocalTime).offsetFromUtc();
    return asUtc - qint64(offsetBefore) * 1000;
}

} // namespace

std::optional<Instant> Instant::parse(const QString &text) {
    const QString trimmed = text.trimmed();
    const auto match = isoPattern().match(trimmed);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const int year = match.captured(1).toInt();
    const int month = match.captured(2).toInt();
    const int day = match.captured(3).toInt();
    const int hour = match.captured(4).isEmpty() ? 0 : match.captured(4).toInt();
    const int minute = match.captured(5).isEmpty() ? 0 : match.captured(5).toInt();
    const int second = match.captured(6).isEmpty() ? 0 : match.captured(6).toInt();
    const QString fraction = match.captured(7).left(6).leftJustified(6, u'0');
    const qint64 fractionMicros = match.captured(7).isEmpty() ? 0 : fraction.toLongLong();
    const QDate date(year, month, day);
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    const QTime time(hour, minute, second);
    Instant instant;
    instant.m_raw = text;
    instant.m_valid = true;
    const bool utc = !match.captured(8).isEmpty();
    const bool offset = !match.captured(9).isEmpty();
    instant.m_hasZone = utc || offset;
    if (instant.m_hasZone) {
        qint64 offsetSeconds = 0;
        if (offset) {
            const int offsetHours = match.captured(10).toInt();
            const int offsetMinutes = match.captured(11).isEmpty() ? 0 : match.captured(11).toInt();
            if (offsetHours > 23 || offsetMinutes > 59) {
                return std::nullopt;
            }
            offsetSeconds = (offsetHours * 3600 + offsetMinutes * 60) * (match.captured(9) == u'-' ? -1 : 1);
        }
        const qint64 ms = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch() - offsetSeconds * 1000;
        instant.m_micros = ms * 1000 + fractionMicros;
    } else {
        instant.m_micros = localMilliseconds(date, time) * 1000 + fractionMicros;
        instant.m_civilDate = date;
    }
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

QString formatUtcIso(const QDateTime &dateTime) { return Instant::fromDateTime(dateTime).toIsoUtc(); }

QString formatIsoText(const QDateTime &dateTime) { return Instant::fromDateTime(dateTime).toIsoText(); }

} // namespace pellorin
