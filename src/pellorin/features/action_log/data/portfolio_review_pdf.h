#pragma once

#include "features/action_log/domain/action_groups.h"
#include "model/company/domain/programme_title_defaults.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin::pdfkit {
struct Document;
}

namespace pellorin::action_log {

// The "Portfolio Review & Action Report": the log's visible groups, phase by phase and project by
// project, on the design register's page layout, after an optional list of outstanding actions by
// person. Throws AppError "No actions to export" for no groups.
class PortfolioReviewPdf {
public:
    static QCoro::Task<QByteArray> buildGlobal(ProgrammeTitleDefaults titleDefaults, QList<DesignActionGroup> groups,
                                               bool actionsByPerson, std::optional<QString> viewLabel,
                                               std::optional<QDateTime> now = std::nullopt);
    static pdfkit::Document document(const ProgrammeTitleDefaults &titleDefaults, QList<DesignActionGroup> groups,
                                     bool actionsByPerson, const std::optional<QString> &viewLabel,
                                     const QDateTime &now);
};

// The close-out text of a closed row: "Completion date / person: not recorded" without a closing.
QString portfolioClosureText(const std::optional<ActionClosure> &closing, const QString &statusLabel);

} // namespace pellorin::action_log
