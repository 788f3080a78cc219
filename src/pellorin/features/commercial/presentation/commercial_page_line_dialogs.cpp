// The page state's side of the line dialogs: applying their results to the working copy, saving at
// once, and the record write of a resource request.

#include "core/errors/app_error.h"
#include "core/values/instant.h"
#include "model/commercial/domain/commercial_totals.h"
#include "model/commercial/domain/cvr_allocation.h"
#include "features/commercial/domain/internal_estimate.h"
#include "model/commercial/domain/statement_selection.h"
#include "features/commercial/presentation/commercial_page_state.h"

#include <QPointer>

#include <algorithm>

namespace pellorin::commercial {

namespace page_line_dialogs {
namespace {

// Returns a pointer into the list, or null for an unknown id. It stays good until the list is next
// changed, so callers finish with it before they await anything.
CommercialLine *find(QList<CommercialLine> &list, qint64 lineId) {
    const auto found =
        std::find_if(list.begin(), list.end(), [lineId](const CommercialLine &line) { return line.id == lineId; });
    return found == list.end() ? nullptr : &*found;
}

} // namespace
} // namespace page_line_dialogs

// Returns a copy, so a dialog can hold the line while the working copy changes underneath it.
// Edits to the copy have no effect on the statement until they come back through one of the apply
// methods.
std::optional<CommercialLine> CommercialPageState::findLine(CommercialSection section, qint64 lineId) const {
    const QList<CommercialLine> &list =
        section == CommercialSection::provisionalSums ? m_statement.provisionalSums : m_statement.variations;
    for (const CommercialLine &line : list) {
        if (line.id == lineId) {
            return line;
        }
    }
    return std::nullopt;
}

// Replaces the line's breakdown with the dialog's result and saves without waiting for the
// scheduled save. A line that was deleted while the dialog was open ends the call with nothing
// saved, no files removed and no message.
QCoro::Task<> CommercialPageState::applyBreakdownResult(CommercialSection section, qint64 lineId,
                                                        CommercialBreakdownResult result) {
    QPointer<CommercialPageState> guard(this);
    CommercialLine *line = page_line_dialogs::find(lines(section), lineId);
    if (!line) {
        co_return;
    }
    line->breakdownItems = result.items;
    line->breakdownNotes = result.notes;
    line->breakdownAttachments = result.attachments;
    // Resubmitting sends the line back to the client: it gets a new issue time, the status "Client
    // review" and a journal entry, all with the same time. Without it just the breakdown fields
    // change, and status and journal stay as they were.
    if (result.resubmit) {
        const QString now = Instant::now().toIsoUtc();
        line->breakdownIssuedAt = now;
        line->contractorUpdatedAt = now;
        line->status = QStringLiteral("Client review");
        CommercialJournalEntry entry;
        entry.role = QStringLiteral("contractor");
        entry.status = QStringLiteral("Breakdown resubmitted");
        // The total is taken from the line after its new items were assigned above, so the comment
        // quotes the resubmitted figure and not the earlier one.
        entry.comment = commercial::breakdownResubmittedComment(commercial::breakdownTotal(*line), result.notes);
        entry.responder = QStringLiteral("Contractor");
        entry.createdAt = now;
        line->communicationJournal.append(entry);
    }
    // Copied before the first suspension so that the clean-up below can still run if the page
    // state is destroyed during the save. The line pointer isn't used after that point either,
    // since the list may have changed by then.
    const CommercialLineFileServices files = m_ports.lineFiles;
    scheduleSave();
    const bool stored = co_await saveNow(); // reports its own failure
    // Files go once the statement that no longer refers to them is stored. Deleting them after a
    // failed save would leave the stored statement pointing at files that are gone.
    if (stored) {
        removeLineFilesQuietly(files, result.removedPaths);
    }
    if (guard) {
        Q_EMIT transientMessage(
            result.resubmit ? QStringLiteral("Breakdown resubmitted. It is now visible on the existing client link.")
                            : QStringLiteral("Breakdown saved as an internal draft."));
    }
}

// Follows the same order as applyBreakdownResult: change the line, save, then delete the dropped
// files. The lookup is in the variations alone, so the id of a provisional sum isn't found here.
QCoro::Task<> CommercialPageState::applyVariationEvidence(qint64 lineId, VariationEvidenceResult result) {
    QPointer<CommercialPageState> guard(this);
    CommercialLine *line = page_line_dialogs::find(m_statement.variations, lineId);
    if (!line) {
        co_return;
    }
    line->externalBreakdownAttachments = result.breakdowns;
    line->approvalEvidenceAttachments = result.approvals;
    const CommercialLineFileServices files = m_ports.lineFiles;
    scheduleSave();
    const bool stored = co_await saveNow();
    // When the save fails, the dropped files are kept, because the stored statement may still list
    // them.
    if (stored) {
        removeLineFilesQuietly(files, result.removedPaths);
    }
    if (guard) {
        Q_EMIT transientMessage(QStringLiteral("Variation evidence saved."));
    }
}

// The list from the dialog replaces the line's allocations as a whole, so an empty list clears
// them. There is no guard because nothing of the page state is used after the await.
QCoro::Task<> CommercialPageState::applyCvrAllocations(qint64 lineId, QList<CommercialCvrAllocation> allocations) {
    CommercialLine *line = page_line_dialogs::find(m_statement.variations, lineId);
    if (!line) {
        co_return;
    }
    line->cvrAllocations = allocations;
    scheduleSave();
    co_await saveNow();
}

// The nested result has three cases: no value when the line no longer exists, a text to show the
// user when allocation isn't possible yet, and otherwise the input for the dialog. Callers have to
// test the outer optional before they look into the variant.
std::optional<std::variant<CvrAllocationDialogInput, QString>>
CommercialPageState::cvrAllocationInput(qint64 lineId) const {
    const std::optional<CommercialLine> line = findLine(CommercialSection::variations, lineId);
    if (!line) {
        return std::nullopt;
    }
    // The line's own statement decides which CVR is used. The page's selection stands in for a
    // line without one, and an empty id is looked up when there is no selection either.
    const QString statementId =
        !line->financialStatementId.isEmpty() ? line->financialStatementId : m_selectedStatementId.value_or(QString());
    const std::optional<QJsonObject> record = commercial::cvrRecordOfStatement(m_statement.cvrRecords, statementId);
    if (!record) {
        return QStringLiteral("Create and save this Financial Statement\u2019s CVR before allocating variation value.");
    }
    CvrAllocationDialogInput input;
    input.line = *line;
    input.destinations = commercial::cvrAllocationDestinations(*record);
    // Without cost rows there is nothing to allocate to, so the user gets the reason instead of an
    // empty dialog.
    if (input.destinations.isEmpty()) {
        return QStringLiteral("This CVR has no available cost rows.");
    }
    for (const CommercialCvrAllocation &allocation : line->cvrAllocations) {
        // Each allocation is rebuilt from its JSON form, so the dialog starts with exactly what
        // toJson and fromJson carry across.
        input.allocations.append(CommercialCvrAllocation::fromJson(allocation.toJson()));
    }
    return input;
}

// Record and note are taken by value because the write suspends this coroutine. The statement
// isn't changed; the request exists solely in the record written through the port.
QCoro::Task<> CommercialPageState::requestVariationResourceBreakdown(ProjectActionItem record, QString note) {
    QPointer<CommercialPageState> guard(this);
    if (!m_project) {
        co_return;
    }
    const QString responder = commercial::resourceRequestResponder(m_project->quantitySurveyorName);
    try {
        co_await m_ports.updateRecord(
            commercial::resourceBreakdownRequestedRecord(record, note, responder, Instant::now()));
        if (!guard) {
            co_return;
        }
        Q_EMIT transientMessage(QStringLiteral("Resource breakdown requested from the mobile team."));
    } catch (const std::exception &error) {
        // The exception is handled even when the page state is gone, but the signal can be emitted
        // only while it still exists.
        if (guard) {
            Q_EMIT transientMessage(QStringLiteral("The request could not be sent. ") + failureMessage(error));
        }
    }
}

} // namespace pellorin::commercial
