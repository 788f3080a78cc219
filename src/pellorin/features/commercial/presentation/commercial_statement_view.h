#pragma once

#include "model/commercial/domain/commercial_document.h"
#include "features/commercial/domain/statement_line_figures.h"
#include "features/commercial/presentation/commercial_page_state.h"
#include "model/projects/domain/project.h"
#include "model/projects/domain/variations.h"
#include "model/records/domain/project_action_item.h"

#include <QHash>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace pellorin::commercial {

class CommercialMetricsGrid;
class CommercialSectionPanel;
class CommercialGrandTotalsPanel;
class CommercialWorkPackagePanel;
class CommercialPendingVariationsPanel;

// What the statement view hands back to the page: every change goes through one of these.
struct CommercialStatementCommands {
    std::function<void(std::optional<QString>)> selectStatement;
    std::function<void(CommercialSection)> addLine;
    std::function<void(CommercialSection, qint64, std::function<void(CommercialLine &)>)> updateLine;
    std::function<void(CommercialSection, qint64, QString)> submitContractorReply;
    std::function<void(CommercialSection, qint64)> deleteLine;
    std::function<void(QString)> changeVatRate;
    std::function<void()> addValuationEntry;
    std::function<void(qint64, std::function<void(CommercialValuationEntry &)>)> updateValuationEntry;
    std::function<void(qint64)> removeValuationEntry;
    std::function<void()> addFinancialStatement;
    std::function<void(ProjectFinancialStatement)> editFinancialStatement;
    std::function<void(ProjectActionItem)> addVariationFromAction;
    std::function<void(ProjectActionItem)> markVariationNotRequired;
    std::function<void(ProjectActionItem)> requestVariationResourceBreakdown;
    std::function<void(CommercialSection, qint64)> openBreakdown;
    std::function<void(CommercialSection, qint64)> openEvidence;
    std::function<void(qint64)> openCvrAllocations;
    std::function<void(CommercialSection, qint64)> reviewEstimate;
};

// The body of the financial statement screen: the introduction, the funding packages, four headline
// figures, the allowances register, the pending variations from Actions, the change control register and the grand totals with the valuation
// schedule and the account reconciliation, all of the selected financial statement (or of all of
// them combined when none is selected). It never edits the document: it is built once and each
// setInput() updates its parts in place, so the fields a user types in keep their caret. Every figure
// is worked out again from the lines' figures it keeps, of which it reads again only the lines that
// changed.
class CommercialStatementView : public QWidget {
    Q_OBJECT

public:
    explicit CommercialStatementView(CommercialStatementCommands commands, QWidget *parent = nullptr);

    void setInput(const Project &project, const CommercialDocument &document,
                  const std::optional<QString> &selectedStatementId, const QList<ProjectActionItem> &records,
                  bool recordsLoading);
    // The site team's internal estimates of the project's variations, by record id.
    void setEstimates(const QMap<QString, VariationResourceEstimate> &estimates);

    CommercialMetricsGrid *metrics() const { return m_metrics; }
    CommercialSectionPanel *provisionalSums() const { return m_provisional; }
    CommercialSectionPanel *variations() const { return m_variations; }
    // The pending variations from Actions; its frame is shown only with a statement selected and
    // something pending (or the records still loading).
    CommercialPendingVariationsPanel *pendingVariations() const { return m_pending; }
    bool pendingVariationsShown() const;
    CommercialGrandTotalsPanel *grandTotals() const { return m_totals; }
    CommercialWorkPackagePanel *workPackages() const { return m_packages; }
    // The records of the shown statement, as last filtered.
    const QList<ProjectActionItem> &shownRecords() const { return m_shownRecords; }

private:
    CommercialStatementCommands m_commands;
    QLabel *m_introLine = nullptr;
    CommercialWorkPackagePanel *m_packages = nullptr;
    QWidget *m_packagesPanel = nullptr;
    CommercialMetricsGrid *m_metrics = nullptr;
    CommercialSectionPanel *m_provisional = nullptr;
    CommercialSectionPanel *m_variations = nullptr;
    CommercialPendingVariationsPanel *m_pending = nullptr;
    QWidget *m_pendingFrame = nullptr;
    CommercialGrandTotalsPanel *m_totals = nullptr;
    QList<ProjectActionItem> m_shownRecords;
    QList<CommercialLine> m_shownVariations;
    QMap<QString, VariationResourceEstimate> m_estimates;
    // Each line's figures, read again only for the lines an edit changed.
    commercial::StatementLineFigures m_lineFigures;
};

} // namespace pellorin::commercial
