#pragma once

#include "core/theme/site_palette.h"
#include "features/site/presentation/site_form_controls.h"
#include "features/site/presentation/site_status_views.h"
#include "model/records/domain/project_action_item.h"
#include "shared/input/training_lessons.h"

#include <QColor>
#include <QFrame>
#include <QList>
#include <QString>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace pellorin::site {

// The small views of the site notes and reports screens.

// A record's status pill: "Overdue" in red, green when closed or resolved,
// amber otherwise.
Pill *mobileActionStatusChip(const ProjectActionItem &record);
// A pill of a colour (neutral siteRole::neutralChip when none): fill at 11 %,
// border at 18 %, 11-point text.
Pill *mobileSiteReportChip(const QString &text, std::optional<QColor> colour = std::nullopt);

// A row of views that acts as one control: a release inside it (or click())
// emits clicked().
class MobileTapRow : public QFrame {
    Q_OBJECT

public:
    explicit MobileTapRow(QWidget *parent = nullptr);
    void click();

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// The round header button of the site screens' top bar.
class MobileHeaderIconButton : public QToolButton {
    Q_OBJECT

public:
    MobileHeaderIconButton(QString symbol, std::function<void()> action, QWidget *parent = nullptr);
};

// The top bar of every site feature screen: back, the title (a trailing " - "
// and date shortened), the training help of its lessons and the action when
// both its symbol and action are given.
class MobileItemsTopBar : public QWidget {
    Q_OBJECT

public:
    MobileItemsTopBar(QString title, std::function<void()> onBack, QColor accent, std::optional<QString> actionSymbol,
                      std::function<void()> action, QList<TrainingLesson> lessons = {}, QWidget *parent = nullptr);
    QString title() const;
    QToolButton *actionButton() const { return m_action; }
    QToolButton *backButton() const { return m_back; }

private:
    QLabel *m_title;
    QToolButton *m_back;
    QToolButton *m_action = nullptr;
};

// One card per category group: heading, "n items" and a compact row per record;
// tapping a row opens it.
class MobileItemsList : public QWidget {
    Q_OBJECT

public:
    MobileItemsList(const QList<ProjectActionItem> &records, std::function<void(const ProjectActionItem &)> onOpen,
                    QWidget *parent = nullptr);
};

// One record of the carried-forward panel: icon, title and its meta chips.
class MobileActionListRow : public PanelFrame {
    Q_OBJECT

public:
    MobileActionListRow(const ProjectActionItem &record, std::function<void()> onOpen, QWidget *parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> m_onOpen;
};

// "Open items to review": the meeting's carried-forward items grouped by owner,
// closed at first.
class MobileCarriedForwardPanel : public PanelFrame {
    Q_OBJECT

public:
    MobileCarriedForwardPanel(QList<ProjectActionItem> items, std::function<void(const ProjectActionItem &)> onOpen,
                              QWidget *parent = nullptr);
    bool isOpen() const { return m_open; }
    void toggle();

private:
    void rebuild();

    QList<ProjectActionItem> m_items;
    std::function<void(const ProjectActionItem &)> m_onOpen;
    bool m_open = false;
};

} // namespace pellorin::site
