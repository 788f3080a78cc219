#pragma once

#include "app/launch_mode.h"

#include <QWidget>

#include <memory>

namespace pellorin::commercial {
class CommercialClientReviewPage;
}

namespace pellorin {

namespace state {
class ProviderContainer;
}

// The single-purpose view a client commercial review link opens: an app of one page, the client
// review page, on the dark theme in the en-GB locale, titled "Pellorin Client Review". Nobody is
// signed in: the link's token is the only credential. It has its own provider container, bound by
// the composition root.
class ClientCommercialReviewApp : public QWidget {
    Q_OBJECT

public:
    static constexpr auto title = "Pellorin Client Review";

    explicit ClientCommercialReviewApp(const ClientReviewLaunch &launch, QWidget *parent = nullptr);
    ~ClientCommercialReviewApp() override;
    commercial::CommercialClientReviewPage *page() const { return m_page; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<state::ProviderContainer> m_container;
    commercial::CommercialClientReviewPage *m_page;
};

// The factory the start-up view uses for a client commercial review launch.
QWidget *clientCommercialReviewView(const LaunchChoice &choice);

} // namespace pellorin
