/*
 * Turns a project's defects and hand-over record from stored JSON into a typed state and back, and
 * supplies the labels, ordering and completion test built on it. Text enters through
 * defectsWorkflowStateFromJson, which hands a parsed object to DefectsWorkflowState::fromJson,
 * which in turn reads each document through ProjectCompletionEvidence::fromJson. Reading is
 * forgiving: unknown words fall back to a default, and an unusable document is dropped without
 * losing the rest. Writing uses one current form for each value, so older spellings and layouts
 * disappear once a state is saved again. The document kinds share one constant table that gives
 * both their stored word and their rank.
 */
#include "model/projects/domain/defects_workflow.h"

#include "core/values/date_forms.h"
#include "core/values/calendar.h"
#include "core/values/instant.h"
#include "core/values/json_value_text.h"
#include "core/values/row_reader.h"
#include "core/values/tolerant_json.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <array>

namespace pellorin {

namespace {

// Ties a document kind to its stored word and its sorting rank. Ranks are compared only with each
// other, so the gaps leave room to place a kind between two others without renumbering.
struct EvidenceKind {
    CompletionEvidenceType type;
    const char *stored;
    int rank;
};

// Each enumerator needs exactly one row, since kindOf relies on finding it. Row order does not
// matter: contractAward stands fourth here but sorts first through its rank of 10.
constexpr std::array<EvidenceKind, 11> evidenceKinds{{
    {CompletionEvidenceType::letterOfIntent, "letter_of_intent", 20},
    {CompletionEvidenceType::purchaseOrder, "purchase_order", 30},
    {CompletionEvidenceType::preStartInstruction, "pre_start_instruction", 40},
    {CompletionEvidenceType::contractAward, "contract_award", 10},
    {CompletionEvidenceType::practicalCompletion, "practical_completion", 80},
    {CompletionEvidenceType::completion, "completion", 90},
    {CompletionEvidenceType::takingOver, "taking_over", 100},
    {CompletionEvidenceType::handover, "handover", 110},
    {CompletionEvidenceType::nonCompletion, "non_completion", 70},
    {CompletionEvidenceType::clientLetter, "client_letter", 50},
    {CompletionEvidenceType::other, "other", 60},
}};

// Dereferences the search result without testing for the end, so the kind passed in must have a
// row in evidenceKinds.
const EvidenceKind &kindOf(CompletionEvidenceType type) {
    return *std::find_if(evidenceKinds.begin(), evidenceKinds.end(),
                         [type](const EvidenceKind &k) { return k.type == type; });
}

// Missing text becomes an empty string, which matches none of the stored words and so leads
// callers to their default.
QString normalisedWord(const std::optional<QString> &text) { return text ? text->trimmed().toLower() : QString(); }

// Calendar days travel as the text of their local midnight, without a zone.
QJsonValue localMidnightText(const std::optional<QDate> &date) {
    // An absent day is written as JSON null, so the key stays in the object. 7 March 2026 becomes
    // "2026-03-07T00:00:00.000".
    if (!date) {
        return QJsonValue();
    }
    return date->toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00.000");
}

std::optional<QDate> calendarDay(const QJsonValue &value) {
    const auto text = rows::textForm(value);
    return text ? parseDateOnly(text->trimmed()) : std::nullopt;
}

// Converts whatever offset the text carried to UTC, which keeps the rule that uploadedAt and
// updatedAt are held in UTC.
std::optional<QDateTime> utcTime(const QJsonValue &value) {
    const auto text = rows::textForm(value);
    if (!text) {
        return std::nullopt;
    }
    const auto parsed = parseDateTime(text->trimmed());
    return parsed ? std::optional<QDateTime>(parsed->toUTC()) : std::nullopt;
}

} // namespace

namespace defectsworkflow {

// Both meeting words lead to one stage, and storedForm writes only "meeting_scheduled", so the
// older word is replaced at the next save.
DefectsWorkflowStage stageFromStorage(const std::optional<QString> &text) {
    const QString value = normalisedWord(text);
    if (value == QLatin1String("meeting_arranged") || value == QLatin1String("meeting_scheduled")) {
        return DefectsWorkflowStage::meetingScheduled;
    }
    if (value == QLatin1String("snagging_arranged")) {
        return DefectsWorkflowStage::snaggingArranged;
    }
    if (value == QLatin1String("completed")) {
        return DefectsWorkflowStage::completed;
    }
    return DefectsWorkflowStage::arrangeMeeting;
}

QString storedForm(DefectsWorkflowStage stage) {
    switch (stage) {
    case DefectsWorkflowStage::arrangeMeeting: return QStringLiteral("arrange_meeting");
    case DefectsWorkflowStage::meetingScheduled: return QStringLiteral("meeting_scheduled");
    case DefectsWorkflowStage::snaggingArranged: return QStringLiteral("snagging_arranged");
    case DefectsWorkflowStage::completed: return QStringLiteral("completed");
    }
    // Reached only by a value outside the enumerators; it gives the same first step that
    // stageFromStorage falls back to.
    return QStringLiteral("arrange_meeting");
}

// Searches the same table that storedForm reads, so a word written there always comes back as the
// same kind.
CompletionEvidenceType evidenceTypeFromStorage(const std::optional<QString> &text) {
    const QString value = normalisedWord(text);
    for (const EvidenceKind &kind : evidenceKinds) {
        if (value == QLatin1String(kind.stored)) {
            return kind.type;
        }
    }
    return CompletionEvidenceType::other;
}

QString storedForm(CompletionEvidenceType type) { return QString::fromLatin1(kindOf(type).stored); }

QString evidenceTypeLabel(CompletionEvidenceType type) {
    switch (type) {
    case CompletionEvidenceType::letterOfIntent: return QStringLiteral("Letter of Intent (LOI)");
    case CompletionEvidenceType::purchaseOrder: return QStringLiteral("Purchase Order (PO)");
    case CompletionEvidenceType::preStartInstruction: return QStringLiteral("Pre-Start Instruction / Letter");
    case CompletionEvidenceType::contractAward: return QStringLiteral("Contract Award Letter");
    case CompletionEvidenceType::practicalCompletion: return QStringLiteral("Practical Completion Certificate");
    case CompletionEvidenceType::completion: return QStringLiteral("Completion Certificate");
    case CompletionEvidenceType::takingOver: return QStringLiteral("Taking-Over Certificate");
    case CompletionEvidenceType::handover: return QStringLiteral("Handover Certificate");
    case CompletionEvidenceType::nonCompletion: return QStringLiteral("Non-Completion Certificate");
    case CompletionEvidenceType::clientLetter: return QStringLiteral("Client / Contract Administrator Letter");
    case CompletionEvidenceType::other: return QStringLiteral("Other completion evidence");
    }
    return {};
}

// Counts through the enumerators' integer values, so they must stay contiguous, with
// letterOfIntent first and other last; a kind declared after other would be left out. The result
// follows declaration order, not chronologicalRank.
QList<CompletionEvidenceType> allEvidenceTypes() {
    QList<CompletionEvidenceType> types;
    for (int i = int(CompletionEvidenceType::letterOfIntent); i <= int(CompletionEvidenceType::other); ++i) {
        types << CompletionEvidenceType(i);
    }
    return types;
}

// Only the first five bytes are compared, so empty data or anything placed before the marker gives
// false.
bool isPdfDocument(const QByteArray &bytes) { return bytes.startsWith("%PDF-"); }

int chronologicalRank(CompletionEvidenceType type) { return kindOf(type).rank; }

// Names the kinds that precede the works and lets the rest through, so a newly added kind counts
// as completion until it is listed here.
bool isCompletionOrHandover(CompletionEvidenceType type) {
    switch (type) {
    case CompletionEvidenceType::letterOfIntent:
    case CompletionEvidenceType::purchaseOrder:
    case CompletionEvidenceType::preStartInstruction:
    case CompletionEvidenceType::contractAward: return false;
    default: return true;
    }
}

} // namespace defectsworkflow

// File name, storage path and upload time are required. The other fields are optional: an unknown
// type becomes other, and a missing certificate date or blank reference is simply left unset.
std::optional<ProjectCompletionEvidence> ProjectCompletionEvidence::fromJson(const QJsonValue &value) {
    if (!value.isObject()) {
        return std::nullopt;
    }
    const QJsonObject map = value.toObject();
    ProjectCompletionEvidence evidence;
    evidence.fileName = jsonValueText(map.value(QLatin1String("fileName"))).trimmed();
    evidence.storagePath = jsonValueText(map.value(QLatin1String("storagePath"))).trimmed();
    const auto uploaded = utcTime(map.value(QLatin1String("uploadedAt")));
    if (evidence.fileName.isEmpty() || evidence.storagePath.isEmpty() || !uploaded) {
        return std::nullopt;
    }
    evidence.uploadedAt = *uploaded;
    evidence.type = defectsworkflow::evidenceTypeFromStorage(rows::textForm(map.value(QLatin1String("type"))));
    evidence.certificateDate = calendarDay(map.value(QLatin1String("certificateDate")));
    const QString reference = jsonValueText(map.value(QLatin1String("reference"))).trimmed();
    if (!reference.isEmpty()) {
        evidence.reference = reference;
    }
    return evidence;
}

// Absent optional values are written as null instead of being omitted, and fromJson reads them
// back as unset.
QJsonObject ProjectCompletionEvidence::toJson() const {
    return QJsonObject{
        {QStringLiteral("type"), defectsworkflow::storedForm(type)},
        {QStringLiteral("fileName"), fileName},
        {QStringLiteral("storagePath"), storagePath},
        {QStringLiteral("uploadedAt"), formatUtcIso(uploadedAt.toUTC())},
        {QStringLiteral("certificateDate"), localMidnightText(certificateDate)},
        {QStringLiteral("reference"), reference ? QJsonValue(*reference) : QJsonValue()},
    };
}

// A certificate's day counts from local midnight, while the fallback keeps the exact upload time.
// QDateTime compares the two as instants, so they can be mixed in one sort.
QDateTime ProjectCompletionEvidence::sortTime() const {
    return certificateDate ? certificateDate->startOfDay() : uploadedAt;
}

// The date decides only between documents of the same kind. A handover (rank 110) dated January
// still follows a practicalCompletion (rank 80) dated June.
bool compareProjectDocumentsChronologically(const ProjectCompletionEvidence &a, const ProjectCompletionEvidence &b) {
    const int rankA = defectsworkflow::chronologicalRank(a.type);
    const int rankB = defectsworkflow::chronologicalRank(b.type);
    if (rankA != rankB) {
        return rankA < rankB;
    }
    return a.sortTime() < b.sortTime();
}

// The stable sort keeps documents of equal kind and time in the order they already had.
void sortProjectDocumentsChronologically(QList<ProjectCompletionEvidence> &documents) {
    std::stable_sort(documents.begin(), documents.end(), compareProjectDocumentsChronologically);
}

DefectsWorkflowState DefectsWorkflowState::fromJson(const QJsonObject &map) {
    DefectsWorkflowState state;
    state.stage = defectsworkflow::stageFromStorage(rows::textForm(map.value(QLatin1String("stage"))));
    state.scheduledDate = calendarDay(map.value(QLatin1String("scheduledDate")));
    state.updatedAt = utcTime(map.value(QLatin1String("updatedAt")));
    const QJsonValue documents = map.value(QLatin1String("handoverDocuments"));
    // An array takes precedence even when it is empty, so the older single document is looked at
    // only if handoverDocuments is missing or not an array.
    if (documents.isArray()) {
        for (const auto entries = documents.toArray(); const QJsonValue &entry : entries) {
            if (auto evidence = ProjectCompletionEvidence::fromJson(entry)) {
                state.handoverDocuments.append(*evidence);
            }
        }
    } else if (auto legacy = ProjectCompletionEvidence::fromJson(map.value(QLatin1String("completionEvidence")))) {
        state.handoverDocuments.append(*legacy);
    }
    return state;
}

// The older completionEvidence key is not written; a document read from it is saved as an entry of
// handoverDocuments.
QJsonObject DefectsWorkflowState::toJson() const {
    QJsonArray documents;
    for (const ProjectCompletionEvidence &evidence : handoverDocuments) {
        documents.append(evidence.toJson());
    }
    return QJsonObject{
        {QStringLiteral("stage"), defectsworkflow::storedForm(stage)},
        {QStringLiteral("scheduledDate"), localMidnightText(scheduledDate)},
        {QStringLiteral("updatedAt"), updatedAt ? QJsonValue(formatUtcIso(updatedAt->toUTC())) : QJsonValue()},
        {QStringLiteral("handoverDocuments"), documents},
    };
}

// Keeps the stage and the scheduled date, and replaces the other two fields outright: passing no
// time clears updatedAt, and an empty list removes the documents.
DefectsWorkflowState DefectsWorkflowState::copyWith(QList<ProjectCompletionEvidence> documents,
                                                    std::optional<QDateTime> updated) const {
    DefectsWorkflowState copy = *this;
    copy.handoverDocuments = std::move(documents);
    copy.updatedAt = std::move(updated);
    return copy;
}

// The current stage plays no part in the answer, so callers that care about the order of steps
// must check it themselves.
bool DefectsWorkflowState::canComplete(bool blocked) const { return !blocked && !handoverDocuments.isEmpty(); }

QString DefectsWorkflowState::displayLabel() const {
    QString label;
    switch (stage) {
    case DefectsWorkflowStage::arrangeMeeting: label = QStringLiteral("Arrange meeting"); break;
    case DefectsWorkflowStage::meetingScheduled: label = QStringLiteral("Meeting scheduled"); break;
    case DefectsWorkflowStage::snaggingArranged: label = QStringLiteral("Snagging arranged"); break;
    case DefectsWorkflowStage::completed: label = QStringLiteral("Completed"); break;
    }
    // A scheduled date may remain in the state at other stages, but it is shown only for these
    // two.
    const bool dated =
        stage == DefectsWorkflowStage::meetingScheduled || stage == DefectsWorkflowStage::snaggingArranged;
    if (dated && scheduledDate) {
        label += QStringLiteral(" for ") + formatDateNumericFull(*scheduledDate);
    }
    return label;
}

// Blank text is turned away before parsing, and a failed parse ends in the same default state, so
// callers cannot tell an empty record from an unreadable one.
DefectsWorkflowState defectsWorkflowStateFromJson(const std::optional<QString> &text) {
    if (!text || text->trimmed().isEmpty()) {
        return {};
    }
    const std::optional<QJsonObject> document = parseJsonObject(*text);
    if (!document) {
        return {};
    }
    return DefectsWorkflowState::fromJson(*document);
}

} // namespace pellorin
