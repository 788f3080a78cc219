/*
 * Turns project action records into the wording, tones, groupings, page splits and image bytes
 * that a printed report needs; it holds no page drawing of its own. A caller first numbers its
 * ordered records with reportNumberMap, then hands that map to the reference, card and plan key
 * builders so that an item carries one number throughout the report. The current day is passed in
 * as well, so lateness is judged against the same date in each section. Diary printing runs as a
 * chain: diaryDays groups and sorts the records, and its result feeds the page, heading and date
 * range functions. The functions share no changing state, only constant tables, patterns and
 * locales built on first use.
 */
#include "model/records/domain/record_pdf_rules.h"

#include "core/values/date_forms.h"
#include "core/values/json_value_text.h"
#include "model/records/domain/daily_diary.h"
#include "model/records/domain/inline_images.h"
#include "model/records/domain/record_client_status.h"
#include "model/records/domain/record_journal.h"
#include "model/records/domain/record_kinds.h"
#include "model/records/domain/record_register.h"
#include "model/records/domain/snag_meta.h"

#include <QCborValue>
#include <QDateTime>
#include <QImage>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace pellorin::recordpdf {

namespace {

// An absent value and one of nothing but spaces both come back as an empty string, so callers need
// a single isEmpty test. A non-empty result also proves that the optional holds a value, which
// later code relies on when it dereferences the field.
QString pdfTrimmedOr(const std::optional<QString> &text) { return text ? text->trimmed() : QString(); }

// Printed times and diary days follow the time zone of the machine that makes the report, so the
// same instant can print differently on two machines.
QDateTime pdfLocalTime(const Instant &instant) { return instant.toUtc().toLocalTime(); }

// The directly linked reference wins over the drawing named in the survey or snag metadata. The
// result may be a drawing's id or its display reference, and groupsByDrawing accepts either.
QString drawingKeyOf(const ProjectActionItem &record, bool surveyMeta) {
    const QString linked = pdfTrimmedOr(record.linkedCommercialReference);
    if (!linked.isEmpty()) {
        return linked;
    }
    if (surveyMeta) {
        return pdfTrimmedOr(records::siteSurveyMetaForAction(record).drawingId);
    }
    return pdfTrimmedOr(records::snagMetaForAction(record).drawingId);
}

// Groups appear in the order of their first snag after sorting, not by key. With snags 3 in area
// A, 1 in area B and 2 in area A, the result is B holding 1, then A holding 2 and 3.
QList<RecordGroup> groupsSortedByNumber(const QList<ProjectActionItem> &snags,
                                        const std::function<QString(const ProjectActionItem &)> &keyOf) {
    QList<ProjectActionItem> sorted = snags;
    std::stable_sort(sorted.begin(), sorted.end(), records::snagNumberSortsBefore);
    QList<RecordGroup> groups;
    // Holds positions rather than pointers, because appending a group may move the list's storage.
    QHash<QString, qsizetype> index;
    for (const ProjectActionItem &snag : sorted) {
        const QString key = keyOf(snag);
        auto found = index.constFind(key);
        if (found == index.cend()) {
            found = index.insert(key, groups.size());
            groups.append(RecordGroup{key, std::nullopt, {}});
        }
        groups[*found].records.append(snag);
    }
    return groups;
}

} // namespace

// Drops the project name from the front of the address so a heading that shows both does not
// repeat it. For project "Mill House", the address "Mill House - 4 Low Road" gives "4 Low Road".
// An address that is blank, or holds only the name, gives the not recorded text.
QString headingSiteAddress(const Project &project) {
    const QString none = QStringLiteral("Site address not recorded");
    const QString address = pdfTrimmedOr(project.siteAddress);
    if (address.isEmpty()) {
        return none;
    }
    const QString name = project.projectName.trimmed();
    if (name.isEmpty() || !address.startsWith(name, Qt::CaseInsensitive)) {
        return address;
    }
    // Anchored at the start, so just one separator after the name goes; hyphens and commas further
    // into the address stay.
    static const QRegularExpression separator(QStringLiteral("^\\s*[-,|/]\\s*"));
    QString rest = address.mid(name.size());
    rest.remove(separator);
    rest = rest.trimmed();
    return rest.isEmpty() ? none : rest;
}

// The finishing words are tested before "open", so a status holding both reads as success. A text
// with none of these words, an empty one included, is a warning.
StatusTone documentStatusTone(const QString &status) {
    const QString lower = status.toLower();
    if (lower.contains(QLatin1String("closed")) || lower.contains(QLatin1String("complete")) ||
        lower.contains(QLatin1String("no action"))) {
        return StatusTone::Success;
    }
    return lower.contains(QLatin1String("open")) ? StatusTone::Danger : StatusTone::Warning;
}

// The lookup is exact, so a category with other letter case or stray spaces takes the Indigo
// fallback, as an unlisted one does.
SeriesHue documentCategoryHue(const QString &category) {
    static const QHash<QString, SeriesHue> hues{
        {QStringLiteral("RFI"), SeriesHue::Sky},          {QStringLiteral("Client decision"), SeriesHue::Amber},
        {QStringLiteral("Delay risk"), SeriesHue::Red},   {QStringLiteral("Variation"), SeriesHue::Teal},
        {QStringLiteral("Weather"), SeriesHue::Ocean},    {QStringLiteral("Photo evidence"), SeriesHue::Purple},
        {QStringLiteral("Site survey"), SeriesHue::Teal}, {QStringLiteral("Site survey drawing"), SeriesHue::Teal},
        {QStringLiteral("H&S"), SeriesHue::Pink},         {QStringLiteral("Site note"), SeriesHue::Green}};
    return hues.value(category, SeriesHue::Indigo);
}

// Reduces free priority text to the three words the report prints. High and critical count as red,
// while blank or unrecognised text becomes Amber, so callers never receive an empty rating.
QString normalisedRag(const QString &priority) {
    const QString p = priority.trimmed().toLower();
    if (p == QLatin1String("green")) {
        return QStringLiteral("Green");
    }
    if (p == QLatin1String("red") || p == QLatin1String("high") || p == QLatin1String("critical")) {
        return QStringLiteral("Red");
    }
    return QStringLiteral("Amber");
}

// Goes through normalisedRag so the colour and the printed word cannot disagree.
StatusTone documentRagTone(const QString &priority) {
    const QString rag = normalisedRag(priority);
    return rag == QLatin1String("Green") ? StatusTone::Success
           : rag == QLatin1String("Red") ? StatusTone::Danger
                                         : StatusTone::Warning;
}

// Checks each occurrence of the agreeing words and lets a negated one override the rest. "Agreed,
// later disagreed" first sets accepted, then finds "agreed" after "dis" and returns Danger.
// Stopping at the first match would have reported success.
StatusTone clientStatusTone(const QString &clientStatus) {
    const QString lower = clientStatus.toLower();
    bool accepted = false;
    for (const QLatin1String word : {QLatin1String("approved"), QLatin1String("agreed"), QLatin1String("noted")}) {
        for (qsizetype at = lower.indexOf(word); at >= 0; at = lower.indexOf(word, at + 1)) {
            // The text just before the match decides its sense. "not " includes its space because
            // it is a separate word, while the other three are prefixes joined to the word.
            const QStringView before = QStringView(lower).left(at);
            if (before.endsWith(QLatin1String("not ")) || before.endsWith(QLatin1String("dis")) ||
                before.endsWith(QLatin1String("un")) || before.endsWith(QLatin1String("non"))) {
                // "Not agreed", "Disagreed", "Unapproved": a client refusing is never printed as agreement.
                return StatusTone::Danger;
            }
            accepted = true;
        }
    }
    if (accepted) {
        return StatusTone::Success;
    }
    // Reached only when no agreeing word was found. Text that shows neither agreement nor refusal,
    // such as "Awaiting reply", stays a warning.
    return lower.contains(QLatin1String("reject")) || lower.contains(QLatin1String("dispute")) ? StatusTone::Danger
                                                                                               : StatusTone::Warning;
}

// The order of the tests sets the priority. A signed off snag is never shown as overdue, and a
// late snag is shown as overdue even when it is also ready for sign-off.
SnagState snagState(const ProjectActionItem &snag, const QDate &today) {
    if (records::parseRecordClientStatus(snag.clientStatus) == records::RecordClientStatus::signedOff) {
        return SnagState::SignedOff;
    }
    if (snag.isOverdue(today)) {
        return SnagState::Overdue;
    }
    if (records::desktopSnagReadyForSignOff(snag)) {
        return SnagState::ReadyForSignOff;
    }
    return SnagState::Open;
}

// There is no default case, so a compiler that checks enum switches can point out a newly added
// state that lacks a tone.
StatusTone snagStateTone(SnagState state) {
    switch (state) {
    case SnagState::SignedOff: return StatusTone::Success;
    case SnagState::Overdue: return StatusTone::Danger;
    case SnagState::ReadyForSignOff: return StatusTone::Info;
    case SnagState::Open: break;
    }
    return StatusTone::Warning;
}

// The client's own answer comes before any state worked out from dates, so a rejected snag that is
// also late reads "Further action required" and not "Overdue". Four different client answers share
// that one label.
QString snagDecisionLabel(const ProjectActionItem &snag, const QDate &today) {
    switch (records::parseRecordClientStatus(snag.clientStatus)) {
    case records::RecordClientStatus::signedOff: return QStringLiteral("Client signed off");
    case records::RecordClientStatus::furtherActionRequired:
    case records::RecordClientStatus::furtherAttentionRequired:
    case records::RecordClientStatus::rejected:
    case records::RecordClientStatus::moreInformationRequired: return QStringLiteral("Further action required");
    default: break;
    }
    // A signed off snag has already returned above, since both switches read the same client
    // status. The default here therefore stands for open snags.
    switch (snagState(snag, today)) {
    case SnagState::ReadyForSignOff: return QStringLiteral("Ready for client sign-off");
    case SnagState::Overdue: return QStringLiteral("Overdue");
    default: return QStringLiteral("Open");
    }
}

// Names the signer and the party signed for when both are present, or whichever one is recorded.
// Nothing is returned when both are blank, so the caller can leave the line out.
std::optional<QString> snagSignedByLine(const ProjectActionItem &snag) {
    const QString signature = pdfTrimmedOr(snag.clientSignature);
    const QString responder = pdfTrimmedOr(snag.clientResponder);
    if (!signature.isEmpty() && !responder.isEmpty()) {
        return QStringLiteral("Signed off by ") + signature + QStringLiteral(" on behalf of ") + responder;
    }
    if (!signature.isEmpty() || !responder.isEmpty()) {
        // At most one of the two is filled here, as the case with both has returned.
        return QStringLiteral("Signed off by ") + (signature.isEmpty() ? responder : signature);
    }
    return std::nullopt;
}

// Numbers follow list position from 1, so the caller must pass the records in the order they are
// to be numbered. If an id occurs twice, the later position overwrites the earlier one.
QHash<QString, int> reportNumberMap(const QList<ProjectActionItem> &ordered) {
    QHash<QString, int> numbers;
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        numbers.insert(ordered[i].id, int(i + 1));
    }
    return numbers;
}

// A record missing from the map falls back to its own display number, so a partial or empty map
// still gives a usable result.
int reportNumber(const ProjectActionItem &record, const QHash<QString, int> &numbers) {
    const auto found = numbers.constFind(record.id);
    return found != numbers.cend() ? *found : records::snagDisplayNumber(record);
}

// Keeps the letters of the record's reference but swaps its number for the report's. "snag-0412"
// at report number 7 becomes "SNAG-007". A reference that does not begin with a letter is returned
// unchanged.
QString reportReference(const ProjectActionItem &record, const QHash<QString, int> &numbers) {
    static const QRegularExpression letters(QStringLiteral("^[A-Za-z]+"));
    const QString reference = record.displayReference();
    const QRegularExpressionMatch match = letters.match(reference);
    if (!match.hasMatch()) {
        return reference;
    }
    // Three is a minimum width: 7 prints as 007, and 1204 prints in full.
    return match.captured(0).toUpper() + QLatin1Char('-') +
           QStringLiteral("%1").arg(reportNumber(record, numbers), 3, 10, QLatin1Char('0'));
}

// Weather records have their own wording for a missing date and never carry a late mark. Others
// gain a suffix such as "(3d late)" once overdue.
QString dueText(const ProjectActionItem &record, const QDate &today) {
    const bool weather = record.category == QLatin1String("Weather");
    if (!record.dueAt) {
        return weather ? QStringLiteral("No weather date") : QStringLiteral("No due date");
    }
    QString text = formatDateDottedShort(record.dueAt->calendarDate());
    if (!weather && record.isOverdue(today)) {
        text += QStringLiteral(" (") + QString::number(record.daysOverdue(today)) + QStringLiteral("d late)");
    }
    return text;
}

// The owner's name is used when there is one, otherwise the owner type. snagsByTrade also uses
// this text as its grouping key, so a change to the wording here can merge or split groups there.
QString ownerText(const ProjectActionItem &record) {
    const QString name = pdfTrimmedOr(record.ownerName);
    return name.isEmpty() ? record.ownerType : name;
}

// Finds the largest size that keeps the picture's proportions inside the box. A 1600 by 900 image
// in a box 120 wide and 100 high has ratio 1.78 against 1.2, so width limits it and the result is
// 120 by 67.5. A 600 by 800 image is limited by height and gives 75 by 100.
QSizeF fittedImageSize(const QByteArray &imageBytes, qreal maxHeight, qreal maxWidth) {
    const qreal boxRatio = maxHeight > 0 ? maxWidth / maxHeight : 1;
    // Starting from the box's own ratio means bytes that cannot be decoded take up the whole box,
    // so the layout still has a size to work with.
    qreal ratio = boxRatio;
    const QImage image = records::decodeUprightImage(imageBytes);
    if (!image.isNull() && image.height() != 0) {
        ratio = qreal(image.width()) / image.height();
    }
    if (boxRatio < ratio) {
        return QSizeF(maxWidth, maxWidth / ratio);
    }
    return QSizeF(maxHeight * ratio, maxHeight);
}

// The title or the records can decide the mode. Snags are tested first, so a title that mentions
// both snags and site surveys gives a snag list.
RegisterMode registerMode(const QString &title, const QList<ProjectActionItem> &records) {
    const QString lower = title.toLower();
    // all_of is true for an empty list, so without the emptiness test a register with no records
    // would turn into a snag list.
    const bool allSnags = !records.isEmpty() && std::all_of(records.cbegin(), records.cend(), records::isSnagItem);
    if (lower.contains(QLatin1String("snag")) || allSnags) {
        return RegisterMode::SnagList;
    }
    const bool allSurveys =
        !records.isEmpty() && std::all_of(records.cbegin(), records.cend(), records::isSiteSurveyItem);
    if (lower.contains(QLatin1String("site survey")) || allSurveys) {
        return RegisterMode::SiteSurvey;
    }
    return RegisterMode::Register;
}

// Adds a plain "s" for any count but one, so 0 gives "0 records" and 1 gives "1 record". The noun
// must form its plural that way.
QString countText(qsizetype count, const QString &noun) {
    return QString::number(count) + QLatin1Char(' ') + noun + (count == 1 ? QString() : QStringLiteral("s"));
}

// Picks at most eight records that are not closed, earliest due first.
QList<ProjectActionItem> quickActionRows(const QList<ProjectActionItem> &records) {
    QList<ProjectActionItem> open;
    for (const ProjectActionItem &record : records) {
        if (!record.isClosed()) {
            open << record;
        }
    }
    // Sets the order among records that share a due date. The stable sort by date below keeps it,
    // so the two sorts must stay in this sequence.
    std::stable_sort(open.begin(), open.end(), records::actionPdfSortsBefore);
    // Stands in for a missing due date so undated records sort behind those due before it. It is
    // used for comparing only and is not printed.
    const QDate undated(2099, 1, 1);
    const auto due = [&undated](const ProjectActionItem &record) {
        return record.dueAt ? record.dueAt->calendarDate() : undated;
    };
    std::stable_sort(open.begin(), open.end(),
                     [&due](const ProjectActionItem &a, const ProjectActionItem &b) { return due(a) < due(b); });
    // A list with fewer than eight entries comes back whole.
    return open.mid(0, 8);
}

// The cells come out in the order they are added here. Optional facts are left out when blank or
// zero, while the due date and risk are added for each record.
QList<RecordCardDetail> recordCardDetails(const ProjectActionItem &record, const QDate &today) {
    QList<RecordCardDetail> cells;
    const auto add = [&cells](const QString &label, const QString &value, std::optional<StatusTone> tone = {}) {
        cells << RecordCardDetail{label, value, tone};
    };
    if (isHealthSafetyRecord(record)) {
        // A missing assessor still gets a cell, so the gap shows on the card, whereas a missing
        // score simply drops its cell.
        add(QStringLiteral("Assessor / incident reporter"),
            healthSafetyAssessor(record).value_or(QStringLiteral("Not recorded")));
        if (const auto score = healthSafetyScoreText(record)) {
            add(QStringLiteral("H&S score"), *score + QLatin1Char('%'));
        }
    } else {
        add(QStringLiteral("Owner"), ownerText(record));
        add(QStringLiteral("Owner type"), record.ownerType);
        if (!pdfTrimmedOr(record.ownerCompany).isEmpty()) {
            // Safe to dereference because the test above found text in the optional. The stored
            // value is printed as it stands, without trimming.
            add(QStringLiteral("Owner company"), *record.ownerCompany);
        }
    }
    add(QStringLiteral("Due"), dueText(record, today));
    add(QStringLiteral("Risk"), record.riskAllocation);
    if (!pdfTrimmedOr(record.linkedCommercialReference).isEmpty()) {
        add(QStringLiteral("Commercial ref"), *record.linkedCommercialReference);
    }
    if (!pdfTrimmedOr(record.linkedProgrammeActivity).isEmpty()) {
        add(QStringLiteral("Programme activity"), *record.linkedProgrammeActivity);
    }
    if (!record.source.trimmed().isEmpty()) {
        add(QStringLiteral("Source"), record.source);
    }
    if (record.delayDaysClaimed > 0 || record.delayDaysAgreed > 0) {
        // Both figures print when either is above zero, so a claim of 5 days with nothing agreed
        // reads "Claimed 5 / agreed 0".
        add(QStringLiteral("Delay days"),
            QStringLiteral("Claimed %1 / agreed %2").arg(record.delayDaysClaimed).arg(record.delayDaysAgreed));
    }
    // costImpactOf returns zero for missing or unreadable amounts too, so those leave no cell. A
    // negative amount does print.
    if (const double cost = costImpactOf(record); cost != 0) {
        add(QStringLiteral("Cost impact"), moneyText(cost));
    }
    if (record.requiresClientResponse) {
        add(QStringLiteral("Client response"), QStringLiteral("Required"));
    }
    if (records::hasClientActionResponse(record)) {
        add(QStringLiteral("Client status"), record.clientStatus, clientStatusTone(record.clientStatus));
    }
    return cells;
}

// Fill and outline are set by separate tests, so neither mark replaces the other, and a record
// that meets neither keeps the frame's defaults.
RecordCardFrame recordCardFrame(const ProjectActionItem &record, const QDate &today) {
    RecordCardFrame frame;
    if (record.isClosed()) {
        frame.fill = colour::noteFill;
    }
    if (record.isOverdue(today)) {
        frame.outline = colour::overdueOutline;
        frame.outlineWidth = 0.9;
    }
    return frame;
}

// Builds the longer texts of a card in reading order and skips those with nothing to show, so the
// list may be empty.
QList<RecordCardNote> recordCardNotes(const ProjectActionItem &record) {
    QList<RecordCardNote> notes;
    if (!pdfTrimmedOr(record.details).isEmpty()) {
        notes << RecordCardNote{
            isHealthSafetyRecord(record) ? QStringLiteral("H&S note") : QStringLiteral("Action note"), *record.details};
    }
    if (!pdfTrimmedOr(record.evidenceNote).isEmpty()) {
        notes << RecordCardNote{QStringLiteral("Evidence note"), *record.evidenceNote};
    }
    if (const QList<QCborMap> evidence = rfiEvidenceEntries(record); !evidence.isEmpty()) {
        QStringList labels;
        for (const QCborMap &entry : evidence) {
            // Each label joins its own parts with a bar, which keeps one file distinct from the
            // next once the labels are joined with commas.
            labels << rfiEvidenceLabel(entry);
        }
        notes << RecordCardNote{QStringLiteral("Client response evidence"), labels.join(QStringLiteral(", "))};
    }
    if (records::hasClientActionResponse(record)) {
        notes << RecordCardNote{QStringLiteral("Client / contractor response journal"),
                                records::formatActionJournal(record, true)};
    }
    return notes;
}

// Blank entries go and the rest keep their order, so surveyEvidence does not try to decode empty
// text.
QStringList trimmedPhotoValues(const QStringList &photos) {
    QStringList kept;
    for (const QString &photo : photos) {
        if (!photo.trimmed().isEmpty()) {
            kept << photo.trimmed();
        }
    }
    return kept;
}

// Splits photo values into images that can be printed and text to list as links. An inline image
// that yields no bytes goes into neither list, which keeps its long encoded text off the page.
PhotoPanelParts photoPanelParts(const QStringList &photos) {
    PhotoPanelParts parts;
    for (const QString &photo : photos) {
        if (auto bytes = records::pdfReadyInlineImageBytes(photo)) {
            parts.images << *bytes;
        }
        if (!records::isInlineImage(photo)) {
            parts.links << photo;
        }
    }
    return parts;
}

// Index 0 of each list is left out, so a single original and a single completion photo give no
// extra tiles. Captions count from 1, which makes the first tile of a set "Original 2" or
// "Completion 2".
QList<SnagPhotoTile> SnagPhotoParts::extraTiles() const {
    QList<SnagPhotoTile> tiles;
    for (qsizetype i = 1; i < originals.size(); ++i) {
        tiles << SnagPhotoTile{originals[i], QStringLiteral("Original ") + QString::number(i + 1)};
    }
    for (qsizetype i = 1; i < completions.size(); ++i) {
        tiles << SnagPhotoTile{completions[i], QStringLiteral("Completion ") + QString::number(i + 1)};
    }
    return tiles;
}

// Sorts before and after photos into printable images and text references, keeping the two sets
// apart.
SnagPhotoParts snagPhotoParts(const QStringList &completionPhotos, const QStringList &photos) {
    SnagPhotoParts parts;
    // References from both sets share one list, so these flags remember which set supplied any. A
    // side with references but no printable image is still shown.
    bool originalReference = false;
    bool completionReference = false;
    for (const QString &photo : photos) {
        if (auto bytes = records::pdfReadyInlineImageBytes(photo)) {
            parts.originals << *bytes;
        }
        if (!records::isInlineImage(photo)) {
            parts.references << QStringLiteral("Original: ") + photo;
            originalReference = true;
        }
    }
    for (const QString &photo : completionPhotos) {
        if (auto bytes = records::pdfReadyInlineImageBytes(photo)) {
            parts.completions << *bytes;
        }
        if (!records::isInlineImage(photo)) {
            parts.references << QStringLiteral("Completion: ") + photo;
            completionReference = true;
        }
    }
    parts.showOriginal = !parts.originals.isEmpty() || originalReference;
    parts.showCompletion = !parts.completions.isEmpty() || completionReference;
    return parts;
}

// Gathers the client card's texts in one place. Instruction, response and history stay unset when
// there is nothing to print.
ClientSnagCardText clientSnagCardText(const ProjectActionItem &snag, const QHash<QString, int> &numbers,
                                      const QDate &today) {
    ClientSnagCardText text;
    text.number = reportNumber(snag, numbers);
    text.trade = ownerText(snag);
    text.detailLine =
        QStringList{QStringLiteral("Item ") + QString::number(text.number),
                    QStringLiteral("Area: ") + records::snagArea(snag), QStringLiteral("Owner: ") + text.trade,
                    QStringLiteral("Due: ") + dueText(snag, today)}
            .join(QStringLiteral(" | "));
    text.decision = snagDecisionLabel(snag, today);
    if (const QString instruction = pdfTrimmedOr(snag.details); !instruction.isEmpty()) {
        text.instruction = instruction;
    }
    const QString comment = pdfTrimmedOr(snag.clientComment);
    // A comment or a responder's name is needed for a response line; a signature alone does not
    // start one. With both a name and a comment, the signed line comes first.
    if (!comment.isEmpty() || !pdfTrimmedOr(snag.clientResponder).isEmpty()) {
        QStringList parts;
        if (const auto signedBy = snagSignedByLine(snag)) {
            parts << *signedBy;
        }
        if (!comment.isEmpty()) {
            parts << QStringLiteral("Comment: ") + comment;
        }
        text.response = parts.join(QStringLiteral(" - "));
    }
    const QString history = records::formatActionJournal(snag, false);
    // This exact sentence is treated as no history and kept off the card. The match is on the full
    // wording, so any other text would be printed.
    if (!history.trimmed().isEmpty() && history != QLatin1String("No response history recorded.")) {
        text.history = history;
    }
    return text;
}

// Ignores letter case and outer spaces, unlike the exact lookup that picks a category's colour.
bool isHealthSafetyRecord(const ProjectActionItem &record) {
    return record.category.trimmed().toLower() == QLatin1String("h&s");
}

namespace {
// Searches from the end so that the entry added last wins when there are several. The index is
// signed, so an empty journal starts at -1 and skips the loop.
std::optional<QCborMap> lastHealthSafetyMeta(const ProjectActionItem &record) {
    for (qsizetype i = record.clientJournal.size() - 1; i >= 0; --i) {
        const QCborMap &entry = record.clientJournal[i];
        if (entry.value(QStringLiteral("type")).toString() == QLatin1String("health-safety-meta")) {
            return entry;
        }
    }
    return std::nullopt;
}
} // namespace

// Tries the reporter recorded in the latest metadata, then the inspector, and finally the record's
// owner. The owner is used both when there is no metadata and when its two fields are blank.
std::optional<QString> healthSafetyAssessor(const ProjectActionItem &record) {
    if (const auto meta = lastHealthSafetyMeta(record)) {
        for (const char *key : {"assessor_or_reporter", "inspection_carried_out_by"}) {
            const QString value = jsonScalarText(meta->value(QLatin1String(key))).trimmed();
            if (!value.isEmpty()) {
                return value;
            }
        }
    }
    const QString owner = pdfTrimmedOr(record.ownerName);
    return owner.isEmpty() ? std::nullopt : std::optional<QString>(owner);
}

// Gives the score without a percent sign, which recordCardDetails adds. Whole values lose their
// decimals, so 85.0 gives "85", while 82.46 gives "82.5". A score stored as text is passed on
// trimmed.
std::optional<QString> healthSafetyScoreText(const ProjectActionItem &record) {
    const auto meta = lastHealthSafetyMeta(record);
    if (!meta) {
        return std::nullopt;
    }
    const QCborValue score = meta->value(QStringLiteral("score"));
    if (score.isInteger()) {
        return QString::number(score.toInteger());
    }
    if (score.isDouble()) {
        const double value = score.toDouble();
        // Must come before the conversion below, since turning an infinite or undefined number
        // into an integer has no defined result in C++.
        if (!std::isfinite(value)) {
            return std::nullopt;
        }
        return value == std::floor(value) ? QString::number(qint64(value)) : QString::number(value, 'f', 1);
    }
    const QString text = jsonScalarText(score).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Returns matching entries in journal order, so the printed labels follow the order in which the
// evidence was stored.
QList<QCborMap> rfiEvidenceEntries(const ProjectActionItem &record) {
    QList<QCborMap> entries;
    for (const QCborMap &entry : record.clientJournal) {
        if (jsonScalarText(entry.value(QStringLiteral("type"))) == QLatin1String("rfi-evidence")) {
            entries.append(entry);
        }
    }
    return entries;
}

// Always names the file, using a general label when the name is blank. An upload time that cannot
// be parsed is left out, not printed as raw text.
QString rfiEvidenceLabel(const QCborMap &entry) {
    QStringList parts;
    const QString name = jsonScalarText(entry.value(QStringLiteral("file_name"))).trimmed();
    parts << (name.isEmpty() ? QStringLiteral("RFI evidence") : name);
    if (const auto at = Instant::parse(jsonScalarText(entry.value(QStringLiteral("uploaded_at"))).trimmed())) {
        parts << QStringLiteral("uploaded ") + pdfLocalTime(*at).toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    }
    const QString responder = jsonScalarText(entry.value(QStringLiteral("responder"))).trimmed();
    if (!responder.isEmpty()) {
        parts << QStringLiteral("by ") + responder;
    }
    return parts.join(QStringLiteral(" | "));
}

// The amount after the symbol, so a negative one reads "GBP -500.00": the record PDF's own form,
// unlike the screens' "-GBP 500.00".
QString moneyText(double amount) {
    // The locale is fixed so that separators do not depend on the machine's settings: 12500 prints
    // as "GBP 12,500.00".
    static const QLocale uk(QLocale::English, QLocale::UnitedKingdom);
    return QStringLiteral("GBP ") + uk.toString(amount, 'f', 2);
}

// The amount may be stored as an integer, a decimal or text. Text must be a plain number such as
// "1250.50"; anything else, a missing value included, counts as zero.
double costImpactOf(const ProjectActionItem &record) {
    const QCborValue &value = record.costImpact;
    if (value.isInteger()) {
        return double(value.toInteger());
    }
    if (value.isDouble()) {
        return std::isfinite(value.toDouble()) ? value.toDouble() : 0.0;
    }
    bool ok = false;
    const double parsed = value.toString().trimmed().toDouble(&ok);
    // The finite test is needed even after a successful parse, because text such as "inf" or "nan"
    // also converts.
    return ok && std::isfinite(parsed) ? parsed : 0.0;
}

// Places each record under the drawing it names, by id or by display reference. If one record uses
// the id of the third drawing and another its reference, both resolve to position 2 and share the
// key "#2". Records that match no drawing share the empty key. Groups follow the order in which
// their first record appears.
QList<RecordGroup> groupsByDrawing(const QList<ProjectActionItem> &records, const QList<ProjectActionItem> &drawings,
                                   bool surveyMeta) {
    QHash<QString, qsizetype> lookup;
    for (qsizetype i = 0; i < drawings.size(); ++i) {
        lookup.insert(drawings[i].id, i);
    }
    // References go in after the ids, so a reference that equals another drawing's id takes that
    // key over.
    for (qsizetype i = 0; i < drawings.size(); ++i) {
        lookup.insert(drawings[i].displayReference(), i);
    }
    QList<RecordGroup> groups;
    QHash<QString, qsizetype> index;
    for (const ProjectActionItem &record : records) {
        const QString key = drawingKeyOf(record, surveyMeta);
        // An empty key skips the lookup, so a record that names no drawing cannot match one whose
        // reference is blank.
        const auto drawing = key.isEmpty() ? lookup.cend() : lookup.constFind(key);
        // One group per drawing, however the records name it; index 0 is the group without one.
        const QString groupKey = drawing == lookup.cend() ? QString() : QStringLiteral("#%1").arg(*drawing);
        auto found = index.constFind(groupKey);
        if (found == index.cend()) {
            found = index.insert(groupKey, groups.size());
            RecordGroup group;
            group.key = groupKey;
            if (drawing != lookup.cend()) {
                // Set once, when the group is made. The group without a drawing leaves it unset.
                group.drawing = drawings[*drawing];
            }
            groups.append(group);
        }
        groups[*found].records.append(record);
    }
    return groups;
}

QList<RecordGroup> snagsByArea(const QList<ProjectActionItem> &snags) {
    return groupsSortedByNumber(snags, records::snagArea);
}

// Each snag falls into exactly one state, so the four counts add up to the size of the list. A
// late snag that is ready for sign-off counts as overdue.
SnagClassCounts snagClassCounts(const QList<ProjectActionItem> &snags, const QDate &today) {
    SnagClassCounts counts;
    for (const ProjectActionItem &snag : snags) {
        switch (snagState(snag, today)) {
        case SnagState::Open: ++counts.open; break;
        case SnagState::Overdue: ++counts.overdue; break;
        case SnagState::ReadyForSignOff: ++counts.readyForSignOff; break;
        case SnagState::SignedOff: ++counts.signedOff; break;
        }
    }
    return counts;
}

// Lists the first eight snags in snag number order, while the number printed beside each comes
// from the report's map. With 11 snags, eight entries are made and the overflow line reads "+ 3
// more".
SnagPlanKey snagPlanKey(const QList<ProjectActionItem> &snags, const QHash<QString, int> &numbers, const QDate &today) {
    constexpr qsizetype shown = 8;
    QList<ProjectActionItem> sorted = snags;
    std::stable_sort(sorted.begin(), sorted.end(), records::snagNumberSortsBefore);
    SnagPlanKey key;
    for (qsizetype i = 0; i < sorted.size() && i < shown; ++i) {
        const ProjectActionItem &snag = sorted[i];
        const QString instruction = snag.details.value_or(QString()).trimmed();
        // The title stands in when no instruction is recorded, so an entry does not lose its
        // description.
        key.entries << SnagPlanKeyEntry{reportNumber(snag, numbers), snagState(snag, today),
                                        reportReference(snag, numbers) + QStringLiteral(" (") +
                                            normalisedRag(snag.priority) + QLatin1Char(')'),
                                        instruction.isEmpty() ? snag.title : instruction, ownerText(snag)};
    }
    if (sorted.size() > shown) {
        key.overflow = QStringLiteral("+ ") + QString::number(sorted.size() - shown) +
                       QStringLiteral(" more shown in the trade log below");
    }
    return key;
}

QList<RecordGroup> snagsByTrade(const QList<ProjectActionItem> &snags) {
    return groupsSortedByNumber(snags, ownerText);
}

// Returns the first photo value that is embedded image data and passes over links. The prefix is
// matched with its exact letter case.
std::optional<QString> drawingPlanImage(const ProjectActionItem &drawing) {
    for (const QString &photo : drawing.photoUrls) {
        if (photo.startsWith(QLatin1String("data:image/"))) {
            return photo;
        }
    }
    return std::nullopt;
}

// Sorted before grouping so that siteSurveyReportGroups receives the oldest records first. Records
// raised at the same instant keep the order they were given in.
QList<records::SiteSurveyReportGroup> surveyReports(const QList<ProjectActionItem> &surveys) {
    QList<ProjectActionItem> raised = surveys;
    std::stable_sort(raised.begin(), raised.end(),
                     [](const ProjectActionItem &a, const ProjectActionItem &b) { return a.raisedAt < b.raisedAt; });
    return records::siteSurveyReportGroups(raised);
}

// Takes the first ten records in the caller's order; unlike snagPlanKey it does not sort, so the
// order passed in decides which ones are listed.
SurveyPlanKey surveyPlanKey(const QList<ProjectActionItem> &records, const QHash<QString, int> &numbers) {
    constexpr qsizetype shown = 10;
    SurveyPlanKey key;
    for (qsizetype i = 0; i < records.size() && i < shown; ++i) {
        const ProjectActionItem &record = records[i];
        const records::SiteSurveyMeta meta = records::siteSurveyMetaForAction(record);
        QString where = QStringLiteral("Location not marked");
        // The area text is used only for a record with a marked location. Without a mark, the
        // entry says so even if an area is recorded.
        if (meta.location) {
            where = pdfTrimmedOr(record.linkedProgrammeActivity);
            if (where.isEmpty()) {
                where = QStringLiteral("Location marked");
            }
        }
        key.entries << SurveyPlanKeyEntry{reportNumber(record, numbers), meta.location.has_value(), record.title, where,
                                          meta.dimensions};
    }
    if (records.size() > shown) {
        const qsizetype further = records.size() - shown;
        // The ending agrees with the number: 11 records give "+ 1 further survey record" and 13
        // give "+ 3 further survey records".
        key.overflow = QStringLiteral("+ %1 further survey record%2 shown in full below")
                           .arg(further)
                           .arg(further == 1 ? QString() : QStringLiteral("s"));
    }
    return key;
}

// Photos come before the sketch. Values that cannot be turned into image bytes are left out, so
// the size of the result is the number of pictures that can be printed.
QList<SurveyEvidenceItem> surveyEvidence(const ProjectActionItem &record) {
    QList<SurveyEvidenceItem> items;
    for (const QString &photo : trimmedPhotoValues(record.photoUrls)) {
        if (auto bytes = records::pdfReadyInlineImageBytes(photo, 1100, 900, 82)) {
            items.append({std::move(*bytes), QStringLiteral("Survey photo")});
        }
    }
    const QString sketch = pdfTrimmedOr(records::siteSurveyMetaForAction(record).sketchImage);
    if (!sketch.isEmpty()) {
        if (auto bytes = records::pdfReadyInlineImageBytes(sketch, 1100, 900, 82)) {
            items.append({std::move(*bytes), QStringLiteral("Survey sketch")});
        }
    }
    return items;
}

// At most two pictures are shown and the rest are only counted, so five items give two shown and
// "+ 3 more attached". No items and one item share the narrower width.
SurveyEvidenceLayout surveyEvidenceLayout(qsizetype items) {
    SurveyEvidenceLayout layout;
    layout.width = items <= 1 ? 176 : 356;
    layout.shown = std::min<qsizetype>(items, 2);
    if (items > 2) {
        layout.more = QStringLiteral("+ %1 more attached").arg(items - 2);
    }
    return layout;
}

QString surveyCardLine(const ProjectActionItem &record, const QHash<QString, int> &numbers) {
    QStringList parts{reportReference(record, numbers),
                      pdfLocalTime(record.raisedAt).toString(QStringLiteral("dd.MM.yyyy HH:mm"))};
    const QString area = pdfTrimmedOr(record.linkedProgrammeActivity);
    if (!area.isEmpty()) {
        parts << area;
    }
    return parts.join(QStringLiteral(" | "));
}

// The keys link each heading to the recorded answers. A key that no answer uses raises no error in
// diaryDays; its question is just left out. The list is built once, and the returned reference
// stays valid afterwards.
const QList<DiaryQuestion> &diaryQuestions() {
    static const QList<DiaryQuestion> questions{
        {QStringLiteral("work_carried_out"), QStringLiteral("Work carried out today")},
        {QStringLiteral("areas"), QStringLiteral("Areas / rooms worked in")},
        {QStringLiteral("trades_labour"), QStringLiteral("Trades / labour on site")},
        {QStringLiteral("progress"), QStringLiteral("Progress made / tasks completed")},
        {QStringLiteral("materials"), QStringLiteral("Materials / deliveries")},
        {QStringLiteral("attendance"), QStringLiteral("Labour / attendance issues")},
        {QStringLiteral("weather"), QStringLiteral("Weather impact on works")},
        {QStringLiteral("site_issues"), QStringLiteral("Access / client / design / site issues")},
        {QStringLiteral("instructions"), QStringLiteral("Instructions / decisions received")}};
    return questions;
}

QDateTime diaryEntryTime(const ProjectActionItem &record) {
    // The register keeps a record's raised day without its time; the time the entry was written
    // is then its creation time.
    static const QRegularExpression dayOnly(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    // Tests the stored text, because once parsed a bare day cannot be told from an entry made at
    // midnight. Without a valid creation time, the raised value is used after all.
    if (dayOnly.match(record.raisedAt.raw().trimmed()).hasMatch() && record.createdAt.isValid()) {
        return pdfLocalTime(record.createdAt);
    }
    return pdfLocalTime(record.raisedAt);
}

// Builds one entry per local day, with its records in time order, its answers merged and its
// photos decoded if asked for. A record raised at 23:30 UTC on a machine one hour ahead belongs to
// the next day.
QList<DiaryDay> diaryDays(const QList<ProjectActionItem> &records, bool includePhotos) {
    QList<DiaryDay> days;
    QHash<QString, qsizetype> index;
    for (const ProjectActionItem &record : records) {
        const QString key = pdfLocalTime(record.raisedAt).toString(QStringLiteral("yyyy-MM-dd"));
        auto found = index.constFind(key);
        if (found == index.cend()) {
            found = index.insert(key, days.size());
            days.append(DiaryDay{});
        }
        days[*found].records.append(record);
    }
    for (DiaryDay &day : days) {
        std::stable_sort(day.records.begin(), day.records.end(),
                         [](const ProjectActionItem &a, const ProjectActionItem &b) {
                             // Records stored with only a day have equal raised values, so their
                             // entry time settles the order.
                             if (a.raisedAt != b.raisedAt) {
                                 return a.raisedAt < b.raisedAt;
                             }
                             return diaryEntryTime(a) < diaryEntryTime(b);
                         });
        QList<QMap<QString, QString>> answers;
        for (const ProjectActionItem &record : day.records) {
            // Read after the sort, so that merged answers follow the order in which the entries
            // were written.
            answers.append(records::dailyDiaryAnswers(record));
        }
        for (const DiaryQuestion &question : diaryQuestions()) {
            QStringList collected;
            for (const QMap<QString, QString> &recordAnswers : answers) {
                const QString answer = recordAnswers.value(question.key).trimmed();
                // The same answer given twice in a day prints once. "Plastering", "Plastering" and
                // "Painting" merge to "Plastering | Painting".
                if (!answer.isEmpty() && !collected.contains(answer)) {
                    collected.append(answer);
                }
            }
            // Unanswered questions get no entry, so later code can take each stored answer as real
            // text.
            if (!collected.isEmpty()) {
                day.answers.insert(question.key, collected.join(QStringLiteral(" | ")));
            }
        }
        if (includePhotos) {
            for (const ProjectActionItem &record : day.records) {
                for (const QString &photo : record.photoUrls) {
                    if (auto bytes = records::pdfReadyInlineImageBytes(photo, 700, 700, 78)) {
                        day.photos.append(*bytes);
                    }
                }
            }
        }
        // The first record exists because a day is created just before a record is added to it.
        // Any record would give the same date, since they were grouped by local day.
        day.date = pdfLocalTime(day.records.first().raisedAt).date();
    }
    // Until here the days stand in the order their first records arrived. Page pairing and the
    // date range text both depend on this date order.
    std::stable_sort(days.begin(), days.end(), [](const DiaryDay &a, const DiaryDay &b) { return a.date < b.date; });
    return days;
}

// Either limit is enough: more than 1150 characters of answers, or a third record. The count
// includes the bars between merged answers but not the question headings.
bool diaryDayNeedsFullPage(const DiaryDay &day) {
    qsizetype characters = 0;
    for (const QString &answer : day.answers) {
        characters += answer.size();
    }
    return characters > 1150 || day.records.size() > 2;
}

// Puts two short days on a page and gives a long day its own, without changing the date order.
// Short A, short B, long C, short D gives [A, B], [C], [D]. Short A, long B, short C, short D
// gives [A], [B], [C, D].
QList<QList<DiaryDay>> diaryPageGroups(const QList<DiaryDay> &days) {
    QList<QList<DiaryDay>> pages;
    qsizetype i = 0;
    while (i < days.size()) {
        // The check for the last day also protects the look at the following day below, which
        // would otherwise read past the end of the list.
        if (diaryDayNeedsFullPage(days[i]) || i == days.size() - 1) {
            pages.append({days[i]});
            i += 1;
            continue;
        }
        // The short day goes alone here, as pairing it with a later short day would print the days
        // out of order.
        if (diaryDayNeedsFullPage(days[i + 1])) {
            pages.append({days[i]});
            pages.append({days[i + 1]});
        } else {
            pages.append({days[i], days[i + 1]});
        }
        i += 2;
    }
    return pages;
}

// Lists one time per record, repeats included, but each name once. Two entries by the same person
// read as two times, a dash and one name.
QString diaryDayTimesAndPeople(const DiaryDay &day) {
    QStringList times;
    QStringList people;
    for (const ProjectActionItem &record : day.records) {
        times << diaryEntryTime(record).toString(QStringLiteral("HH:mm"));
        // The owner stands in only when no raiser is stored. A raiser stored as blank text adds no
        // name.
        const QString name = record.raisedBy ? record.raisedBy->trimmed() : pdfTrimmedOr(record.ownerName);
        if (!name.isEmpty() && !people.contains(name)) {
            people << name;
        }
    }
    QStringList parts;
    if (!times.isEmpty()) {
        parts << times.join(QStringLiteral(", "));
    }
    if (!people.isEmpty()) {
        parts << people.join(QStringLiteral(", "));
    }
    return parts.join(QStringLiteral(" - "));
}

// Expects days sorted as diaryDays returns them, because the range is simply the first and last
// entries. The locale is fixed so month and weekday names print in English on any machine.
QString diaryDateRangeText(const QList<DiaryDay> &days) {
    static const QLocale uk(QLocale::English, QLocale::UnitedKingdom);
    if (days.isEmpty()) {
        return QStringLiteral("No diary dates selected");
    }
    if (days.size() == 1) {
        return uk.toString(days.first().date, QStringLiteral("dddd dd MMMM yyyy"));
    }
    return uk.toString(days.first().date, QStringLiteral("dd MMM yyyy")) + QStringLiteral(" to ") +
           uk.toString(days.last().date, QStringLiteral("dd MMM yyyy"));
}

} // namespace pellorin::recordpdf
