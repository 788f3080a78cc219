#pragma once

#include "model/commercial/data/commercial_providers.h"
#include "features/cvr/data/cvr_storage.h"

#include "state/provider.h"

#include <memory>

namespace pellorin::cvr {

// The CVR records' storage over the commercial document's; none without a backend.
inline const state::Provider<std::shared_ptr<CvrStorage>> cvrStorageProvider{
    [](state::Ref &ref) -> std::shared_ptr<CvrStorage> {
        const auto commercial = ref.watch(commercialStatementStorageProvider);
        return commercial ? std::make_shared<CvrStorage>(commercial) : nullptr;
    },
    state::Lifetime::KeepAlive, QStringLiteral("cvrStorageProvider")};

} // namespace pellorin::cvr
