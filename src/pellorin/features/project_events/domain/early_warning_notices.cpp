/*
 * Recognises early-warning records by searching their lower-cased texts, then turns a notice into
 * wording that a delay event can reuse. The two classifying tests build on isEarlyWarningItem,
 * which joins several fields into one search text. The composing functions split the details at
 * fixed headings, take the first section that has text, shorten it and put the reference, issue
 * time and recipient around it. Records are passed in by const reference and there is no changing
 * shared state, so the functions can be called in any order.
 */
#include "features/project_events/domain/early_warning_notices.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace pellorin::project_events {

namespace {

// The headings are listed in the order a notice is expected to hold them, because each section
// below is cut off at the headings that come later. The affects heading is used purely as such a
// boundary; its own text is not stored.
const QString subjectHeading = QStringLiteral("Subject:");
const QString descriptionHeading = QStringLiteral("Description of matter / risk:");
const QString affectsHeading = QStringLiteral("This matter may affect:");
const QString impactHeading = QStringLiteral("Potential impact:");
const QString mitigationHeading = QStringLiteral("Proposed mitigation / action required:");

// The search text is lower-cased and then compared with case, so a marker added here must be lower
// case or it can't match.
const std::array<QLatin1String, 8> earlyWarningMarkers{QLatin1String("early warning"),
                                                       QLatin1String("potential event"),
                                                       QLatin1String("potential-event"),
                                                       QLatin1String("potential_contract_event"),
                                                       QLatin1String("potential-contract-event"),
                                                       QLatin1String("early-warning"),
                                                       QLatin1String("early_warning"),
                                                       QLatin1String("ewn")};

const std::array<QLatin1String, 3> issuedMarkers{QLatin1String("formal early warning notice issued"),
                                                 QLatin1String("early warning notice issued"),
                                                 QLatin1String("ew-issued")};

void appendPresent(QStringList &parts, const std::optional<QString> &value) {
    if (value) {
        parts << *value;
    }
}

// The same instant is shown in the time zone of the machine, whatever zone the record stores:
// 10:00 UTC reads 11:00 on a machine one hour ahead. An invalid time gives an empty text.
QString raisedText(const ProjectActionItem &record) {
    return record.raisedAt.toUtc().toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

} // namespace

bool isEarlyWarningItem(const ProjectActionItem &record) {
    QStringList parts{record.category};
    appendPresent(parts, record.reference);
    parts << record.source << record.title;
    appendPresent(parts, record.details);
    parts << record.tags;
    // Fields are joined with one space, so a two-word marker can also match across the end of one
    // field and the start of the next. Absent optional fields add no part.
    const QString haystack = parts.join(u' ').toLower();
    for (const QLatin1String marker : earlyWarningMarkers) {
        if (haystack.contains(marker)) {
            return true;
        }
    }
    // A short reference such as "EW-7" holds none of the markers, so it needs this test of its
    // own. It looks at the start of the reference, since "ew" turns up inside many ordinary words.
    return record.displayReference().toLower().startsWith(u"ew");
}

bool isEarlyWarningCandidateActionItem(const ProjectActionItem &record) {
    // The category must equal the phrase once trimmed: "Delay Risk " passes, while a longer
    // category that merely contains it does not.
    return isEarlyWarningItem(record) || record.category.trimmed().toLower() == u"delay risk";
}

bool isIssuedEarlyWarningNotice(const ProjectActionItem &record) {
    if (!isEarlyWarningItem(record)) {
        return false;
    }
    // From here the first test that succeeds decides. The source is compared as a whole, the
    // status by substring, and the remaining texts by the issued phrases.
    if (record.source.trimmed().toLower() == u"potential event record") {
        return true;
    }
    if (record.status.contains(u"issued", Qt::CaseInsensitive)) {
        return true;
    }
    // Title, category and reference are left out of this search, unlike in isEarlyWarningItem, so
    // an issued phrase found in the title alone does not count.
    QStringList parts{record.source};
    appendPresent(parts, record.evidenceNote);
    appendPresent(parts, record.details);
    parts << record.tags;
    const QString haystack = parts.join(u' ').toLower();
    for (const QLatin1String marker : issuedMarkers) {
        if (haystack.contains(marker)) {
            return true;
        }
    }
    return false;
}

QString noticeRecipientLine(const std::optional<QString> &text) {
    // This check also makes the later dereference of the optional valid.
    if (!hasText(text)) {
        return QString();
    }
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]+"));
    for (const QString &line : text->split(lineBreaks)) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty()) {
            return trimmed;
        }
    }
    return QString();
}

QString earlyWarningRecipient(const ProjectActionItem &record) {
    const QString line = noticeRecipientLine(record.ownerName);
    return line.isEmpty() ? QStringLiteral("Contract Administrator") : line;
}

QString noticeSection(const QString &text, const QString &heading, const QStringList &nextHeadings) {
    const qsizetype at = text.indexOf(heading);
    if (at < 0) {
        return QString();
    }
    const qsizetype start = at + heading.size();
    qsizetype end = text.size();
    // The nearest following heading wins, whatever its place in the list, and one that isn't found
    // leaves the end alone. With "Subject: Roof leak Description of matter / risk: Water", the
    // start is 8 and the end is 19, which leaves "Roof leak".
    for (const QString &next : nextHeadings) {
        const qsizetype found = text.indexOf(next, start);
        if (found >= 0 && found < end) {
            end = found;
        }
    }
    return text.mid(start, end - start).trimmed();
}

EarlyWarningNoticeSections earlyWarningNoticeSectionsFromText(const QString &text, int depth) {
    EarlyWarningNoticeSections sections;
    sections.subject =
        noticeSection(text, subjectHeading, {descriptionHeading, affectsHeading, impactHeading, mitigationHeading});
    sections.description = noticeSection(text, descriptionHeading, {affectsHeading, impactHeading, mitigationHeading});
    sections.potentialImpact = noticeSection(text, impactHeading, {mitigationHeading});
    sections.mitigation = noticeSection(text, mitigationHeading, {});
    // The result for the quoted notice replaces the outer sections completely, subject included.
    // Depth runs through 0, 1 and 2, so there are at most three passes however deeply notices are
    // nested.
    if (depth < 2 && sections.description.contains(descriptionHeading)) {
        return earlyWarningNoticeSectionsFromText(sections.description, depth + 1);
    }
    return sections;
}

EarlyWarningNoticeSections earlyWarningNoticeSections(const ProjectActionItem &record) {
    return earlyWarningNoticeSectionsFromText(record.details.value_or(QString()));
}

QString cleanNoticeParagraph(const QString &text) { return text.simplified(); }

QString briefNoticeText(const QString &text) {
    const QString clean = cleanNoticeParagraph(text);
    constexpr qsizetype limit = 260;
    constexpr qsizetype earliestCut = 80;
    if (clean.size() <= limit) {
        return clean;
    }
    QString cut = clean.left(limit);
    // The cut may fall right after a word; removing the space keeps the dots attached to that
    // word.
    while (!cut.isEmpty() && cut.back().isSpace()) {
        cut.chop(1);
    }
    qsizetype sentenceEnd = -1;
    for (const QChar end : {u'.', u'!', u'?'}) {
        sentenceEnd = std::max(sentenceEnd, cut.lastIndexOf(end));
    }
    // The last stop, exclamation or question mark counts whatever follows it. One at index 120
    // gives 121 characters; if the last is at index 40, the text would be too short, so the word
    // cut below applies.
    if (sentenceEnd >= earliestCut) {
        return cut.left(sentenceEnd + 1);
    }
    // A last space at index 255 leaves 255 characters plus three dots. Without a space late
    // enough, the word is split, and the result has at most 263 characters.
    const qsizetype space = cut.lastIndexOf(u' ');
    if (space >= earliestCut) {
        cut = cut.left(space);
    }
    return cut + QStringLiteral("...");
}

QString earlyWarningDelayCause(const ProjectActionItem &record) {
    const EarlyWarningNoticeSections sections = earlyWarningNoticeSections(record);
    // The description is preferred, then the subject, then the record title; the stock sentence
    // appears when all three are blank.
    const QString matter = firstText({sections.description, sections.subject, record.title},
                                     QStringLiteral("Delay event arising from issued Early Warning Notice."));
    return QStringLiteral("EWN ") + record.displayReference() + QStringLiteral(" was issued on ") + raisedText(record) +
           QStringLiteral(" to ") + earlyWarningRecipient(record) +
           QStringLiteral(". It notified the following matter: ") + briefNoticeText(matter);
}

QString earlyWarningAffectedActivity(const ProjectActionItem &record) {
    const QString linked = record.linkedProgrammeActivity.value_or(QString()).trimmed();
    // The phrase "potential programme impact" is treated like a blank link, in any letter case, so
    // the title is used to name the activity.
    if (!linked.isEmpty() && linked.toLower() != u"potential programme impact") {
        return linked;
    }
    return record.title + QStringLiteral(" - affected works / programme sequence");
}

// The fixed wording holds none of the phrases isLegacyEwnEvidenceDump looks for, so by itself it
// does not make eotSupportingEvidenceText replace the summary.
QString earlyWarningEvidenceSummary(const ProjectActionItem &record) {
    return QStringLiteral("EWN ") + record.displayReference() + QStringLiteral(", issued ") + raisedText(record) +
           QStringLiteral(" to ") + earlyWarningRecipient(record) +
           QStringLiteral(", is relied upon as the background notice.\n") +
           QStringLiteral("The EOT claim should be supported by the EWN and the current records proving the assessed "
                          "delay and any financial impact.");
}

bool hasText(const std::optional<QString> &value) { return value && !value->trimmed().isEmpty(); }

// Line breaks inside a value are kept, so one value may fill several lines. The fallback is
// returned as given, without trimming.
QString joinNonEmpty(const QStringList &values, const QString &fallback) {
    QStringList kept;
    for (const QString &value : values) {
        const QString trimmed = value.trimmed();
        if (!trimmed.isEmpty()) {
            kept << trimmed;
        }
    }
    return kept.isEmpty() ? fallback : kept.join(u'\n');
}

QString firstText(const QStringList &values, const QString &fallback) {
    for (const QString &value : values) {
        const QString trimmed = value.trimmed();
        if (!trimmed.isEmpty()) {
            return trimmed;
        }
    }
    return fallback;
}

} // namespace pellorin::project_events
