/*
 * Turns one stored row, JSON or CBOR, into a record and back, and computes the hashes by which a
 * later save can tell changed columns. Reading indexes the row once by known column, converts each
 * value with a strict or a lenient helper, and last of all hashes the record's own written form as
 * its edit baseline. That form, from toDatabaseJson(), is shared by the baseline, the identity row
 * and the scan for stored media, so a change to it reaches all three. The closed, overdue and
 * due-soon tests work on the finished fields, and isClosed() feeds the other two.
 */
#include "model/records/domain/project_action_item.h"

#include "core/values/row_reader.h"

#include "core/errors/app_error.h"
#include "core/values/calendar.h"
#include "core/values/canonical_json.h"
#include "core/values/json_value_text.h"
#include "core/values/lowered_text.h"

#include <QCborArray>
#include <QHash>
#include <QLocale>

#include <array>
#include <cmath>
#include <cstddef>

namespace pellorin {

namespace actionrows {

QCborValue kinded(const QJsonValue &value) { return QCborValue::fromJsonValue(value); }

// An empty or invalid time becomes null, so the column is still written. The time of day is
// dropped: 14:20 on 3 May 2024 gives "2024-05-03".
QCborValue datePart(const std::optional<Instant> &value) {
    if (!value || !value->isValid()) {
        return QCborValue(nullptr);
    }
    return QCborValue(dateOnlyText(value->calendarDate()));
}

QCborValue fullTimeText(const std::optional<Instant> &value) {
    if (!value || !value->isValid()) {
        return QCborValue(nullptr);
    }
    return QCborValue(value->toIsoText());
}

// Walks depth first through lists and map values; map keys are not visited, and numbers, booleans
// and nulls are passed over. The visitor has no way to stop the walk, so a caller that looks for
// one hit has to remember it across later calls.
void forEachText(const QCborValue &value, const std::function<void(const QString &)> &visit) {
    if (value.isString()) {
        visit(value.toString());
    } else if (value.isArray()) {
        const QCborArray items = value.toArray();
        for (const QCborValue &item : items) {
            forEachText(item, visit);
        }
    } else if (value.isMap()) {
        const QCborMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            forEachText(it.value(), visit);
        }
    }
}

} // namespace actionrows

namespace {

QCborValue cborField(const QCborMap &row, const char *key) { return row.value(QLatin1String(key)); }

// Undefined means the row lacks the key and null means the key is there without a value. The
// readers treat both alike; where the difference matters, RecordFields::has() must be asked
// instead.
bool cborAbsent(const QCborValue &value) { return value.isUndefined() || value.isNull(); }

// The empty result leaves the choice to the caller: a missing "raised_at" becomes the present
// time, while a missing "due_at" stays empty.
std::optional<Instant> date(const QCborValue &value) {
    if (cborAbsent(value)) {
        return std::nullopt;
    }
    return Instant::parse(jsonValueText(value));
}

qint64 wholeNumber(const QCborValue &value) {
    if (value.isInteger()) {
        return value.toInteger();
    }
    if (value.isDouble()) {
        const double rounded = std::round(value.toDouble()); // halves away from zero
        return std::isfinite(rounded) ? qint64(rounded) : 0;
    }
    if (cborAbsent(value)) {
        return 0;
    }
    return rows::wholeNumberText(jsonValueText(value)).value_or(0);
}

// Keeps the kind as well as the amount, because the hashes depend on it. An existing integer or
// real is returned untouched; the text "12" becomes the integer 12 and "12.50" the real 12.5.
QCborValue number(const QCborValue &value) {
    if (value.isInteger() || value.isDouble()) {
        return value;
    }
    if (cborAbsent(value)) {
        return QCborValue(qint64(0));
    }
    const QString text = jsonValueText(value).trimmed();
    bool ok = false;
    // The integer reading must come first, since the real reading would also accept "12" and
    // change its kind. "100.0" fails here and so stays a real.
    const qint64 whole = text.toLongLong(&ok);
    if (ok) {
        return QCborValue(whole);
    }
    // The C locale fixes the point as decimal separator, whatever the user's regional settings
    // are. Text that is no finite number ends as the integer 0.
    const double real = QLocale::c().toDouble(text, &ok);
    return ok && std::isfinite(real) ? QCborValue(real) : QCborValue(qint64(0));
}

// A value that is not a list gives an empty list instead of an error, so a missing column and a
// wrong kind look the same to the caller.
QStringList textList(const QCborValue &value) {
    QStringList out;
    if (!value.isArray()) {
        return out;
    }
    const QCborArray items = value.toArray();
    for (const QCborValue &item : items) {
        // A null element is kept as the text "null", as the list has always been written back.
        out.append(item.isNull() ? QStringLiteral("null") : jsonValueText(item));
    }
    return out;
}

// Journal entries are looked up by text keys such as "type", and a QCborMap does not match a key
// of another kind. Only the top level is converted; nested maps keep their keys. If two keys give
// the same text, the later value replaces the earlier.
QCborMap withTextKeys(const QCborMap &map) {
    QCborMap copy;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        copy.insert(jsonValueText(it.key()), it.value());
    }
    return copy;
}

// Elements that are not maps are dropped, so the journal written back can be shorter than the one
// read.
QList<QCborMap> journalList(const QCborValue &value) {
    QList<QCborMap> out;
    if (!value.isArray()) {
        return out;
    }
    const QCborArray items = value.toArray();
    for (const QCborValue &item : items) {
        if (item.isMap()) {
            out.append(withTextKeys(item.toMap()));
        }
    }
    return out;
}

// No map gives no baseline at all, which differs from an empty one: fromJson() captures a new
// baseline only in the first case.
std::optional<ActionBaseline> baselineMap(const QCborValue &value) {
    if (!value.isMap()) {
        return std::nullopt;
    }
    ActionBaseline out;
    const QCborMap map = value.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // Unlike the lenient list readers, this one refuses the whole record. Passing over one bad
        // hash would leave that column with nothing to be compared against.
        if (!it.value().isString()) {
            throw ActionFormatError(QStringLiteral("Project record: the edit baseline must hold texts"));
        }
        out.insert(jsonValueText(it.key()), it.value().toString());
    }
    return out;
}

// The columns a record is read from. A QCborMap finds a key by walking its keys and a record is
// read by some forty columns, most of them often absent, so the row is walked once and each
// column the reader knows is then found by its place in this list.
constexpr std::array<const char *, 39> readableRecordColumns{"id",
                                                             "project_id",
                                                             "workspace_id",
                                                             "reference",
                                                             "source",
                                                             "category",
                                                             "title",
                                                             "details",
                                                             "owner_type",
                                                             "owner_name",
                                                             "owner_company",
                                                             "raised_by",
                                                             "raised_at",
                                                             "due_at",
                                                             "closed_at",
                                                             "status",
                                                             "priority",
                                                             "risk_allocation",
                                                             "linked_programme_task_id",
                                                             "linked_programme_activity",
                                                             "linked_commercial_reference",
                                                             "delay_days_claimed",
                                                             "delay_days_agreed",
                                                             "cost_impact",
                                                             "requires_client_response",
                                                             "evidence_note",
                                                             "photo_urls",
                                                             "client_status",
                                                             "client_comment",
                                                             "client_responder",
                                                             "client_signature",
                                                             "client_responded_at",
                                                             "client_submission_reviewed_at",
                                                             "client_journal",
                                                             "tags",
                                                             "created_at",
                                                             "updated_at",
                                                             "_base_updated_at",
                                                             "_base_field_hashes"};

// The slot indexes both arrays of RecordFields and the name serves error messages. Columns come
// from recordColumn(), which keeps the two in step with the list.
struct Column {
    std::size_t slot = 0;
    const char *name = nullptr;
};

// The loop stops at the first difference or at the end of the first text, and the last comparison
// decides. For "id" and "idx" it stops at the terminator against 'x', so they differ.
consteval bool sameName(const char *a, const char *b) {
    for (; *a != 0 && *a == *b; ++a, ++b) { }
    return *a == *b;
}

// A known column by name; an unknown name does not compile.
consteval Column recordColumn(const char *name) {
    // The search runs during compilation, so a lookup costs one array access at run time.
    // Reordering the list is harmless because slots are worked out again from it.
    for (std::size_t slot = 0; slot < readableRecordColumns.size(); ++slot) {
        if (sameName(readableRecordColumns[slot], name)) {
            return Column{slot, readableRecordColumns[slot]};
        }
    }
    throw "not a record column";
}

// Holds copies of the known columns of one row. Keys outside the list are ignored, so a new column
// has to be added there before any reader can see it.
class RecordFields {
public:
    explicit RecordFields(const QCborMap &row) {
        // Built on the first record read and shared by all later ones, so each row pays only for
        // its own keys.
        static const QHash<QString, std::size_t> slotOf = [] {
            QHash<QString, std::size_t> bySlot;
            for (std::size_t slot = 0; slot < readableRecordColumns.size(); ++slot) {
                bySlot.insert(QLatin1String(readableRecordColumns[slot]), slot);
            }
            return bySlot;
        }();
        for (auto it = row.cbegin(); it != row.cend(); ++it) {
            const QCborValue key = it.key();
            if (!key.isString()) {
                continue;
            }
            const auto found = slotOf.constFind(key.toString());
            if (found != slotOf.cend() && !m_found[*found]) { // the first of a repeated key, as a lookup finds
                m_found[*found] = true;
                m_values[*found] = it.value();
            }
        }
    }
    // The column's value; undefined when the row does not have it.
    const QCborValue &value(Column column) const { return m_values[column.slot]; }
    // True also for a key whose value is null, which value() combined with cborAbsent() cannot
    // show. fromJson() needs this to recognise a stored local write.
    bool has(Column column) const { return m_found[column.slot]; }

private:
    // A QCborValue starts out undefined, so a slot never filled reads as a missing column without
    // further bookkeeping.
    std::array<QCborValue, readableRecordColumns.size()> m_values;
    std::array<bool, readableRecordColumns.size()> m_found{};
};

// A missing column is undefined and therefore fails the text test too. Empty text passes, as only
// the kind is checked.
QString requiredCborText(const RecordFields &row, Column key) {
    const QCborValue &value = row.value(key);
    if (!value.isString()) {
        throw ActionFormatError(QStringLiteral("Project record: %1 must be text").arg(QLatin1String(key.name)));
    }
    return value.toString();
}

// Strict about the kind: a number here throws, whereas textOrFallback() would turn it into text.
// Blanks are kept as read and are trimmed only when the row is written.
std::optional<QString> optionalCborText(const RecordFields &row, Column key) {
    const QCborValue &value = row.value(key);
    if (cborAbsent(value)) {
        return std::nullopt;
    }
    if (!value.isString()) {
        throw ActionFormatError(
            QStringLiteral("Project record: %1 must be text or empty").arg(QLatin1String(key.name)));
    }
    return value.toString();
}

// Text of blanks counts as missing, so "   " in "status" gives "Open". The result is trimmed, so
// these fields need no further trimming in toDatabaseJson().
QString textOrFallback(const RecordFields &row, Column key, const QString &fallback) {
    const QCborValue &value = row.value(key);
    if (cborAbsent(value)) {
        return fallback;
    }
    const QString text = jsonValueText(value).trimmed();
    return text.isEmpty() ? fallback : text;
}

// Only a real boolean is accepted; 1 or the text "true" throws. Absent or null means false.
bool flag(const RecordFields &row, Column key) {
    const QCborValue &value = row.value(key);
    if (cborAbsent(value)) {
        return false;
    }
    if (!value.isBool()) {
        throw ActionFormatError(
            QStringLiteral("Project record: %1 must be true or false").arg(QLatin1String(key.name)));
    }
    return value.toBool();
}

QCborValue asIs(const std::optional<QString> &value) { return value ? QCborValue(*value) : QCborValue(nullptr); }

// Missing, empty and blank text all become null, so an edit from nothing to spaces writes the same
// value and gives the same hash.
QCborValue trimmedOrNull(const std::optional<QString> &value) {
    if (!value) {
        return QCborValue(nullptr);
    }
    const QString text = value->trimmed();
    return text.isEmpty() ? QCborValue(nullptr) : QCborValue(text);
}

QCborArray textArray(const QStringList &texts) {
    QCborArray out;
    for (const QString &text : texts) {
        out.append(text);
    }
    return out;
}

bool endsWithMeta(const QString &type) { return type.endsWith(QLatin1String("-meta")); }

} // namespace

ProjectActionItem ProjectActionItem::fromJson(const QJsonObject &row, EditBaseline baseline) {
    return fromJson(QCborMap::fromJsonObject(row), baseline);
}

// Reads strict columns first and the baseline last, since capturing the baseline writes out the
// finished record. A wrong kind in a strict column throws, and no partly filled record is
// returned.
ProjectActionItem ProjectActionItem::fromJson(const QCborMap &map, EditBaseline baseline) {
    const RecordFields row(map);
    ProjectActionItem item;
    item.id = requiredCborText(row, recordColumn("id"));
    item.projectId = requiredCborText(row, recordColumn("project_id"));
    item.workspaceId = optionalCborText(row, recordColumn("workspace_id"));
    item.reference = optionalCborText(row, recordColumn("reference"));
    item.source = textOrFallback(row, recordColumn("source"), QStringLiteral("Site meeting"));
    item.category = textOrFallback(row, recordColumn("category"), QStringLiteral("Action"));
    item.title = textOrFallback(row, recordColumn("title"), QStringLiteral("Untitled action"));
    item.details = optionalCborText(row, recordColumn("details"));
    item.ownerType = textOrFallback(row, recordColumn("owner_type"), QStringLiteral("TBC / under review"));
    item.ownerName = optionalCborText(row, recordColumn("owner_name"));
    item.ownerCompany = optionalCborText(row, recordColumn("owner_company"));
    item.raisedBy = optionalCborText(row, recordColumn("raised_by"));
    item.raisedAt = date(row.value(recordColumn("raised_at"))).value_or(Instant::now());
    item.dueAt = date(row.value(recordColumn("due_at")));
    item.closedAt = date(row.value(recordColumn("closed_at")));
    item.status = textOrFallback(row, recordColumn("status"), QStringLiteral("Open"));
    item.priority = textOrFallback(row, recordColumn("priority"), QStringLiteral("Amber"));
    item.riskAllocation = textOrFallback(row, recordColumn("risk_allocation"), QStringLiteral("TBC / under review"));
    item.linkedProgrammeTaskId = optionalCborText(row, recordColumn("linked_programme_task_id"));
    item.linkedProgrammeActivity = optionalCborText(row, recordColumn("linked_programme_activity"));
    item.linkedCommercialReference = optionalCborText(row, recordColumn("linked_commercial_reference"));
    item.delayDaysClaimed = wholeNumber(row.value(recordColumn("delay_days_claimed")));
    item.delayDaysAgreed = wholeNumber(row.value(recordColumn("delay_days_agreed")));
    item.costImpact = number(row.value(recordColumn("cost_impact")));
    item.requiresClientResponse = flag(row, recordColumn("requires_client_response"));
    item.evidenceNote = optionalCborText(row, recordColumn("evidence_note"));
    item.photoUrls = textList(row.value(recordColumn("photo_urls")));
    item.clientStatus = textOrFallback(row, recordColumn("client_status"), QStringLiteral("Pending"));
    item.clientComment = optionalCborText(row, recordColumn("client_comment"));
    item.clientResponder = optionalCborText(row, recordColumn("client_responder"));
    item.clientSignature = optionalCborText(row, recordColumn("client_signature"));
    item.clientRespondedAt = date(row.value(recordColumn("client_responded_at")));
    item.clientSubmissionReviewedAt = date(row.value(recordColumn("client_submission_reviewed_at")));
    item.clientJournal = journalList(row.value(recordColumn("client_journal")));
    item.tags = textList(row.value(recordColumn("tags")));
    item.createdAt = date(row.value(recordColumn("created_at"))).value_or(Instant::now());
    // Kept apart from the field below, which falls back to the present time. The edit baseline
    // must take only a time that was in the row, never the moment of reading.
    const std::optional<Instant> updated = date(row.value(recordColumn("updated_at")));
    item.updatedAt = updated.value_or(Instant::now());
    // The presence of the key decides, not its value: with "_base_updated_at" set to null the row
    // still counts as a stored local write.
    const bool storedWrite = row.has(recordColumn("_base_updated_at"));
    item.baseUpdatedAt = storedWrite ? date(row.value(recordColumn("_base_updated_at"))) : std::nullopt;
    // Covers a fresh row as well as a stored write whose own base time is empty. If "updated_at"
    // is missing too, this stays empty and baseTime() answers with `updatedAt`.
    if (!item.baseUpdatedAt) {
        item.baseUpdatedAt = updated;
    }
    // Returns before "_base_field_hashes" is looked at, so bad hashes do not stop such a reader.
    // The baseline is set but empty, so it says nothing about any column.
    if (baseline == EditBaseline::notWanted) {
        item.baseFieldHashes = ActionBaseline();
        return item;
    }
    item.baseFieldHashes = baselineMap(row.value(recordColumn("_base_field_hashes")));
    // A stored write without hashes is left without a baseline. Its row may already hold the
    // user's edits, and hashing it would make them look like the values first read.
    if (!item.baseFieldHashes && !storedWrite) {
        // Hashes the written form and not the raw row, so that defaults, trimming and cut dates
        // are already in it. Details read as " Door " are hashed as "Door", which is what an
        // untouched record writes later; hashing the raw text would show a change nobody made.
        item.baseFieldHashes = captureActionBaseline(item.toDatabaseJson());
    }
    return item;
}

// Each key is always present, with null for an empty value, so clearing a field is written out as
// well. A column added here also enters the baseline and the media scan.
QCborMap ProjectActionItem::toDatabaseJson() const {
    QCborArray journal;
    for (const QCborMap &entry : clientJournal) {
        journal.append(entry);
    }
    QCborMap row;
    row.insert(QStringLiteral("project_id"), projectId);
    // Passed on exactly as read, blanks included, unlike the optional texts below.
    row.insert(QStringLiteral("workspace_id"), asIs(workspaceId));
    row.insert(QStringLiteral("reference"), trimmedOrNull(reference));
    row.insert(QStringLiteral("source"), source);
    row.insert(QStringLiteral("category"), category);
    row.insert(QStringLiteral("title"), title);
    row.insert(QStringLiteral("details"), trimmedOrNull(details));
    row.insert(QStringLiteral("owner_type"), ownerType);
    row.insert(QStringLiteral("owner_name"), trimmedOrNull(ownerName));
    row.insert(QStringLiteral("owner_company"), trimmedOrNull(ownerCompany));
    row.insert(QStringLiteral("raised_by"), trimmedOrNull(raisedBy));
    // These three columns keep only the day, so an edit that moves the time within the same day
    // leaves the row and its hash as they were.
    row.insert(QStringLiteral("raised_at"), actionrows::datePart(raisedAt));
    row.insert(QStringLiteral("due_at"), actionrows::datePart(dueAt));
    row.insert(QStringLiteral("closed_at"), actionrows::datePart(closedAt));
    row.insert(QStringLiteral("status"), status);
    row.insert(QStringLiteral("priority"), priority);
    row.insert(QStringLiteral("risk_allocation"), riskAllocation);
    row.insert(QStringLiteral("linked_programme_task_id"), trimmedOrNull(linkedProgrammeTaskId));
    row.insert(QStringLiteral("linked_programme_activity"), trimmedOrNull(linkedProgrammeActivity));
    row.insert(QStringLiteral("linked_commercial_reference"), trimmedOrNull(linkedCommercialReference));
    row.insert(QStringLiteral("delay_days_claimed"), delayDaysClaimed);
    row.insert(QStringLiteral("delay_days_agreed"), delayDaysAgreed);
    row.insert(QStringLiteral("cost_impact"), costImpact);
    row.insert(QStringLiteral("requires_client_response"), requiresClientResponse);
    row.insert(QStringLiteral("evidence_note"), trimmedOrNull(evidenceNote));
    row.insert(QStringLiteral("photo_urls"), textArray(photoUrls));
    row.insert(QStringLiteral("client_status"), clientStatus);
    row.insert(QStringLiteral("client_comment"), trimmedOrNull(clientComment));
    row.insert(QStringLiteral("client_responder"), trimmedOrNull(clientResponder));
    row.insert(QStringLiteral("client_signature"), trimmedOrNull(clientSignature));
    // Needs the full time, because isClientSubmissionReviewed() compares it with the review time
    // and both can fall on one day.
    row.insert(QStringLiteral("client_responded_at"), actionrows::fullTimeText(clientRespondedAt));
    row.insert(QStringLiteral("client_journal"), journal);
    row.insert(QStringLiteral("tags"), textArray(tags));
    return row;
}

// Carries neither of the "_base" keys, so a row read back from here counts as a fresh copy and
// gets a new baseline of its present values.
QCborMap ProjectActionItem::toRowWithIdentity() const {
    QCborMap row = toDatabaseJson();
    row.insert(QStringLiteral("id"), id);
    row.insert(QStringLiteral("created_at"), createdAt.toIsoText());
    row.insert(QStringLiteral("updated_at"), updatedAt.toIsoText());
    return row;
}

ProjectActionItem ProjectActionItem::editedCopy() const {
    ProjectActionItem copy = *this;
    // Pins the start of the edit before the caller moves `updatedAt`. A record last updated at
    // 10:00 and then set to 11:00 still answers 10:00 from baseTime(), and so does a copy of that
    // copy.
    copy.baseUpdatedAt = baseTime();
    return copy;
}

// Decided by the two status texts alone; `closedAt` is not consulted. A client status of "signed
// off" closes the record whatever its own status says.
bool ProjectActionItem::isClosed() const {
    for (const char *closed : {"closed", "complete", "completed", "no action required"}) {
        if (loweredEquals(status, QLatin1StringView(closed))) {
            return true;
        }
    }
    return trimmedLoweredEquals(clientStatus, QLatin1StringView("signed off"));
}

bool ProjectActionItem::isOverdue(const QDate &today) const {
    // A record due today is not yet overdue; it becomes so the day after.
    return !isClosed() && dueAt && dueAt->calendarDate() < today;
}

bool ProjectActionItem::isDueSoon(const QDate &today) const {
    if (isClosed() || !dueAt) {
        return false;
    }
    const QDate due = dueAt->calendarDate();
    // Covers today and the seven days after it. With today the 3rd, a due date of the 10th counts
    // (7 days) and the 11th does not (8 days). Earlier dates belong to isOverdue(), so the two
    // tests never both hold.
    return due >= today && today.daysTo(due) < 8;
}

qint64 ProjectActionItem::daysOverdue(const QDate &today) const {
    // isOverdue() has already made sure that `dueAt` is set, so it may be read here. Due on the
    // 1st and seen on the 4th gives 3; a record that is not overdue gives 0.
    return isOverdue(today) ? dueAt->calendarDate().daysTo(today) : 0;
}

QString ProjectActionItem::displayReference() const {
    const QString text = reference.value_or(QString()).trimmed();
    return text.isEmpty() ? QStringLiteral("ACT") : text;
}

bool ProjectActionItem::isClientSubmissionReviewed() const {
    if (!clientSubmissionReviewedAt) {
        return false;
    }
    // A response newer than the review makes the record unreviewed again: reviewed at 09:00 and
    // answered at 10:00 gives false. Equal times count as reviewed, and so does a review without
    // any response time.
    return !clientRespondedAt || *clientSubmissionReviewedAt >= *clientRespondedAt;
}

QString actionFieldHash(const QCborValue &value) { return jsonFingerprint(value); }

QString actionValueFingerprint(const QCborValue &value) { return QString::fromUtf8(canonicalJson(value)); }

// Writes plain column names and marks starting with "@" into one map, so no column name may start
// with "@". The column hash shows that a list changed; the marks show which elements or meta keys
// were there when it was read.
ActionBaseline captureActionBaseline(const QCborMap &row) {
    ActionBaseline baseline;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        baseline.insert(jsonValueText(it.key()), actionFieldHash(it.value()));
    }
    for (const char *key : {"photo_urls", "tags"}) {
        const QCborValue list = cborField(row, key);
        if (!list.isArray()) {
            continue;
        }
        const QCborArray items = list.toArray();
        for (const QCborValue &item : items) {
            // The element's hash is part of the key and the value is a constant, so membership is
            // a simple key lookup. A tag listed twice leaves one mark, and order is visible only
            // in the column hash.
            baseline.insert(QStringLiteral("@%1:%2").arg(QLatin1String(key), actionFieldHash(item)),
                            QStringLiteral("1"));
        }
    }
    const QCborValue journal = cborField(row, "client_journal");
    if (journal.isArray()) {
        const QCborArray entries = journal.toArray();
        for (const QCborValue &entry : entries) {
            if (!entry.isMap()) {
                continue;
            }
            const QCborMap map = entry.toMap();
            const QString type = jsonValueText(map.value(QStringLiteral("type")));
            // Ordinary entries are covered by the hash of the whole journal column alone. Only
            // entries whose type ends in "-meta" are tracked key by key.
            if (!endsWithMeta(type)) {
                continue;
            }
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                // The key is built from type and key, not from the entry's position, so moving an
                // entry keeps its marks. When two entries share a type, the later one replaces the
                // marks of the keys they have in common.
                baseline.insert(QStringLiteral("@meta:%1:%2").arg(type, jsonValueText(it.key())),
                                actionFieldHash(it.value()));
            }
        }
    }
    return baseline;
}

// Scans the written row, so nested journal texts are covered as well as the photo list. An empty
// list of records counts as resolved.
bool actionMediaResolved(const QList<ProjectActionItem> &records) {
    const QString prefix = QString::fromLatin1(storedMediaPrefix);
    for (const ProjectActionItem &record : records) {
        bool unresolved = false;
        // The flag is combined with its old value because the walk goes on after a hit, and a
        // later ordinary text would otherwise clear it. Only a text that begins with the prefix
        // counts, not one that mentions it further on.
        actionrows::forEachText(record.toDatabaseJson(),
                                [&](const QString &text) { unresolved = unresolved || text.startsWith(prefix); });
        if (unresolved) {
            return false;
        }
    }
    return true;
}

void requireResolvedActionMedia(const QList<ProjectActionItem> &records) {
    if (!actionMediaResolved(records)) {
        throw AppError(QString::fromLatin1(mediaStillLoadingMessage));
    }
}

} // namespace pellorin
