/*
 * Shows a report pack to a client who holds a token. The factory trims the token, and the widget
 * passes it to the page together with services from its own freshly bound container. That
 * container has to outlive the page.
 */
#include "app/client_report_pack_app.h"

#include "app/app_composition.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "features/reports/presentation/client_report_pack_page.h"
#include "shared/pdf/pdf_review_page.h"
#include "state/container.h"
#include "state/provider_scope.h"

#include <QLocale>
#include <QVBoxLayout>

namespace pellorin {

ClientReportPackApp::ClientReportPackApp(const QString &token, QWidget *parent)
    : QWidget(parent), m_container(std::make_unique<state::ProviderContainer>()) {
    state::attachProviderContainer(this, m_container.get());
    composeApp(*m_container);
    setObjectName(QStringLiteral("client-report-pack-app"));
    setWindowTitle(QString::fromLatin1(title));
    setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    PellorinTheme::applyTo(this, PellorinTheme::dark());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    m_page = new reports::ClientReportPackPage(token, reports::ClientReportPackPageServices::forApp(m_container.get()));
    layout->addWidget(new PdfOutputPreviewScope(m_page));
}

// Members are destroyed before ~QWidget deletes the children, so without this the page would be
// left with a dead container.
ClientReportPackApp::~ClientReportPackApp() {
    // The page goes before the container it reads from.
    delete m_page;
    m_page = nullptr;
}

void ClientReportPackApp::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (window() != this) {
        window()->setWindowTitle(QString::fromLatin1(title));
    }
}

QWidget *clientReportPackView(const LaunchChoice &choice) {
    // Trimming comes before the emptiness test, so a token of blanks gives null, and " abc "
    // reaches the page as "abc".
    const QString token = choice.reportPackToken.trimmed();
    if (choice.mode != LaunchMode::ClientReportPack || token.isEmpty()) {
        return nullptr;
    }
    return new ClientReportPackApp(token);
}

} // namespace pellorin
