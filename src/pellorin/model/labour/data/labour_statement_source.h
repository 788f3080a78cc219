#pragma once

#include "core/ports/port.h"
#include "model/projects/domain/project.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace pellorin {

// A financial statement the commercial side of the labour model is keyed by.
struct LabourStatement {
    QString id;
    QString name;
    bool operator==(const LabourStatement &) const = default;
};

// The project's commercial document as the labour model page reads it: the device's copy at once,
// the server's (else the copy) when loading, and the statements a document text holds (one for the
// whole project when it names none; none at all for a text that holds no document). The commercial
// model owns the document and its reader; the composition root binds them here.
struct LabourStatementSource {
    std::function<std::optional<QString>(const QString &projectId)> cachedDocumentJson;
    std::function<QCoro::Task<std::optional<QString>>(QString projectId)> documentJson;
    std::function<QList<LabourStatement>(const Project &project, const std::optional<QString> &documentJson)>
        statements;
};

inline const Port<LabourStatementSource> labourStatementSourcePort =
    declarePort<LabourStatementSource>("labourStatementSourcePort");

} // namespace pellorin
