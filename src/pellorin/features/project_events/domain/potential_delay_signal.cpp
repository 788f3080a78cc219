/*
 * Gives delay signals their dates, dismissal keys, card colours and review order. Sorting reduces
 * the due date or event date of a signal to milliseconds through orderingTime(), so calendar days
 * and UTC moments compare on one scale.
 */
#include "features/project_events/domain/potential_delay_signal.h"

#include "core/theme/delay_palette.h"

#include <algorithm>

namespace pellorin::project_events {

SignalDate SignalDate::day(const QDate &date) {
    SignalDate value;
    value.m_day = date;
    return value;
}

// The day is fixed here from the machine's time zone: 23:30 UTC on 1 June is 2 June where local
// time is an hour ahead. An invalid time stays invalid, so isDay() then answers true.
SignalDate SignalDate::moment(const QDateTime &time) {
    SignalDate value;
    value.m_time = time.toUTC();
    value.m_day = value.m_time.toLocalTime().date();
    return value;
}

QDate SignalDate::dateOnly() const { return m_day; }

QDateTime SignalDate::orderingTime() const {
    if (m_time.isValid()) {
        return m_time;
    }
    return QDateTime(m_day, QTime(0, 0));
}

// Trimming touches only the ends: " Programme ", "A1", "Late Slab" gives "programme|a1|late slab",
// while a double space inside a title makes another key.
QString delaySignalKey(const PotentialDelaySignal &signal) {
    return signal.source.trimmed().toLower() + u'|' + signal.reference.trimmed().toLower() + u'|' +
           signal.title.trimmed().toLower();
}

// Matched exactly, letter case included, unlike the key above.
QRgb signalSourceColour(const QString &source) {
    namespace s = delaysignalsource;
    if (source == s::actions) {
        return delaypalette::actionsSource;
    }
    if (source == s::earlyWarning) {
        return delaypalette::earlyWarningSource;
    }
    if (source == s::programme) {
        return delaypalette::programmeSource;
    }
    if (source == s::programmeChanges) {
        return delaypalette::programmeChangesSource;
    }
    if (source == s::progress) {
        return delaypalette::progressSource;
    }
    if (source == s::siteVisit) {
        return delaypalette::siteVisitSource;
    }
    if (source == s::weather) {
        return delaypalette::weatherSource;
    }
    return delaypalette::otherSource;
}

QList<PotentialDelaySignal> sortedDelaySignals(QList<PotentialDelaySignal> signals) {
    const qint64 undated = QDateTime(QDate(2100, 1, 1), QTime(0, 0)).toMSecsSinceEpoch();
    const auto orderingMs = [undated](const PotentialDelaySignal &signal) {
        // A due date outranks the event date even when it is later.
        if (signal.responseDueDate) {
            return signal.responseDueDate->orderingTime().toMSecsSinceEpoch();
        }
        if (signal.eventDate) {
            return signal.eventDate->orderingTime().toMSecsSinceEpoch();
        }
        return undated;
    };
    QList<std::pair<qint64, qsizetype>> order;
    order.reserve(signals.size());
    for (qsizetype i = 0; i < signals.size(); ++i) {
        order.append({orderingMs(signals.at(i)), i});
    }
    // The comparison reads sources through the stored indexes, so the signals may be moved out
    // only after sorting ends.
    std::stable_sort(order.begin(), order.end(), [&signals](const auto &a, const auto &b) {
        if (a.first != b.first) {
            return a.first < b.first;
        }
        return signals.at(a.second).source < signals.at(b.second).source;
    });
    QList<PotentialDelaySignal> sorted;
    sorted.reserve(signals.size());
    for (const auto &entry : order) {
        sorted.append(std::move(signals[entry.second]));
    }
    return sorted;
}

} // namespace pellorin::project_events
