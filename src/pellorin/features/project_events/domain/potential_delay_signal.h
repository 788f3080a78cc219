#pragma once

#include <QDate>
#include <QDateTime>
#include <QLatin1StringView>
#include <QList>
#include <QRgb>
#include <QString>

#include <optional>

namespace pellorin::project_events {

// When a source record says a matter arose or falls due, as the source gives it: a calendar day
// (a programme date, a weather day) or a moment (a record's time raised, a visit's time), kept in
// UTC. Its day is the local calendar day.
class SignalDate {
public:
    static SignalDate day(const QDate &date);
    static SignalDate moment(const QDateTime &time);

    bool isDay() const { return !m_time.isValid(); }
    // The calendar day: the day itself, or the moment's local day.
    QDate dateOnly() const;
    // The moment that orders signals: a day at local midnight.
    QDateTime orderingTime() const;

    bool operator==(const SignalDate &) const = default;

private:
    QDate m_day;
    QDateTime m_time; // UTC; invalid for a day
};

// One record of another part of the project that may point to a delay, in the form a delay event
// would take it. Signals are worked out afresh on every load and never stored; only the keys of
// those the user dismissed are kept, in the delay document.
struct PotentialDelaySignal {
    QString source; // one of the labels below
    QString reference;
    QString title;
    QString status;    // the source record's own status
    QString eotStatus; // "Review", "Potential", "Agreed" or "Notice issued"
    QString responsibleParty;
    QString riskAllocation;
    std::optional<SignalDate> eventDate;
    std::optional<SignalDate> responseDueDate;
    QString affectedActivity;
    qint64 daysClaimed = 0;
    qint64 daysAgreed = 0;
    double potentialCost = 0; // pounds
    QString cause;
    QString programmeImpact; // why the record was flagged
    QString evidence;
    QString actionRequired;
    QString commercialNote;

    bool operator==(const PotentialDelaySignal &) const = default;
};

// The source labels, shown on the cards and stored inside dismissal keys.
namespace delaysignalsource {
inline constexpr QLatin1StringView actions{"Actions / RFIs"};
inline constexpr QLatin1StringView earlyWarning{"Early Warning Notice"};
inline constexpr QLatin1StringView programme{"Programme"};
inline constexpr QLatin1StringView programmeChanges{"Programme changes"};
inline constexpr QLatin1StringView progress{"Progress update"};
inline constexpr QLatin1StringView siteVisit{"Site visit"};
inline constexpr QLatin1StringView weather{"Verified weather"};
} // namespace delaysignalsource

// The reference of a signal from a project record that has none of its own. Every such record
// shares it, so it identifies none of them.
inline constexpr QLatin1StringView unreferencedRecordReference{"ACT"};

// Source, reference and title, each trimmed and lower-cased, joined with "|": signals with equal
// keys are one signal, so a dismissal survives changes of letter case and spacing.
QString delaySignalKey(const PotentialDelaySignal &signal);

// The card colour of a source label; a label of no known source gets the neutral colour.
QRgb signalSourceColour(const QString &source);

// The signals in review order: by their due date, else their date, undated last (1 January 2100),
// then by source text. Signals equal in both keep the order they were given in.
QList<PotentialDelaySignal> sortedDelaySignals(QList<PotentialDelaySignal> signals);

} // namespace pellorin::project_events
