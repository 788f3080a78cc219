/*
 * Builds the standalone view behind a client action review launch. The factory checks the launch
 * choice and hands its review to the widget, whose constructor binds a container of its own and
 * then makes the page with services drawn from it. The destructor takes the two down in the
 * opposite order.
 */
#include "app/client_action_review_app.h"

#include "app/app_composition.h"
#include "core/theme/pellorin_theme.h"
#include "shared/pdf/pdf_review_page.h"
#include "state/container.h"
#include "state/provider_scope.h"

#include <QLocale>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin {

ClientActionReviewApp::ClientActionReviewApp(const ClientReviewLaunch &launch, QWidget *parent)
    : QWidget(parent), m_container(std::make_unique<state::ProviderContainer>()) {
    // The container is attached and bound before the page is made, because forApp takes the page's
    // services from it.
    state::attachProviderContainer(this, m_container.get());
    composeApp(*m_container);
    setObjectName(QStringLiteral("client-action-review-app"));
    setWindowTitle(QString::fromLatin1(title));
    setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    PellorinTheme::applyTo(this, PellorinTheme::dark());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    m_page = new project_records::ProjectActionsClientReviewPage(
        project_records::ProjectActionsClientReviewPage::Arguments{launch.projectId, launch.token, launch.type,
                                                                   launch.snagList},
        project_records::ClientReviewServices::forApp(m_container.get()));
    // Its PDFs open as previews inside the view.
    layout->addWidget(new PdfOutputPreviewScope(m_page));
}

// Left to ~QWidget, the child widgets would be deleted after the members, so the page would
// outlive m_container.
ClientActionReviewApp::~ClientActionReviewApp() {
    // The page goes before the container it reads from.
    delete m_page;
    m_page = nullptr;
}

void ClientActionReviewApp::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Inside a host's window this widget's own title would not show.
    if (window() != this) {
        window()->setWindowTitle(QString::fromLatin1(title));
    }
}

QWidget *clientActionReviewView(const LaunchChoice &choice) {
    if (choice.mode != LaunchMode::ClientActionReview || !choice.review) {
        return nullptr;
    }
    return new ClientActionReviewApp(*choice.review);
}

} // namespace pellorin
