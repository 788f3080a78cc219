/*
 * Builds date and number texts from its own name tables and digit handling; QLocale supplies only
 * the shortest-digits constant. The public date functions reject invalid input and then share one
 * pattern walker, with midnight as the time for a plain date. Decimal amounts are rounded as text
 * before they are grouped and signed, and formatMoney places its symbol in that result. Whole
 * counts and pence stay in integers throughout.
 */
#include "core/values/en_gb_format.h"

#include <QLocale>

#include <array>
#include <cmath>

namespace pellorin {

namespace {

constexpr std::array<const char *, 7> weekdays = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                  "Friday", "Saturday", "Sunday"};
constexpr std::array<const char *, 12> months = {"January", "February", "March",     "April",   "May",      "June",
                                                 "July",    "August",   "September", "October", "November", "December"};

// `width` is a minimum: 5 at width 2 gives "05", while a longer number is never cut.
QString pad(int value, int width) { return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')); }

QString group(const QString &digits) {
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A comma goes wherever the digits still to come make whole threes: "1250000" gets one
        // before index 1 and index 4. The test on i keeps "950" from starting with a comma.
        // Expects digits only, so callers add the sign afterwards.
        if (i > 0 && (n - i) % 3 == 0) {
            out.append(u',');
        }
        out.append(digits[i]);
    }
    return out;
}

// Rounds the decimal text of |value| to `decimals` places, halves away from zero.
// Returns integer digits and fraction digits.
std::pair<QString, QString> roundedParts(double magnitude, int decimals) {
    // The shortest text that reads back as the same double is what gets rounded. 1.005 is stored
    // slightly below that value, but its text ends in 5, so two places give "1.01"; arithmetic on
    // the stored value could give 1.00.
    const QString text = QString::number(magnitude, 'f', QLocale::FloatingPointShortest);
    const qsizetype dot = text.indexOf(u'.');
    QString whole = dot < 0 ? text : text.left(dot);
    QString fraction = dot < 0 ? QString() : text.mid(dot + 1);
    bool roundUp = false;
    if (fraction.size() > decimals) {
        // The first dropped digit alone decides, because the text is exact from here on. It must
        // be read before truncate removes it.
        roundUp = fraction[decimals] >= u'5';
        fraction.truncate(decimals);
    }
    fraction = fraction.leftJustified(decimals, u'0');
    if (roundUp) {
        QString digits = whole + fraction;
        // Adds one to the last kept digit and carries left through nines. For 9.995 at two places,
        // "999" turns into "000" and i runs below zero, so a leading 1 makes it "1000".
        qsizetype i = digits.size() - 1;
        while (i >= 0) {
            if (digits[i] == u'9') {
                digits[i] = u'0';
                --i;
            } else {
                digits[i] = QChar(digits[i].unicode() + 1);
                break;
            }
        }
        if (i < 0) {
            digits.prepend(u'1');
        }
        // Splits by counting from the right, as a carry may have added a digit on the left: "1000"
        // becomes "10" and "00".
        whole = digits.left(digits.size() - decimals);
        fraction = digits.right(decimals);
    }
    return {whole, fraction};
}

QString formatPatternImpl(const QDate &date, const QTime &time, QStringView pattern) {
    QString out;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern[i];
        if (c == u'\'') {
            // Quoted literal; '' inside or alone is one quote.
            qsizetype j = i + 1;
            // Two quotes together outside a literal write one quote and open nothing, so this is
            // tested before the literal is read.
            if (j < pattern.size() && pattern[j] == u'\'') {
                out.append(u'\'');
                i = j + 1;
                continue;
            }
            while (j < pattern.size()) {
                if (pattern[j] == u'\'') {
                    if (j + 1 < pattern.size() && pattern[j + 1] == u'\'') {
                        out.append(u'\'');
                        j += 2;
                        continue;
                    }
                    break;
                }
                out.append(pattern[j]);
                ++j;
            }
            // Steps past the closing quote. If there is none, the rest of the pattern was copied
            // as literal text and i now ends the outer loop.
            i = j + 1;
            continue;
        }
        // Repeated letters count as one field, and the run's length chooses its form: "d" gives 5,
        // "dd" gives 05.
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c) {
            ++run;
        }
        switch (c.unicode()) {
        case 'd': out.append(run == 1 ? QString::number(date.day()) : pad(date.day(), 2)); break;
        case 'M':
            if (run >= 4) {
                out.append(monthName(date.month()));
            } else if (run == 3) {
                out.append(shortMonthName(date.month()));
            } else {
                out.append(run == 1 ? QString::number(date.month()) : pad(date.month(), 2));
            }
            break;
        // Only "yy" drops the century; other runs write the full year, padded to the run's length.
        case 'y': out.append(run == 2 ? pad(date.year() % 100, 2) : pad(date.year(), run == 1 ? 1 : run)); break;
        case 'E': out.append(run >= 4 ? weekdayName(date.dayOfWeek()) : shortWeekdayName(date.dayOfWeek())); break;
        case 'H': out.append(run == 1 ? QString::number(time.hour()) : pad(time.hour(), 2)); break;
        case 'h': {
            // Hours 0 and 12 both read as 12, and 15 reads as 3.
            const int h12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
            out.append(run == 1 ? QString::number(h12) : pad(h12, 2));
            break;
        }
        case 'm': out.append(run == 1 ? QString::number(time.minute()) : pad(time.minute(), 2)); break;
        case 's': out.append(run == 1 ? QString::number(time.second()) : pad(time.second(), 2)); break;
        case 'a': out.append(time.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm")); break;
        default: out.append(pattern.mid(i, run).toString());
        }
        i += run;
    }
    return out;
}

} // namespace

QString weekdayName(int dayOfWeek) {
    // Out-of-range numbers give an empty name and never index the table; the short names inherit
    // this.
    return dayOfWeek >= 1 && dayOfWeek <= 7 ? QString::fromLatin1(weekdays[dayOfWeek - 1]) : QString();
}

QString shortWeekdayName(int dayOfWeek) { return weekdayName(dayOfWeek).left(3); }

QString monthName(int month) { return month >= 1 && month <= 12 ? QString::fromLatin1(months[month - 1]) : QString(); }

QString shortMonthName(int month) { return monthName(month).left(3); }

QString formatDatePattern(const QDate &date, QStringView pattern) {
    if (!date.isValid()) {
        return {};
    }
    return formatPatternImpl(date, QTime(0, 0), pattern);
}

QString formatDateTimePattern(const QDateTime &dateTime, QStringView pattern) {
    if (!dateTime.isValid()) {
        return {};
    }
    return formatPatternImpl(dateTime.date(), dateTime.time(), pattern);
}

QString formatDateNumeric(const QDate &date) { return formatDatePattern(date, u"dd/MM/yyyy"); }

QString formatDateShort(const QDate &date) { return formatDatePattern(date, u"d MMM yyyy"); }

QString formatDateLong(const QDate &date) { return formatDatePattern(date, u"d MMMM yyyy"); }

QString formatGrouped(qint64 value) {
    // Adding 1 before negating keeps the lowest qint64 from overflowing, and the unsigned 1 then
    // restores the magnitude: -950 goes through 949 to 950.
    const QString digits = QString::number(value < 0 ? -(value + 1) + 1ull : quint64(value));
    return (value < 0 ? QStringLiteral("-") : QString()) + group(digits);
}

QString formatDecimal(double value, int decimals, bool grouping) {
    if (!std::isfinite(value)) {
        // NaN is tested first because it fails every comparison and would otherwise come out as
        // "∞".
        return std::isnan(value) ? QStringLiteral("NaN") : (value < 0 ? QStringLiteral("-∞") : QStringLiteral("∞"));
    }
    decimals = std::max(0, decimals);
    const auto [whole, fraction] = roundedParts(std::fabs(value), decimals);
    // The sign depends on the rounded digits, not on the input: -0.004 at two places is all zeros
    // and gives "0.00".
    const bool zero = std::all_of(whole.begin(), whole.end(), [](QChar c) { return c == u'0'; }) &&
                      std::all_of(fraction.begin(), fraction.end(), [](QChar c) { return c == u'0'; });
    QString out = (value < 0 && !zero) ? QStringLiteral("-") : QString();
    out += grouping ? group(whole) : whole;
    if (decimals > 0) {
        out += u'.' + fraction;
    }
    return out;
}

QString formatMoney(double amount, int decimals, const QString &symbol) {
    QString text = formatDecimal(amount, decimals);
    // Moves the minus in front of the symbol: "-1,250.50" becomes "-£1,250.50".
    if (text.startsWith(u'-')) {
        return u'-' + symbol + text.mid(1);
    }
    return symbol + text;
}

QString formatPence(qint64 pence, const QString &symbol) {
    const quint64 magnitude = pence < 0 ? quint64(-(pence + 1)) + 1 : quint64(pence);
    // The remainder needs its padding: 125005 splits into 1250 and 5, giving "1,250.05".
    const QString text = group(QString::number(magnitude / 100)) + u'.' + pad(int(magnitude % 100), 2);
    return (pence < 0 ? QStringLiteral("-") : QString()) + symbol + text;
}

} // namespace pellorin
