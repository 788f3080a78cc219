/*
 * Sorts records into kinds from their tags and category, and reads the extra values that some
 * kinds keep in tags or journal entries. The single-kind tests mostly accept either a tag or a
 * category, and the register kind is built on four of them before it falls back to the category's
 * wording. Scores and coordinates come from loosely typed values, so their readers accept numbers
 * as well as number texts and return none for what they can't read. The survey details in turn
 * feed the key that groups items into a report.
 */
#include "model/records/domain/record_kinds.h"

#include "model/records/domain/record_text.h"

#include <algorithm>
#include <array>
#include <utility>
#include <cmath>

namespace pellorin::records {

namespace {

// The category in lower case equals `lowered` (compared without building the lower-case copy).
bool categoryIs(const ProjectActionItem &record, QLatin1StringView lowered) {
    return record.category.size() == lowered.size() && record.category.compare(lowered, Qt::CaseInsensitive) == 0;
}

std::optional<double> numberOf(const QCborValue &value) {
    if (value.isInteger()) {
        return double(value.toInteger());
    }
    if (value.isDouble()) {
        return value.toDouble();
    }
    if (value.isString()) {
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(number)) {
            return number;
        }
    }
    return std::nullopt;
}

} // namespace

bool hasTag(const ProjectActionItem &record, const QString &tag) { return record.tags.contains(tag); }

bool isSnagItem(const ProjectActionItem &record) {
    return hasTag(record, QStringLiteral("snag-list")) || categoryIs(record, QLatin1StringView("snag"));
}

bool isSnagDrawingItem(const ProjectActionItem &record) {
    return hasTag(record, QStringLiteral("project-drawing")) || hasTag(record, QStringLiteral("snag-drawing")) ||
           categoryIs(record, QLatin1StringView("project drawing")) ||
           categoryIs(record, QLatin1StringView("snag drawing"));
}

bool isSiteSurveyItem(const ProjectActionItem &record) {
    return hasTag(record, QStringLiteral("site-survey")) || categoryIs(record, QLatin1StringView("site survey"));
}

bool isSiteSurveyDrawingItem(const ProjectActionItem &record) {
    return hasTag(record, QStringLiteral("site-survey-drawing")) ||
           categoryIs(record, QLatin1StringView("site survey drawing"));
}

bool isDailyDiaryItem(const ProjectActionItem &record) {
    return hasTag(record, QStringLiteral("daily-site-diary")) ||
           categoryIs(record, QLatin1StringView("daily site diary"));
}

bool isDrawingItem(const ProjectActionItem &record) {
    return isSnagDrawingItem(record) || isSiteSurveyDrawingItem(record);
}

bool isSiteReportItem(const ProjectActionItem &record) {
    return hasTag(record, QStringLiteral("site-report")) ||
           categoryIs(record, QLatin1StringView("site meeting report"));
}

bool isPhotoLogItem(const ProjectActionItem &record) {
    if (record.photoUrls.isEmpty() || isSnagDrawingItem(record) || isSiteSurveyItem(record) ||
        isSiteSurveyDrawingItem(record)) {
        return false;
    }
    // The category is trimmed here, unlike in `isSnagDrawingItem`, so "Project drawing " with a
    // trailing space is still kept out of the photo log.
    return record.category.trimmed().toLower() != QLatin1String("project drawing") &&
           !hasTag(record, QStringLiteral("project-drawing"));
}

bool isRfiSubmission(const ProjectActionItem &record) {
    QStringList parts{record.category};
    if (record.reference) {
        parts.append(*record.reference);
    }
    parts.append(record.source);
    parts.append(record.title);
    parts.append(record.tags);
    // The spaces between the parts stop "rfi" from forming across two fields, such as a source
    // that ends in "r" before a title that starts with "fi".
    if (parts.join(QLatin1Char(' ')).contains(QLatin1String("rfi"), Qt::CaseInsensitive)) {
        return true;
    }
    return record.displayReference().startsWith(QLatin1String("rfi"), Qt::CaseInsensitive);
}

namespace {

// Each kind read by its category's words, with those words.
constexpr std::array<std::pair<RecordKind, QLatin1StringView>, 9> categoryKinds{{
    {RecordKind::siteNote, QLatin1StringView("Site note")},
    {RecordKind::rfi, QLatin1StringView("RFI")},
    {RecordKind::action, QLatin1StringView("Action")},
    {RecordKind::healthSafety, QLatin1StringView("H&S")},
    {RecordKind::variation, QLatin1StringView("Variation")},
    {RecordKind::earlyWarning, QLatin1StringView("Early warning")},
    {RecordKind::snag, QLatin1StringView("Snag")},
    {RecordKind::siteSurvey, QLatin1StringView("Site survey")},
    {RecordKind::photoEvidence, QLatin1StringView("Photo evidence")},
}};

} // namespace

// The order of the tests decides when a record fits several kinds: one tagged "snag-list" with
// category "RFI" is a snag.
RecordKind recordKindOf(const ProjectActionItem &record) {
    if (isSnagItem(record)) {
        return RecordKind::snag;
    }
    if (isSiteSurveyItem(record)) {
        return RecordKind::siteSurvey;
    }
    if (isDailyDiaryItem(record)) {
        return RecordKind::dailyDiary;
    }
    if (isSiteReportItem(record)) {
        return RecordKind::siteReport;
    }
    // This comparison heeds letter case, unlike the tests above: category "SNAG" has already
    // become a snag there, but "rfi" ends as `other`.
    for (const auto &[kind, word] : categoryKinds) {
        if (record.category == word) {
            return kind;
        }
    }
    return RecordKind::other;
}

// The diary and the site report have no row in `categoryKinds`, so they get their words here. For
// kinds in the table its spelling replaces the stored one: category "snag" gives "Snag".
QString recordKindText(const ProjectActionItem &record) {
    const RecordKind kind = recordKindOf(record);
    if (kind == RecordKind::dailyDiary) {
        return QStringLiteral("Daily site diary");
    }
    if (kind == RecordKind::siteReport) {
        return QStringLiteral("Site meeting report");
    }
    for (const auto &[known, word] : categoryKinds) {
        if (known == kind) {
            return QString(word);
        }
    }
    return record.category;
}

QStringList creationIdsOf(const ProjectActionItem &record) {
    static const QString prefix = QStringLiteral("offline-write:create:");
    QStringList ids;
    for (const QString &tag : record.tags) {
        // The size check drops a tag that is just the prefix, so no empty id is returned. Ids keep
        // the order of the tags.
        if (tag.startsWith(prefix) && tag.size() > prefix.size()) {
            ids.append(tag.mid(prefix.size()));
        }
    }
    return ids;
}

std::optional<qint64> healthSafetyScore(const ProjectActionItem &record) {
    // When the last entry has no readable score the result is none; earlier entries are not
    // searched.
    const std::optional<QCborMap> entry = lastJournalEntry(record, QStringLiteral("health-safety-meta"));
    if (!entry) {
        return std::nullopt;
    }
    const QCborValue score = entry->value(QStringLiteral("score"));
    if (score.isInteger()) {
        return score.toInteger();
    }
    if (score.isDouble()) {
        const double value = score.toDouble();
        // Rounding NaN or an infinity to an integer has no defined result, so these leave first.
        // Halves round away from zero: 2.5 gives 3.
        if (!std::isfinite(value)) {
            return std::nullopt;
        }
        return qint64(std::llround(value));
    }
    if (score.isString()) {
        bool ok = false;
        // Only whole-number text passes: "12" gives 12 and "12.5" gives none, though the number
        // 12.5 gives 13.
        const qint64 value = score.toString().trimmed().toLongLong(&ok);
        if (ok) {
            return value;
        }
    }
    return std::nullopt;
}

Instant dateWithCurrentTime(const QDate &date, const Instant &now) {
    const QTime time = now.toUtc().toLocalTime().time();
    // Whole seconds come from this local date and time; the fraction of a second is added
    // separately below.
    const QDateTime local(date, QTime(time.hour(), time.minute(), time.second()));
    // The remainder is negative for times before 1970, so it is shifted into 0..999999: -1 becomes
    // 999999 instead of pulling the result back.
    const qint64 microsOfSecond = ((now.utcMicroseconds() % 1000000) + 1000000) % 1000000;
    return Instant::fromWritten(QString(), local.toSecsSinceEpoch() * 1000000 + microsOfSecond, false, date);
}

std::optional<QPointF> offsetFromXY(const QCborValue &x, const QCborValue &y) {
    const std::optional<double> px = numberOf(x);
    const std::optional<double> py = numberOf(y);
    if (!px || !py) {
        return std::nullopt;
    }
    // Values outside the range move to the nearest edge rather than being refused: 1.2 and "0.4"
    // give the point (1, 0.4).
    return QPointF(std::clamp(*px, 0.0, 1.0), std::clamp(*py, 0.0, 1.0));
}

SiteSurveyMeta siteSurveyMetaForAction(const ProjectActionItem &record) {
    SiteSurveyMeta meta;
    const std::optional<QCborMap> entry = lastJournalEntry(record, QStringLiteral("site-survey-meta"));
    // Without the entry the fields all stay none, so callers need no separate check for its
    // presence.
    if (!entry) {
        return meta;
    }
    meta.reportTitle = journalEntryText(*entry, QStringLiteral("report_title"));
    meta.reportDate = dateOnlyFromValue(entry->value(QStringLiteral("report_date")));
    meta.dimensions = journalEntryText(*entry, QStringLiteral("dimensions"));
    meta.drawingId = journalEntryText(*entry, QStringLiteral("drawing_id"));
    meta.drawingTitle = journalEntryText(*entry, QStringLiteral("drawing_title"));
    meta.location =
        offsetFromXY(entry->value(QStringLiteral("location_x")), entry->value(QStringLiteral("location_y")));
    meta.planImage = journalEntryText(*entry, QStringLiteral("plan_image"));
    meta.planMarker =
        offsetFromXY(entry->value(QStringLiteral("plan_marker_x")), entry->value(QStringLiteral("plan_marker_y")));
    meta.sketchImage = journalEntryText(*entry, QStringLiteral("sketch_image"));
    return meta;
}

// A report date of 3 February 2026 makes the key start with "2026-02-03-". Items with the same
// date and title slug share a key and so belong to one report.
QString siteSurveyReportKeyFor(const ProjectActionItem &record) {
    const SiteSurveyMeta meta = siteSurveyMetaForAction(record);
    const QDate date = meta.reportDate.value_or(record.raisedAt.calendarDate());
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('-') +
           slug(meta.reportTitle.value_or(QStringLiteral("Site Survey")));
}

// `kept` and `rebuilt` must be different objects, since the journal of `rebuilt` is cleared before
// that of `kept` is copied. A new `metaType` entry has to be appended after this call, or the
// clearing discards it.
void keepSiteEditorFields(const ProjectActionItem &kept, ProjectActionItem &rebuilt, const QString &metaType) {
    rebuilt.clientComment = kept.clientComment;
    rebuilt.clientResponder = kept.clientResponder;
    rebuilt.clientSignature = kept.clientSignature;
    rebuilt.clientRespondedAt = kept.clientRespondedAt;
    rebuilt.clientSubmissionReviewedAt = kept.clientSubmissionReviewedAt;
    rebuilt.clientJournal.clear();
    for (const QCborMap &entry : kept.clientJournal) {
        const QCborValue type = entry.value(QStringLiteral("type"));
        // The type must match exactly, letter case included; an entry whose type is missing or not
        // text is kept.
        if (!(type.isString() && type.toString() == metaType)) {
            rebuilt.clientJournal.append(entry);
        }
    }
    rebuilt.baseUpdatedAt = kept.baseTime();
    rebuilt.baseFieldHashes = kept.baseFieldHashes;
}

} // namespace pellorin::records
