#pragma once

#include "app/launch_mode.h"
#include "features/records/presentation/client_review_page.h"

#include <QWidget>

namespace pellorin {

// The single-purpose view a client action review link opens: an app of one page, the review page,
// on the dark theme in the en-GB locale, titled "Pellorin Action Review". Nobody is signed in.
class ClientActionReviewApp : public QWidget {
    Q_OBJECT

public:
    static constexpr auto title = "Pellorin Action Review";

    ClientActionReviewApp(const ClientReviewLaunch &launch, ClientReviewServices services, QWidget *parent = nullptr);
    ProjectActionsClientReviewPage *page() const { return m_page; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    ProjectActionsClientReviewPage *m_page;
};

// The factory the start-up view uses for a client action review launch.
QWidget *clientActionReviewView(const LaunchChoice &choice);

} // namespace pellorin
