#pragma once

#include "core/ports/port.h"
#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace pellorin {

namespace state {
class ProviderContainer;
}

// The PDF of one snag list (drawing records, project, the list's snags, the report title). It comes
// from the record documents, which the composition root binds.
using SnagListPdfBuilder = std::function<QCoro::Task<QByteArray>(QList<ProjectActionItem> drawings, Project project,
                                                                 QList<ProjectActionItem> snags, QString title)>;
inline const Port<SnagListPdfBuilder> snagListPdfBuilderPort =
    declarePort<SnagListPdfBuilder>("snagListPdfBuilderPort");

// The token of a snag list's review link ("snag" for the client's sign-off, "trade-snag" for the
// trade's snagging), scoped to the list by its key, through the container's backend client.
QCoro::Task<std::optional<QString>> containerSnagReviewToken(QPointer<state::ProviderContainer> container,
                                                             QString projectId, QString reviewType, QString listKey);

} // namespace pellorin
