#pragma once

#include "features/cvr/presentation/cvr_page/cvr_frame_views.h"
#include "features/cvr/presentation/cvr_page/cvr_margin_target.h"
#include "features/cvr/presentation/cvr_page/cvr_page_state.h"
#include "features/cvr/presentation/cvr_page/cvr_section_panel.h"
#include "features/cvr/presentation/cvr_page/cvr_summaries_heading.h"
#include "features/cvr/presentation/cvr_page/cvr_summary_panels.h"
#include "model/company/domain/programme_title_defaults.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QVBoxLayout;

namespace pellorin {
namespace state {
class ProviderContainer;
}
class PellorinButton;
class ProgrammeDefaultsStorage;
} // namespace pellorin

namespace pellorin::cvr {

class CvrHero;
class CvrMetricGrid;
class CvrClosedBanner;
class CvrClosedReview;
class CvrColumnGuide;
class CvrRiskOpportunityPanel;
class CvrCostSummary;

// The title and report defaults of the workspace's documents for the CVR workbook: the stored map,
// else (none, blank, not JSON, not an object, a key of the wrong type, no workspace or no storage)
// the built-in defaults.
QCoro::Task<ProgrammeTitleDefaults> loadCvrDefaults(std::shared_ptr<ProgrammeDefaultsStorage> storage,
                                                    std::optional<QString> workspaceId);

// The CVR page of one project ("/projects/:id/cvr"): the frame with its actions, and as body the
// project's loading or failure, the access check, the CVR's loading or failure, or the loaded CVR:
// hero, headline figures and margin target, then the live period's risks, cost summary, summaries
// (under their heading row) and column guide, or a closed
// period's banner and review. Views are made once per kind of body and brought up to date in place
// on each refresh of the page state; summary panels are kept by summary id. Closing the page hands
// unsaved edits to one last save that outlives it; its failure is shown over the app window.
class CvrPage : public QWidget {
    Q_OBJECT

public:
    struct Options {
        QString projectId;
    };
    // What the page reaches outside itself; a test puts its own in place. Empty members take the app's.
    struct Services {
        std::function<CvrPageStore(state::ProviderContainer &)> store;
        std::function<std::unique_ptr<async::SaveTimer>()> timer;
        std::function<CvrPageDialogs(QWidget *parent)> dialogs;
        CvrGridOpeners openers;
        // Where the last save's failure is shown once the page has gone (the window by default).
        std::function<void(const QString &message)> reportFinalFailure;
    };

    explicit CvrPage(Options options, QWidget *parent = nullptr);
    CvrPage(Options options, Services services, QWidget *parent = nullptr);
    ~CvrPage() override;

    CvrPageState *pageState() const { return m_state; }
    // "Financial Statement": stores the live record, then opens the statement screen if the page is
    // still shown.
    QCoro::Task<> openFinancialStatement();
    CvrSectionPanel *sectionPanel(const QString &sectionId) const { return m_panels.value(sectionId); }
    CvrHero *hero() const { return m_hero; }
    CvrMetricGrid *metricGrid() const { return m_metrics; }
    CvrMarginTarget *marginTarget() const { return m_marginTarget; }
    CvrSummariesHeading *summariesHeading() const { return m_summariesHeading; }
    CvrRiskOpportunityPanel *risksPanel() const { return m_risks; }
    CvrCostSummary *costSummary() const { return m_costSummary; }

private:
    void attach(state::ProviderContainer &container);
    void onStateChanged();
    void rebuild();
    void refreshInPlace();
    QString bodySignature() const;
    QWidget *shell(QWidget *body);
    QWidget *loadedBody();
    QWidget *failurePanel(const QString &text, bool retry);
    QWidget *accessPanel();
    void refreshSections();
    CvrHeroActions heroActions() const;
    CvrRiskPanelActions riskActions() const;
    CvrSummariesHeadingActions summariesHeadingActions() const;
    // The postings are offered only while the record has two lines.
    CvrCostSummaryActions costSummaryActions(bool transfersOffered) const;
    // The services' openers, else the page state's line histories.
    CvrGridOpeners gridOpeners() const;

    Options m_options;
    Services m_services;
    QPointer<CvrPageState> m_state;
    Project m_project;
    QVBoxLayout *m_host = nullptr;
    QPointer<QWidget> m_current;
    QString m_signature;
    QPointer<PellorinButton> m_save;
    QPointer<PellorinButton> m_excel;
    QPointer<PellorinButton> m_duplicate;
    QPointer<CvrHero> m_hero;
    QPointer<CvrMetricGrid> m_metrics;
    QPointer<CvrMarginTarget> m_marginTarget;
    QPointer<CvrSummariesHeading> m_summariesHeading;
    QPointer<CvrClosedBanner> m_banner;
    QPointer<CvrClosedReview> m_review;
    QPointer<CvrRiskOpportunityPanel> m_risks;
    QPointer<CvrCostSummary> m_costSummary;
    QPointer<QWidget> m_sections;
    QPointer<QVBoxLayout> m_sectionColumn;
    QHash<QString, CvrSectionPanel *> m_panels;
    QStringList m_panelOrder;
    // The figures the panels were last refreshed against.
    std::optional<CvrDerivedFigures> m_panelFigures;
};

} // namespace pellorin::cvr
