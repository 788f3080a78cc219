#pragma once

#include "model/projects/data/project_data_remote.h"
#include "model/projects/domain/variations.h"

#include <QMap>

#include <memory>

namespace pellorin {

// A project's variations and their totals, read only. A backend without the tables or the view
// reads as none; every other failure (a refused access included) reaches the caller.
class VariationsRepository {
public:
    explicit VariationsRepository(std::shared_ptr<ProjectDataRemote> remote) : m_remote(std::move(remote)) { }

    // Newest submission first, undated variations last.
    QCoro::Task<QList<VariationLog>> listVariations(QString projectId);
    QCoro::Task<std::optional<VariationFinancialSummary>> financialSummary(QString projectId);

private:
    std::shared_ptr<ProjectDataRemote> m_remote;
};

// The internal resource estimates attached to a project's variations, one per source record.
class VariationResourceEstimatesRepository {
public:
    explicit VariationResourceEstimatesRepository(std::shared_ptr<ProjectDataRemote> remote)
        : m_remote(std::move(remote)) { }

    QCoro::Task<QMap<QString, VariationResourceEstimate>> listForProject(QString projectId);
    // The project's estimates after the first read and after every change of its rows.
    std::unique_ptr<LiveRows> watchForProject(QString projectId,
                                              std::function<void(QMap<QString, VariationResourceEstimate>)> onChange,
                                              std::function<void(const QString &)> onError);
    // Writes the estimate (one row per project and source key). Nothing is written for an estimate
    // without lines and with blank notes: callers remove such an estimate with remove().
    QCoro::Task<> upsert(QString createdByName, QList<VariationResourceItem> items, QString notes, QString projectId,
                         QString sourceActionKey, QString workspaceId);
    QCoro::Task<> remove(QString projectId, QString sourceActionKey);

private:
    std::shared_ptr<ProjectDataRemote> m_remote;
};

} // namespace pellorin
