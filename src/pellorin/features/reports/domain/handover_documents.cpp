/*
 * Words the rows and the count of the hand-over document log and builds the workflow state that
 * follows when a document is added.
 */
#include "features/reports/domain/handover_documents.h"

#include "core/values/en_gb_format.h"

#include <QStringList>

namespace pellorin::reports::handover_documents {

QString documentCount(qsizetype count) {
    return QString::number(count) + (count == 1 ? QStringLiteral(" document") : QStringLiteral(" documents"));
}

QString rowText(const ProjectCompletionEvidence &document) {
    QStringList parts;
    // Each part is trimmed before it is tested, so text of spaces alone leaves no stray separator;
    // with no part left the row is empty text.
    if (const QString reference = document.reference.value_or(QString()).trimmed(); !reference.isEmpty()) {
        parts << reference;
    }
    if (document.certificateDate) {
        parts << formatDatePattern(*document.certificateDate, u"dd/MM/yyyy");
    }
    if (const QString name = document.fileName.trimmed(); !name.isEmpty()) {
        parts << name;
    }
    return parts.join(QStringLiteral("  •  "));
}

DefectsWorkflowState withDocument(const DefectsWorkflowState &state, ProjectCompletionEvidence document,
                                  const QDateTime &now) {
    // The list is copied first, so the state passed in stays unchanged and the caller must keep
    // the returned one.
    QList<ProjectCompletionEvidence> documents = state.handoverDocuments;
    documents.append(std::move(document));
    return state.copyWith(std::move(documents), now.toUTC());
}

} // namespace pellorin::reports::handover_documents
