/*
 * Posts the period to the backend, waits a limited time for the reply, and turns it into a report
 * only after the error, status and shape checks pass.
 */
#include "features/admin/data/admin_accounting_report.h"

#include "features/admin/data/admin_dashboard_remote.h"

#include "async/timeout.h"
#include "core/errors/app_error.h"

namespace pellorin::admin {

// The arguments are taken by value so that they stay alive in the coroutine frame while it is
// suspended.
QCoro::Task<AdminAccountingReport> loadAdminAccountingReport(std::shared_ptr<AdminDashboardRemote> remote, QString from,
                                                             QString to) {
    if (!remote) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    const QJsonObject body{{QStringLiteral("from"), from}, {QStringLiteral("to"), to}};
    QString message = QStringLiteral("The accounting report took too long to load. Please try again.");
    auto invoke = remote->invoke(QStringLiteral("admin-accounting-report"), body, accountingReportLimit);
    const AdminFunctionReply reply = co_await async::withTimeout(std::move(invoke), accountingReportLimit, message);
    // A body that is not an object becomes an empty one here, so `error` is undefined and the
    // later checks decide.
    const QJsonValue error = reply.data.toObject().value(QStringLiteral("error"));
    // Checked before the status, so a 403 carrying an `error` text shows that text, not the
    // general message.
    if (!error.isUndefined() && !error.isNull()) {
        throw AppError(error.isString() ? error.toString()
                                        : QStringLiteral("The accounting report could not be loaded."));
    }
    // A reply without a status passes.
    if (reply.status && (*reply.status < 200 || *reply.status >= 300)) {
        throw AppError(QStringLiteral("The accounting report could not be loaded."));
    }
    if (!reply.data.isObject()) {
        throw AppError(QStringLiteral("The accounting report could not be read: the answer is not an object."));
    }
    co_return AdminAccountingReport::fromJson(reply.data.toObject());
}

} // namespace pellorin::admin
