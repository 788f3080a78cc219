#pragma once

#include "app/launch_mode.h"

#include <QWidget>

#include <memory>

namespace pellorin::reports {
class ClientReportPackPage;
}

namespace pellorin {

namespace state {
class ProviderContainer;
}

// The single-purpose view a client report pack link opens: an app of one page, the pack viewer, on
// the dark theme in the en-GB locale, inside a PDF preview scope, with no routes. Nobody is signed in:
// the link's token is the only credential. It has its own provider container, bound by the
// composition root.
class ClientReportPackApp : public QWidget {
    Q_OBJECT

public:
    static constexpr auto title = "Pellorin Report Pack";

    explicit ClientReportPackApp(const QString &token, QWidget *parent = nullptr);
    ~ClientReportPackApp() override;
    reports::ClientReportPackPage *page() const { return m_page; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<state::ProviderContainer> m_container;
    reports::ClientReportPackPage *m_page;
};

// The factory the start-up view uses for a client report pack launch.
QWidget *clientReportPackView(const LaunchChoice &choice);

} // namespace pellorin
