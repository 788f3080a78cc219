#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin {

// The hand-over steps of a project in its defects period, in order.
enum class DefectsWorkflowStage { arrangeMeeting, meetingScheduled, snaggingArranged, completed };

// The kinds of hand-over and completion documents uploaded for a project.
enum class CompletionEvidenceType {
    letterOfIntent,
    purchaseOrder,
    preStartInstruction,
    contractAward,
    practicalCompletion,
    completion,
    takingOver,
    handover,
    nonCompletion,
    clientLetter,
    other,
};

namespace defectsworkflow {
// Trimmed and lower-cased stored form; the older "meeting_arranged" is a scheduled meeting; anything
// else unknown (or none) is the first step.
DefectsWorkflowStage stageFromStorage(const std::optional<QString> &text);
QString storedForm(DefectsWorkflowStage stage);
// Unknown or missing text reads as `other`.
CompletionEvidenceType evidenceTypeFromStorage(const std::optional<QString> &text);
QString storedForm(CompletionEvidenceType type);
// Where a kind sits in the life of a contract (award first, hand-over last).
int chronologicalRank(CompletionEvidenceType type);
// Whether a document of this kind finishes the works or hands them over (also letters and others).
bool isCompletionOrHandover(CompletionEvidenceType type);
// "Practical Completion Certificate", "Letter of Intent (LOI)", ...: every kind has one.
QString evidenceTypeLabel(CompletionEvidenceType type);
// Every kind, in the order of the contract's life that the upload lists offer.
QList<CompletionEvidenceType> allEvidenceTypes();
// Whether the bytes are a PDF document (they begin "%PDF-").
bool isPdfDocument(const QByteArray &bytes);
// The folder of a project's hand-over documents in the correspondence bucket.
inline constexpr auto evidenceFolder = "completion-evidence";
inline constexpr auto evidenceUploadFailedMessage = "The document could not be uploaded.";
} // namespace defectsworkflow

// One uploaded hand-over or completion document.
struct ProjectCompletionEvidence {
    CompletionEvidenceType type = CompletionEvidenceType::other;
    QString fileName;
    QString storagePath;
    QDateTime uploadedAt; // UTC
    std::optional<QDate> certificateDate;
    std::optional<QString> reference; // never blank

    // None when the value is not a usable document (no file name, no storage path, no upload time).
    static std::optional<ProjectCompletionEvidence> fromJson(const QJsonValue &value);
    QJsonObject toJson() const;
    // The date a document is sorted by: the certificate's date, else the upload's day.
    QDateTime sortTime() const;
};

// Declared before the records that hold a list of them: their defaulted comparisons need it in sight
// where they are declared (gcc finds it later, clang does not).
inline bool operator==(const ProjectCompletionEvidence &a, const ProjectCompletionEvidence &b) {
    return a.type == b.type && a.fileName == b.fileName && a.storagePath == b.storagePath &&
           a.uploadedAt == b.uploadedAt && a.certificateDate == b.certificateDate && a.reference == b.reference;
}

// Whether `a` comes before `b` in the life of the contract: by kind, then by date.
bool compareProjectDocumentsChronologically(const ProjectCompletionEvidence &a, const ProjectCompletionEvidence &b);
void sortProjectDocumentsChronologically(QList<ProjectCompletionEvidence> &documents);

// A project's defects and hand-over workflow: one small document per project.
struct DefectsWorkflowState {
    DefectsWorkflowStage stage = DefectsWorkflowStage::arrangeMeeting;
    std::optional<QDate> scheduledDate;
    std::optional<QDateTime> updatedAt; // UTC
    QList<ProjectCompletionEvidence> handoverDocuments;

    // Never fails: unusable documents are dropped one by one; an older document's single
    // `completionEvidence` reads as one hand-over document.
    static DefectsWorkflowState fromJson(const QJsonObject &map);
    QJsonObject toJson() const;
    DefectsWorkflowState copyWith(QList<ProjectCompletionEvidence> documents, std::optional<QDateTime> updated) const;

    // Whether the workflow may be completed: never while the project is blocked (the caller decides
    // what blocks it, outstanding snags for instance); otherwise only with a hand-over document.
    bool canComplete(bool blocked) const;
    // "Meeting scheduled for 07/03/2026", "Arrange meeting", ...
    QString displayLabel() const;

    bool operator==(const DefectsWorkflowState &) const = default;
};

// JSON text to a state: blank, unreadable or non-object text gives the empty state.
DefectsWorkflowState defectsWorkflowStateFromJson(const std::optional<QString> &text);

} // namespace pellorin
