/*
 * Turns a client commercial review launch into a self-contained view. The constructor binds a
 * private container, applies theme and locale, and builds the page last, from services found
 * through that container. On the way out the page goes first and the container after it.
 */
#include "app/client_commercial_review_app.h"

#include "app/app_composition.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "features/commercial/presentation/commercial_client_review_page.h"
#include "shared/pdf/pdf_review_page.h"
#include "state/container.h"
#include "state/provider_scope.h"

#include <QLocale>
#include <QVBoxLayout>

namespace pellorin {

ClientCommercialReviewApp::ClientCommercialReviewApp(const ClientReviewLaunch &launch, QWidget *parent)
    : QWidget(parent), m_container(std::make_unique<state::ProviderContainer>()) {
    state::attachProviderContainer(this, m_container.get());
    composeApp(*m_container);
    setObjectName(QStringLiteral("client-commercial-review-app"));
    setWindowTitle(QString::fromLatin1(title));
    setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    PellorinTheme::applyTo(this, PellorinTheme::dark());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    m_page = new commercial::CommercialClientReviewPage(
        commercial::CommercialClientReviewPage::Arguments{launch.projectId, launch.token, launch.financialStatement},
        commercial::CommercialClientReviewServices::forApp(m_container.get()));
    // Its PDFs open as previews inside the view.
    layout->addWidget(new PdfOutputPreviewScope(m_page));
}

// m_container is destroyed when this body ends, earlier than ~QWidget deletes the children; hence
// the delete by hand.
ClientCommercialReviewApp::~ClientCommercialReviewApp() {
    // The page goes before the container it reads from.
    delete m_page;
    m_page = nullptr;
}

void ClientCommercialReviewApp::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Done on show, since the view may have been put into another window after it was built.
    if (window() != this) {
        window()->setWindowTitle(QString::fromLatin1(title));
    }
}

QWidget *clientCommercialReviewView(const LaunchChoice &choice) {
    // The review is dereferenced below, so an empty one ends here with null even if the mode
    // matches.
    if (choice.mode != LaunchMode::ClientCommercialReview || !choice.review) {
        return nullptr;
    }
    return new ClientCommercialReviewApp(*choice.review);
}

} // namespace pellorin
