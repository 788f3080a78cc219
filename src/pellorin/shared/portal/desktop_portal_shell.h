#pragma once

#include "core/ports/port.h"

#include <QMargins>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;

namespace pellorin {

class AppNavigation;
class PellorinAmbientBackground;
class PortalSidebar;
class PortalTopBar;

// The page frame of every desktop screen: ambient page background, an optional project sidebar with
// the app's navigation, a top bar (logo or back button, title and subtitle, refresh, the page's actions)
// and the page body, scrolling by default. It composes the sidebar and the top bar and carries out
// the navigation they ask for.
class DesktopPortalShell : public QWidget {
    Q_OBJECT

public:
    struct Options {
        QString title;
        QString subtitle;
        QString currentRoute;
        QList<QWidget *> actions;
        std::optional<QString> projectId;
        std::optional<QString> projectName;
        bool showProjectSidebar = true;
        bool compactHeader = false;
        bool showBackButton = true;
        std::optional<QString> homeRoute = QStringLiteral("/dashboard");
        std::optional<QString> backRoute;
        std::optional<QString> backTooltip;
        std::function<void()> onBack;
        bool forceDarkTheme = false;
        double actionsWidthFactor = 0.48;
        double actionsWrapWidth = 980;
        bool scrollable = true;
        std::optional<QMargins> padding;
        AppNavigation *navigation = nullptr; // the app's when null
    };

    DesktopPortalShell(Options options, QWidget *child, QWidget *parent = nullptr);

    // The training help button of the top bar, supplied by the training lessons: given the page's
    // route and the bar's looks, a button, or null when the route has no lesson.
    struct HelpButtonLook {
        bool compact = false;
        bool light = false;
        bool dashboard = false;
    };
    using HelpButtonFactory = std::function<QWidget *(const QString &currentRoute, HelpButtonLook look)>;

    // Whether the "Portfolio Review & Actions" entry may be shown; none while the answer is loading.
    void setActionLogAccess(std::optional<bool> access);

    // Read by tests and by pages that need to know the frame's state.
    bool sidebarShown() const { return m_sidebar != nullptr; }
    bool backButtonShown() const;
    QString backButtonTooltip() const;
    bool actionsWrapped() const;
    QMargins bodyPadding() const;
    // The scrolling body's area (null when the frame does not scroll); the body is its widget once
    // the frame has been styled (shown or measured).
    QScrollArea *scrollArea() const { return m_scroll; }
    QWidget *topBar() const;
    QStringList activeEntries() const;  // labels of the highlighted sidebar entries
    QStringList sidebarEntries() const; // labels of every sidebar entry shown
    bool subtitleShown() const;
    QString projectCardName() const;

    static std::optional<QString> backRouteFor(const Options &options);
    static QString backTooltipFor(const Options &options);
    static bool isEntryActive(const QString &entryRoute, const QString &currentRoute);
    static QMargins responsivePadding(int bodyWidth);
    bool openedFromNotifications() const;
    bool dashboardMode() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppNavigation *navigation() const;
    QWidget *buildTopBar();
    void applyPadding();
    void onBackClicked();

    Options m_options;
    QWidget *m_child;
    PellorinAmbientBackground *m_background = nullptr;
    PortalSidebar *m_sidebar = nullptr;
    PortalTopBar *m_topBar = nullptr;
    QWidget *m_bodyHost = nullptr;
    QWidget *m_bodyInner = nullptr;
    QScrollArea *m_scroll = nullptr;
};

// The top bar's help button, read from the container the frame is placed in (the composition root
// binds the training lessons' trainingHelpButtonFactory).
inline const Port<DesktopPortalShell::HelpButtonFactory> helpButtonFactoryPort =
    declarePort<DesktopPortalShell::HelpButtonFactory>("helpButtonFactoryPort");

} // namespace pellorin
