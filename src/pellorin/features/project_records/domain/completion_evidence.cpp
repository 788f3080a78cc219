/*
 * Answers the questions of the completion evidence and defects stage dialogs from values alone,
 * keeping no state between calls. Type names, the choice of types and the PDF test rest on the
 * defectsworkflow rules, so they change there. For the stage dialog, closeOut and maySave both ask
 * canComplete about the completed stage, one for the panel and one for the button. newUploads and
 * storedMessage work on the state that results from an edit.
 */
#include "features/project_records/domain/completion_evidence.h"

#include <QSet>

namespace pellorin::project_records::completion_evidence {

QString typeLabel(CompletionEvidenceType type) { return defectsworkflow::evidenceTypeLabel(type); }

QList<CompletionEvidenceType> offeredTypes() {
    QList<CompletionEvidenceType> offered;
    for (const CompletionEvidenceType type : defectsworkflow::allEvidenceTypes()) {
        if (defectsworkflow::isCompletionOrHandover(type)) {
            offered << type;
        }
    }
    return offered;
}

QDate pickerStartDate(const std::optional<QDate> &documentDate, const std::optional<Project> &project,
                      const QDate &today) {
    if (documentDate) {
        return *documentDate;
    }
    if (project && project->forecastHandoverDate) {
        return *project->forecastHandoverDate;
    }
    if (project && project->proposedHandoverDate) {
        return *project->proposedHandoverDate;
    }
    return today;
}

std::optional<QString> storedReference(const QString &text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

bool isPdf(const QByteArray &bytes) { return defectsworkflow::isPdfDocument(bytes); }

} // namespace pellorin::project_records::completion_evidence

namespace pellorin::project_records::defects_stage {

QString stageLabel(DefectsWorkflowStage stage) {
    // The wording belongs to a whole workflow state, so a default one is filled with just the
    // stage to borrow its label.
    DefectsWorkflowState state;
    state.stage = stage;
    return state.displayLabel();
}

bool isDatedStage(DefectsWorkflowStage stage) {
    return stage == DefectsWorkflowStage::meetingScheduled || stage == DefectsWorkflowStage::snaggingArranged;
}

CloseOut closeOut(const DefectsWorkflowState &state, int outstandingSnags) {
    // Snags are tested before evidence, so 3 open snags ask for sign-off even when evidence is
    // lacking too. A count of 1 reads "1 defect still requires", 3 reads "3 defects still
    // require".
    if (outstandingSnags >= 1) {
        const bool one = outstandingSnags == 1;
        return {QString::number(outstandingSnags) + (one ? QStringLiteral(" defect") : QStringLiteral(" defects")) +
                    (one ? QStringLiteral(" still requires") : QStringLiteral(" still require")) +
                    QStringLiteral(" sign-off. Close them before completing the project."),
                false};
    }
    if (state.canComplete(false)) {
        return {QStringLiteral(
                    "Close-out checks passed. Saving will move the project to Completed with its evidence retained."),
                true};
    }
    return {QStringLiteral("Add completion or handover evidence before completing the project."), false};
}

bool maySave(const DefectsWorkflowState &state, int outstandingSnags) {
    // A missing date blocks the two dated stages, while snags and evidence count for the completed
    // stage alone; arrangeMeeting passes both tests.
    if (isDatedStage(state.stage) && !state.scheduledDate) {
        return false;
    }
    return state.stage != DefectsWorkflowStage::completed || state.canComplete(outstandingSnags != 0);
}

QStringList newUploads(const DefectsWorkflowState &previous, const DefectsWorkflowState &result) {
    // Documents are told apart by storage path alone, so one whose other details changed under the
    // same path is not new.
    QSet<QString> known;
    for (const ProjectCompletionEvidence &document : previous.handoverDocuments) {
        known.insert(document.storagePath);
    }
    QStringList added;
    for (const ProjectCompletionEvidence &document : result.handoverDocuments) {
        if (!known.contains(document.storagePath)) {
            added << document.storagePath;
        }
    }
    return added;
}

QString storedMessage(const DefectsWorkflowState &result, const QString &projectName) {
    if (result.stage == DefectsWorkflowStage::completed) {
        return projectName + QStringLiteral(" completed and removed from the Defects section.");
    }
    return QStringLiteral("Defects stage updated to ") + result.displayLabel() + QLatin1Char('.');
}

} // namespace pellorin::project_records::defects_stage
