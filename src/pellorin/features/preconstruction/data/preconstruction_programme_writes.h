#pragma once

#include "model/preconstruction/domain/programme_row_actions.h"

#include <QCoroTask>

#include <memory>

namespace pellorin {
class PreconstructionRepository;
} // namespace pellorin

namespace pellorin::preconstruction {

// The writes behind the master programme's add, edit and archive actions. The repository answers
// them; a test puts its own in their place.
class TenderProgrammeWrites {
public:
    virtual ~TenderProgrammeWrites() = default;
    virtual QCoro::Task<> addTender(AddTenderWrite tender) = 0;
    virtual QCoro::Task<> updateProgramme(EditProgrammeWrite edit) = 0;
    virtual QCoro::Task<> archiveTender(ArchiveTenderWrite archive) = 0;
};

// The writes through the preconstruction repository: a new tender arrives as "received" at 12 %
// readiness with its planning project; an edit writes its columns and patches the workflow map.
class RepositoryTenderProgrammeWrites : public TenderProgrammeWrites {
public:
    explicit RepositoryTenderProgrammeWrites(std::shared_ptr<PreconstructionRepository> repository)
        : m_repository(std::move(repository)) { }
    QCoro::Task<> addTender(AddTenderWrite tender) override;
    QCoro::Task<> updateProgramme(EditProgrammeWrite edit) override;
    QCoro::Task<> archiveTender(ArchiveTenderWrite archive) override;

private:
    std::shared_ptr<PreconstructionRepository> m_repository;
};

} // namespace pellorin::preconstruction
