#pragma once

#include "features/site/data/client_submissions_service.h"
#include "features/site/domain/site_projects.h"
#include "features/site/presentation/site_items_views.h"
#include "features/site/presentation/site_status_views.h"

#include <QCoroTask>
#include <QList>

#include <functional>
#include <memory>

namespace pellorin::site {

// One returned submission: its icon tinted with the status colour, the kind and
// time, the title and who returned it; the whole row is tappable.
class MobileClientSubmissionRow : public MobileTapRow {
    Q_OBJECT

public:
    MobileClientSubmissionRow(const site::ClientSubmission &submission, std::function<void()> onTap,
                              QWidget *parent = nullptr);
};

// "Client submissions": how many came back for review and one row each, in the
// given order.
class MobileClientSubmissionsPanel : public PanelFrame {
    Q_OBJECT

public:
    MobileClientSubmissionsPanel(const QList<site::ClientSubmission> &submissions,
                                 std::function<void(const site::ClientSubmission &)> onOpen, QWidget *parent = nullptr);
};

// The screen a tapped submission opens: the snag list, Change Control for
// commercial answers, else the site notes.
site::SiteScreen clientSubmissionScreen(const site::ClientSubmission &submission);

// Sends the project's live RFI link: refuses with a message when no RFI is open
// (no token is asked), shares the link, stamps each open RFI as issued and
// reports the outcome on `context`.
QCoro::Task<> shareMobileRfiClientLink(std::shared_ptr<ClientSubmissionServices> services, QWidget *context,
                                       QList<ProjectActionItem> records, Project project);

} // namespace pellorin::site
