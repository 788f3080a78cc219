#pragma once

#include "features/site/data/client_submissions_service.h"
#include "features/site/domain/site_hub_rules.h"
#include "features/site/presentation/site_project_status.h"
#include "features/site/presentation/site_screens.h"
#include "features/site/presentation/site_status_views.h"
#include "model/projects/domain/defects_workflow.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QUrl>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace pellorin::site {

// The application's font scale: the site app's text and the sizes that follow
// it grow with it.
double mobileTextScale();

// One large card of the site workflow grid. It paints its symbol and title
// itself and keeps no button text (which it would not draw); its accessible
// name is its title and line.
class MobileWorkflowCard : public QAbstractButton {
    Q_OBJECT

public:
    MobileWorkflowCard(site::SiteWorkflowCard card, site::WorkflowGridForm form, bool largeTitle,
                       QWidget *parent = nullptr);
    const site::SiteWorkflowCard &card() const { return m_card; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    site::SiteWorkflowCard m_card;
    site::WorkflowGridForm m_form;
    bool m_largeTitle;
};

// The grid of a project's workflow cards; it measures itself from its width,
// the compact flag and the pane's wide form, and runs `onOpen` with a card's
// screen.
class MobileSiteWorkflow : public QWidget {
    Q_OBJECT

public:
    MobileSiteWorkflow(bool compact, Project project, std::function<void(site::SiteScreen)> onOpen,
                       QWidget *parent = nullptr);
    QList<MobileWorkflowCard *> cards() const { return m_cards; }
    site::WorkflowGridMeasures measures() const { return measuresFor(width()); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    site::WorkflowGridMeasures measuresFor(int width) const;
    void place();

    bool m_compact;
    QList<site::SiteWorkflowCard> m_definitions;
    QList<MobileWorkflowCard *> m_cards;
    std::function<void(site::SiteScreen)> m_onOpen;
    std::optional<bool> m_builtLarge;
    std::optional<site::WorkflowGridForm> m_builtForm;
};

// The hub's notice that the defects period ends within three weeks (or has
// ended).
class MobileDefectsWorkflowNotification : public PanelFrame {
    Q_OBJECT

public:
    MobileDefectsWorkflowNotification(const DefectsWorkflowState &state, std::function<void()> onReview,
                                      std::function<void()> onOpenSnagList, QWidget *parent = nullptr);
};

// A project card's line for its defects stage: an icon and the stage's label in
// the stage colour.
class MobileDefectsStatusSummary : public QWidget {
    Q_OBJECT

public:
    explicit MobileDefectsStatusSummary(const DefectsWorkflowState &state, QWidget *parent = nullptr);
    QString text() const;

private:
    QLabel *m_text;
};

// The project's hero card: the name, the status (or "Tendering" for a tender),
// the job number and, when any contact text is recorded, the contact details
// that a tap on the title opens.
class MobileProjectHero : public PanelFrame {
    Q_OBJECT

public:
    MobileProjectHero(Project project, bool compact, bool expanded, std::function<void()> onToggle,
                      std::function<void()> onStatus, std::function<void(QUrl)> openLink, QWidget *parent = nullptr);
    bool titleTappable() const { return m_tappable; }
    // The contact rows shown while expanded: "label=value", with ">action" when
    // it has one.
    QStringList shownRows() const { return m_rows; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_tappable;
    QWidget *m_titleArea = nullptr;
    std::function<void()> m_onToggle;
    QStringList m_rows;
};

// The first screen of a project in the site app: the way back, the hero, the
// defects review notice when due, the workflow cards and (outside the defects
// period) the floor plans card.
class MobileProjectHub : public QWidget {
    Q_OBJECT

public:
    struct Services {
        std::function<void(QUrl)> openLink;
        // The status sheet; none: the app's.
        std::optional<MobileProjectStatusServices> statusServices;
        // The client submissions' reviewed marks; none: the app's.
        std::shared_ptr<ClientSubmissionServices> submissions;
        static Services standard();
    };

    explicit MobileProjectHub(SiteHubContext context, QWidget *parent = nullptr);
    MobileProjectHub(SiteHubContext context, Services services, QWidget *parent = nullptr);

    bool compact() const { return m_compact; }
    bool notificationShown() const { return m_notification != nullptr; }
    QString sectionLabel() const;
    MobileProjectHero *hero() const { return m_hero; }
    MobileSiteWorkflow *workflow() const { return m_workflow; }
    QWidget *floorPlansCard() const { return m_floorPlans; }
    MobileProjectStatusButton *statusButton() const;
    // The client submissions panel, none while nothing waits for review.
    QWidget *submissionsPanel() const { return m_submissionsPanel; }
    // What the submissions are worked out from: the project's record summaries
    // and its commercial submissions (the providers answer them; tests set them
    // directly).
    void setClientSubmissionSources(QList<ProjectActionItem> records, QList<site::ClientSubmission> commercial);

    QCoro::Task<> openStatusSheet();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void openLink(const QUrl &url);
    void openSubmission(const site::ClientSubmission &submission);
    QList<site::ClientSubmission> shownSubmissions() const;

    SiteHubContext m_context;
    Services m_services;
    std::optional<QString> m_memberStatus;
    std::optional<DefectsWorkflowState> m_workflowState;
    bool m_expanded = false;
    bool m_compact = false;
    std::optional<bool> m_builtCompact;
    std::optional<bool> m_builtWide;
    QVBoxLayout *m_column;
    QWidget *m_content = nullptr;
    MobileProjectHero *m_hero = nullptr;
    MobileSiteWorkflow *m_workflow = nullptr;
    QWidget *m_notification = nullptr;
    QWidget *m_floorPlans = nullptr;
    QWidget *m_submissionsPanel = nullptr;
    QList<ProjectActionItem> m_recordSummaries;
    QList<site::ClientSubmission> m_commercialSubmissions;
    QStringList m_shownSubmissionKeys;
    QLabel *m_section = nullptr;
};

} // namespace pellorin::site
