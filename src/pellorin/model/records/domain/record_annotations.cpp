/*
 * Keeps one note per photo inside a single free text, records site responses on a copy of a
 * record, and sorts records for site lists and sign-off. Reading a photo note parses the text into
 * a lead and numbered sections; changing one parses, alters the sections and builds the whole text
 * again. The remaining functions leave the record they are given unchanged and rely on its tags,
 * source, category and status.
 */
#include "model/records/domain/record_annotations.h"

#include "model/records/domain/site_snag_record.h"

#include <QRegularExpression>

#include <algorithm>
#include <utility>
#include <vector>

namespace pellorin {

namespace {

// Numbers are unique within the list, which parsePhotoNotes() and setPhotoNoteForIndex() ensure by
// calling find() before they append.
struct PhotoNoteSections {
    QString lead;
    std::vector<std::pair<qint64, QString>> notes; // in order of first appearance

    std::vector<std::pair<qint64, QString>>::iterator find(qint64 number) {
        return std::find_if(notes.begin(), notes.end(), [number](const auto &note) { return note.first == number; });
    }
};

// Labels are matched in any case and anywhere, not just at the start of a line. "Door frame. Photo
// 1: crack photo 2: stain" gives the lead "Door frame." and the notes 1 "crack" and 2 "stain".
PhotoNoteSections parsePhotoNotes(const QString &text) {
    static const QRegularExpression label(QStringLiteral("photo\\s+(\\d+)\\s*:\\s*"),
                                          QRegularExpression::CaseInsensitiveOption);
    PhotoNoteSections sections;
    std::vector<QRegularExpressionMatch> labels;
    auto matches = label.globalMatch(text);
    while (matches.hasNext()) {
        labels.push_back(matches.next());
    }
    if (labels.empty()) {
        // The text is kept whole here, as photoNoteForIndex() compares the lead with its input to
        // recognise a note without labels.
        sections.lead = text;
        return sections;
    }
    for (size_t i = 0; i < labels.size(); ++i) {
        bool fits = false;
        const qint64 number = labels[i].captured(1).toLongLong(&fits);
        if (!fits) {
            continue;
        }
        const qsizetype from = labels[i].capturedEnd();
        // A section runs up to the next label, or to the end of the text for the last one, so a
        // note may span several lines.
        const qsizetype to = i + 1 < labels.size() ? labels[i + 1].capturedStart() : text.size();
        const QString note = text.mid(from, to - from).trimmed();
        if (auto it = sections.find(number); it != sections.notes.end()) {
            // When a number is repeated the last text wins but keeps the first position.
            it->second = note;
        } else {
            sections.notes.emplace_back(number, note);
        }
    }
    sections.lead = text.left(labels.front().capturedStart()).trimmed();
    return sections;
}

// Puts each section on its own line with a uniform label, so "PHOTO 1 : crack" comes back as
// "Photo 1: crack" even when another photo was edited. Blank notes lose their label.
QString buildPhotoNotes(const PhotoNoteSections &sections) {
    QStringList lines;
    if (!sections.lead.trimmed().isEmpty()) {
        lines.append(sections.lead.trimmed());
    }
    for (const auto &[number, note] : sections.notes) {
        if (!note.trimmed().isEmpty()) {
            // The note is filled in last, so a "%1" typed by the user stays as it is.
            lines.append(QStringLiteral("Photo %1: %2").arg(number).arg(note.trimmed()));
        }
    }
    return lines.join(u'\n');
}

QString lowerTrimmed(const QString &text) { return text.trimmed().toLower(); }

} // namespace

QString photoNoteForIndex(const std::optional<QString> &evidenceNote, qint64 photoNumber, bool fallbackToWholeText) {
    const QString text = evidenceNote.value_or(QString()).trimmed();
    if (text.isEmpty()) {
        return QString();
    }
    PhotoNoteSections sections = parsePhotoNotes(text);
    if (auto it = sections.find(photoNumber); it != sections.notes.end()) {
        return it->second;
    }
    // Old style text without labels can stand for any photo if the caller wishes. The lead is
    // compared as well because a label whose number does not fit qint64 leaves the notes empty
    // although the text has a label.
    if (fallbackToWholeText && sections.notes.empty() && sections.lead == text) {
        return text;
    }
    return QString();
}

QString setPhotoNoteForIndex(const std::optional<QString> &evidenceNote, qint64 photoNumber, const QString &text) {
    PhotoNoteSections sections = parsePhotoNotes(evidenceNote.value_or(QString()).trimmed());
    const QString note = text.trimmed();
    auto it = sections.find(photoNumber);
    // Blank text deletes the note, the same result as removePhotoNoteForIndex().
    if (note.isEmpty()) {
        if (it != sections.notes.end()) {
            sections.notes.erase(it);
        }
    } else if (it != sections.notes.end()) {
        it->second = note;
    } else {
        // A new note goes to the end and is not sorted in: with notes for 1 and 3, adding 2 gives
        // the order 1, 3, 2.
        sections.notes.emplace_back(photoNumber, note);
    }
    return buildPhotoNotes(sections);
}

QString removePhotoNoteForIndex(const std::optional<QString> &evidenceNote, qint64 photoNumber) {
    PhotoNoteSections sections = parsePhotoNotes(evidenceNote.value_or(QString()).trimmed());
    if (auto it = sections.find(photoNumber); it != sections.notes.end()) {
        // Later photos keep their numbers; nothing moves up to fill the gap.
        sections.notes.erase(it);
    }
    return buildPhotoNotes(sections);
}

ProjectActionItem recordSiteActionResponse(const QString &comment, const ProjectActionItem &record,
                                           const Instant &respondedAt, const std::optional<QString> &responder,
                                           const QString &status) {
    const QString lowered = lowerTrimmed(status);
    // Decides only whether `closedAt` is set. isClosed() goes by its own list of status texts.
    const bool closing = lowered == QLatin1String("approved") || lowered == QLatin1String("rejected") ||
                         lowered == QLatin1String("closed") || lowered == QLatin1String("no action required");
    const QString trimmedComment = comment.trimmed();
    QCborMap entry;
    entry.insert(QStringLiteral("type"), QStringLiteral("contractor"));
    entry.insert(QStringLiteral("status"), status);
    entry.insert(QStringLiteral("comment"), trimmedComment.isEmpty()
                                                ? QStringLiteral("Status updated on site to %1.").arg(status)
                                                : trimmedComment);
    entry.insert(QStringLiteral("responder"), responder ? QCborValue(*responder) : QCborValue(nullptr));
    entry.insert(QStringLiteral("created_at"), respondedAt.toIsoText());
    entry.insert(QStringLiteral("source"), QStringLiteral("Mobile site update"));
    entry.insert(QStringLiteral("channel"), QStringLiteral("Site update"));

    // The copy has to be made before `updatedAt` is set below, so that it keeps the time the edit
    // started from.
    ProjectActionItem updated = record.editedCopy();
    updated.status = status;
    // The first closing time survives further closing statuses: closed on the 3rd and rejected on
    // the 5th stays the 3rd. Any other status clears it, so a reopened record carries no closing
    // time.
    updated.closedAt = closing ? std::optional<Instant>(record.closedAt.value_or(respondedAt)) : std::nullopt;
    updated.clientJournal.append(entry);
    updated.updatedAt = respondedAt;
    return updated;
}

// One of the three signs is enough, so a record stays recognisable when its tag was removed but
// its source or category remains.
bool isAutomaticProgrammeHistory(const ProjectActionItem &record) {
    for (const QString &tag : record.tags) {
        if (lowerTrimmed(tag) == QLatin1String("programme-update")) {
            return true;
        }
    }
    return lowerTrimmed(record.source) == QLatin1String("mobile programme update") ||
           lowerTrimmed(record.category) == QLatin1String("programme update");
}

QList<ProjectActionItem> recordsForSiteNotes(const QList<ProjectActionItem> &records) {
    QList<ProjectActionItem> out;
    for (const ProjectActionItem &record : records) {
        if (!isAutomaticProgrammeHistory(record)) {
            out.append(record);
        }
    }
    return out;
}

bool snagReadyForSignOff(const ProjectActionItem &record, bool hasCompletionPhotos) {
    // Needed beside isClosed(), which is also true when the client status is "signed off" and so
    // cannot tell finished work from work already accepted.
    if (records::mobileSnagClientSignedOff(record)) {
        return false;
    }
    return record.isClosed() && hasCompletionPhotos;
}

} // namespace pellorin
