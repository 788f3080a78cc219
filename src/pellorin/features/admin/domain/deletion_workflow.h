#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace pellorin::admin::deletion_workflow {

// One status of an account deletion request: its stored value, its label and whether it ends the
// request.
struct Status {
    QString value;
    QString label;
    bool final = false;
};

// The six statuses in workflow order: three open, then three final.
const QList<Status> &statuses();

// The status of this value; none for a value outside the six.
std::optional<Status> statusOf(const QString &value);

// The label of a status, the value itself when it is not one of the six.
QString labelOf(const QString &value);

// "Company workspace" for a company request, "Personal account" for any other scope.
QString scopeLabel(const QString &scope);

} // namespace pellorin::admin::deletion_workflow
