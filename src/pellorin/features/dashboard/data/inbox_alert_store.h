#pragma once

#include "features/dashboard/domain/inbox_alerts.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace pellorin::dashboard {

// "pellorin.dashboard.reviewed_client_submissions.v1." and the scope, trimmed, with every run of
// characters other than ASCII letters, digits, ".", "_" and "-" made one "_".
QString reviewedSubmissionStorageKey(const QString &scope);
// The reviewed group keys of the scope; while the scope has none stored, those of the unscoped
// (older) key. Blank, unreadable or non-list text reads as none.
QSet<QString> reviewedClientSubmissionKeys(const QString &scope);
// Adds the key to the scope's reviewed keys and stores them as a sorted JSON list. The write is
// not waited for; a following read already sees the key.
void markClientSubmissionReviewed(const QString &scope, const QString &key);
// Moves the reviewed keys stored under `formerScope` to `scope` when `scope` holds none yet; the
// former key is removed. Once moved, later calls only read.
void moveReviewedKeys(const QString &formerScope, const QString &scope);

// The inbox alerts of the dashboard, worked out again only when a summary or the project list is
// another one (not a copy of the same), the scope or its reviewed keys change, or the minute turns.
class DashboardInboxAlertsMemo {
public:
    const QList<DashboardInboxAlert> &alerts(const std::optional<CommercialPortfolioSummary> &commercialSummary,
                                             const std::optional<DashboardFeatureSummary> &featureSummary,
                                             const QList<Project> &projects, const QString &scope,
                                             const QDateTime &now = QDateTime::currentDateTime());
    int computations() const { return m_computations; }

private:
    struct Inputs {
        std::optional<CommercialPortfolioSummary> commercial;
        std::optional<DashboardFeatureSummary> features;
        QList<Project> projects;
        QString scope;
        std::optional<QString> reviewedText;
        qint64 minute = 0;
    };
    static bool sameInputs(const Inputs &kept, const std::optional<CommercialPortfolioSummary> &commercial,
                           const std::optional<DashboardFeatureSummary> &features, const QList<Project> &projects,
                           const QString &scope, const std::optional<QString> &reviewedText, qint64 minute);

    std::optional<Inputs> m_inputs; // holds the lists, so their storage cannot be reused meanwhile
    QList<DashboardInboxAlert> m_alerts;
    int m_computations = 0;
};

} // namespace pellorin::dashboard
