/*
 * Turns records into what a register shows: counts, day groups, status words, tones, hues, icons
 * and date texts. The functions only read the records they are given; the shared state is a few
 * constant tables built on first use. Overall and section counts go through one counting helper.
 * Day groups take their date from recordRaisedDay() and sort each day by the same three keys as
 * actionPdfSortsBefore(). Status words and status tones both go through parseRegisterStatus().
 */
#include "model/records/domain/record_register.h"

#include "core/values/en_gb_format.h"
#include "model/records/domain/record_kinds.h"
#include "model/records/domain/record_text.h"
#include "model/records/domain/register_status.h"
#include "model/records/domain/site_snag_record.h"

#include <QHash>

#include <algorithm>
#include <ctime>

namespace pellorin::records {

namespace {

// Overdue and due soon are parts of the open count, and a record is in at most one of them. With
// today at 1 May, a due date of 30 April is overdue, 1 to 8 May is due soon, and 9 May is neither.
void countMetrics(ActionMetrics &metrics, const ProjectActionItem &record, const QDate &today) {
    // The record's own overdue and due-soon tests, with its closed state read once.
    if (!record.isClosed()) {
        ++metrics.open;
        if (record.dueAt) {
            const QDate due = record.dueAt->calendarDate();
            if (due < today) {
                ++metrics.overdue;
            } else if (today.daysTo(due) < 8) {
                ++metrics.dueSoon;
            }
        }
    }
    // Outside the closed test, so closed RFIs are counted too.
    if (record.category == QLatin1String("RFI")) {
        ++metrics.rfis;
    }
}

} // namespace

ActionMetrics ActionMetrics::fromItems(const QList<ProjectActionItem> &records, const QDate &today) {
    ActionMetrics metrics;
    for (const ProjectActionItem &record : records) {
        countMetrics(metrics, record, today);
    }
    return metrics;
}

ActionMetrics ActionMetrics::forSection(const QList<ProjectActionItem> &records, const RecordSection &section,
                                        const QDate &today) {
    ActionMetrics metrics;
    // Each visited record goes through the same helper as in fromItems(), so a section's figures
    // follow the same rules as the overall ones.
    forEachInSection(records, section, [&](const ProjectActionItem &record) { countMetrics(metrics, record, today); });
    return metrics;
}

// Open records come first, then the oldest raised, then the reference. References compare as text,
// so "RFI-1000" stands before "RFI-999". Records equal in all three are in neither order, as a
// sort requires.
bool actionPdfSortsBefore(const ProjectActionItem &a, const ProjectActionItem &b) {
    const bool aClosed = a.isClosed();
    const bool bClosed = b.isClosed();
    if (aClosed != bClosed) {
        return !aClosed;
    }
    if (a.raisedAt != b.raisedAt) {
        return a.raisedAt < b.raisedAt;
    }
    return a.displayReference() < b.displayReference();
}

// The day a record is filed under. A time written without a zone keeps its calendar date as it
// stands; one with a zone is moved to local time first, so 23:30 UTC on 3 May falls on 4 May where
// local time is an hour ahead.
QDate recordRaisedDay(const ProjectActionItem &record) {
    if (!record.raisedAt.hadZone()) {
        return record.raisedAt.calendarDate();
    }
    // The C library's local-time conversion: the register converts every record on every refresh,
    // and a QDateTime conversion costs several times as much.
    const qint64 micros = record.raisedAt.utcMicroseconds();
    // Rounds down for times before 1970 too, where plain division would round towards zero: -1
    // microsecond gives second -1, not 0, and so stays on the earlier day.
    const time_t seconds = time_t(micros >= 0 ? micros / 1000000 : -((-micros + 999999) / 1000000));
    tm local{};
    // localtime_r answers null when it cannot convert the time; Qt's slower conversion then
    // supplies the date.
    if (!localtime_r(&seconds, &local)) {
        return record.raisedAt.toUtc().toLocalTime().date();
    }
    // The C structure counts years from 1900 and months from 0.
    return QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

QList<ProjectRecordDateGroup> recordDateGroups(const QList<ProjectActionItem> &records) {
    // The order's keys are worked out once per record, not once per comparison.
    struct Keyed {
        bool closed;
        Instant raised;
        QString reference;
        // Points into `records`, which stays unchanged during the call; the record itself is
        // copied only when its group is filled.
        const ProjectActionItem *record;
    };
    QList<QList<Keyed>> days;
    QList<QDate> dates;
    // Maps a day to its index in both `days` and `dates`, so the two lists must grow together.
    QHash<QDate, qsizetype> byDay;
    for (const ProjectActionItem &record : records) {
        const QDate day = recordRaisedDay(record);
        auto found = byDay.constFind(day);
        if (found == byDay.cend()) {
            // The size is read before the appends below, which makes it the index of the slot they
            // add.
            found = byDay.insert(day, days.size());
            days.append(QList<Keyed>());
            dates.append(day);
        }
        days[*found].append(Keyed{record.isClosed(), record.raisedAt, record.displayReference(), &record});
    }
    QList<ProjectRecordDateGroup> groups;
    groups.reserve(days.size());
    for (qsizetype i = 0; i < days.size(); ++i) {
        QList<Keyed> &day = days[i];
        // The same order as actionPdfSortsBefore(), written out again for the stored keys; a
        // change to one has to be made in the other for the two to agree.
        std::stable_sort(day.begin(), day.end(), [](const Keyed &a, const Keyed &b) {
            if (a.closed != b.closed) {
                return !a.closed;
            }
            if (a.raised != b.raised) {
                return a.raised < b.raised;
            }
            return a.reference < b.reference;
        });
        ProjectRecordDateGroup group{dates[i], {}};
        group.records.reserve(day.size());
        for (const Keyed &keyed : day) {
            group.records.append(*keyed.record);
        }
        groups.append(std::move(group));
    }
    // Days run newest first, while the records inside each day run oldest first within the open
    // and the closed ones.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const ProjectRecordDateGroup &a, const ProjectRecordDateGroup &b) { return a.date > b.date; });
    return groups;
}

// 3 May 2026 gives "Sunday 03.05.2026".
QString recordDateHeading(const QDate &day) { return formatDatePattern(day, u"EEEE dd.MM.yyyy"); }

// RegisterStatus::unknown is not in the list, although a record's status can parse to it.
const QStringList &registerStatuses() {
    static const QStringList statuses{registerStatusText(RegisterStatus::open),
                                      registerStatusText(RegisterStatus::awaitingResponse),
                                      registerStatusText(RegisterStatus::inReview),
                                      registerStatusText(RegisterStatus::issued),
                                      registerStatusText(RegisterStatus::approved),
                                      registerStatusText(RegisterStatus::closed),
                                      registerStatusText(RegisterStatus::noActionRequired)};
    return statuses;
}

// A snag the client has signed off reads as closed whatever its own status says; the sign-off is
// tested first for that reason.
RegisterStatus recordRegisterStatus(const ProjectActionItem &record) {
    if (isSnagItem(record) && mobileSnagClientSignedOff(record)) {
        return RegisterStatus::closed;
    }
    return parseRegisterStatus(record.status);
}

QString actionDisplayStatus(const ProjectActionItem &record) {
    return registerStatusText(recordRegisterStatus(record));
}

// Sees only the text, so a snag's client sign-off plays no part here. An unrecognised status gets
// the same Danger tone as an open one.
StatusTone actionStatusTone(const QString &status) {
    switch (parseRegisterStatus(status)) {
    case RegisterStatus::closed:
    case RegisterStatus::noActionRequired: return StatusTone::Success;
    case RegisterStatus::open:
    case RegisterStatus::unknown: return StatusTone::Danger;
    case RegisterStatus::awaitingResponse:
    case RegisterStatus::inReview:
    case RegisterStatus::issued:
    // The statuses still in progress leave the switch for the Warning below. Without a default
    // label, a compiler can warn when a new status is not handled here.
    case RegisterStatus::approved: break;
    }
    return StatusTone::Warning;
}

StatusTone ragTone(const QString &priority) {
    const QString rag = normalisedRag(priority);
    if (rag == QLatin1String("Green")) {
        return StatusTone::Success;
    }
    if (rag == QLatin1String("Red")) {
        return StatusTone::Danger;
    }
    // Any rating other than "Green" or "Red" ends here.
    return StatusTone::Warning;
}

// The allocation must match a key exactly; any other text, an empty one included, gives Sky.
SeriesHue riskHue(const QString &allocation) {
    static const QHash<QString, SeriesHue> hues{
        {QStringLiteral("Contractor risk"), SeriesHue::Orange},
        {QStringLiteral("Client risk"), SeriesHue::Red},
        {QStringLiteral("Design team risk"), SeriesHue::Amber},
        {QStringLiteral("Shared / mitigation required"), SeriesHue::Purple},
        {QStringLiteral("No programme risk"), SeriesHue::Green},
    };
    return hues.value(allocation, SeriesHue::Sky);
}

namespace {

struct CategoryLook {
    const char *icon;
    SeriesHue hue;
};

// Separate from the table of reference prefixes, so a category can have a prefix and no look:
// "Project drawing" and "Snag drawing" take the fallback hue Violet and icon "task_alt" below.
const QHash<QString, CategoryLook> &categoryLooks() {
    static const QHash<QString, CategoryLook> looks{
        {QStringLiteral("RFI"), {"help", SeriesHue::Sky}},
        {QStringLiteral("Client decision"), {"record_voice_over", SeriesHue::Amber}},
        {QStringLiteral("Delay risk"), {"warning", SeriesHue::Red}},
        {QStringLiteral("Early warning"), {"notification_important", SeriesHue::Gold}},
        {QStringLiteral("Variation"), {"request_quote", SeriesHue::Teal}},
        {QStringLiteral("Daily site diary"), {"menu_book", SeriesHue::Sky}},
        {QStringLiteral("Weather"), {"water_drop", SeriesHue::Ocean}},
        {QStringLiteral("Photo evidence"), {"photo_camera", SeriesHue::Purple}},
        {QStringLiteral("Site survey"), {"straighten", SeriesHue::Teal}},
        {QStringLiteral("Site survey drawing"), {"map", SeriesHue::Teal}},
        {QStringLiteral("Snag"), {"assignment_late", SeriesHue::Rose}},
        {QStringLiteral("H&S"), {"health_and_safety", SeriesHue::Pink}},
        {QStringLiteral("Site note"), {"notes", SeriesHue::Green}},
    };
    return looks;
}

} // namespace

SeriesHue categoryHue(const QString &category) {
    const auto found = categoryLooks().constFind(category);
    return found == categoryLooks().cend() ? SeriesHue::Violet : found->hue;
}

QString categoryIcon(const QString &category) {
    const auto found = categoryLooks().constFind(category);
    return QString::fromUtf8(found == categoryLooks().cend() ? "task_alt" : found->icon);
}

// A weather record keeps its weather date in the due field, hence the different words. A due value
// that is present but invalid reads like a missing one. With the pattern "dd.MM.yy", 3 May 2026
// gives "03.05.26", or "Weather date 03.05.26" for weather.
QString actionRecordDateText(const ProjectActionItem &record, const QString &pattern) {
    const bool weather = record.category == QLatin1String("Weather");
    if (!record.dueAt || !record.dueAt->isValid()) {
        return weather ? QStringLiteral("No weather date") : QStringLiteral("No due date");
    }
    const QString date = formatDatePattern(record.dueAt->calendarDate(), pattern);
    return weather ? QStringLiteral("Weather date ") + date : date;
}

} // namespace pellorin::records
