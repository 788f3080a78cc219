/*
 * Turns the page's three write requests into repository calls, copying the fields across and
 * letting a failure reach the awaiting caller.
 */
#include "features/preconstruction/data/preconstruction_programme_writes.h"

#include "model/preconstruction/data/preconstruction_repository.h"

namespace pellorin::preconstruction {

QCoro::Task<> RepositoryTenderProgrammeWrites::addTender(AddTenderWrite tender) {
    // The local copy keeps the repository alive in the coroutine frame if this object is destroyed
    // while the call is suspended; the other two methods do the same.
    const auto repository = m_repository;
    ExternalTenderInput input;
    input.workspaceId = tender.workspaceId;
    input.name = tender.name;
    input.clientName = tender.client;
    input.value = tender.value;
    input.returnAt = tender.returnAt;
    input.status = QStringLiteral("received");
    input.progress = 0.12;
    input.proposedStart = tender.start;
    input.proposedHandover = tender.handover;
    co_await repository->createExternalTender(input);
}

QCoro::Task<> RepositoryTenderProgrammeWrites::updateProgramme(EditProgrammeWrite edit) {
    const auto repository = m_repository;
    co_await repository->updateTender(edit.tenderId, edit.fields, edit.eventType, edit.summary, edit.workflow);
}

QCoro::Task<> RepositoryTenderProgrammeWrites::archiveTender(ArchiveTenderWrite archive) {
    const auto repository = m_repository;
    // All three arguments are strings, so a swapped order would still compile.
    co_await repository->archiveTender(archive.status, archive.note, archive.tenderId);
}

} // namespace pellorin::preconstruction
