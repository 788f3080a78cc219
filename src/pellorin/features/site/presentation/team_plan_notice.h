#pragma once

#include "model/projects/domain/project.h"
#include "state/async_value.h"

#include <QCoroTask>
#include <QDate>
#include <QWidget>

class QVBoxLayout;

namespace pellorin::site {

// What a tapped notice of a published team plan opens: the site app's projects
// under "Review Team Plan"; a project opens its workforce view alone, on the
// published week.
class MobileTeamPlanNotice : public QWidget {
    Q_OBJECT

public:
    explicit MobileTeamPlanNotice(QDate weekStart, QWidget *parent = nullptr);
    QDate weekStart() const { return m_weekStart; }
    // The site app's project list as its provider last answered.
    void setProjects(const state::AsyncValue<QList<Project>> &projects);

Q_SIGNALS:
    void projectChosen(const pellorin::Project &project);

private:
    QDate m_weekStart;
    QVBoxLayout *m_column;
};

// The notice in a bottom sheet 85 % of the window high; a chosen project's
// workforce view opens in a second sheet over it.
QCoro::Task<> showMobileTeamPlanNotice(QWidget *context, QDate weekStart);

} // namespace pellorin::site
