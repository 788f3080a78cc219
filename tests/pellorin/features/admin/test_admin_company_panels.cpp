// The owner portal's company work as a user meets it on "/admin", over the app's composition with a
// stand-in backend: the subscriber list and its row actions, the set-up form and the company editor,
// and the deletion requests; and the repository's own refusals.

#include "admin_fakes.h"
#include "composed_app.h"
#include "fake_accounts_backend.h"
#include "fake_navigation.h"

#include "features/admin/data/admin_providers.h"
#include "features/admin/presentation/admin_company_forms.h"
#include "features/admin/presentation/admin_dashboard_page.h"
#include "features/admin/presentation/admin_deletion_requests_panel.h"
#include "features/admin/presentation/admin_panel_kit.h"
#include "features/admin/presentation/admin_subscriber_panel.h"

#include "async/wait_for.h"
#include "core/errors/app_error.h"
#include "core/session/active_workspace.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/form_fields.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "shared/portal/portal_theme.h"

#include "test_registry.h"
#include "condition_wait.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using pellorin::testing::waitFor;

using namespace pellorin;
using namespace pellorin::admin;
using namespace pellorin::testing;

namespace {

// A submit button showing its small progress indicator where its icon was.
bool submittingShown(const QWidget *button) {
    // isVisibleTo asks whether the spinner would show if the button did, so the answer doesn't
    // depend on the window around it. A button with no spinner gives false.
    const PellorinSpinner *spinner = button->findChild<PellorinSpinner *>();
    return spinner && spinner->isVisibleTo(button);
}

// Gives "" while no message is up, so a test can poll this until the expected text appears.
QString noticeOver(const QWidget *widget) {
    const TransientMessage *message = TransientMessage::current(widget);
    return message ? message->text() : QString();
}

// Finds a button by its label as writtenText reports it, and returns the first match. With no
// match the result is null, so a wrong label has to be caught before clicking.
PellorinButton *buttonIn(const QWidget *root, const QString &text) {
    for (PellorinButton *button : root->findChildren<PellorinButton *>()) {
        if (writtenText(button) == text) {
            return button;
        }
    }
    return nullptr;
}

// Replaces the whole text of a field, not adding to it. A single-line field is set on the
// QLineEdit inside it, so that the line edit's own change signal fires; a field with another kind
// of editor is set through the field.
void type(AdminTextField *field, const QString &text) {
    if (auto *line = qobject_cast<QLineEdit *>(field->field()->editor())) {
        line->setText(text);
    } else {
        field->setText(text);
    }
}

// Counts loads of a table by the log entries for the page that starts at row 0, such as "read
// workspaces 0-". A table read in several pages still counts once per load, which is why tests can
// expect exactly reads + 1 after a reload.
int readsOf(const FakeAdminRemote &remote, const QString &table) {
    int reads = 0;
    for (const QString &entry : remote.log) {
        reads += entry.startsWith("read " + table + " 0-") ? 1 : 0;
    }
    return reads;
}

// The newest call or body that carried `key`.
QJsonObject lastSentWith(const FakeAdminRemote &remote, const QString &key) {
    // Goes from the back, since later calls are appended: after a refused attempt and a retry the
    // retry is found first. With no such call the result is an empty object, whose values read as
    // "".
    for (auto it = remote.sent.crbegin(); it != remote.sent.crend(); ++it) {
        if (it->contains(key)) {
            return *it;
        }
    }
    return {};
}

// Numbers are padded to two digits, so 7 gives "w07" and "Company 07". Sorting by name then
// follows the numbers, and a search for "Company 0" finds 1 to 9 but not 10.
QJsonObject workspaceRow(int index) {
    return QJsonObject{{"id", QStringLiteral("w%1").arg(index, 2, 10, QLatin1Char('0'))},
                       {"name", QStringLiteral("Company %1").arg(index, 2, 10, QLatin1Char('0'))}};
}

// A higher index is an older request: 1 is dated 2026-12-19 and 10 is dated 2026-12-10. The index
// has to stay below 20 for the day to be valid.
QJsonObject deletionRow(int index, const QString &status) {
    return QJsonObject{
        {"id", QStringLiteral("r%1").arg(index)},
        {"requester_email", QStringLiteral("user%1@x.test").arg(index)},
        {"status", status},
        {"requested_at", QStringLiteral("2026-12-%1T09:00:00Z").arg(20 - index, 2, 10, QLatin1Char('0'))}};
}

// The app's composition over a stand-in backend, signed in as a platform administrator.
struct CompanyPortal {
    ComposedHost host;
    std::shared_ptr<FakeAccountsBackend> accounts = std::make_shared<FakeAccountsBackend>();
    // The code under test gets this same object, so a test can change its tables and answers at
    // any moment and read its log afterwards.
    std::shared_ptr<FakeAdminRemote> remote = std::make_shared<FakeAdminRemote>();
    FakeNavigation navigation;

    // Everything the page depends on is put in place here, before open() creates the page: the
    // backend, the signed-in user, the admin remote and the page's port.
    CompanyPortal() {
        // Says yes to the one question whether the user is a platform administrator, and gives a
        // null for any other call.
        accounts->answer = [](const BackendCall &call) -> QJsonValue {
            return call.target == QLatin1String("is_platform_admin") ? QJsonValue(true) : QJsonValue();
        };
        state::ProviderContainer &container = host.container();
        state::setState(container, accountsBackendProvider, std::shared_ptr<AccountsBackend>(accounts));
        state::setState(container, signedInUserIdProvider, std::optional<QString>("u1"));
        // The provider hands out the portal's own remote each time it is built, so the tables and
        // the log carry on when the summary is loaded again.
        container.overrideProvider(adminDashboardRemoteProvider,
                                   state::Provider<std::shared_ptr<AdminDashboardRemote>>(
                                       [this](state::Ref &) { return std::shared_ptr<AdminDashboardRemote>(remote); }));
        // The page asks its port for a bell widget; a plain label takes its place here.
        host.bind(adminDashboardPagePort, AdminDashboardPagePorts{[] { return new QLabel("bell"); }});
        auto *layout = new QVBoxLayout(host.window());
        layout->setContentsMargins(0, 0, 0, 0);
    }
    ~CompanyPortal() {
        // This runs in the destructor's body, while the remote and the other members still exist.
        // The wait has a limit of five seconds and polls the number of calls the remote still has
        // running.
        host.window()->hide();
        // Nothing follows: a call still running fails the test here, where it is named.
        (void)waitFor([this] { return remote->running == 0; }, "the calls under way to end", 5000);
    }

    // Replaces the workspaces table with companies 1 to count. It has to be called before open()
    // for the first load to see them.
    void companies(int count) {
        QJsonArray rows;
        for (int i = 1; i <= count; ++i) {
            rows.append(workspaceRow(i));
        }
        remote->tables.insert("workspaces", rows);
    }

    // Adds the page to the window's layout, which makes the window its owner, then waits until the
    // subscriber list is on show. The content exists once the summary has loaded, so a returned
    // pointer is ready for use; null means that this took more than five seconds.
    AdminDashboardContent *open() {
        auto *page = new AdminDashboardPage(AdminDashboardPage::Options{&navigation});
        host.window()->layout()->addWidget(page);
        host.window()->resize(1280, 900);
        host.window()->show();
        m_page = page;
        if (!waitFor([page] { return page->content() && page->content()->subscribers()->isVisible(); },
                     "the subscriber list to show", 5000)) {
            return nullptr;
        }
        return page->content();
    }
    // Asks the page afresh on every call, because loading the summary again replaces the content
    // and an older pointer then leads nowhere.
    AdminDashboardContent *content() const { return m_page ? m_page->content() : nullptr; }
    AdminSubscriberPanel *subscribers() const { return content() ? content()->subscribers() : nullptr; }
    // The content that replaced `before` once the summary loaded again.
    AdminDashboardContent *reloadedFrom(AdminDashboardContent *before) const {
        // The earlier content is compared by address and never read, so it doesn't matter if it
        // has been deleted by now.
        if (!waitFor([&] { return content() && content() != before && content()->subscribers()->isVisible(); },
                     "the summary to load again", 5000)) {
            return nullptr;
        }
        return content();
    }
    // Looks for an open dialog of the given class below the window, by object name too if one is
    // given. A dialog that is closed but not yet deleted is passed over as not visible, so a null
    // result also tells a test that its dialog has gone.
    template<typename D>
    D *dialog(const char *name = nullptr) const {
        for (D *found : host.window()->findChildren<D *>()) {
            if (found->isVisible() && (!name || found->objectName() == QLatin1String(name))) {
                return found;
            }
        }
        return nullptr;
    }

private:
    // Turns null by itself when the page is deleted, and content() then returns null.
    QPointer<AdminDashboardPage> m_page;
};

// Looks among the tiles now shown, so a company beyond the list's current length or outside the
// search gives null.
AdminSubscriberRowTile *tileOf(AdminSubscriberPanel *panel, const QString &workspaceId) {
    for (AdminSubscriberRowTile *tile : panel->tiles()) {
        if (tile->workspaceId() == workspaceId) {
            return tile;
        }
    }
    return nullptr;
}

} // namespace

// Each test opens its own CompanyPortal, sets what the remote holds or answers, works the widgets,
// and checks the remote's log and the notices. Reloads are checked by counting: the number of
// reads is taken before an action and compared afterwards with the same number or one more. After
// a reload the widgets are new, so tests take their pointers again from reloadedFrom().
class TestAdminCompanyPanels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // 20 rows at first; "Show more" adds 20 and "Show all" shows every match. The length and the
    // search survive a reload of the summary, and a search keeps the raised length.
    void subscriberPaging() {
        CompanyPortal portal;
        portal.companies(45);
        AdminDashboardContent *content = portal.open();
        QVERIFY(content);
        AdminSubscriberPanel *panel = content->subscribers();
        // 45 companies at a first length of 20 leave 25 hidden, which is the number in the line
        // below the list.
        QCOMPARE(panel->tiles().size(), 20);
        QCOMPARE(panel->tiles().first()->workspaceId(), QStringLiteral("w01"));
        QCOMPARE(panel->hiddenLine()->text(), QStringLiteral("25 more hidden"));
        // The first number counts the companies that match the search, not the tiles: it says 45
        // with 20 on show.
        QCOMPARE(panel->subtitle(), QStringLiteral("45 shown from 45 subscriber companies."));
        panel->showMoreButton()->click();
        // The length goes from 20 to 40, leaving 5 of the 45.
        QCOMPARE(panel->tiles().size(), 40);
        QCOMPARE(panel->hiddenLine()->text(), QStringLiteral("5 more hidden"));

        // Invalidating the summary makes it load again and replaces the content, so the panel used
        // so far must not be touched after this.
        portal.host.container().invalidate(adminDashboardSummaryProvider);
        content = portal.reloadedFrom(content);
        QVERIFY(content);
        panel = content->subscribers();
        // This is a new panel, so the 40 must have been kept somewhere that outlives the old one.
        QCOMPARE(panel->tiles().size(), 40);
        panel->showAllButton()->click();
        QCOMPARE(panel->tiles().size(), 45);
        // With nothing hidden the line is not there at all, so it is tested for null and not for
        // an empty text.
        QVERIFY(!panel->hiddenLine());
        // Matches all 45, whatever the case. A search that put the length back to its start would
        // show 20 here.
        type(panel->searchField(), "company");
        QCOMPARE(panel->tiles().size(), 45);
        QVERIFY(!panel->hiddenLine());
        type(panel->searchField(), "Company 0");
        // Companies 01 to 09 match; "Company 10" has no 0 straight after the space.
        QCOMPARE(panel->tiles().size(), 9);
        QCOMPARE(panel->subtitle(), QStringLiteral("9 shown from 45 subscriber companies."));

        portal.host.container().invalidate(adminDashboardSummaryProvider);
        content = portal.reloadedFrom(content);
        QVERIFY(content);
        QCOMPARE(content->subscribers()->searchField()->text(), QStringLiteral("Company 0"));
        QCOMPARE(content->subscribers()->tiles().size(), 9);
    }

    void subtitleCountsEveryMatch() {
        CompanyPortal portal;
        QJsonArray rows;
        for (int i = 1; i <= 50; ++i) {
            // The first 30 companies match the search and the other 20 don't, so the matches are
            // more than one page of 20 and fewer than the total of 50.
            rows.append(
                QJsonObject{{"id", QStringLiteral("w%1").arg(i)},
                            {"name", (i <= 30 ? QStringLiteral("Match %1") : QStringLiteral("Other %1")).arg(i)}});
        }
        portal.remote->tables.insert("workspaces", rows);
        AdminSubscriberPanel *panel = portal.open()->subscribers();
        // Spaces around the search and the case of its letters make no difference.
        type(panel->searchField(), " MATCH ");
        // 30 matches are counted although the next check finds 20 tiles on show.
        QCOMPARE(panel->subtitle(), QStringLiteral("30 shown from 50 subscriber companies."));
        QCOMPARE(panel->tiles().size(), 20);
        type(panel->searchField(), "nobody");
        // A search without a match leaves no tiles and shows a single notice in their place.
        QVERIFY(panel->tiles().isEmpty());
        QVERIFY(panel->findChildren<NoticeBox *>().size() == 1);
    }

    // Each row's box is drawn to that row's own size: a row with a billing contact is taller than
    // one without, and a tile given the other kind of row by a search draws its border on its new
    // bottom edge.
    void rowBoxFollowsItsRowsHeight() {
        // The rows are built by hand and given straight to a panel, with no portal, because
        // drawing needs no backend. The contact is the one thing that makes the first row taller.
        AdminSubscriberRow withContact;
        withContact.workspaceId = "w1";
        withContact.companyName = "Alpha Build";
        withContact.billingContactName = "Accounts";
        withContact.billingContactEmail = "accounts@alpha.test";
        AdminSubscriberRow withoutContact;
        withoutContact.workspaceId = "w2";
        withoutContact.companyName = "Beta Build";
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *panel = new AdminSubscriberPanel({withContact, withoutContact}, nullptr);
        layout->addWidget(panel);
        // The stretch takes up the spare height of the window; otherwise the panel could be pulled
        // taller and the tiles would no longer show their natural heights.
        layout->addStretch(1);
        window.resize(900, 700);
        window.show();
        // Tile sizes are settled only when the window has been laid out and shown, and the
        // pictures below depend on them.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Takes a picture of each tile and looks at two pixels in its middle column: the last one
        // must have the border's colour and the one above it the face's. A box drawn for another
        // height would have its border elsewhere and fail one of the two.
        const auto checkBottomEdges = [&](const QString &when) {
            for (AdminSubscriberRowTile *tile : panel->tiles()) {
                const QImage image = tile->grab().toImage();
                const int middle = image.width() / 2;
                // Each colour channel may differ by up to 2, to allow for rounding in the
                // painting: 200 against 202 passes, 200 against 203 does not.
                const auto near = [](QColor a, QColor b) {
                    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
                           std::abs(a.blue() - b.blue()) <= 2;
                };
                const QString where = when + QStringLiteral(", ") + tile->workspaceId();
                QVERIFY2(near(image.pixelColor(middle, image.height() - 1), PortalTheme::divider(tile)),
                         qPrintable(where + QStringLiteral(": no border on the bottom edge")));
                QVERIFY2(near(image.pixelColor(middle, image.height() - 2), PortalTheme::softSurface(tile)),
                         qPrintable(where + QStringLiteral(": no face above the bottom edge")));
            }
        };
        QCOMPARE(panel->tiles().size(), 2);
        QVERIFY(panel->tiles()[0]->height() > panel->tiles()[1]->height());
        checkBottomEdges(QStringLiteral("both rows"));
        // Noted before the search, as the height the remaining tile must come to once it shows the
        // short row.
        const int shortHeight = panel->tiles()[1]->height();
        // Leaves "Beta Build" alone, in the first place, where the taller "Alpha Build" was.
        type(panel->searchField(), "beta");
        QCOMPARE(panel->tiles().size(), 1);
        // The new height comes with a later layout pass, so it is polled for; the picture is taken
        // after that.
        QTRY_COMPARE(panel->tiles()[0]->height(), shortHeight);
        checkBottomEdges(QStringLiteral("the short row in the tall row's tile"));
    }

    // Disabled without an address; sent, it says so and reloads; refused, it shows why and does not.
    void setupEmail() {
        CompanyPortal portal;
        // Two companies, of which the first gets an administrator's address from the invitation
        // below and the second has none.
        portal.remote->tables.insert("workspaces", QJsonArray{workspaceRow(1), workspaceRow(2)});
        portal.remote->tables.insert("workspace_invitations", QJsonArray{QJsonObject{{"workspace_id", "w01"},
                                                                                     {"company_role", "company_admin"},
                                                                                     {"invited_email", "ada@one.test"},
                                                                                     {"display_name", "Ada"}}});
        // The reply below reads this by reference, so setting it later changes the answer without
        // registering the function again.
        bool refuse = false;
        portal.remote->functions.insert("send-user-invite", [&refuse](const QJsonObject &) {
            // A 403 with an "error" text is the refusal. The reply without a status is the
            // successful one.
            return refuse ? AdminFunctionReply{403, QJsonObject{{"error", "Only platform admins."}}}
                          : AdminFunctionReply{std::nullopt, QJsonValue()};
        });
        AdminDashboardContent *content = portal.open();
        AdminSubscriberPanel *panel = content->subscribers();
        // The second company's button is looked at first: it stays disabled and its tooltip says
        // what is missing.
        QToolButton *blank = tileOf(panel, "w02")->actions()->emailButton();
        QVERIFY(!blank->isEnabled());
        QCOMPARE(blank->toolTip(), QStringLiteral("Add the first admin email before sending setup"));
        QToolButton *email = tileOf(panel, "w01")->actions()->emailButton();
        QVERIFY(email->isEnabled());
        QCOMPARE(email->toolTip(), QStringLiteral("Send secure setup email"));

        // Taken after the first load, so the checks below count only reloads caused by the button.
        const int reads = readsOf(*portal.remote, "workspaces");
        email->click();
        QTRY_COMPARE(noticeOver(portal.host.window()), QStringLiteral("Setup email sent to ada@one.test."));
        QVERIFY(portal.remote->log.contains("invoke send-user-invite"));
        // The notice alone is not enough: the content must also have been replaced, by exactly one
        // more load.
        content = portal.reloadedFrom(content);
        QVERIFY(content);
        QCOMPARE(readsOf(*portal.remote, "workspaces"), reads + 1);

        refuse = true;
        // The tile is looked up again in the new content, as the one clicked before went with the
        // old.
        tileOf(content->subscribers(), "w01")->actions()->emailButton()->click();
        // The text comes from the "error" in the reply's body.
        QTRY_COMPARE(noticeOver(portal.host.window()), QStringLiteral("Only platform admins."));
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(100);
        QCOMPARE(readsOf(*portal.remote, "workspaces"), reads + 1);
    }

    // Only "Delete" deletes, and then the list reloads.
    void deleteCompany_data() {
        QTest::addColumn<QString>("answer"); // "Cancel", "dismiss" or "Delete"
        // "Cancel" and "Delete" are the labels of the buttons to press; "dismiss" is no button and
        // is handled apart.
        QTest::newRow("cancel") << "Cancel";
        QTest::newRow("dismiss") << "dismiss";
        QTest::newRow("delete") << "Delete";
    }
    void deleteCompany() {
        QFETCH(QString, answer);
        CompanyPortal portal;
        portal.remote->tables.insert("workspaces", QJsonArray{workspaceRow(1)});
        // Answers the deletion with a null, standing for success. It is registered for all three
        // answers, so the log and not a missing procedure shows whether it was called.
        portal.remote->procedures.insert("admin_delete_subscriber_company",
                                         [](const QJsonObject &) { return QJsonValue(); });
        AdminDashboardContent *content = portal.open();
        const int reads = readsOf(*portal.remote, "workspaces");
        tileOf(content->subscribers(), "w01")->actions()->deleteButton()->click();
        DialogFrame *confirm = nullptr;
        // The assignment is repeated by the polling macro until the dialog is up, so confirm holds
        // it afterwards. The second pair of parentheses marks the assignment as intended.
        QTRY_VERIFY((confirm = portal.dialog<DialogFrame>("confirmActionDialog")));
        QCOMPARE(confirm->windowTitle(), QStringLiteral("Delete company?"));
        // The question names the company of the row that was clicked.
        QVERIFY(confirm->findChild<QLabel *>(QStringLiteral("dialogText"))
                    ->text()
                    .startsWith("This will remove Company 01 and its"));
        if (answer == QLatin1String("dismiss")) {
            // What a QDialog does on Escape: it closes with no button pressed, and that must count
            // as a no.
            confirm->reject();
        } else {
            buttonIn(confirm, answer)->click();
        }
        // Both ways of saying no end here, after checking that nothing was called and nothing
        // reloaded.
        if (answer != QLatin1String("Delete")) {
            // Nothing further may happen meanwhile: what follows checks that nothing did.
            QTest::qWait(100);
            QVERIFY(!portal.remote->log.contains("call admin_delete_subscriber_company"));
            QCOMPARE(readsOf(*portal.remote, "workspaces"), reads);
            return;
        }
        QTRY_VERIFY(portal.remote->log.contains("call admin_delete_subscriber_company"));
        // The call carries the id of the clicked row and no other argument.
        QVERIFY(portal.remote->sent.contains((QJsonObject{{"p_workspace_id", "w01"}})));
        QTRY_COMPARE(readsOf(*portal.remote, "workspaces"), reads + 1);
    }

    // The support view takes the company's id first, then goes to its dashboard.
    void viewDashboard() {
        CompanyPortal portal;
        portal.remote->tables.insert("workspaces", QJsonArray{workspaceRow(7)});
        AdminDashboardContent *content = portal.open();
        tileOf(content->subscribers(), "w07")->actions()->viewButton()->click();
        // Read straight after the click without waiting, so both the id and the navigation must be
        // done by the time click() returns.
        QCOMPARE(portal.host.container().read(supportWorkspaceIdProvider), std::optional<QString>("w07"));
        // Compared as a whole list: there is one navigation and no other.
        QCOMPARE(portal.navigation.log, QStringList{"go /dashboard"});
    }

    // The set-up form: a blank name stops before any call; a failure keeps the dialog and its entries
    // and does not reload; a success closes it, reloads and says so.
    void setupForm() {
        CompanyPortal portal;
        // The delay of 80 ms keeps a call open long enough to look at the form while it is being
        // sent.
        portal.remote->delayMs = 80;
        bool refuse = true;
        portal.remote->procedures.insert("admin_create_subscriber_company", [&refuse](const QJsonObject &) {
            if (refuse) {
                // Stands in for a refusal by the backend; the text is the one the form is expected
                // to show.
                throw AppError(QStringLiteral("Enter a valid first admin email address."));
            }
            return QJsonValue("w-new");
        });
        AdminDashboardContent *content = portal.open();
        PellorinButton *open = buttonIn(content, "Open manual setup");
        QVERIFY(open);
        open->click();
        AdminCompanySetupDialog *form = nullptr;
        QTRY_VERIFY((form = portal.dialog<AdminCompanySetupDialog>()));
        QVERIFY(form->width() <= 980);
        // Spaces alone count as blank, so the form stops with its own message and the log shows no
        // call.
        type(form->companyName(), "   ");
        form->createButton()->click();
        QTRY_COMPARE(noticeOver(form), QStringLiteral("Enter the company name first."));
        QVERIFY(!portal.remote->log.contains("call admin_create_subscriber_company"));

        // The outer spaces here and in the administrator's name show a difference checked below:
        // the company name is sent trimmed, the administrator's name as typed.
        type(form->companyName(), "  Quay Works ");
        type(form->adminName(), " Ada ");
        // An unfinished address does not stop the form; it is sent, and the refusal comes from the
        // remote.
        type(form->adminEmail(), "ada@");
        const int reads = readsOf(*portal.remote, "workspaces");
        form->createButton()->click();
        // Checked straight after the click with no event handled in between, so the busy state
        // must be set within the click. The disabled button keeps a second click from creating a
        // second company.
        QVERIFY(form->creating());
        QVERIFY(!form->createButton()->isEnabled());
        QCOMPARE(writtenText(form->createButton()), QStringLiteral("Creating..."));
        QVERIFY(submittingShown(form->createButton()));
        // Waits for the delayed refusal; from then on the button must be back to normal.
        QTRY_VERIFY(!form->creating());
        QVERIFY(!submittingShown(form->createButton()));
        // The message is over the form itself, which stays open with its entries for another try.
        QCOMPARE(noticeOver(form), QStringLiteral("Enter a valid first admin email address."));
        QVERIFY(form->isVisible());
        QCOMPARE(form->adminEmail()->text(), QStringLiteral("ada@"));
        QCOMPARE(lastSentWith(*portal.remote, "p_company_name").value("p_company_name").toString(),
                 QStringLiteral("Quay Works"));
        QCOMPARE(lastSentWith(*portal.remote, "p_admin_name").value("p_admin_name").toString(),
                 QStringLiteral(" Ada "));
        // Nothing was created, so the list must not have been loaded again.
        QCOMPARE(readsOf(*portal.remote, "workspaces"), reads);

        refuse = false;
        // Just the address is corrected; the names are still in the form from the first try.
        type(form->adminEmail(), "ada@quay.test");
        form->createButton()->click();
        QTRY_VERIFY(!portal.dialog<AdminCompanySetupDialog>());
        // The form has closed, so the success message shows over the main window instead.
        QTRY_COMPARE(noticeOver(portal.host.window()), QStringLiteral("Company created."));
        QTRY_COMPARE(readsOf(*portal.remote, "workspaces"), reads + 1);
    }

    // The editor opens on the row, saves the entries as typed and stays open on a failure.
    void companyEditor() {
        CompanyPortal portal;
        // As in setupForm, the delay leaves time to see the saving state before the answer comes.
        portal.remote->delayMs = 80;
        portal.remote->tables.insert("workspaces", QJsonArray{workspaceRow(3)});
        // The company has a billing contact and no invitation, which decides what the editor puts
        // in the first administrator's fields.
        portal.remote->tables.insert("subscription_accounts",
                                     QJsonArray{QJsonObject{{"workspace_id", "w03"},
                                                            {"billing_contact_name", "Bill"},
                                                            {"billing_contact_email", "bill@three.test"}}});
        bool refuse = true;
        portal.remote->procedures.insert("admin_update_subscriber_company", [&refuse](const QJsonObject &) {
            if (refuse) {
                throw AppError(QStringLiteral("That company no longer exists."));
            }
            return QJsonValue();
        });
        AdminDashboardContent *content = portal.open();
        tileOf(content->subscribers(), "w03")->actions()->manageButton()->click();
        AdminEditSubscriberDialog *editor = nullptr;
        QTRY_VERIFY((editor = portal.dialog<AdminEditSubscriberDialog>()));
        QVERIFY(editor->width() <= 760);
        SubscriberCompanyEdit first = editor->entries();
        QCOMPARE(first.companyName, QStringLiteral("Company 03"));
        // There is no invitation to take a first administrator from, so the billing contact's name
        // and address are filled in and the title is "Company Admin".
        QCOMPARE(first.adminName, QStringLiteral("Bill"));
        QCOMPARE(first.adminEmail, QStringLiteral("bill@three.test"));
        QCOMPARE(first.adminTitle, QStringLiteral("Company Admin"));

        // Two spaces must reach the procedure as two spaces: the editor doesn't tidy what was
        // typed.
        type(editor->field("Billing contact phone"), "  ");
        const int reads = readsOf(*portal.remote, "workspaces");
        editor->saveButton()->click();
        QVERIFY(editor->saving());
        // While saving, the dialog can't be cancelled either, so it is still there to show the
        // result.
        QVERIFY(!editor->cancelButton()->isEnabled());
        QCOMPARE(writtenText(editor->saveButton()), QStringLiteral("Saving..."));
        QVERIFY(submittingShown(editor->saveButton()));
        QTRY_VERIFY(!editor->saving());
        QVERIFY(!submittingShown(editor->saveButton()));
        // The refusal shows over the editor, which stays open, and the entries can be saved again.
        QCOMPARE(noticeOver(editor), QStringLiteral("That company no longer exists."));
        QVERIFY(editor->isVisible());
        // Sent exactly as typed, unlike the company name in the set-up form.
        QCOMPARE(lastSentWith(*portal.remote, "p_billing_phone").value("p_billing_phone").toString(),
                 QStringLiteral("  "));
        QCOMPARE(lastSentWith(*portal.remote, "p_admin_email").value("p_admin_email").toString(),
                 QStringLiteral("bill@three.test"));

        refuse = false;
        // Saves again without changing anything, so the entries must have survived the failure.
        editor->saveButton()->click();
        QTRY_VERIFY(!portal.dialog<AdminEditSubscriberDialog>());
        QTRY_COMPARE(readsOf(*portal.remote, "workspaces"), reads + 1);
    }

    // Open requests only, newest first, at most eight, with the reader's fallbacks shown.
    void deletionRequestList() {
        CompanyPortal portal;
        // A row with nothing but an id, to bring out what is shown for a missing address, scope,
        // date and status.
        QJsonArray rows{QJsonObject{{"id", "bare"}}};
        for (int i = 1; i <= 10; ++i) {
            // Odd numbers are pending and even ones under identity check, both of them open, so r2
            // in the third row can be told by its status.
            rows.append(deletionRow(i, i % 2 ? "pending" : "identity_check"));
        }
        rows.append(deletionRow(11, "completed"));
        rows.append(deletionRow(12, "on_hold"));
        portal.remote->tables.insert("account_deletion_requests", rows);
        AdminDashboardContent *content = portal.open();
        const auto *panel = content->findChild<AdminDeletionRequestsPanel *>();
        QVERIFY(panel);
        // The bare row and r1 to r10 make eleven open requests, and eight are shown: the bare one
        // and r1 to r7.
        QCOMPARE(panel->rows().size(), 8);
        // The request without a date comes before all dated ones.
        QCOMPARE(panel->rows()[0]->request().id, QStringLiteral("bare"));
        QCOMPARE(panel->rows()[0]->request().requesterEmail, QStringLiteral("Unknown requester"));
        QCOMPARE(panel->rows()[0]->detailText(), QStringLiteral("Personal account · Date unavailable"));
        QCOMPARE(panel->rows()[1]->request().id, QStringLiteral("r1"));
        QCOMPARE(panel->rows()[7]->request().id, QStringLiteral("r7"));
        QCOMPARE(panel->rows()[2]->statusChip()->text(), QStringLiteral("Identity check"));
        // The chip's menu offers six entries to choose from.
        QCOMPARE(panel->rows()[2]->statusChip()->menu()->actions().size(), 6);
    }

    // The current status asks nothing; "completed" warns; a confirmed change reloads and says so; a
    // change the backend refuses says that instead.
    void deletionStatusChange() {
        CompanyPortal portal;
        portal.remote->tables.insert("account_deletion_requests", QJsonArray{deletionRow(1, "pending")});
        bool refuse = false;
        // An update answers with the rows it changed. An empty list means that no row was changed,
        // and the panel has to take that as a refusal even though no error was raised.
        portal.remote->updates = [&refuse](const QString &, const QString &id, const QJsonObject &) {
            QJsonArray changed;
            if (!refuse) {
                changed.append(QJsonObject{{"id", id}});
            }
            return changed;
        };
        AdminDashboardContent *content = portal.open();
        auto *panel = content->findChild<AdminDeletionRequestsPanel *>();
        // A copy, so it can be used for both changes that follow without asking the panel again.
        const AdminDeletionRequest request = panel->rows().first()->request();
        // Choosing the status it already has finishes the task by itself; had a question been
        // asked, the task would wait for an answer that never comes.
        async::waitForTask(panel->changeStatus(request, "pending"));
        QVERIFY(!portal.dialog<DialogFrame>("confirmActionDialog"));

        QPointer<AdminDeletionRequestsPanel> guard(panel);
        // The task stops at the question, so it is kept and not waited for yet: waiting here,
        // before the button is pressed, would not end.
        auto change = panel->changeStatus(request, "completed");
        DialogFrame *confirm = nullptr;
        QTRY_VERIFY((confirm = portal.dialog<DialogFrame>("confirmActionDialog")));
        QCOMPARE(confirm->windowTitle(), QStringLiteral("Confirm deletion completed"));
        QVERIFY(confirm->findChild<QLabel *>(QStringLiteral("dialogText"))
                    ->text()
                    .startsWith("Only mark this completed after"));
        // Taken while the question is open, before anything has been sent, so the reload after the
        // change counts as one.
        const int reads = readsOf(*portal.remote, "account_deletion_requests");
        buttonIn(confirm, "Confirm")->click();
        async::waitForTask(std::move(change));
        QVERIFY(portal.remote->log.contains("update account_deletion_requests r1"));
        // The note is sent as an explicit null along with the status.
        QVERIFY(
            portal.remote->sent.contains((QJsonObject{{"status", "completed"}, {"resolution_note", QJsonValue()}})));
        QCOMPARE(noticeOver(portal.host.window()), QStringLiteral("Deletion request updated."));
        QTRY_COMPARE(readsOf(*portal.remote, "account_deletion_requests"), reads + 1);

        content = portal.reloadedFrom(content);
        QVERIFY(content);
        // The content was replaced by the reload, and the panel with it, so it is looked up again.
        panel = content->findChild<AdminDeletionRequestsPanel *>();
        refuse = true;
        auto refused = panel->changeStatus(panel->rows().first()->request(), "scheduled");
        QTRY_VERIFY((confirm = portal.dialog<DialogFrame>("confirmActionDialog")));
        // A status other than "completed" gets the general question, with the status written out
        // as its label.
        QCOMPARE(confirm->windowTitle(), QStringLiteral("Update request"));
        QCOMPARE(confirm->findChild<QLabel *>(QStringLiteral("dialogText"))->text(),
                 QStringLiteral("Change this request to Scheduled for deletion?"));
        buttonIn(confirm, "Confirm")->click();
        async::waitForTask(std::move(refused));
        // Just the start is compared, as the reason after it is not what matters here.
        QVERIFY(noticeOver(portal.host.window()).startsWith("Could not update request: "));
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(100);
        // Still the one reload from the first change: the refused one must not add another.
        QCOMPARE(readsOf(*portal.remote, "account_deletion_requests"), reads + 1);
    }

    // Refusals made before anything is sent.
    void repositoryRefusals() {
        // The repository is used on its own, without a portal or a page. The fake remote is there
        // for its log, which must stay empty to the end.
        auto remote = std::make_shared<FakeAdminRemote>();
        auto repository = std::make_shared<AdminDashboardRepository>(remote, nullptr);
        try {
            // "archived" is not a status the repository knows, and it throws before sending. If it
            // doesn't throw, QFAIL ends the test at the next line.
            async::waitForTask(repository->updateAccountDeletionRequestStatus("r1", "archived"));
            QFAIL("an unknown status was sent");
        } catch (const AdminArgumentError &error) {
            // The error names the argument at fault, so a refusal for the id would not pass here.
            QCOMPARE(error.name(), QStringLiteral("status"));
        }
        AdminSubscriberRow row;
        row.workspaceId = "w1";
        // Spaces alone must be treated as no address, the same condition under which the
        // subscriber row's e-mail button is disabled.
        row.firstAdminEmail = "   ";
        try {
            async::waitForTask(repository->sendSubscriberAdminInvite(row));
            QFAIL("a blank address was sent");
        } catch (const AppError &error) {
            QCOMPARE(failureMessage(error), QStringLiteral("Add the first admin email before sending setup."));
        }
        // Taking the user id away stands for being logged out. It comes last, so the two refusals
        // before it can't be due to a missing session.
        remote->userId.reset();
        try {
            // The draft has a company name, so the missing session is what is left to refuse.
            async::waitForTask(repository->createSubscriberCompany(SubscriberCompanyDraft{"Acme"}));
            QFAIL("created without a session");
        } catch (const AppError &error) {
            QCOMPARE(failureMessage(error), QStringLiteral("Log in before creating a subscriber company."));
        }
        // One check for all three attempts: none of them left a read, a call or an update in the
        // log.
        QVERIFY(remote->log.isEmpty());
    }
};

// This one needs the main function with a GUI application, since the tests create widgets. The
// .moc include below it belongs to the Q_OBJECT class defined in this .cpp file.
PELLORIN_TEST_MAIN(TestAdminCompanyPanels)
#include "test_admin_company_panels.moc"
