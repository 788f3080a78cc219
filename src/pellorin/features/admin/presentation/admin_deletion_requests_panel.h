#pragma once

#include "features/admin/domain/admin_dashboard_summary.h"

#include <QCoroTask>
#include <QWidget>

class QToolButton;

namespace pellorin::admin {

// One open deletion request: who asked, for what and when, and its status chip, whose menu moves
// the request through the workflow.
class AdminDeletionRequestRow : public QWidget {
    Q_OBJECT

public:
    explicit AdminDeletionRequestRow(AdminDeletionRequest request, QWidget *parent = nullptr);
    const AdminDeletionRequest &request() const { return m_request; }
    QString detailText() const { return m_detail; }
    QToolButton *statusChip() const { return m_chip; }

Q_SIGNALS:
    void statusChosen(const pellorin::admin::AdminDeletionRequest &request, const QString &status);

private:
    AdminDeletionRequest m_request;
    QString m_detail;
    QToolButton *m_chip;
};

// "Account deletion requests": the summary's open requests, newest first, at most eight.
class AdminDeletionRequestsPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int mostShown = 8;

    explicit AdminDeletionRequestsPanel(const AdminDashboardSummary &summary, QWidget *parent = nullptr);
    QList<AdminDeletionRequestRow *> rows() const { return m_rows; }

    // Confirms and applies one status change; the same status does nothing.
    QCoro::Task<> changeStatus(AdminDeletionRequest request, QString status);

private:
    QList<AdminDeletionRequestRow *> m_rows;
};

} // namespace pellorin::admin
