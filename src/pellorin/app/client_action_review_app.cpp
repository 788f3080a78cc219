#include "app/client_action_review_app.h"

#include "core/theme/pellorin_theme.h"

#include <QLocale>
#include <QVBoxLayout>

namespace pellorin {

ClientActionReviewApp::ClientActionReviewApp(const ClientReviewLaunch &launch, ClientReviewServices services,
                                             QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("client-action-review-app"));
    setWindowTitle(QString::fromLatin1(title));
    setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    PellorinTheme::applyTo(this, PellorinTheme::dark());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_page = new ProjectActionsClientReviewPage(
        ProjectActionsClientReviewPage::Arguments{launch.projectId, launch.token, launch.type, launch.snagList},
        std::move(services));
    layout->addWidget(m_page);
}

void ClientActionReviewApp::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (window() != this) {
        window()->setWindowTitle(QString::fromLatin1(title));
    }
}

QWidget *clientActionReviewView(const LaunchChoice &choice) {
    if (choice.mode != LaunchMode::ClientActionReview || !choice.review) {
        return nullptr;
    }
    return new ClientActionReviewApp(*choice.review, ClientReviewServices::forApp());
}

} // namespace pellorin
