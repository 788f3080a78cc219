#include "features/labour/presentation/project_labour_model_page.h"

#include "core/navigation/app_navigation.h"
#include "core/session/current_member.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "features/labour/data/project_labour_model_provider.h"
#include "features/projects/data/projects_providers.h"
#include "shared/kit/buttons.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/transient_message.h"
#include "shared/portal/desktop_portal_shell.h"
#include "shared/portal/portal_panel.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace pellorin {

namespace {

QLabel *lmpWrapped(const QString &text, const QString &role = {}) {
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    if (!role.isEmpty()) {
        setStyleRole(label, "textRole", role);
    }
    return label;
}

void lmpGo(const QString &location) {
    if (AppNavigation *navigation = AppNavigation::current()) {
        navigation->go(location);
    }
}

} // namespace

bool labourCommercialAccess(const std::optional<WorkspaceMember> &member) {
    return member && member->isActive() && (member->isCompanyAdmin() || member->canViewCommercial);
}

ProjectLabourModelPage::ProjectLabourModelPage(Options options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)) {
    setObjectName(QStringLiteral("projectLabourModelPage"));
    m_host = new QVBoxLayout(this);
    m_host->setContentsMargins(insets::flush);
    rebuild();
    attachToProviderScope(this, [this](state::ProviderContainer &container) { attach(container); });
}

ProjectLabourModelPage::~ProjectLabourModelPage() {
    if (m_session) {
        disconnect(m_session.get(), nullptr, this, nullptr);
        m_session->close(); // unsaved edits go to a last save that outlives the page
    }
}

PellorinButton *ProjectLabourModelPage::saveButton() const { return m_save; }

void ProjectLabourModelPage::attach(state::ProviderContainer &container) {
    startSession(container);
    container.listen(
        projectScreenProvider(m_options.projectId), this,
        [this](const state::AsyncValue<Project> &project) {
            m_project = project;
            rebuild();
        },
        true);
    if (m_options.commercial) {
        container.listen(
            currentWorkspaceMemberProvider, this,
            [this](const state::AsyncValue<std::optional<WorkspaceMember>> &member) {
                m_member = member;
                rebuild();
            },
            true);
    }
}

void ProjectLabourModelPage::startSession(state::ProviderContainer &container) {
    LabourModelSession::Options options;
    options.projectId = m_options.projectId;
    options.commercial = m_options.commercial;
    // Other screens read the model again after every save, also after the page has gone.
    options.afterSave = [container = QPointer<state::ProviderContainer>(&container), id = m_options.projectId] {
        if (container) {
            container->invalidate(projectLabourModelProvider(id));
        }
    };
    m_session = LabourModelSession::create(std::move(options), container.read(projectLabourModelStorageProvider));
    connect(m_session.get(), &LabourModelSession::stateChanged, this, [this] {
        if (layoutSignature() != m_signature) {
            rebuild();
        } else {
            refreshSaveButton();
        }
    });
    connect(m_session.get(), &LabourModelSession::messageReported, this,
            [this](const QString &text, std::chrono::milliseconds duration) {
                showTransientMessage(this, text, duration);
            });
}

QWidget *ProjectLabourModelPage::statePanel(const QString &text, const QString &objectName) {
    m_stateText = text;
    auto *label = lmpWrapped(text);
    label->setObjectName(objectName);
    return new PortalPanel(label, QMargins(18, 16, 18, 16));
}

// What decides the frame and the body's shape; an edit or a save changes only the Save button.
QString ProjectLabourModelPage::layoutSignature() const {
    QStringList parts;
    parts << QString::number(m_project.hasValue()   ? 2
                             : m_project.hasError() ? 1
                                                    : 0)
          << QString::number(m_member.hasValue()   ? 2
                             : m_member.hasError() ? 1
                                                   : 0);
    if (m_session) {
        parts << QString::number(m_session->hasModel()) << QString::number(m_session->isLoading())
              << m_session->loadError().value_or(QStringLiteral("\u0001"))
              << QString::number(m_session->commercialDenied()) << QString::number(m_session->shapeRevision());
    }
    return parts.join(u'\u0002');
}

void ProjectLabourModelPage::rebuild() {
    m_signature = layoutSignature();
    m_stateText.clear();
    m_body = nullptr;
    QWidget *next = nullptr;
    if (m_project.hasValue()) {
        const Project project = m_project.value();
        if (m_options.commercial && !m_member.hasValue()) {
            m_stateText = QStringLiteral("Checking commercial access");
            next = shell(new PellorinLoadingState(m_stateText), project);
        } else if (m_options.commercial &&
                   (!labourCommercialAccess(m_member.value()) || (m_session && m_session->commercialDenied()))) {
            next = shell(statePanel(QStringLiteral("You do not have access to commercial information."),
                                    QStringLiteral("labourNoAccess")),
                         project);
        } else if (m_session) {
            m_session->ensureLoaded();
            if (m_session->commercialDenied()) {
                next = shell(statePanel(QStringLiteral("You do not have access to commercial information."),
                                        QStringLiteral("labourNoAccess")),
                             project);
            } else {
                next = shell(modelView(), project);
            }
        } else {
            m_stateText = QStringLiteral("Opening labour model");
            next = shell(new PellorinLoadingState(m_stateText), project);
        }
    } else if (m_project.hasError()) {
        next = shell(statePanel(QStringLiteral("The labour model could not be opened. ") + m_project.errorMessage(),
                                QStringLiteral("labourProjectError")),
                     std::nullopt);
    } else {
        m_stateText = QStringLiteral("Opening labour model");
        next = shell(new PellorinLoadingState(m_stateText), std::nullopt);
    }
    if (m_current) {
        // The old frame may be running the click that led here.
        m_current->hide();
        m_current->deleteLater();
    }
    m_current = next;
    m_host->addWidget(next);
    if (isVisible()) {
        next->show();
    }
    refreshSaveButton();
}

QWidget *ProjectLabourModelPage::modelView() {
    if (!m_session->hasModel()) {
        if (m_session->loadError()) {
            auto *box = new QWidget;
            auto *column = new QVBoxLayout(box);
            column->setContentsMargins(insets::flush);
            column->setSpacing(space::items);
            m_stateText = QStringLiteral("Could not load labour information. Please retry.");
            auto *text = lmpWrapped(m_stateText);
            text->setObjectName(QStringLiteral("labourLoadError"));
            column->addWidget(text);
            auto *retry = primaryButton(QStringLiteral("Retry"), QStringLiteral("refresh"));
            retry->setObjectName(QStringLiteral("labourRetry"));
            connect(retry, &QPushButton::clicked, this, [this] {
                if (m_session) {
                    m_session->retry();
                }
            });
            column->addWidget(retry, 0, Qt::AlignLeft);
            return new PortalPanel(box, QMargins(18, 16, 18, 16));
        }
        m_stateText = QStringLiteral("Reconciling labour information");
        return new PellorinLoadingState(m_stateText,
                                        QStringLiteral("Loading the Team Plan, actual labour and future forecast."));
    }
    auto *view = new QWidget;
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::items);
    if (m_session->isLoading()) {
        auto *progress = new QProgressBar;
        progress->setObjectName(QStringLiteral("labourLoadingBar"));
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setMaximumHeight(3);
        column->addWidget(progress);
    }
    if (m_session->loadError()) {
        auto *retry =
            textButton(QStringLiteral("Could not update labour information. Retry"), QStringLiteral("refresh"));
        retry->setObjectName(QStringLiteral("labourUpdateRetry"));
        connect(retry, &QPushButton::clicked, this, [this] {
            if (m_session) {
                m_session->retry();
            }
        });
        column->addWidget(retry, 0, Qt::AlignLeft);
    }
    QWidget *body = operationsBody();
    body->setObjectName(m_options.commercial ? QStringLiteral("labourCommercialBody")
                                             : QStringLiteral("labourOperationsBody"));
    // Nothing can be edited until the server's copy is in.
    body->setEnabled(m_session->isEditable());
    m_body = body;
    column->addWidget(body);
    column->addStretch(1);
    return view;
}

QWidget *ProjectLabourModelPage::operationsBody() {
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::tight);
    const ProjectLabourModel &model = m_session->model();
    for (const LabourRolePlan &role : model.roles) {
        auto *name = lmpWrapped(role.name.trimmed().isEmpty() ? QStringLiteral("Labour type") : role.name);
        name->setObjectName(QStringLiteral("labourRoleName"));
        column->addWidget(name);
    }
    return body;
}

void ProjectLabourModelPage::refreshSaveButton() {
    if (!m_save || !m_session) {
        return;
    }
    const bool loading = m_session->isLoading();
    const bool saving = m_session->isSaving();
    const bool saved = m_session->isSaved();
    m_save->setText(loading  ? QStringLiteral("Updating\u2026")
                    : saving ? QStringLiteral("Saving\u2026")
                    : saved  ? QStringLiteral("Saved")
                             : QStringLiteral("Save"));
    m_save->setSymbol(saved ? QStringLiteral("cloud_done") : QStringLiteral("cloud_upload"));
    m_save->setEnabled(!saving && !loading);
    m_save->setToolTip(saved
                           ? QStringLiteral("Saved securely to Supabase. Linked live CVR labour values are up to date.")
                           : QStringLiteral("Save the Labour Model securely and update its linked live CVR values."));
}

QWidget *ProjectLabourModelPage::shell(QWidget *body, const std::optional<Project> &project) {
    const QString base = QStringLiteral("/projects/") + m_options.projectId;
    DesktopPortalShell::Options options;
    options.title =
        m_options.commercial ? QStringLiteral("Commercial Labour Model") : QStringLiteral("Operational Labour Model");
    options.subtitle = !project ? QStringLiteral("Project labour planning")
                                : project->projectName + QStringLiteral(" \u00B7 ") +
                                      (m_options.commercial ? QStringLiteral("price the operational allowance")
                                                            : QStringLiteral("weekly internal site-team allowance"));
    options.currentRoute =
        base + (m_options.commercial ? QStringLiteral("/labour-model/commercial") : QStringLiteral("/labour-model"));
    options.projectId = m_options.projectId;
    if (project) {
        options.projectName = project->projectName;
    }
    options.showProjectSidebar = false;
    const QString backTo = m_options.returnPath.value_or(base);
    options.backRoute = backTo;
    if (m_options.backLabel) {
        options.backTooltip = QStringLiteral("Back to ") + m_options.backLabel->toLower();
    }
    if (m_options.onBack) {
        options.onBack = m_options.onBack;
    }

    m_save = nullptr;
    if (project) {
        m_save = primaryButton(QStringLiteral("Save"), QStringLiteral("cloud_upload"));
        m_save->setObjectName(QStringLiteral("labourSave"));
        connect(m_save, &QPushButton::clicked, this, [this] {
            if (m_session) {
                m_session->save(true);
            }
        });
        options.actions.append(m_save);
    }
    auto *back =
        outlinedButton(m_options.backLabel.value_or(QStringLiteral("Project workspace")), QStringLiteral("arrow_back"));
    back->setObjectName(QStringLiteral("labourBack"));
    const std::function<void()> onBack = m_options.onBack;
    connect(back, &QPushButton::clicked, this, [onBack, backTo] {
        if (onBack) {
            onBack();
        } else {
            lmpGo(backTo);
        }
    });
    options.actions.append(back);
    return new DesktopPortalShell(options, body);
}

} // namespace pellorin
