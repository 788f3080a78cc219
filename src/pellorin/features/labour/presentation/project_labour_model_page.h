#pragma once

#include "core/session/access_records.h"
#include "features/labour/data/labour_model_session.h"
#include "features/projects/domain/project.h"
#include "state/async_value.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace pellorin {

namespace state {
class ProviderContainer;
}
class PellorinButton;

// Whether a member may open the commercial view: an active member who is a company administrator
// or holds the commercial permission.
bool labourCommercialAccess(const std::optional<WorkspaceMember> &member);

// One project's labour model, in its operations view ("/projects/:id/labour-model") or its
// commercial view ("/projects/:id/labour-model/commercial"). The working copy, its load and its
// saves live in a session that outlives the page for the last save.
class ProjectLabourModelPage : public QWidget {
    Q_OBJECT

public:
    struct Options {
        QString projectId;
        bool commercial = false;
        std::optional<QString> backLabel;
        std::optional<QString> returnPath;
        // Set when the opener wants the back control to close the page.
        std::function<void()> onBack;
    };

    explicit ProjectLabourModelPage(Options options, QWidget *parent = nullptr);
    ~ProjectLabourModelPage() override;

    LabourModelSession *session() const { return m_session.get(); }
    PellorinButton *saveButton() const;
    // The texts of the state shown in place of the body, empty with the body shown.
    QString stateText() const { return m_stateText; }
    QWidget *body() const { return m_body; }

private:
    void attach(state::ProviderContainer &container);
    void startSession(state::ProviderContainer &container);
    void rebuild();
    QString layoutSignature() const;
    void refreshSaveButton();
    QWidget *shell(QWidget *body, const std::optional<Project> &project);
    QWidget *statePanel(const QString &text, const QString &objectName);
    QWidget *modelView();
    QWidget *operationsBody();

    Options m_options;
    std::shared_ptr<LabourModelSession> m_session;
    state::AsyncValue<Project> m_project;
    state::AsyncValue<std::optional<WorkspaceMember>> m_member;

    QVBoxLayout *m_host = nullptr;
    QPointer<QWidget> m_current;
    QPointer<QWidget> m_body;
    QPointer<PellorinButton> m_save;
    QString m_stateText;
    QString m_signature;
};

} // namespace pellorin
