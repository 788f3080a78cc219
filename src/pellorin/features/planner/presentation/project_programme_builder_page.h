#pragma once

#include "model/programme/domain/programme_task.h"
#include "model/projects/domain/project.h"
#include "state/async_value.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace pellorin {
namespace state {
class ProviderContainer;
}
} // namespace pellorin

namespace pellorin::planner {

class ProgrammePlannerPage;

// The planner's route page: resolves the project and what the programme starts from (an imported
// PDF draft, a former project's programme, a blank one or the stored one), shows a shell while they
// load, then the planner. The planner is built once and never rebuilt under the user.
class ProjectProgrammeBuilderPage : public QWidget {
    Q_OBJECT

public:
    struct Options {
        QString projectId;
        std::optional<Project> project;
        bool blankProgramme = false;
        std::optional<QString> source;
        std::optional<QString> backLocation;
        std::optional<QString> backLabel;
        std::function<void()> onBack;
    };

    explicit ProjectProgrammeBuilderPage(Options options, QWidget *parent = nullptr);

    // A source that copies nothing.
    static std::optional<QString> effectiveSource(const std::optional<QString> &source);
    ProgrammePlannerPage *planner() const { return m_planner; }
    QString shellSubtitle() const { return m_subtitle; }

private:
    void follow(state::ProviderContainer &container);
    void rebuild();
    void showShell(const QString &title, const QString &subtitle, QWidget *body);

    Options m_options;
    QPointer<state::ProviderContainer> m_container;
    QVBoxLayout *m_host;
    QPointer<QWidget> m_current;
    QString m_failure; // the reason shown by the unavailable shell
    QString m_subtitle;
    ProgrammePlannerPage *m_planner = nullptr;
    state::AsyncValue<Project> m_project = state::AsyncValue<Project>::loading();
    QList<ProgrammeTask> m_draft;
    std::optional<QList<ProgrammeTask>> m_sourceRows;
    std::optional<std::optional<QString>> m_sourceState;
};

} // namespace pellorin::planner
