/*
 * One table holds the statuses of a deletion request, and labelOf reaches it through statusOf, so
 * a status gets its label by being listed there.
 */
#include "features/admin/domain/deletion_workflow.h"

namespace pellorin::admin::deletion_workflow {

const QList<Status> &statuses() {
    // Built on the first call and then shared by reference. A new open status also has to be added
    // to AdminDeletionRequest::isOpen, which names its values itself.
    static const QList<Status> all{
        {QStringLiteral("pending"), QStringLiteral("Pending review"), false},
        {QStringLiteral("identity_check"), QStringLiteral("Identity check"), false},
        {QStringLiteral("scheduled"), QStringLiteral("Scheduled for deletion"), false},
        {QStringLiteral("completed"), QStringLiteral("Completed"), true},
        {QStringLiteral("declined"), QStringLiteral("Declined"), true},
        {QStringLiteral("cancelled"), QStringLiteral("Cancelled"), true},
    };
    return all;
}

// The match is exact: "Pending" finds nothing, and labelOf then shows "Pending" unchanged.
std::optional<Status> statusOf(const QString &value) {
    for (const Status &status : statuses()) {
        if (status.value == value) {
            return status;
        }
    }
    return std::nullopt;
}

QString labelOf(const QString &value) {
    const std::optional<Status> status = statusOf(value);
    return status ? status->label : value;
}

QString scopeLabel(const QString &scope) {
    return scope == QLatin1String("company_workspace") ? QStringLiteral("Company workspace")
                                                       : QStringLiteral("Personal account");
}

} // namespace pellorin::admin::deletion_workflow
