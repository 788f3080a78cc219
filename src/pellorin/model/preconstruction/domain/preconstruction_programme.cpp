/*
 * Builds the programme's rows from tenders, members and assignments, then derives bars, weekly
 * counts, colours, search results and totals from those rows. The row builder comes first: it
 * drops closed tenders and those without a usable return time, settles a duration of 1 to 26 weeks
 * and sorts by return. Two measures of time are used side by side: UTC instants order the rows,
 * while local wall-clock readings place them against weeks and windows. Apart from the colour
 * class, which keeps its assignment, the functions work on their arguments alone.
 */
#include "model/preconstruction/domain/preconstruction_programme.h"

#include "core/values/calendar.h"
#include "core/values/en_gb_format.h"
#include "core/values/instant.h"
#include "core/errors/app_error.h"
#include "core/values/json_value_text.h"
#include "core/values/money_forms.h"
#include "core/values/row_reader.h"
#include "core/values/tolerant_json.h"

#include <QSet>

#include <algorithm>
#include <numeric>

namespace pellorin {

namespace {
namespace programmerows {

const QString accountManagerNote = QStringLiteral("Pre-construction role: Account Manager");

// The one form in which estimator names are compared and coloured: " Team A" and "team a" share
// the key "team a".
QString nameKey(const QString &name) { return name.trimmed().toLower(); }

bool isBlankName(const std::optional<QString> &text) { return !text || text->trimmed().isEmpty(); }

QDateTime localMidnight(const QDate &day) { return QDateTime(day, QTime(0, 0)); }

// A local time as its wall-clock reading, in milliseconds from a fixed day. Bars and weeks compare
// readings, which needs no time-zone lookup (each lookup asks the system for its zone again), and
// reads the days of the calendar the way the programme counts them.
qint64 wallClock(const QDate &day, const QTime &time = QTime(0, 0)) {
    // A day number times the 86,400,000 milliseconds of a day, plus the time of day: 06:00 lies
    // 21,600,000 after midnight. Each day counts as 24 hours here, including those on which the
    // clocks change.
    return day.toJulianDay() * 86400000LL + time.msecsSinceStartOfDay();
}
qint64 wallClock(const QDateTime &local) { return wallClock(local.date(), local.time()); }

// The reading of a row's start (`startDate`), without building the time.
qint64 startWallClock(const PreconstructionProgrammeRow &row) {
    // Must stay in step with startDate, which has the same two cases. With a manual duration the
    // seconds are dropped: a return on 20 March at 14:30:45 with 2 weeks starts on 6 March at
    // 14:30.
    if (!row.hasManualDuration) {
        return wallClock(row.receivedAt.date());
    }
    const QTime at = row.returnAt.time();
    return wallClock(row.returnAt.date().addDays(-7LL * row.durationWeeks), QTime(at.hour(), at.minute()));
}

// The rows in the order of their keys (instants); rows with equal keys keep their order.
QList<PreconstructionProgrammeRow> sortedByKeys(QList<PreconstructionProgrammeRow> rows, const QList<qint64> &keys) {
    // Positions are sorted instead of rows, so that each key still belongs to its row during the
    // sort and each row is moved just once afterwards. `keys` must hold one entry per row, in the
    // same order.
    QList<qsizetype> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&keys](qsizetype a, qsizetype b) { return keys.at(a) < keys.at(b); });
    QList<PreconstructionProgrammeRow> sorted;
    sorted.reserve(rows.size());
    for (const qsizetype index : order) {
        sorted.append(std::move(rows[index]));
    }
    return sorted;
}

// One stored time in both measures: the local time for calendar days and the UTC milliseconds as
// the sort key.
struct ReadTime {
    QDateTime local;
    qint64 utcMilliseconds = 0;
};

// A stored time as local time: a zoned text is converted, a zoneless one is local as written.
std::optional<ReadTime> localTime(const std::optional<Instant> &parsed) {
    if (!parsed || !parsed->isValid()) {
        return std::nullopt;
    }
    const QDateTime local = parsed->toDateTime().toLocalTime();
    if (!local.isValid()) {
        return std::nullopt;
    }
    const qint64 micros = parsed->utcMicroseconds();
    // Integer division cuts towards zero, so negative counts are rounded down by hand: 1500
    // microseconds give 1, and -1500 give -((1500 + 999) / 1000) = -2. Without this the
    // milliseconds on either side of zero would fall together.
    return ReadTime{local, micros >= 0 ? micros / 1000 : -((-micros + 999) / 1000)};
}

QString tenderStatusLabel(const QString &status) {
    static const QHash<QString, QString> labels{{"approved_to_contact", "Approved to contact"},
                                                {"tender_requested", "Tender requested"},
                                                {"received", "Tender received"},
                                                {"estimating", "Estimating"},
                                                {"internal_review", "Internal review"},
                                                {"submitted", "Tender submitted"}};
    const auto found = labels.constFind(status);
    if (found != labels.constEnd()) {
        return *found;
    }
    // A status without a label of its own is shown with spaces for underscores, so "on_hold" reads
    // "on hold".
    QString label = status;
    return label.replace(QLatin1Char('_'), QLatin1Char(' '));
}

// Compares without regard to outer spaces or letter case, so " Won " is closed. A status outside
// the set counts as live.
bool isClosedStatus(const QString &status) {
    static const QSet<QString> closed{"submitted", "tender_submitted", "lost", "withdrawn", "won"};
    return closed.contains(status.trimmed().toLower());
}

// The whole trimmed text must be an integer: " 4 " gives 4, while "4.5", "4 weeks", an empty text
// or a number too large for an int gives none. The range is not checked here; the row builder
// clamps it.
std::optional<int> wholeWeeks(const QString &text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Maps a project id to the display name of its account manager, found by the marker text anywhere
// in the notes of an assignment that is not revoked. When several assignments of a project match,
// the last in the list wins, because insert replaces the earlier name. A member id that is not in
// the index adds nothing.
QHash<QString, QString> accountManagersByProject(const QHash<QString, const WorkspaceMember *> &members,
                                                 const QList<ProjectAssignment> &assignments) {
    QHash<QString, QString> managers;
    for (const ProjectAssignment &assignment : assignments) {
        if (assignment.revokedAt || !assignment.memberId || !assignment.notes) {
            continue;
        }
        if (!assignment.notes->contains(accountManagerNote)) {
            continue;
        }
        if (const WorkspaceMember *member = members.value(*assignment.memberId)) {
            managers.insert(assignment.projectId, member->displayName());
        }
    }
    return managers;
}

// Looks in the tender's own workflow first, by member id and then by name, and in the project's
// assignments last. Once the workflow has a member id entry, the assignments are no longer
// consulted: an id that matches no member falls back to the stored name, or to none.
std::optional<QString> accountManagerFor(const QMap<QString, QString> &workflow, const TenderRegisterRow &tender,
                                         const QHash<QString, const WorkspaceMember *> &members,
                                         const QHash<QString, QString> &byProject) {
    const QString memberKey = QString::fromLatin1(programmekeys::accountManagerMemberId);
    const QString nameEntry = QString::fromLatin1(programmekeys::accountManagerName);
    if (workflow.contains(memberKey)) {
        if (const WorkspaceMember *member = members.value(workflow.value(memberKey))) {
            return member->displayName();
        }
        return workflow.contains(nameEntry) ? std::optional<QString>(workflow.value(nameEntry)) : std::nullopt;
    }
    if (workflow.contains(nameEntry)) {
        return workflow.value(nameEntry);
    }
    const auto found = byProject.constFind(tender.planningProjectId.value_or(QString()));
    return found != byProject.constEnd() ? std::optional<QString>(*found) : std::nullopt;
}

} // namespace programmerows
} // namespace

using namespace programmerows;

QDateTime PreconstructionProgrammeRow::startDate() const {
    if (!hasManualDuration) {
        return localMidnight(receivedAt.date());
    }
    const QTime at = returnAt.time();
    return QDateTime(returnAt.date().addDays(-7LL * durationWeeks), QTime(at.hour(), at.minute()));
}

bool PreconstructionProgrammeRow::isActiveDuringWeek(const QDateTime &week) const {
    // The seven days run from the date of `week` itself, so it should be a Monday, as
    // preconstructionWeekStart returns. Two ranges overlap when each starts no later than the
    // other ends, which is what the two comparisons test.
    const qint64 weekStart = wallClock(localMidnight(week.date()));
    const qint64 weekEnd = wallClock(localMidnight(week.date().addDays(6)));
    return wallClock(returnAt) >= weekStart && startWallClock(*this) <= weekEnd;
}

QList<PreconstructionProgrammeRow> preconstructionProgrammeRows(const QList<TenderRegisterRow> &tenders,
                                                                const QList<WorkspaceMember> &members,
                                                                const QList<ProjectAssignment> &assignments) {
    // The index points into `members`, so it is valid only while that list lives unchanged, here
    // for the length of this call.
    QHash<QString, const WorkspaceMember *> memberIndex;
    memberIndex.reserve(members.size());
    for (const WorkspaceMember &member : members) {
        memberIndex.insert(member.id, &member);
    }
    const QHash<QString, QString> managers = accountManagersByProject(memberIndex, assignments);

    QList<PreconstructionProgrammeRow> rows;
    QList<qint64> returns; // each row's return instant, the order's key
    rows.reserve(tenders.size());
    returns.reserve(tenders.size());
    for (const TenderRegisterRow &tender : tenders) {
        // A tender without a status is treated as received, which keeps it live and labels it
        // "Tender received".
        const QString status = tender.status.value_or(QStringLiteral("received"));
        if (isClosedStatus(status)) {
            continue;
        }
        const std::optional<ReadTime> returnAt = localTime(tender.returnAt);
        if (!returnAt) {
            continue;
        }
        PreconstructionProgrammeRow row;
        row.id = tender.id;
        row.returnAt = returnAt->local;
        row.workflow = tender.workflow;
        row.accountManager = accountManagerFor(row.workflow, tender, memberIndex, managers);
        // The receipt time falls back to the creation time and then to the return time. In the
        // last case there are no days between the two, and the computed duration becomes one week.
        std::optional<ReadTime> received = localTime(tender.receivedAt);
        if (!received) {
            received = localTime(tender.createdAt);
        }
        row.receivedAt = received ? received->local : row.returnAt;

        // A readable stored duration takes precedence over the dates, and the flag it sets makes
        // the bar run back from the return instead of starting on the day of receipt.
        const std::optional<int> manual =
            wholeWeeks(row.workflow.value(QString::fromLatin1(programmekeys::durationWeeks)));
        int weeks = 1;
        if (manual) {
            weeks = *manual;
            row.hasManualDuration = true;
        } else {
            const qint64 days = row.receivedAt.date().daysTo(row.returnAt.date());
            // Days are rounded up to whole weeks: 7 days give 13 / 7 = 1 and 8 days give 14 / 7 =
            // 2. A receipt on or after the return day gives 1. The cap is applied before the cast,
            // so a very long span cannot overflow the int.
            weeks = days <= 0 ? 1 : int(std::min<qint64>((days + 6) / 7, 26));
        }
        // This matters for stored durations, which can hold any integer: 0 becomes 1 and 40
        // becomes 26. Computed ones are in range already.
        row.durationWeeks = std::clamp(weeks, 1, 26);

        const QString storedScope = row.workflow.value(QString::fromLatin1(programmekeys::scope));
        if (!storedScope.trimmed().isEmpty()) {
            row.scope = storedScope;
        } else {
            row.scope = tender.workstream.value_or(QStringLiteral("Scope summary to be confirmed"));
        }
        row.name = tender.name.value_or(QStringLiteral("Untitled tender"));
        row.value = tender.value;
        row.estimator = tender.estimator;
        row.proposedStartDate = tender.proposedStartDate;
        row.proposedHandoverDate = tender.proposedHandoverDate;
        row.statusLabel = tenderStatusLabel(status);
        rows.append(std::move(row));
        // Added together with the row and after every `continue`, so both lists keep the same
        // length and order, as sortedByKeys needs.
        returns.append(returnAt->utcMilliseconds);
    }
    return sortedByKeys(std::move(rows), returns);
}

QList<PreconstructionProgrammeRow> programmeRowsByReturn(QList<PreconstructionProgrammeRow> rows) {
    // Each row's instant once: comparing two local times converts both on every comparison.
    QList<qint64> returns;
    returns.reserve(rows.size());
    for (const PreconstructionProgrammeRow &row : rows) {
        returns.append(row.returnAt.toMSecsSinceEpoch());
    }
    return sortedByKeys(std::move(rows), returns);
}

QDateTime preconstructionWeekStart(const QDateTime &dateTime) {
    const QDate day = dateTime.date();
    // Qt numbers Monday 1 and Sunday 7, so a Monday moves by 0 days, a Thursday by -3 and a Sunday
    // by -6.
    return localMidnight(day.addDays(1 - day.dayOfWeek()));
}

int estimatorTenderCountForWeek(const QList<PreconstructionProgrammeRow> &rows, const QString &name,
                                const QDateTime &week) {
    const QString key = nameKey(name);
    int count = 0;
    for (const PreconstructionProgrammeRow &row : rows) {
        if (row.estimator && nameKey(*row.estimator) == key && row.isActiveDuringWeek(week)) {
            ++count;
        }
    }
    return count;
}

int unallocatedTenderCountForWeek(const QList<PreconstructionProgrammeRow> &rows, const QDateTime &week) {
    int count = 0;
    for (const PreconstructionProgrammeRow &row : rows) {
        if (isBlankName(row.estimator) && row.isActiveDuringWeek(week)) {
            ++count;
        }
    }
    return count;
}

int estimatorColourIndex(const std::optional<QString> &name, int paletteSize) {
    // A palette under two colours has no index besides 0, and this return also keeps the modulo
    // below from dividing by zero.
    if (paletteSize < 2 || isBlankName(name)) {
        return 0;
    }
    // The hash depends on the name key alone, so a name gets the same index in every run. Example:
    // "ab" gives 97 * 31 + 98 = 3105, and with 8 colours 3105 % 7 + 1 = 5.
    quint64 hash = 0;
    for (const auto units = nameKey(*name); const QChar unit : units) {
        hash = (hash * 31 + unit.unicode()) & 0x7FFFFFFFULL;
    }
    return int(hash % quint64(paletteSize - 1)) + 1;
}

QHash<QString, int> estimatorColourAssignments(const QList<std::optional<QString>> &names, int paletteSize) {
    QHash<QString, int> assigned;
    if (paletteSize <= 1) {
        return assigned;
    }
    QStringList keys;
    QSet<QString> seen;
    for (const std::optional<QString> &name : names) {
        if (!name) {
            continue;
        }
        const QString key = nameKey(*name);
        if (!key.isEmpty() && !seen.contains(key)) {
            seen.insert(key);
            keys.append(key);
        }
    }
    // Sorting makes the outcome depend on which names there are, not on the order of the rows,
    // since earlier keys get first choice of a colour.
    std::sort(keys.begin(), keys.end());
    QSet<int> used;
    for (const QString &key : keys) {
        int index = estimatorColourIndex(key, paletteSize);
        // A taken index moves on to the next free one and wraps to 1, as 0 means no estimator.
        // With 4 colours, a key that hashes to 3 when 3 is taken tries 1 next. The size test is
        // needed for the loop to end: once all of 1 to 3 are used, further keys keep their hashed
        // index and share a colour.
        if (used.size() < paletteSize - 1) {
            while (used.contains(index)) {
                ++index;
                if (index >= paletteSize) {
                    index = 1;
                }
            }
        }
        used.insert(index);
        assigned.insert(key, index);
    }
    return assigned;
}

// An index depends on the whole set of names, so the same estimator can get another colour from a
// different set of rows. Views that should match need an object built from the same names.
EstimatorColours::EstimatorColours(const QList<PreconstructionProgrammeRow> &rows) {
    QList<std::optional<QString>> names;
    names.reserve(rows.size());
    for (const PreconstructionProgrammeRow &row : rows) {
        names.append(row.estimator);
    }
    m_assigned = estimatorColourAssignments(names, estimatorPaletteSize);
}

int EstimatorColours::index(const std::optional<QString> &name) const {
    if (isBlankName(name)) {
        return 0;
    }
    const QString key = nameKey(*name);
    const auto found = m_assigned.constFind(key);
    // A name that was not among the rows still gets a colour from its hash, which may be one
    // already assigned to somebody else.
    return found != m_assigned.constEnd() ? *found : estimatorColourIndex(key, estimatorPaletteSize);
}

QList<QDate> programmeWindowWeeks(const QDateTime &windowStart) {
    const QDate first = preconstructionWeekStart(windowStart).date();
    QList<QDate> weeks;
    for (int i = 0; i < programmeWeekCount; ++i) {
        weeks.append(first.addDays(7LL * i));
    }
    return weeks;
}

std::optional<ProgrammeBarSpan> programmeBarSpan(const PreconstructionProgrammeRow &row, const QDateTime &windowStart) {
    const QDate first = windowStart.date();
    // With ten weeks the last day is 7 * 9 + 6 = 69 days after the first, which makes 70 days with
    // both ends counted.
    const QDate windowEnd = first.addDays(7LL * (programmeWeekCount - 1) + 6);
    const qint64 start = startWallClock(row);
    const qint64 returned = wallClock(row.returnAt);
    if (returned < wallClock(first) || start > wallClock(windowEnd)) {
        return std::nullopt;
    }
    // The start is needed again as a date, since `start` is only a reading in milliseconds. The
    // two cases must match those of startWallClock, or the bar would be drawn from another day
    // than the one tested above.
    const QDate startDay =
        row.hasManualDuration ? row.returnAt.date().addDays(-7LL * row.durationWeeks) : row.receivedAt.date();
    // A bar that passes an edge of the window is cut there. Example: a manual 3 weeks with the
    // return on day 10 starts on day -11, so it is drawn from day 0 with a count of 11. A return
    // in the afternoon of the last day also takes the cut, which gives that same day.
    const QDate barStart = start < wallClock(first) ? first : startDay;
    const QDate barEnd = returned > wallClock(windowEnd) ? windowEnd : row.returnAt.date();
    ProgrammeBarSpan span;
    span.totalDays = int(std::max<qint64>(first.daysTo(windowEnd) + 1, 1));
    span.startDay = int(first.daysTo(barStart));
    span.dayCount = int(barStart.daysTo(barEnd) + 1);
    return span;
}

QList<PreconstructionProgrammeRow> programmeRowsMatching(const QList<PreconstructionProgrammeRow> &rows,
                                                         const QString &search) {
    const QString needle = search.trimmed().toLower();
    if (needle.isEmpty()) {
        return rows;
    }
    QList<PreconstructionProgrammeRow> matching;
    for (const PreconstructionProgrammeRow &row : rows) {
        // One matching field is enough, and the optional names are tested for presence before they
        // are read.
        if (row.name.contains(needle, Qt::CaseInsensitive) || row.scope.contains(needle, Qt::CaseInsensitive) ||
            row.statusLabel.contains(needle, Qt::CaseInsensitive) ||
            (row.estimator && row.estimator->toLower().contains(needle)) ||
            (row.accountManager && row.accountManager->toLower().contains(needle))) {
            matching.append(row);
        }
    }
    return matching;
}

ProgrammeSummary programmeSummary(const QList<PreconstructionProgrammeRow> &rows, const QDate &today) {
    ProgrammeSummary summary;
    const QDateTime from = localMidnight(today);
    const QDateTime to = localMidnight(today.addDays(14));
    for (const PreconstructionProgrammeRow &row : rows) {
        ++summary.liveTenders;
        // With today as 1 March, a return on 15 March at 00:00 counts and one at 09:00 that day
        // does not. A return earlier today still counts, as the range opens at midnight.
        if (wallClock(row.returnAt) >= wallClock(from) && wallClock(row.returnAt) <= wallClock(to)) {
            ++summary.dueInFourteenDays;
        }
        summary.pipelineValue += row.value;
        if (isBlankName(row.estimator)) {
            ++summary.estimatorUnallocated;
        }
    }
    return summary;
}

QStringList programmeWorkloadNames(const QList<PreconstructionProgrammeRow> &rows) {
    QStringList names;
    bool unallocated = false;
    for (const PreconstructionProgrammeRow &row : rows) {
        if (isBlankName(row.estimator)) {
            unallocated = true;
        } else {
            // Trimming comes before duplicates are removed, so names that differ only in outer
            // spaces become one entry; different letter case keeps them apart.
            names.append(row.estimator->trimmed());
        }
    }
    names.removeDuplicates();
    std::sort(names.begin(), names.end());
    // Added after the sort so that it stays last whatever the names are.
    if (unallocated) {
        names.append(QStringLiteral("Unallocated"));
    }
    return names;
}

QString programmeMoney(double value) {
    // The larger unit is tested first: 2,400,000 is divided to 2.4 and shown in millions, 850,000
    // to 850 and shown in thousands. Amounts below 1,000, negative ones included, go to the plain
    // money format.
    if (value >= 1000000) {
        return QStringLiteral("£") + formatDecimal(value / 1000000, 1, false) + QStringLiteral("m");
    }
    if (value >= 1000) {
        return QStringLiteral("£") + formatDecimal(value / 1000, 0, false) + QStringLiteral("k");
    }
    return formatMoney(value, 0);
}

QString programmePrintMoney(double value) { return formatMoneyCompact(value); }

} // namespace pellorin
