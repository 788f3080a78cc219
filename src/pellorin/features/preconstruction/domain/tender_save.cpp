/*
 * Builds the save by copying the caller's columns, dropping the margin unless both records show
 * it, and replacing the workflow column with the differences between the held and changed maps.
 */
#include "features/preconstruction/domain/tender_save.h"

namespace pellorin::preconstruction {

TenderSave tenderSave(const TenderRecord &held, const TenderRecord &changed, const QJsonObject &columns) {
    TenderSave save;
    save.fields = columns;
    if (!held.marginVisible || !changed.marginVisible)
        save.fields.remove(QStringLiteral("tender_margin"));
    if (save.fields.contains(QStringLiteral("workflow_exceptions"))) {
        save.fields.remove(QStringLiteral("workflow_exceptions"));
        TenderWorkflowPatch patch;
        for (auto it = changed.workflowExceptions.cbegin(); it != changed.workflowExceptions.cend(); ++it) {
            const auto before = held.workflowExceptions.constFind(it.key());
            if (before == held.workflowExceptions.cend() || *before != it.value())
                patch.set.insert(it.key(), it.value());
        }
        for (auto it = held.workflowExceptions.cbegin(); it != held.workflowExceptions.cend(); ++it) {
            // If held has isv and programme and changed has only the same isv, the patch removes
            // programme and sets nothing.
            if (!changed.workflowExceptions.contains(it.key()))
                patch.remove.append(it.key());
        }
        // Without a difference workflow stays unset, so no empty patch is passed on.
        if (!patch.set.isEmpty() || !patch.remove.isEmpty())
            save.workflow = patch;
    }
    return save;
}

} // namespace pellorin::preconstruction
