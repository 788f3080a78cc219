#pragma once

#include "app/launch_mode.h"
#include "features/project_records/presentation/client_review_page.h"

#include <QWidget>

#include <memory>

namespace pellorin {

namespace state {
class ProviderContainer;
}

// The single-purpose view a client action review link opens: an app of one page, the review page,
// on the dark theme in the en-GB locale, titled "Pellorin Action Review". Nobody is signed in. It
// has its own provider container, bound by the composition root, which the page's services use.
class ClientActionReviewApp : public QWidget {
    Q_OBJECT

public:
    static constexpr auto title = "Pellorin Action Review";

    explicit ClientActionReviewApp(const ClientReviewLaunch &launch, QWidget *parent = nullptr);
    ~ClientActionReviewApp() override;
    project_records::ProjectActionsClientReviewPage *page() const { return m_page; }
    state::ProviderContainer &container() const { return *m_container; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<state::ProviderContainer> m_container;
    project_records::ProjectActionsClientReviewPage *m_page;
};

// The factory the start-up view uses for a client action review launch.
QWidget *clientActionReviewView(const LaunchChoice &choice);

} // namespace pellorin
