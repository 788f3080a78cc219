/*
 * Sorts each project record into kinds, held as bits of one number, and counts a project's records
 * by those bits; the portfolio totals are sums of these counts with task, delay and visit figures.
 * kindsOf classifies one record, RecordKindsMemo keeps the results for a row's list, and
 * countRecords reads the memo for the record counts of a row. DashboardFeatureSummary::figures
 * fills the memos first, then adds up the rows and keeps the result for the day. The totals are
 * written to and read from JSON through two parallel arrays, one of keys and one of member
 * pointers.
 */
#include "features/dashboard/domain/feature_rows.h"

#include "core/errors/app_error.h"
#include "core/values/lowered_text.h"
#include "core/values/row_chunks.h"
#include "model/records/domain/record_kinds.h"
#include "model/records/domain/site_snag_record.h"

#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace pellorin::dashboard {

namespace {

// Gives an empty string when the key is missing or holds null, a number or anything else that is
// not a string, so the caller sees one kind of absence.
QString delayRowText(const QJsonObject &row, const char *key) {
    const QJsonValue value = row.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

// A missing reference leaves out its space too, so the parts stay one space apart. That matters to
// the two-word warning text: a category ending in "early" followed by a source starting with
// "warning" reads as "early warning" and matches.
QString lowerJoined(const ProjectActionItem &record) {
    QString text = record.category;
    if (record.reference) {
        text += QLatin1Char(' ') + *record.reference;
    }
    text += QLatin1Char(' ') + record.source + QLatin1Char(' ') + record.title;
    return text.toLower();
}

// The entries have to be lower-case ASCII and begin with "e" or "p". asciiWordKinds looks for them
// at those two letters alone, so a word with another first letter would be found in wordKinds and
// missed there.
const QLatin1String earlyWarningWords[] = {QLatin1String("early warning"),
                                           QLatin1String("potential event"),
                                           QLatin1String("potential-event"),
                                           QLatin1String("potential_contract_event"),
                                           QLatin1String("potential-contract-event"),
                                           QLatin1String("early-warning"),
                                           QLatin1String("early_warning"),
                                           QLatin1String("ewn")};

// Rounds halves away from zero: a sum of 91 over 2 tasks is 45.5 and gives 46. The count is tested
// first because a project without tasks would otherwise divide by zero.
int roundedMean(qint64 sum, qsizetype count) { return count == 0 ? 0 : int(std::llround(double(sum) / double(count))); }

} // namespace

// An empty title becomes no title, so a caller has one case to test. A missing id stays an empty
// string, and the row is still kept and counted.
DashboardReportExportRow DashboardReportExportRow::fromRow(const QJsonObject &row) {
    const QString title = delayRowText(row, "title");
    return DashboardReportExportRow{delayRowText(row, "id"),
                                    title.isEmpty() ? std::nullopt : std::optional<QString>(title)};
}

// Each of the tests built on kindsOf classifies the whole record again on every call. For counts
// over a list, countRecords is the cheaper way, since it goes through the row's memo.
bool isRfiItem(const ProjectActionItem &record) { return kindsOf(record) & rfiKind; }
bool isActionOrRfiItem(const ProjectActionItem &record) { return kindsOf(record) & actionOrRfiKind; }
bool isEarlyWarningItem(const ProjectActionItem &record) { return kindsOf(record) & earlyWarningKind; }
bool isSnagItem(const ProjectActionItem &record) { return records::isSnagItem(record); }
bool isDailyDiaryItem(const ProjectActionItem &record) { return kindsOf(record) & diaryKind; }
bool isSiteSurveyItem(const ProjectActionItem &record) { return kindsOf(record) & surveyKind; }
bool isHealthSafetyItem(const ProjectActionItem &record) { return kindsOf(record) & healthSafetyKind; }
bool isSiteMeetingReportItem(const ProjectActionItem &record) { return kindsOf(record) & meetingReportKind; }

// Has to ask the records code directly: kindsOf calls this function for signedOffKind, so going
// through kindsOf here would recurse without end.
bool isSignedOff(const ProjectActionItem &record) { return records::mobileSnagClientSignedOff(record); }

namespace {

// The kinds that follow from the record's words, on lower-cased texts.
quint16 wordKinds(const QString &words, const QString &tags, const QString &reference, const QString &warningText) {
    quint16 kinds = 0;
    // "rfi" holds no space, so it cannot run across the space between the words and the tags.
    if (words.contains(QLatin1String("rfi")) || tags.contains(QLatin1String("rfi")) ||
        reference.startsWith(QLatin1String("rfi"))) {
        kinds |= rfiKind;
    }
    // The words are alternatives for one bit, so the first hit ends the search. A change to these
    // tests has to be made in asciiWordKinds as well, or a record's kinds would depend on whether
    // its text holds a non-ASCII letter.
    for (const QLatin1String &word : earlyWarningWords) {
        if (warningText.contains(word)) {
            kinds |= earlyWarningKind;
            break;
        }
    }
    // The two letters count at the start of the reference and not inside the text, where they
    // would match words such as "sewer" or "new". A reference "EW-04" is a warning whatever the
    // title says.
    if (reference.startsWith(QLatin1String("ew"))) {
        kinds |= earlyWarningKind;
    }
    return kinds;
}

// wordKinds for a record whose words are all ASCII, where lower-casing is a per-letter change: the
// words are lowered into one reused buffer rather than into a string per part.
quint16 asciiWordKinds(const ProjectActionItem &record) {
    // One buffer per thread, because figures classifies rows on several threads at once. Setting
    // the size to 0 keeps the memory for the next record, where clear() would give it up.
    thread_local QString buffer;
    buffer.resize(0);
    // Lowers just the part it has appended, from the old end onwards. The data pointer is taken
    // after the append, since growing the buffer can move it. Adding 32 to a letter from A to Z
    // gives its small form ("R" is 82, "r" is 114); other characters stay as they are.
    const auto add = [](QStringView part) {
        const qsizetype from = buffer.size();
        buffer.append(part);
        char16_t *data = reinterpret_cast<char16_t *>(buffer.data());
        for (qsizetype i = from; i < buffer.size(); ++i) {
            if (data[i] >= u'A' && data[i] <= u'Z') {
                data[i] = char16_t(data[i] + (u'a' - u'A'));
            }
        }
    };
    add(record.category);
    if (record.reference) {
        buffer.append(QLatin1Char(' '));
        add(*record.reference);
    }
    buffer.append(QLatin1Char(' '));
    add(record.source);
    buffer.append(QLatin1Char(' '));
    add(record.title);
    // Marks the end of category, reference, source and title. The details come next in the buffer
    // and count for the warning words but not for "rfi", so the walk needs to know where they
    // begin.
    const qsizetype wordsEnd = buffer.size();
    if (record.details) {
        buffer.append(QLatin1Char(' '));
        add(*record.details);
    }
    // Without tags this stays at the end of the buffer, so no position in the walk reaches it and
    // the tag half of the "rfi" test is false throughout.
    qsizetype tagsStart = buffer.size();
    if (!record.tags.isEmpty()) {
        buffer.append(QLatin1Char(' '));
        // Moved past the separating space, so that it points at the first letter of the first tag.
        tagsStart = buffer.size();
        for (qsizetype i = 0; i < record.tags.size(); ++i) {
            if (i > 0) {
                buffer.append(QLatin1Char(' '));
            }
            add(record.tags.at(i));
        }
    }
    // Read from the record and not from the buffer, because the prefix tests ignore spaces around
    // the reference: " EW-3" still counts as starting with "ew". A record without a reference
    // gives an empty view, which matches neither prefix.
    const QStringView reference = record.reference ? QStringView(*record.reference).trimmed() : QStringView();
    quint16 kinds = 0;
    if (reference.startsWith(QLatin1String("rfi"), Qt::CaseInsensitive)) {
        kinds |= rfiKind;
    }
    // One walk over the lowered text finds "rfi" in the words or the tags and any warning word,
    // where a search per word would walk it nine times.
    const char16_t *data = reinterpret_cast<const char16_t *>(buffer.constData());
    const qsizetype size = buffer.size();
    // The length is compared first so that a word near the end is not read past the buffer: with
    // 10 characters and a start at 8, two are left and "rfi" needs three.
    const auto startsAt = [data, size](qsizetype at, QLatin1StringView word) {
        if (size - at < word.size()) {
            return false;
        }
        for (qsizetype i = 0; i < word.size(); ++i) {
            if (data[at + i] != char16_t(uchar(word[i].toLatin1()))) {
                return false;
            }
        }
        return true;
    };
    // Stops as soon as both bits are set, as nothing further in the text can change the result.
    // The bit may already be set by the reference test above.
    for (qsizetype i = 0; i < size && (kinds & (rfiKind | earlyWarningKind)) != (rfiKind | earlyWarningKind); ++i) {
        const char16_t c = data[i];
        if (c == u'r') {
            // Accepts "rfi" when it ends within the words or starts within the tags. For "action
            // site rfi" wordsEnd is 15 and the match at 12 ends at 15, so it counts. With details
            // "rfi" added, that second match starts at 16, past wordsEnd and before tagsStart at
            // 19, and is passed over.
            if ((i + 3 <= wordsEnd || i >= tagsStart) && startsAt(i, QLatin1StringView("rfi"))) {
                kinds |= rfiKind;
            }
        } else if (c == u'e' || c == u'p') {
            for (const QLatin1String &word : earlyWarningWords) {
                if (startsAt(i, word)) {
                    kinds |= earlyWarningKind;
                    break;
                }
            }
        }
    }
    if (reference.startsWith(QLatin1String("ew"), Qt::CaseInsensitive)) {
        kinds |= earlyWarningKind;
    }
    return kinds;
}

// Has to check every field that asciiWordKinds lowers; a field added there needs its test here, as
// the per-letter lowering would leave a letter such as "É" unchanged. One such character, even a
// long dash in the title, sends the record down the general path.
bool wordsAreAscii(const ProjectActionItem &record) {
    if (!QtPrivate::isAscii(record.category) || !QtPrivate::isAscii(record.source) ||
        !QtPrivate::isAscii(record.title) || (record.reference && !QtPrivate::isAscii(*record.reference)) ||
        (record.details && !QtPrivate::isAscii(*record.details))) {
        return false;
    }
    return std::all_of(record.tags.cbegin(), record.tags.cend(),
                       [](const QString &tag) { return QtPrivate::isAscii(tag); });
}

} // namespace

// Works in two steps: the word tests give the RFI and warning bits, by whichever path suits the
// text, then category, tags and state add the rest. The kinds do not exclude one another, so one
// record can be a snag and an early warning and be counted under both.
quint16 kindsOf(const ProjectActionItem &record) {
    quint16 kinds = 0;
    if (wordsAreAscii(record)) {
        kinds = asciiWordKinds(record);
    } else {
        // The record's words joined by single spaces, lower-cased: category, reference, source and
        // title, then the tags (for the RFI test), with the details before the tags (for the warning
        // test).
        const QString words = lowerJoined(record);
        const QString tags = record.tags.join(QLatin1Char(' ')).toLower();
        // Starts from the same words as the RFI test and adds the details and tags, so a warning
        // mentioned in the details alone is found while an RFI mentioned there is not.
        QString warningText = words;
        if (record.details) {
            warningText += QLatin1Char(' ') + record.details->toLower();
        }
        if (!record.tags.isEmpty()) {
            warningText += QLatin1Char(' ') + tags;
        }
        kinds = wordKinds(words, tags, record.displayReference().toLower(), warningText);
    }
    const QStringView category = QStringView(record.category).trimmed();
    const auto categoryIs = [&category](const char *lowered) {
        return loweredEquals(category, QLatin1StringView(lowered));
    };
    // Comes after the word tests because it builds on rfiKind: a record of any category with "rfi"
    // in its title is counted among the actions as well as among the RFIs.
    if ((kinds & rfiKind) || categoryIs("action") || categoryIs("rfi")) {
        kinds |= actionOrRfiKind;
    }
    if (records::isSnagItem(record)) {
        kinds |= snagKind;
    }
    if (records::hasTag(record, QStringLiteral("daily-site-diary")) || categoryIs("daily site diary")) {
        kinds |= diaryKind;
    }
    if (records::hasTag(record, QStringLiteral("site-survey")) || categoryIs("site survey")) {
        kinds |= surveyKind;
    }
    if (categoryIs("h&s") || categoryIs("health & safety") || categoryIs("health and safety")) {
        kinds |= healthSafetyKind;
    }
    if (categoryIs("site meeting report")) {
        kinds |= meetingReportKind;
    }
    // Closed and signed off are states and not kinds of record. They are kept as bits so that
    // countRecords can combine them with a kind in one mask.
    if (record.isClosed()) {
        kinds |= closedKind;
    }
    if (isSignedOff(record)) {
        kinds |= signedOffKind;
    }
    return kinds;
}

// Recognises the list by its data address and length, not by its content, so an edit in place that
// keeps both would leave the old kinds standing. The memo is filled without a lock, so one row
// must not be classified by two threads at a time. The reference returned shows new contents once
// another list is passed.
const QList<quint16> &RecordKindsMemo::kindsOf(const QList<ProjectActionItem> &records) const {
    // The size starts at -1, which no list has, so the first call fills the memo even for an empty
    // list whose address may be null.
    if (m_data != records.constData() || m_size != records.size()) {
        m_kinds.clear();
        m_kinds.reserve(records.size());
        for (const ProjectActionItem &record : records) {
            // Qualified because the member of the same name hides the free function inside this
            // class.
            m_kinds.append(dashboard::kindsOf(record));
        }
        m_data = records.constData();
        m_size = records.size();
    }
    return m_kinds;
}

// A record counts when it has all the bits asked for. With snagKind and signedOffKind the mask is
// 8 + 512 = 520; an unsigned snag gives 8, which is not 520, and is skipped. With a day given, the
// record must also be open and due on an earlier calendar day: one due on that very day, or
// without a due date, is not overdue.
int DashboardFeatureProjectRow::countRecords(quint16 kinds, const std::optional<QDate> &overdueOn) const {
    const QList<quint16> &known = recordKinds.kindsOf(records);
    int count = 0;
    for (qsizetype i = 0; i < known.size(); ++i) {
        // The memo already knows whether a record is closed, which is the costly half of isOverdue.
        if ((known.at(i) & kinds) != kinds) {
            continue;
        }
        const std::optional<Instant> &due = records.at(i).dueAt;
        if (!overdueOn || (!(known.at(i) & closedKind) && due && due->calendarDate() < *overdueOn)) {
            ++count;
        }
    }
    return count;
}

// A mask can ask for a bit to be present but not absent, so the open ones are found by
// subtraction: 5 actions of which 2 are closed leave 3.
int DashboardFeatureProjectRow::openActions() const {
    return countRecords(actionOrRfiKind) - countRecords(actionOrRfiKind | closedKind);
}

// Needs no subtraction, since countRecords leaves out closed records when it is given a day.
int DashboardFeatureProjectRow::overdueActions(const QDate &today) const {
    return countRecords(actionOrRfiKind, today);
}

int DashboardFeatureProjectRow::rfiItems() const { return countRecords(rfiKind); }

int DashboardFeatureProjectRow::earlyWarnings() const { return countRecords(earlyWarningKind); }

int DashboardFeatureProjectRow::openDelays() const {
    return int(
        std::count_if(delays.cbegin(), delays.cend(), [](const reports::DelayLog &delay) { return delay.isOpen(); }));
}

// Counts updates and not risks: an update listing three risks adds one, and one holding nothing
// but spaces adds none.
int DashboardFeatureProjectRow::progressRisks() const {
    return int(std::count_if(progressUpdates.cbegin(), progressUpdates.cend(), [](const ProgressUpdate &update) {
        return !update.issuesRisks.value_or(QString()).trimmed().isEmpty();
    }));
}

int DashboardFeatureProjectRow::siteVisitRisks() const {
    return int(std::count_if(visits.cbegin(), visits.cend(), [](const SiteVisit &visit) {
        return !visit.risksIssues.value_or(QString()).trimmed().isEmpty();
    }));
}

// The two sources replace each other and are not added up: 2 meeting reports and 5 visits give 2,
// while no report and 5 visits give 5.
int DashboardFeatureProjectRow::siteReportCount() const {
    const int reportRecords = countRecords(meetingReportKind);
    return reportRecords > 0 ? reportRecords : int(visits.size());
}

int DashboardFeatureProjectRow::dailyDiaryRecords() const { return countRecords(diaryKind); }

int DashboardFeatureProjectRow::siteSurveyRecords() const { return countRecords(surveyKind); }

int DashboardFeatureProjectRow::healthSafetyRecords() const { return countRecords(healthSafetyKind); }

int DashboardFeatureProjectRow::snagItems() const { return countRecords(snagKind); }

// Client sign-off settles a snag here, not closing: one that is closed but not signed off is still
// outstanding.
int DashboardFeatureProjectRow::outstandingSnags() const {
    return countRecords(snagKind) - countRecords(snagKind | signedOffKind);
}

// Both counts leave out closed records because a day is given, so a closed snag awaiting sign-off
// is outstanding but not overdue.
int DashboardFeatureProjectRow::overdueSnags(const QDate &today) const {
    return countRecords(snagKind, today) - countRecords(snagKind | signedOffKind, today);
}

// A task ending today is not yet overdue, and neither is one without an end date or one at 100 per
// cent, however late it ended.
int DashboardFeatureProjectRow::overdueProgrammeTasks(const QDate &today) const {
    return int(std::count_if(tasks.cbegin(), tasks.cend(), [&today](const ProgrammeTask &task) {
        return task.endDate && task.progressPercentage < 100 && *task.endDate < today;
    }));
}

// Each task weighs the same, whatever its length.
int DashboardFeatureProjectRow::plannedProgress(const QDateTime &now) const {
    qint64 sum = 0;
    for (const ProgrammeTask &task : tasks) {
        sum += task.plannedProgressAsOf(now);
    }
    return roundedMean(sum, tasks.size());
}

int DashboardFeatureProjectRow::actualProgress() const {
    qint64 sum = 0;
    for (const ProgrammeTask &task : tasks) {
        sum += task.progressPercentage;
    }
    return roundedMean(sum, tasks.size());
}

// The same mean for tasks picked from anywhere, not just one row. The pointers are followed
// without a test, so none may be null and the tasks must outlive the call.
int meanPlannedProgress(const QList<const ProgrammeTask *> &tasks, const QDateTime &now) {
    qint64 sum = 0;
    for (const ProgrammeTask *task : tasks) {
        sum += task->plannedProgressAsOf(now);
    }
    return roundedMean(sum, tasks.size());
}

int meanActualProgress(const QList<const ProgrammeTask *> &tasks) {
    qint64 sum = 0;
    for (const ProgrammeTask *task : tasks) {
        sum += task->progressPercentage;
    }
    return roundedMean(sum, tasks.size());
}

namespace {

// The totals' fields in stored order, beside their keys.
constexpr std::array<int DashboardFeatureTotals::*, 23> totalsFields{&DashboardFeatureTotals::actualProgress,
                                                                     &DashboardFeatureTotals::plannedProgress,
                                                                     &DashboardFeatureTotals::liveProgrammeTasks,
                                                                     &DashboardFeatureTotals::overdueProgrammeTasks,
                                                                     &DashboardFeatureTotals::criticalProgrammeTasks,
                                                                     &DashboardFeatureTotals::openActions,
                                                                     &DashboardFeatureTotals::rfiItems,
                                                                     &DashboardFeatureTotals::overdueActions,
                                                                     &DashboardFeatureTotals::earlyWarnings,
                                                                     &DashboardFeatureTotals::openDelays,
                                                                     &DashboardFeatureTotals::progressRisks,
                                                                     &DashboardFeatureTotals::siteVisitRisks,
                                                                     &DashboardFeatureTotals::siteVisits,
                                                                     &DashboardFeatureTotals::dailyDiaryRecords,
                                                                     &DashboardFeatureTotals::siteSurveyRecords,
                                                                     &DashboardFeatureTotals::healthSafetyRecords,
                                                                     &DashboardFeatureTotals::pdfReports,
                                                                     &DashboardFeatureTotals::outstandingSnags,
                                                                     &DashboardFeatureTotals::snagItems,
                                                                     &DashboardFeatureTotals::overdueSnags,
                                                                     &DashboardFeatureTotals::defectsProjects,
                                                                     &DashboardFeatureTotals::defectsOutstandingSnags,
                                                                     &DashboardFeatureTotals::defectsOverdue};

} // namespace

// Entry i here names the field at entry i of totalsFields, so both arrays have to change together
// and in the same order. A swapped pair still compiles and stores a figure under the wrong key; a
// name left out leaves a null pointer at the end.
const std::array<const char *, 23> &DashboardFeatureTotals::keys() {
    static const std::array<const char *, 23> names{"actualProgress",
                                                    "plannedProgress",
                                                    "liveProgrammeTasks",
                                                    "overdueProgrammeTasks",
                                                    "criticalProgrammeTasks",
                                                    "openActions",
                                                    "rfiItems",
                                                    "overdueActions",
                                                    "earlyWarnings",
                                                    "openDelays",
                                                    "progressRisks",
                                                    "siteVisitRisks",
                                                    "siteVisits",
                                                    "dailyDiaryRecords",
                                                    "siteSurveyRecords",
                                                    "healthSafetyRecords",
                                                    "pdfReports",
                                                    "outstandingSnags",
                                                    "snagItems",
                                                    "overdueSnags",
                                                    "defectsProjects",
                                                    "defectsOutstandingSnags",
                                                    "defectsOverdue"};
    return names;
}

QJsonObject DashboardFeatureTotals::toJson() const {
    QJsonObject json;
    for (std::size_t i = 0; i < totalsFields.size(); ++i) {
        json.insert(QLatin1String(keys()[i]), this->*totalsFields[i]);
    }
    return json;
}

// The text is put together by hand, which works because the keys hold no quotes, backslashes or
// percent signs and the values are plain integers, so nothing needs escaping.
QString DashboardFeatureTotals::toJsonText() const {
    QStringList members;
    for (std::size_t i = 0; i < totalsFields.size(); ++i) {
        members << QStringLiteral("\"%1\":%2").arg(QLatin1String(keys()[i])).arg(this->*totalsFields[i]);
    }
    return QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}');
}

// Goes through the known keys and not through the object, so keys it does not know are ignored.
DashboardFeatureTotals DashboardFeatureTotals::fromJson(const QJsonObject &json) {
    DashboardFeatureTotals totals;
    for (std::size_t i = 0; i < totalsFields.size(); ++i) {
        const QJsonValue value = json.value(QLatin1String(keys()[i]));
        if (value.isUndefined() || value.isNull()) {
            continue;
        }
        // A number stored as a string, such as "12", is refused here and not converted.
        if (!value.isDouble()) {
            throw RowTypeError(QStringLiteral("%1 is not a number").arg(QLatin1String(keys()[i])));
        }
        totals.*totalsFields[i] = int(std::llround(value.toDouble()));
    }
    return totals;
}

// The rows are not changed after this, which is why copies of a summary can share one cache: the
// figures one copy works out hold for the others.
DashboardFeatureSummary::DashboardFeatureSummary(QList<DashboardFeatureProjectRow> rows) : m_rows(std::move(rows)) { }

// The day is the whole cache key. A later call on the same day gets the first call's figures,
// including the planned progress as of that earlier time; a call for another day works them out
// again and replaces them.
DashboardFeatureTotals DashboardFeatureSummary::figures(const QDateTime &now) const {
    const QDate today = now.date();
    // The validity test keeps a fresh cache, whose day is null, from matching an invalid `now` and
    // passing off its zeros as figures.
    if (m_cache->day.isValid() && m_cache->day == today) {
        return m_cache->figures;
    }
    // Classifying each row's records is most of the work and touches nothing but that row's own
    // memo, so the rows are classified in slices on the worker pool first.
    rows::inParallelChunks(m_rows.size(), 16, [this](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            const DashboardFeatureProjectRow &row = m_rows.at(i);
            // The result is dropped on purpose: the call fills the row's memo, which the counts
            // below then read without classifying again.
            row.recordKinds.kindsOf(row.records);
        }
    });
    DashboardFeatureTotals totals;
    // Tasks are summed over all rows and divided once, so a project weighs by its number of tasks.
    // One task at 100 in one row and three at 0 in another give 25, where a mean of the row means
    // would give 50.
    qint64 plannedSum = 0;
    qint64 actualSum = 0;
    qsizetype taskCount = 0;
    for (const DashboardFeatureProjectRow &row : m_rows) {
        totals.openActions += row.openActions();
        totals.rfiItems += row.rfiItems();
        totals.overdueActions += row.overdueActions(today);
        totals.earlyWarnings += row.earlyWarnings();
        totals.openDelays += row.openDelays();
        totals.progressRisks += row.progressRisks();
        totals.siteVisitRisks += row.siteVisitRisks();
        // Chosen row by row, so the total can mix meeting reports from some projects with site
        // visits from others.
        totals.siteVisits += row.siteReportCount();
        totals.dailyDiaryRecords += row.dailyDiaryRecords();
        totals.siteSurveyRecords += row.siteSurveyRecords();
        totals.healthSafetyRecords += row.healthSafetyRecords();
        totals.pdfReports += int(row.reports.size());
        totals.snagItems += row.snagItems();
        const int outstanding = row.outstandingSnags();
        totals.outstandingSnags += outstanding;
        totals.overdueSnags += row.overdueSnags(today);
        totals.overdueProgrammeTasks += row.overdueProgrammeTasks(today);
        taskCount += row.tasks.size();
        for (const ProgrammeTask &task : row.tasks) {
            plannedSum += task.plannedProgressAsOf(now);
            actualSum += task.progressPercentage;
            totals.liveProgrammeTasks += task.isActiveThisWeek(today) ? 1 : 0;
            totals.criticalProgrammeTasks += task.isCritical ? 1 : 0;
        }
        // The defects figures cover projects in their defects period whose workflow is not
        // completed. The last of them counts projects past their end date and not snags; a project
        // without an end date is left out of it.
        if (row.project.status == ProjectStatus::defectsPeriod &&
            row.defectsWorkflow.stage != DefectsWorkflowStage::completed) {
            totals.defectsProjects += 1;
            totals.defectsOutstandingSnags += outstanding;
            if (row.project.defectsEndDate && *row.project.defectsEndDate < today) {
                totals.defectsOverdue += 1;
            }
        }
    }
    totals.plannedProgress = roundedMean(plannedSum, taskCount);
    totals.actualProgress = roundedMean(actualSum, taskCount);
    // Stored after the totals are complete, so an exception on the way leaves the earlier cache as
    // it was.
    m_cache->day = today;
    m_cache->figures = totals;
    return totals;
}

} // namespace pellorin::dashboard
