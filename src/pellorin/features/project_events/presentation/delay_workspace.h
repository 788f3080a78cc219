#pragma once

#include "features/project_events/domain/delay_eot_state.h"
#include "features/project_events/domain/delay_register_rules.h"
#include "features/project_events/domain/potential_delay_signal.h"
#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"
#include "state/async_value.h"

#include <QColor>
#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QGridLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace pellorin {
class PellorinButton;
} // namespace pellorin

namespace pellorin::project_events {

// Text in a role that wraps to at most `maxLines` lines (one line does not wrap); the whole text is
// its tooltip.
QLabel *delayClampedLabel(const QString &text, const QString &role, int maxLines);

// A symbol in a colour on a square tinted with it: the head of a supporting panel.
class DelayIconTile : public QWidget {
    Q_OBJECT

public:
    DelayIconTile(QString symbol, QRgb colour, QWidget *parent = nullptr);
    QString symbol() const { return m_symbol; }
    QColor colour() const { return m_colour; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    QColor m_colour;
};

// A label and its value in a small rounded box: violet, or red for an alert.
class DelayMiniPill : public QWidget {
    Q_OBJECT

public:
    DelayMiniPill(QString label, QString value, bool alert = false, QWidget *parent = nullptr);
    QString label() const { return m_label; }
    QString value() const { return m_value; }
    bool isAlert() const { return m_alert; }
    void setValue(const QString &value);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    QString m_value;
    bool m_alert;
};

// A status in a fully rounded pill of its colour. With a change action it is a compact menu button
// listing the choices; choosing the one shown does nothing. Without one it only shows the value.
class DelayStatusPill : public QWidget {
    Q_OBJECT

public:
    DelayStatusPill(QString status, QStringList choices, std::function<void(QString)> onChange,
                    QWidget *parent = nullptr);
    // The current status when it is a choice, else the first choice.
    QString shownStatus() const { return m_shown; }
    QColor colour() const;
    bool isEditable() const { return m_button != nullptr; }
    QToolButton *menuButton() const { return m_button; }
    // What picking an entry of the menu does.
    void choose(const QString &choice);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QString m_shown;
    QStringList m_choices;
    std::function<void(QString)> m_onChange;
    QToolButton *m_button = nullptr;
    QLabel *m_text = nullptr;
};

// Two buttons choosing the workspace's tab, stacked when narrower than 720.
class DelayTabBar : public QWidget {
    Q_OBJECT

public:
    enum class Tab { potentialEvents, formalSubmissions };
    static constexpr int stackBelow = 720;

    explicit DelayTabBar(QWidget *parent = nullptr);
    Tab currentTab() const { return m_tab; }
    void setCurrentTab(Tab tab);
    QPushButton *button(Tab tab) const;
    bool isStacked() const;

Q_SIGNALS:
    void tabChosen(DelayTabBar::Tab tab);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void restyle();
    Tab m_tab = Tab::potentialEvents;
    QBoxLayout *m_layout;
    QPushButton *m_potential;
    QPushButton *m_formal;
};

// One hand-over or cost figure.
class DelayImpactBox : public QFrame {
    Q_OBJECT

public:
    DelayImpactBox(const QString &label, const QString &value, bool highlight, QWidget *parent = nullptr);
    QString value() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_value;
    bool m_highlight;
};

// The four impact boxes sharing the width: two a row below 900, else four; 12 apart.
class DelayImpactGrid : public QWidget {
    Q_OBJECT

public:
    static constexpr int fourFrom = 900;
    static constexpr int gap = 12;
    explicit DelayImpactGrid(QList<DelayImpactBox *> boxes, QWidget *parent = nullptr);
    int boxesPerRow() const { return m_perRow; }
    QList<DelayImpactBox *> boxes() const { return m_boxes; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(int width);
    QList<DelayImpactBox *> m_boxes;
    QGridLayout *m_grid;
    int m_perRow = 0;
};

// One formal submission: reference badge, status, actions, title, activity and figures. Pressing it
// selects it.
class DelayEventTile : public QFrame {
    Q_OBJECT

public:
    DelayEventTile(const DelayEotEvent &event, bool selected, QWidget *parent = nullptr);
    const QString &eventId() const { return m_eventId; }
    bool isSelected() const { return m_selected; }
    QColor statusColour() const { return m_colour; }

Q_SIGNALS:
    void pressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_eventId;
    bool m_selected;
    QColor m_colour;
};

// What the page gives its workspace: the values to draw and the actions it offers. An action left
// empty is not offered (its control is absent).
struct DelayWorkspaceInput {
    std::optional<Project> project;
    DelayEotState document;
    state::AsyncValue<QList<ProjectActionItem>> records;
    QList<LinkedCommercialEotItem> linkedItems;
    QList<PotentialDelaySignal> visibleSignals;
    bool showProgrammeChanges = true;
    qsizetype programmeMovementCount = 0;
    std::optional<QString> selectedEventId;
    bool loading = true;
    bool openingPotentialEvent = false;
    // The potential event whose record PDF is being built.
    std::optional<QString> reprintingRecordId;
    // Why the document cannot change, shown under the tab bar; empty when it can.
    QString documentNotice;

    std::function<void(QString eventId)> selectEvent;
    std::function<void()> newSubmission;
    // Opens the submission in its editor; a tile's press does the same (else it only selects).
    std::function<void(QString eventId)> openSubmission;
    std::function<void(QString eventId)> exportSubmissionRecord;
    // Absent when there is nothing to export: the button is then disabled.
    std::function<void()> exportCsv;
    std::function<void(ProjectActionItem)> reprintPotentialEvent;
    std::function<void(QString eventId, QString status)> setSubmissionStatus;
    std::function<void(QString eventId)> deleteSubmission;
    std::function<void(QString eventId)> openSubmissionPdfs;
    std::function<void()> newPotentialEvent;
    std::function<void(ProjectActionItem)> openPotentialEvent;
    std::function<void(ProjectActionItem)> deletePotentialEvent;
    std::function<void(ProjectActionItem, QString)> setPotentialEventStatus;
    std::function<void(ProjectActionItem)> openPotentialEventPdfs;
    std::function<void(PotentialDelaySignal)> addSignal;
    std::function<void(PotentialDelaySignal)> dismissSignal;
    std::function<void()> toggleProgrammeChanges;
};

// The delay log's body in the light look: the tab bar, then the potential events or the formal
// submissions with the supporting figures. It keeps its tab through every new input and starts on
// the potential events.
class DelayWorkspace : public QWidget {
    Q_OBJECT

public:
    explicit DelayWorkspace(QWidget *parent = nullptr);
    void setInput(DelayWorkspaceInput input);
    DelayTabBar *tabBar() const { return m_tabBar; }
    DelayTabBar::Tab currentTab() const { return m_tabBar->currentTab(); }
    void setCurrentTab(DelayTabBar::Tab tab);
    const DelayWorkspaceInput &input() const { return m_input; }

private:
    void rebuildBody();
    QWidget *potentialEventsTab();
    QWidget *potentialEventRow(const ProjectActionItem &record, bool pending);
    QWidget *formalSubmissionsTab();
    QWidget *registerPanel();
    QWidget *eventTile(const DelayEotEvent &event, bool selected);
    QWidget *supportingInformation();

    DelayWorkspaceInput m_input;
    DelayTabBar *m_tabBar;
    QLabel *m_notice;
    QVBoxLayout *m_bodyHost;
    QPointer<QWidget> m_body;
    bool m_supportingOpen = false;
};

} // namespace pellorin::project_events
