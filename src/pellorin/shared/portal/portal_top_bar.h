#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QGridLayout;
class QLabel;
class QToolButton;

namespace pellorin {

class FlowLayout;

// The top bar of a desktop screen: the logo (when no sidebar carries it), the back button, the
// title and subtitle, then the refresh and help tools and the page's actions, beside the title or
// wrapped below it when the bar is narrow. White or page-dark, with a faint cyan sweep in the dark
// theme outside dashboard mode. It goes nowhere itself: its signals ask the screen to.
class PortalTopBar : public QWidget {
    Q_OBJECT

public:
    struct Setup {
        QString title;
        QString subtitle;
        bool dashboard = false; // the dashboard's own looks and action order
        bool compact = false;
        bool showLogo = true;
        bool logoLeadsHome = true;
        std::optional<QString> backTooltip; // none: no back button
        QList<QWidget *> actions;
        double actionsWidthFactor = 0.48;
        double actionsWrapWidth = 980;
    };

    PortalTopBar(Setup setup, QWidget *parent);

    bool backButtonShown() const { return m_back != nullptr; }
    QString backButtonTooltip() const;
    bool subtitleShown() const { return m_subtitle != nullptr; }
    bool actionsWrapped() const { return m_actionsWrapped; }
    // The whole title, which the bar ends with an ellipsis where its width cuts it (a page naming
    // what it shows, such as the open tender).
    QString title() const;
    void setTitle(const QString &title);
    // Puts the training help button just after the refresh tool (deleted when the bar shows no
    // tools: the dashboard without page actions).
    void addHelpButton(QWidget *help);

    // Places the actions for the bar's current width: beside the title, or below it when the
    // inner width is under the wrap width.
    void placeActions();

Q_SIGNALS:
    void logoClicked();
    void backClicked();
    void refreshClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Setup m_setup;
    QGridLayout *m_topGrid = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QWidget *m_actionsBox = nullptr;
    FlowLayout *m_actionsFlow = nullptr;
    QToolButton *m_back = nullptr;
    QToolButton *m_refresh = nullptr;
    bool m_actionsWrapped = false;
};

} // namespace pellorin
