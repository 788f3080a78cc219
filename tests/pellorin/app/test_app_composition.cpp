// The app as one program: the composition root that the app view uses binds every declared port
// except those whose implementation is still to come, and every route of the route table opens for
// a signed-in company administrator without a page or a message that says a screen, a PDF or a
// feature is not available.

#include "app/app_composition.h"
#include "app/pellorin_app.h"
#include "app/router/app_routes.h"
#include "features/action_log/presentation/global_design_action_log_page.h"
#include "features/preconstruction/presentation/intelligence_page.h"
#include "features/preconstruction/presentation/lead_dialogs.h"
#include "features/preconstruction/presentation/lead_journal_views.h"
#include "features/preconstruction/presentation/pipeline_views.h"
#include "features/preconstruction/presentation/tender_intake_dialogs.h"
#include "model/preconstruction/data/preconstruction_providers.h"
#include "shared/kit/form_fields.h"
#include "app_entry.h"
#include "core/navigation/page_registry.h"
#include "async/wait_for.h"
#include "core/backend/client_accounts_backend.h"
#include "core/platform/app_settings.h"
#include "core/ports/port_registry.h"
#include "model/members/data/auth_repository.h"
#include "model/commercial/data/commercial_providers.h"
#include "model/programme/data/company_programme_providers.h"
#include "features/commercial/presentation/commercial_page.h"
#include "features/commercial/presentation/commercial_pending_variations.h"
#include "features/commercial/presentation/commercial_section_panel.h"
#include "features/commercial/presentation/commercial_statement_view.h"
#include "features/cvr/presentation/cvr_page/cvr_grid_model.h"
#include "features/cvr/presentation/cvr_page/cvr_page.h"
#include "features/cvr/presentation/cvr_page/cvr_section_grid.h"
#include "features/cvr/presentation/cvr_page/cvr_section_panel.h"
#include "features/dashboard/domain/project_controls.h"
#include "features/project_events/data/delay_logs_providers.h"
#include "features/project_events/presentation/eot_application_dialog.h"
#include "features/project_events/presentation/project_delay_log_page.h"
#include "core/platform/file_download.h"
#include "model/labour/data/project_labour_model_provider.h"
#include "features/master_programme/presentation/company_master_programme_page.h"
#include "features/master_programme/presentation/master_programme_table.h"
#include "features/resource_plan/presentation/master_resource_plan_page.h"
#include "features/resource_plan/presentation/resource_plan_grid.h"
#include "features/labour/presentation/commercial_labour_weekly_plan.h"
#include "features/labour/presentation/labour_commercial_body.h"
#include "features/labour/presentation/project_labour_model_page.h"
#include "features/notifications/presentation/bid_approval_inbox.h"
#include "model/programme/domain/team_sheet_assignment.h"
#include "features/planner/presentation/programme_planner_page.h"
#include "features/team_plan/presentation/team_sheet_board.h"
#include "features/team_plan/presentation/team_sheet_page.h"
#include "features/team_plan/presentation/team_sheet_planning_panels.h"
#include "features/team_plan/presentation/team_sheet_pool.h"
#include "features/team_plan/presentation/team_sheet_to_place_panel.h"
#include "features/team_plan/presentation/team_sheet_week_header.h"
#include "features/team_plan/presentation/team_sheet_week_dialogs.h"
#include "features/master_programme/presentation/authorisation_dialogs.h"
#include "features/master_programme/presentation/team_allocation_dialogs.h"
#include "shared/kit/buttons.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "shared/portal/desktop_portal_shell.h"
#include "model/projects/data/projects_providers.h"
#include "model/projects/data/projects_repository.h"
#include "model/records/data/project_action_items_providers.h"
#include "features/reports/presentation/portfolio_performance_page/portfolio_performance_page.h"
#include "features/reports/presentation/project_reports_page.h"
#include "features/reports/presentation/progress_report_options_sheet.h"
#include "features/reports/presentation/weather_report_sheet.h"
#include "model/programme/data/programme_providers.h"
#include "model/records/domain/programme_snapshots.h"
#include "features/site/presentation/mobile_programme_screen.h"
#include "features/site/presentation/mobile_site_app_page.h"
#include "features/site/presentation/programme_date_sheet.h"
#include "features/site/presentation/programme_row_views.h"
#include "features/site/presentation/site_items_views.h"
#include "features/site/presentation/progress_report_questionnaire.h"
#include "features/site/presentation/site_report_pack.h"
#include "features/site/presentation/site_retained_records.h"
#include "core/session/active_workspace.h"
#include "core/session/current_member.h"
#include "backend_http.h"
#include "live_backend.h"
#include "routing/router.h"
#include "routing/router_view.h"
#include "state/container.h"

#include <algorithm>

#include <QAbstractButton>
#include <QProcess>
#include <QAction>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDialog>
#include <QCborMap>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "test_registry.h"

using namespace pellorin;
using pellorin::testing::TestBackend;
using pellorin::testing::uniqueEmail;

namespace {

// The ports whose implementation belongs to work still to come: reading one is an error. Each entry
// goes when its implementation is bound in the composition root; the list ends empty.
const QStringList stillToCome{};

// The pages of the route table that work still to come registers: their routes show the not-found
// page until then. Each entry goes when its page is registered; the list ends empty.
const QStringList pagesStillToCome{};

// What a screen says when a part of it is missing from this build: none of it may show.
const QStringList missingPartTexts{
    QStringLiteral("this version"), // "not available in this version", "not part of this version"
    QStringLiteral("not available yet"),
    QStringLiteral("not available here"),
    QStringLiteral("not set up yet"),
};

// Every text a visible widget of `root` shows: labels, buttons, field placeholders.
QStringList shownTexts(const QWidget *root) {
    // The result is a flat list with one entry per string, in the order the widget tree gives
    // them, so a caller can search it with contains() or count exact matches as the action log
    // case does. Empty strings stay in the list: a button without a tooltip adds an empty entry.
    QStringList texts;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    // findChildren() returns descendants only, so the root has to be added by hand or its own text
    // would be missed when it is itself a label or a button. The const_cast merely fits it into a
    // list of non-const pointers; the loop below reads the widgets and changes none.
    widgets.prepend(const_cast<QWidget *>(root));
    for (const QWidget *widget : widgets) {
        if (!widget->isVisible()) {
            // isVisible() is false for a widget whose own flag is set but whose parent is hidden.
            // A page kept alive behind the one on show therefore adds nothing to the list, and
            // neither does a dialog that has been closed but not yet deleted.
            continue;
        }
        // Labels, buttons and line edits are unrelated Qt classes, so at most one branch applies
        // to a widget. The button branch tests for QAbstractButton and therefore takes in push
        // buttons, tool buttons and check boxes together.
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            texts << label->text();
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
            // The tooltip is collected along with the caption because a button with just an icon
            // has its whole message there. The two go in as separate entries, so one button with
            // the same caption and tooltip counts twice in a count() over the list.
            texts << button->text() << button->toolTip();
        } else if (const auto *field = qobject_cast<const QLineEdit *>(widget)) {
            texts << field->placeholderText();
        }
    }
    return texts;
}

// The shown button whose text is `text`; null when none is.
// The shown top-level window of that object name, or null.
QWidget *shownTopLevel(const QString &objectName) {
    // Dialogs and tool windows are top-level widgets even when they have a parent, so this finds
    // windows the app opened over itself without knowing whose child they are. Hidden ones are in
    // Qt's list as well, which is why visibility is tested next to the name.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->objectName() == objectName && top->isVisible()) {
            return top;
        }
    }
    // Null means "not on show yet" to the polling macros: the cases call this inside
    // QTRY_VERIFY_WITH_TIMEOUT, which calls it again until a window is returned or the time is up.
    return nullptr;
}

// Finds a push button by its exact caption. Tool buttons are not QPushButtons and are not found,
// nor is a button on a hidden page. When two shown buttons carry the caption the first in the
// widget tree wins, so the caption should be unique on the screen being tested.
QPushButton *shownButtonWithText(const QWidget *root, const QString &text) {
    for (QPushButton *button : root->findChildren<QPushButton *>()) {
        if (button->isVisible() && button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

// A save panel that answers at once: the co_return makes this a coroutine, which is the form the
// chooser port expects its answer in. The path is taken by value because a coroutine keeps its own
// copy of value parameters, while a reference could outlive the temporary string built in the
// call.
QCoro::Task<std::optional<QString>> answerSaveLocation(QString path) { co_return path; }

// The project workspace's card named `name`, once it is shown.
QWidget *visibleWorkspaceCard(const QWidget *app, const QString &name) {
    // The workspace's cards share the object name "moduleCard" and are told apart by their
    // accessible name. The first match is returned, which suits names used once; "Labour Model"
    // stands on two cards, so the labour cases gather their cards themselves and pick by position.
    for (QWidget *candidate : app->findChildren<QWidget *>(QStringLiteral("moduleCard"))) {
        if (candidate->accessibleName() == name && candidate->isVisible()) {
            return candidate;
        }
    }
    return nullptr;
}

// The report pack sheet on show: an earlier case's closed sheet may not be gone yet.
site::MobileReportPackSheet *shownReportPack(const QWidget *window) {
    // The search starts from the host window and not from the app view, because windows opened
    // over a screen are parented to that window. Visibility is what tells the present sheet from
    // one an earlier case has closed.
    for (site::MobileReportPackSheet *sheet : window->findChildren<site::MobileReportPackSheet *>()) {
        if (sheet->isVisible()) {
            return sheet;
        }
    }
    return nullptr;
}

// The labour model page the router shows, once it shows one.
labour::ProjectLabourModelPage *shownLabourModelPage(const PellorinApp &app) {
    // The router view may have no page between two routes, so null is answered here before the
    // casts below. Callers poll, and take it as "not yet".
    QWidget *page = app.routerView()->currentPage();
    if (!page) {
        return nullptr;
    }
    // The routed page is tried first because findChild() looks at descendants only and would miss
    // a labour page that is itself the routed widget.
    if (auto *labour = qobject_cast<labour::ProjectLabourModelPage *>(page)) {
        return labour;
    }
    // The search is limited to the page the router shows now. Searching the whole app could return
    // a labour page of an earlier route that has not been deleted yet, and the case would then act
    // on a page nobody sees.
    return page->findChild<labour::ProjectLabourModelPage *>();
}

// The first shown text of the app and of its open windows (dialogs, messages) that says a part is
// missing; empty when none does.
QString missingPartShown(const QWidget *app) {
    // The app view comes first, then the other visible top-level windows. The window holding the
    // app is one of them, so the app's texts are read a second time through it; for a search that
    // stops at the first hit this changes nothing in the answer.
    QList<const QWidget *> roots{app};
    for (const QWidget *top : QApplication::topLevelWidgets()) {
        if (top != app && top->isVisible()) {
            roots << top;
        }
    }
    for (const QWidget *root : roots) {
        for (const QString &text : shownTexts(root)) {
            for (const QString &missing : missingPartTexts) {
                // A part of the text is enough and case is ignored: "PDF export is Not available
                // yet." matches the entry "not available yet". The whole text is returned, not the
                // matching entry, so the failure message shows what the user would have read.
                if (text.contains(missing, Qt::CaseInsensitive)) {
                    return text;
                }
            }
        }
    }
    // The empty string is the good result. Some callers test it with isEmpty(), others compare it
    // with QString(); the comparison has the advantage that QCOMPARE prints the offending text by
    // itself.
    return {};
}

// Turns the wheel over every value control of the page that is shown and not focused, as a user
// scrolling the page does; names the first whose value changed, empty when none did.
QString valueChangedByWheel(QWidget *page) {
    // Reads a control's value as text, so that combo boxes and spin boxes can be compared in the
    // same way. The static_cast holds because the list below is filled from those two types alone;
    // a third kind of control would need its own branch here.
    const auto valueOf = [](QWidget *control) {
        if (auto *combo = qobject_cast<QComboBox *>(control)) {
            return combo->currentText();
        }
        return static_cast<QAbstractSpinBox *>(control)->text();
    };
    // Asking for QAbstractSpinBox takes in whole-number, decimal, date and time fields together,
    // since Qt derives them all from it.
    QList<QWidget *> controls;
    for (QComboBox *combo : page->findChildren<QComboBox *>()) {
        controls << combo;
    }
    for (QAbstractSpinBox *spin : page->findChildren<QAbstractSpinBox *>()) {
        controls << spin;
    }
    for (QWidget *control : controls) {
        // Hidden and disabled controls cannot take a user's scroll. A control with the focus is
        // left out as well: the user has chosen it, so changing its value with the wheel is not
        // the accident this check looks for.
        if (!control->isVisible() || !control->isEnabled() || control->hasFocus()) {
            continue;
        }
        const QString before = valueOf(control);
        const QPointF centre = QRectF(control->rect()).center();
        // An angle delta of -120 is one notch of an ordinary wheel turned towards the user, the
        // turn that scrolls a page down. The pixel delta stays empty, as with a plain mouse. The
        // position is given both in the control's own coordinates and on the screen, the two forms
        // the event carries.
        QWheelEvent wheel(centre, control->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // sendEvent() delivers the event before it returns, so the value can be compared on the
        // next line without waiting. A posted event would still be in the queue at that point and
        // the check would pass whatever the control did with it.
        QApplication::sendEvent(control, &wheel);
        // Stops at the first control that changed and describes it by class, object name and both
        // values, for example: QComboBox status: "Open" became "Closed". The caller puts the
        // route's address in front of it.
        if (valueOf(control) != before) {
            return QString::fromLatin1(control->metaObject()->className()) + QLatin1Char(' ') + control->objectName() +
                   QStringLiteral(": \"") + before + QStringLiteral("\" became \"") + valueOf(control) +
                   QLatin1Char('"');
        }
    }
    return {};
}

// The route's address with its parameters filled with the test's project.
QString addressOf(const QString &path, const QString &projectId) {
    // With the project id "abc", "/projects/:id/cvr" becomes "/projects/abc/cvr". A path without
    // the placeholder, such as "/dashboard", comes back as it was, so the route case can pass each
    // address of the table through here.
    QString address = path;
    address.replace(QStringLiteral(":id"), projectId);
    return address;
}

} // namespace

// One signed-in app is shared by most cases: the first case that needs it opens it, and the later
// ones reuse the app, its company and its project. Qt Test runs the slots in the order they are
// declared, so records written by one case are there for those below it. A new case should use
// names of its own, or a project of its own when its data would change what later cases count.
class TestAppComposition : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The window the app's view sits in; it outlives the app (declared first, it goes last).
    std::unique_ptr<QWidget> m_window;
    // Null until a case opens the app, and null again after the cases that sign in another
    // account. The view is also a child of the host window, yet this pointer owns it: it must be
    // destroyed while the window still stands, because a window deleted first would delete its
    // child too and leave this pointer dangling.
    std::unique_ptr<PellorinApp> m_app;
    // The project made for the company of the present app. It is written each time
    // openAsCompanyAdministrator() runs and belongs to that app's account, so it must not be used
    // for an app opened in another way.
    QString m_projectId;
    // Shared with the save chooser bound in the app's container. A set pointer means that the
    // present app already has the chooser, so it has to be cleared whenever
    // openAsCompanyAdministrator() replaces the app.
    std::shared_ptr<QStringList> m_saveOffers;

    // Files the app saves land in m_dir, and the names the save panel was offered are kept in order.
    // Bound once, since a port read once cannot be bound again; each caller starts from no offers.
    // Shows the app's view inside a window of its own, as the desktop host holds it: windows the app
    // opens over a screen are parented to that window, above the provider container the view
    // carries, so a window that loses the container fails here as it does for users.
    void showApp() {
        // The new app must already be in m_app when this runs. Assigning here deletes the previous
        // window together with any child it still has, so the previous app has to be gone by then;
        // both callers replace m_app first and call this afterwards.
        m_window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // Adding the view to the layout makes it a child of the window. Ownership for the test
        // stays with m_app, whose deletion also takes the view out of the window.
        layout->addWidget(m_app.get());
        // The size matters to screens that change their form with the width. Some cases accept
        // either form, for instance the dashboard links that may fold into a menu, but a much
        // smaller window would hide controls that others look for directly.
        m_window->resize(1280, 900);
        m_window->show();
    }

    // Lets a case save files without a panel on screen. Call it before pressing the button that
    // saves, then read the offered names from the returned list; the file itself lands in m_dir
    // under that name. The list is shared with the chooser, so names arriving later appear in the
    // copy the caller holds.
    std::shared_ptr<QStringList> savedFileOffers() {
        if (!m_saveOffers) {
            m_saveOffers = std::make_shared<QStringList>();
            // The lambda holds the list by shared pointer and the folder by value, so the chooser
            // keeps working after this function has returned and for as long as the container
            // keeps it.
            bindPort(m_app->container(), downloadSaveLocationPort,
                     SaveLocationChooser([offers = m_saveOffers, folder = m_dir.path()](QString, QString fileName) {
                         *offers << fileName;
                         // The answer is the test folder plus the offered name: an offer of
                         // "log.csv" is saved as log.csv directly under m_dir. Cases rebuild the
                         // same path to open the file, and two saves offering the same name would
                         // write to the same place.
                         return answerSaveLocation(folder + QLatin1Char('/') + fileName);
                     }));
        }
        // The list is emptied, not replaced. The bound chooser writes to this very object, so a
        // fresh list would leave the caller waiting on one that nothing fills.
        m_saveOffers->clear();
        return m_saveOffers;
    }

private Q_SLOTS:
    void initTestCase() { prepareApplication(); }
    // A case that fails half-way leaves its sheet or dialog open; the next case must not type into it.
    void cleanup() {
        // Qt Test calls this after each test function and after each data row. Menus and plain
        // windows are left as they are; it is open dialogs that would cover the next case's
        // screen.
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<QDialog *>(window); dialog && dialog->isVisible()) {
                dialog->reject();
            }
        }
    }
    // Takes things down in the reverse of the order in which they were built: the app first, since
    // its view and container work through the backend client, then the client, then the platform
    // settings. Ending the client while the app still ran would leave its providers without a
    // connection.
    void cleanupTestCase() {
        m_app.reset();
        // The client is created by the cases that sign in. In a run without a test backend those
        // cases skip and there is nothing to end.
        if (backend::BackendClient::hasInstance()) {
            pellorin::testing::endProcessClient();
        }
        detail::resetAppPlatform({});
    }

    // Every declared port is bound by the root, except the named ones still to come; each of those is
    // still declared, so the list cannot outlive its port.
    void theRootBindsEveryPortButThoseStillToCome() {
        // A bare container without a view shows what the composition root binds on its own. The
        // second half of the case repeats the comparison on the container inside an app view.
        state::ProviderContainer container;
        composeApp(container);
        // Comparing the whole lists works in both directions: a port left unbound shows up as an
        // extra name, and an entry of stillToCome whose port has been bound shows up as a missing
        // one.
        QCOMPARE(unboundPorts(container), stillToCome);

        QStringList declared;
        for (const DeclaredPort &port : declaredPorts()) {
            declared << port.name;
        }
        for (const QString &port : stillToCome) {
            QVERIFY2(declared.contains(port), qPrintable(port));
        }
        // Two ports declared under one name could hide each other in a list of names. Removing
        // duplicates shortens the list exactly when that happens: the names a, b, a give 2 against
        // 3 and the case fails.
        QStringList once = declared;
        once.removeDuplicates();
        QCOMPARE(once.size(), declared.size());

        // The app view binds its container with the same root.
        detail::resetAppPlatform(m_dir.filePath("composition"));
        // The platform is reset to a folder, initialised, and only then is an app constructed; the
        // other places that build an app keep the same order. This case uses the folder
        // "composition" under m_dir, so its settings stay apart from those of the shared app.
        async::waitForTask(initialiseAppPlatform());
        // This app is local to the case and is gone at its end. It is not shown and nobody signs
        // in; m_app is left untouched for the cases that follow.
        PellorinApp app{QString()};
        QCOMPARE(unboundPorts(app.container()), stillToCome);
    }

    // Builds one data row per page route from the app's own route table, so a route added there is
    // tested without a change here. Redirecting entries have no page of their own to open and are
    // left out.
    void everyRouteOpensForACompanyAdministrator_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("page");
        for (const AppRouteEntry &entry : appRouteTable()) {
            if (!entry.redirect) {
                // The row's name joins the path and the page, which keeps rows apart when a path
                // appears with different pages and lets a single route be picked by name on the
                // command line.
                QTest::newRow(qPrintable(entry.path + QStringLiteral(" ") + entry.page)) << entry.path << entry.page;
            }
        }
    }
    // Opens one route of the table and watches it: a page has to appear, no text may say a part is
    // missing, and a wheel turn over the page may not change a value. The rows share one app, so
    // each starts from whatever the previous route left behind.
    void everyRouteOpensForACompanyAdministrator() {
        QFETCH(QString, path);
        QFETCH(QString, page);
        // A page named in the list is expected not to be registered yet, and its route is then not
        // opened. Once the page is registered the check fails with a message asking for the entry
        // to be removed. While the list is empty this branch is not entered.
        if (pagesStillToCome.contains(page)) {
            QVERIFY2(!isAppPageRegistered(page), qPrintable(page + QStringLiteral(" is registered now: take it off the "
                                                                                  "list of pages still to come")));
            return;
        }
        // The cases below start with the same three steps, in this order. Without a backend the
        // case is skipped, since opening the app signs up an account; then the app is opened if no
        // earlier case left one; then m_app is checked.
        if (!TestBackend::running()) {
            QSKIP("no test backend");
        }
        if (!m_app) {
            openAsCompanyAdministrator();
        }
        // A failed check inside openAsCompanyAdministrator() returns from that helper alone, not
        // from the case that called it. Testing the pointer here stops the case before it uses an
        // app that was not created.
        QVERIFY(m_app);
        const QString address = addressOf(path, m_projectId);
        m_app->router()->go(address);
        // The page is created some time after go() returns, so it is polled for. Up to ten seconds
        // are allowed; on a quick run the wait ends with the first successful look.
        QTRY_VERIFY_WITH_TIMEOUT(m_app->routerView()->currentPage(), 10000);
        // The page loads its data and settles; transient messages show meanwhile.
        for (int turn = 0; turn < 12; ++turn) {
            // The page settles while the loop watches what it shows.
            QTest::qWait(100);
            // Read twelve times with a tenth of a second between, so the page is watched for at
            // least 1.2 seconds. A message that shows for a while during loading is caught this
            // way, where a single look at the end would miss it.
            const QString missing = missingPartShown(m_app.get());
            // Both the requested address and the router's present location are printed. They
            // differ when the route sent the user on, and then the text belongs to the second one.
            QVERIFY2(missing.isEmpty(),
                     qPrintable(address + QStringLiteral(" (at ") + m_app->router()->currentLocation() +
                                QStringLiteral(") shows: ") + missing));
        }
        // Scrolling over the page changes nothing on it.
        const QString changed = valueChangedByWheel(m_app->routerView()->currentPage());
        QVERIFY2(changed.isEmpty(), qPrintable(address + QStringLiteral(": the mouse wheel changed ") + changed));
        // Dialogs a page opened on its own go before the next route.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            // The host window must stay open, since it holds the app for the rows still to come.
            // The other shown windows are closed here, before the next address is opened, so that
            // a dialog left by this route is not read as part of the next one.
            if (top != m_window.get() && top->isVisible() && top->isWindow()) {
                top->close();
            }
        }
    }

    // The workspace's "Project Review & Actions" card opens the log of that project only, inside the
    // app's frame (its top bar and the project's sidebar), and back returns to the workspace.
    void theProjectReviewCardOpensThisProjectsLog() {
        // Follows the card from the workspace to the log and back. It checks both the address and
        // the page's own filter, because an address with the right project would not prove that
        // the page applied it.
        if (!TestBackend::running()) {
            QSKIP("no test backend");
        }
        if (!m_app) {
            openAsCompanyAdministrator();
        }
        QVERIFY(m_app);
        const QString workspace = QStringLiteral("/projects/") + m_projectId;
        m_app->router()->go(workspace);
        QWidget *card = nullptr;
        // The assignment stands inside the polled expression, so the search is repeated at each
        // attempt and the pointer ends up holding the widget that satisfied it. The extra
        // parentheses keep the assignment together as one macro argument. The same form is used
        // for most waits in these cases.
        QTRY_VERIFY_WITH_TIMEOUT((card = visibleWorkspaceCard(m_app.get(), QStringLiteral("Project Review & Actions"))),
                                 10000);
        // The card is a plain QWidget to this code and has no click() to call, so a mouse event is
        // sent to its centre, as a user's press would be.
        QTest::mouseClick(card, Qt::LeftButton);
        action_log::GlobalDesignActionLogPage *log = nullptr;
        // The cast gives null for the workspace page that may still be on show, so the wait ends
        // when the log page itself has become current and not merely when some page is there.
        QTRY_VERIFY_WITH_TIMEOUT(
            (log = qobject_cast<action_log::GlobalDesignActionLogPage *>(m_app->routerView()->currentPage())), 10000);
        QCOMPARE(m_app->router()->currentLocation(), QStringLiteral("/project-action-log?project=") + m_projectId);
        // Both sides are optionals: a page that opened without a project filter holds no value and
        // fails the comparison, even though it might happen to list this project.
        QCOMPARE(log->filters().project, std::optional<QString>(m_projectId));
        const auto *frame = log->findChild<DesktopPortalShell *>();
        QVERIFY2(frame, "the log opens inside the app's frame");
        QVERIFY(frame->isVisible());
        QVERIFY(frame->sidebarShown());
        QVERIFY(frame->topBar()->isVisible());
        // The entries of shownTexts() are compared as whole strings, so this counts widgets
        // showing exactly that title. Zero would mean a frame without its heading, two a heading
        // printed both by the frame and by the page.
        QCOMPARE(shownTexts(frame->topBar()).count(QStringLiteral("Project Review & Actions")), 1);
        // A log without entries has no groups and passes this loop; the filter check above is what
        // covers that case. With entries, a single group of another project is enough to fail.
        for (const action_log::DesignActionGroup &group : log->view().groups) {
            QCOMPARE(group.project.id, m_projectId);
        }
        QAbstractButton *back = nullptr;
        for (QAbstractButton *button : frame->topBar()->findChildren<QAbstractButton *>()) {
            if (button->isVisible() && button->toolTip() == QStringLiteral("Back")) {
                back = button;
            }
        }
        // The button is found by its tooltip among the visible buttons of the top bar. If none
        // carries "Back" the pointer is still null and the case ends here, before the click.
        QVERIFY(back);
        back->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_app->router()->currentLocation(), workspace, 10000);
    }

    // A user reaches the pipeline from the sidebar of a project page; it loads the company's records
    // live, and its back button returns to the dashboard.
    void thePipelineIsReachedFromTheSidebar() {
        if (!TestBackend::running()) {
            QSKIP("no test backend");
        }
        if (!m_app) {
            openAsCompanyAdministrator();
        }
        QVERIFY(m_app);
        // The case starts on the project's commercial page because the entry is expected in the
        // sidebar of a project page; going straight to the pipeline's address would not show that
        // a user can get there.
        m_app->router()->go(QStringLiteral("/projects/") + m_projectId + QStringLiteral("/commercial"));
        QPushButton *entry = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((entry = shownButtonWithText(m_app.get(), QStringLiteral("Pre-construction"))), 10000);
        QTest::mouseClick(entry, Qt::LeftButton);
        preconstruction::IntelligencePage *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (page = qobject_cast<preconstruction::IntelligencePage *>(m_app->routerView()->currentPage())), 10000);
        // The page is current before its records have arrived. shownBody() turns to "sections"
        // once there is something to show, so the state read below is that of a finished load.
        QTRY_COMPARE_WITH_TIMEOUT(page->shownBody(), QStringLiteral("sections"), 10000);
        // An optional error is tested for being absent. value_or() supplies an empty string for
        // the message, as QVERIFY2 builds its text even when the check passes.
        QVERIFY2(!page->controller()->state().persistenceError,
                 qPrintable(page->controller()->state().persistenceError.value_or(QString())));
        // The workspace is read from the app's own container, so the comparison below is between
        // what the page loaded and what the rest of the app holds active, not with a value the
        // test made up.
        const std::optional<Workspace> workspace =
            async::waitForTask(m_app->container().future(activeWorkspaceProvider));
        QVERIFY(workspace);
        QCOMPARE(page->controller()->state().workspaceId, std::optional<QString>(workspace->id));
        page->backButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_app->router()->currentLocation(), QStringLiteral("/dashboard"), 10000);
    }

    // A lead is added the way the dashboard's "Add project" → "Lead" leads to it, stored in the
    // backend with its owner and first status, and its row opens its details sheet with that status.
    void aLeadIsAddedFromTheDashboardAndOpened() {
        if (!TestBackend::running()) {
            QSKIP("no test backend");
        }
        if (!m_app) {
            openAsCompanyAdministrator();
        }
        QVERIFY(m_app);
        // Looks through the top-level windows again at each call, and returns QDialogs alone. A
        // closed dialog that still exists is passed over by the visibility test, so a second
        // opening of the same dialog is not mistaken for the first.
        const auto shownDialog = [](const QString &name) -> QDialog * {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<QDialog *>(top);
                    dialog && dialog->isVisible() && dialog->objectName() == name) {
                    return dialog;
                }
            }
            return nullptr;
        };
        m_app->router()->go(QStringLiteral("/dashboard"));
        QPushButton *add = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((add = shownButtonWithText(m_app.get(), QStringLiteral("Add project"))), 10000);
        add->click();
        QDialog *chooser = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((chooser = shownDialog(QStringLiteral("newProjectDestinationDialog"))), 10000);
        // The chooser's rows share one object name and are taken by position: 0 is the lead, and
        // the tender case takes 1. value() returns null for a missing row where at() would stop
        // the program, so the next line can report it.
        QWidget *leadChoice = chooser->findChildren<QWidget *>(QStringLiteral("destinationRow")).value(0);
        QVERIFY(leadChoice);
        QTest::mouseClick(leadChoice, Qt::LeftButton);
        // The choice is carried in the address. The chooser navigates to the leads section with
        // add=lead, and the page that opens there brings up the dialog, which is why the address
        // is checked before the dialog is waited for.
        QTRY_COMPARE_WITH_TIMEOUT(m_app->router()->currentLocation(),
                                  QStringLiteral("/pre-construction?section=leads&add=lead"), 10000);
        auto *dialog = static_cast<preconstruction::AddLeadDialog *>(nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(
            (dialog = qobject_cast<preconstruction::AddLeadDialog *>(shownDialog(QStringLiteral("addLeadDialog")))),
            15000);
        dialog->nameField()->setText(QStringLiteral("Composition wharf"));
        dialog->locationField()->setText(QStringLiteral("Hull"));
        dialog->clientField()->setText(QStringLiteral("Wharf Trust"));
        dialog->statusField()->setText(QStringLiteral("Client brief expected next week"));
        // The value is typed the way a user would write it, with a currency sign and a thousands
        // separator. The stored lead is later compared with the number 750000, so this one field
        // covers the whole way from text to stored amount.
        dialog->valueField()->setText(QStringLiteral("£750,000"));
        // Choosing index 0 in an empty list would select nothing and the lead would be saved
        // without an owner. The check makes that show up here and not in the owner comparison at
        // the end.
        QVERIFY(dialog->ownerChoice()->box()->count() >= 1);
        dialog->ownerChoice()->box()->setCurrentIndex(0);
        dialog->confirmButton()->click();

        auto *page = qobject_cast<preconstruction::IntelligencePage *>(m_app->routerView()->currentPage());
        QVERIFY(page);
        // There may be no message yet, or still an older one, so the polled value falls back to an
        // empty string and is compared until the expected text appears. Its arrival also tells the
        // case that the save has finished.
        QTRY_COMPARE_WITH_TIMEOUT(TransientMessage::current(page) ? TransientMessage::current(page)->text() : QString(),
                                  QStringLiteral("Composition wharf added to Potential leads."), 15000);
        // The page's own list is searched by name, since the id is given out during the save. If
        // the lead is absent the string stays empty, and the length check below fails.
        QString leadId;
        for (const IntelligenceOpportunity &lead : page->controller()->state().opportunities) {
            if (lead.canonicalName == QLatin1String("Composition wharf")) {
                leadId = lead.id;
            }
        }
        // A UUID written with hyphens has 32 hexadecimal digits and 4 hyphens, 36 characters in
        // all.
        QCOMPARE(leadId.size(), 36);
        // What the backend stored comes back with the next load.
        async::waitForTask(page->controller()->load(true));
        // The id and the value have to match on the same lead. Testing them in one expression
        // avoids a pass put together from two different records.
        bool stored = false;
        for (const IntelligenceOpportunity &lead : page->controller()->state().opportunities) {
            stored = stored || (lead.id == leadId && lead.estimatedValue == 750000);
        }
        QVERIFY(stored);
        // The owner's name is looked up by the lead's id. It is the name the administrator signed
        // up with, who as the only member so far is the entry chosen at index 0. An unknown id
        // would give an empty string and fail.
        QCOMPARE(page->controller()->state().leads.owners.value(leadId), QStringLiteral("Cora Composer"));

        // The rows are looked up as widgets by object name, so all of them have to exist first.
        // Without buildAll() a row that has not been built yet would not be found, although the
        // lead is in the list.
        page->leadRegister()->rows()->buildAll();
        auto *row = page->leadRegister()->findChild<preconstruction::LeadRow *>(QStringLiteral("leadRow:") + leadId);
        QVERIFY(row);
        // The click goes near the row's corner and not to its centre, where one of the row's own
        // controls, such as the owner value, could take the press and open something else.
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(5, 5));
        QDialog *sheet = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((sheet = shownDialog(QStringLiteral("leadDetailsSheet"))), 10000);
        const QList<preconstruction::LeadJournalEntryCard *> cards =
            sheet->findChildren<preconstruction::LeadJournalEntryCard *>();
        // The status typed into the add dialog is the first entry of the lead's journal and so far
        // the only one. Two cards would mean that the save wrote it twice.
        QCOMPARE(cards.size(), 1);
        QCOMPARE(cards.first()->entry().summary, QStringLiteral("Client brief expected next week"));
        // The text alone could come from what the page remembers. An id with the prefix "local-"
        // is refused, so the entry on the card has to be one that carries a stored id.
        QVERIFY(!cards.first()->entry().id.startsWith(QLatin1String("local-")));
        sheet->reject();
    }

    // The dashboard's "Add project" → "Tendering" opens "Add external tender", whose tender is stored;
    // a stored lead's "Add tender information" opens "Tender received", and the saved tender opens at
    // its address with the lead moved on to tendering.
    void tendersAreAddedFromTheDashboardAndAgainstALead() {
        if (!TestBackend::running()) {
            QSKIP("no test backend");
        }
        if (!m_app) {
            openAsCompanyAdministrator();
        }
        QVERIFY(m_app);
        const auto shownDialog = [](const QString &name) -> QDialog * {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<QDialog *>(top);
                    dialog && dialog->isVisible() && dialog->objectName() == name) {
                    return dialog;
                }
            }
            return nullptr;
        };
        m_app->router()->go(QStringLiteral("/dashboard"));
        QPushButton *add = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((add = shownButtonWithText(m_app.get(), QStringLiteral("Add project"))), 10000);
        add->click();
        QDialog *chooser = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((chooser = shownDialog(QStringLiteral("newProjectDestinationDialog"))), 10000);
        // Position 1 is the tendering row of the same chooser whose row 0 leads to the lead
        // dialog.
        QWidget *tendering = chooser->findChildren<QWidget *>(QStringLiteral("destinationRow")).value(1);
        QVERIFY(tendering);
        QTest::mouseClick(tendering, Qt::LeftButton);
        // This address names no section, only what to add. The dialog is opened by the page found
        // there, so its wait starts after the route has changed.
        QTRY_COMPARE_WITH_TIMEOUT(m_app->router()->currentLocation(), QStringLiteral("/pre-construction?add=tendering"),
                                  10000);
        preconstruction::ExternalTenderDialog *external = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((external = qobject_cast<preconstruction::ExternalTenderDialog *>(
                                      shownDialog(QStringLiteral("externalTenderDialog")))),
                                 15000);
        external->nameField()->setText(QStringLiteral("Composition depot"));
        external->clientField()->setText(QStringLiteral("Depot Trust"));
        external->valueField()->setText(QStringLiteral("£480,000"));
        external->addButton()->click();
        auto *page = qobject_cast<preconstruction::IntelligencePage *>(m_app->routerView()->currentPage());
        QVERIFY(page);
        QTRY_COMPARE_WITH_TIMEOUT(TransientMessage::current(page) ? TransientMessage::current(page)->text() : QString(),
                                  QStringLiteral("Composition depot added to the central tender programme."), 15000);
        async::waitForTask(page->controller()->load(true));
        bool stored = false;
        for (const preconstruction::TenderRecord &tender : page->controller()->state().liveTenders) {
            // Name, id length and value are tested on one and the same tender. The list comes from
            // a forced load just before, so a tender that exists only on the page would not be
            // found.
            stored = stored || (tender.name == QLatin1String("Composition depot") && tender.id.size() == 36 &&
                                tender.tenderValue == 480000);
        }
        QVERIFY(stored);

        // A stored lead of the workspace, read in with the next load.
        const std::optional<Workspace> workspace =
            async::waitForTask(m_app->container().future(activeWorkspaceProvider));
        QVERIFY(workspace);
        // This lead is written straight through the repository and not through the dialog, as the
        // case is about what follows from a stored lead. The page knows nothing of it until the
        // forced load below, which therefore has to come before the search for its row.
        ManualLeadInput lead;
        lead.workspaceId = workspace->id;
        lead.name = QStringLiteral("Composition quay");
        lead.clientName = QStringLiteral("Quay Trust");
        lead.estimatedValue = 650000;
        const StoredLead created =
            async::waitForTask(m_app->container().read(preconstructionRepositoryProvider)->createManualLead(lead));
        async::waitForTask(page->controller()->load(true));
        // The page was last on the tenders, so the leads section is selected before its register
        // is used.
        page->controller()->selectSection(preconstruction::PreconstructionSection::leads);
        page->leadRegister()->rows()->buildAll();
        auto *row =
            page->leadRegister()->findChild<preconstruction::LeadRow *>(QStringLiteral("leadRow:") + created.id);
        QVERIFY(row);
        // The menu's action is looked up by its text and triggered directly. That runs the same
        // handler as a choice by the user, without a popup on screen that would have to be steered
        // and closed.
        QAction *receive = nullptr;
        for (QAction *action : row->menu()->actions()) {
            if (action->text() == QLatin1String("Add tender information")) {
                receive = action;
            }
        }
        QVERIFY(receive);
        receive->trigger();
        preconstruction::TenderReceivedDialog *received = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((received = qobject_cast<preconstruction::TenderReceivedDialog *>(
                                      shownDialog(QStringLiteral("tenderReceivedDialog")))),
                                 10000);
        // The dialog starts from the lead's estimated value, written as plain digits: 650000 and
        // not "£650,000". Saving without touching the field therefore keeps the lead's figure as
        // the tender's value.
        QCOMPARE(received->valueField()->text(), QStringLiteral("650000"));
        received->saveButton()->click();
        // Saving moves the app on to the new tender's address. The id is not known beforehand, so
        // the wait looks at the start of the location only.
        QTRY_VERIFY_WITH_TIMEOUT(
            m_app->router()->currentLocation().startsWith(QLatin1String("/pre-construction?tender=")), 15000);
        // section('=', 1) returns everything after the first equals sign:
        // "/pre-construction?tender=abc" gives "abc". A further parameter would be part of the
        // result, and the length check below would then fail.
        const QString tenderId = m_app->router()->currentLocation().section(QLatin1Char('='), 1);
        QCOMPARE(tenderId.size(), 36);
        preconstruction::IntelligencePage *opened = nullptr;
        // The page is taken from the router again, because the new address may have brought a new
        // page object. The body "tender" shows that it has opened the tender and not just its
        // overview.
        QTRY_VERIFY_WITH_TIMEOUT(
            (opened = qobject_cast<preconstruction::IntelligencePage *>(m_app->routerView()->currentPage())) &&
                opened->shownBody() == QLatin1String("tender"),
            15000);
        QCOMPARE(opened->controller()->state().selectedTender()->opportunityId, created.id);
        // A lead that has become a tender must be gone from the list of open leads. Finding it in
        // both places would let the same job be counted twice.
        for (const IntelligenceOpportunity &held : opened->controller()->state().opportunities) {
            QVERIFY(held.id != created.id);
        }
    }

    // A stored lead is followed up from its row on the pipeline page: the journal button opens its
    // empty journal, the menu records a client contact (the button's badge then counts it), the owner
    // value hands it to a member and "Delete lead" removes it, each stored in the backend.
    void aLeadIsFollowedUpFromItsRow() {
        if (!TestBackend::running()) {
            QSKIP("no test backend");
        }
        if (!m_app) {
            openAsCompanyAdministrator();
        }
        QVERIFY(m_app);
        const auto shownDialog = [](const QString &name) -> QDialog * {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<QDialog *>(top);
                    dialog && dialog->isVisible() && dialog->objectName() == name) {
                    return dialog;
                }
            }
            return nullptr;
        };
        // The workspace and the member are read from the app's container, so the lead is written
        // for the company the page shows and the owner chosen later is the signed-in user.
        const std::optional<Workspace> workspace =
            async::waitForTask(m_app->container().future(activeWorkspaceProvider));
        QVERIFY(workspace);
        const std::optional<WorkspaceMember> me =
            async::waitForTask(m_app->container().future(currentWorkspaceMemberProvider));
        QVERIFY(me);
        PreconstructionRepository *repository = m_app->container().read(preconstructionRepositoryProvider).get();
        ManualLeadInput input;
        input.workspaceId = workspace->id;
        input.name = QStringLiteral("Composition lock");
        input.clientName = QStringLiteral("Lock Keepers");
        // The created record is kept for its id: the row's object name, the journal query and the
        // final search for the deleted lead are all built on it.
        const StoredLead created = async::waitForTask(repository->createManualLead(input));

        m_app->router()->go(QStringLiteral("/projects/") + m_projectId + QStringLiteral("/commercial"));
        QPushButton *entry = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((entry = shownButtonWithText(m_app.get(), QStringLiteral("Pre-construction"))), 10000);
        QTest::mouseClick(entry, Qt::LeftButton);
        preconstruction::IntelligencePage *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (page = qobject_cast<preconstruction::IntelligencePage *>(m_app->routerView()->currentPage())) &&
                page->shownBody() == QLatin1String("sections"),
            15000);
        // The row is looked up afresh at each use. The page reloads during the case, and a pointer
        // kept from before a reload could belong to a row that has since been replaced. It returns
        // null once the lead is gone, which is how the last check works.
        const auto row = [page, &created]() -> preconstruction::LeadRow * {
            page->leadRegister()->rows()->buildAll();
            return page->leadRegister()->findChild<preconstruction::LeadRow *>(QStringLiteral("leadRow:") + created.id);
        };
        const auto message = [page] {
            return TransientMessage::current(page) ? TransientMessage::current(page)->text() : QString();
        };
        // The lead was written past the app, which keeps what it last read: a fresh load brings it.
        async::waitForTask(page->controller()->load(true));
        QTRY_VERIFY_WITH_TIMEOUT(row(), 15000);
        // isHidden() reports the badge's own hidden flag. isVisible() would also be false when a
        // parent is not on show, so it could not tell a badge hidden for want of entries from a
        // row that is merely out of sight.
        QVERIFY(row()->journalCount()->isHidden());

        row()->journalButton()->click();
        QDialog *sheet = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((sheet = shownDialog(QStringLiteral("leadJournalSheet"))), 10000);
        // The label for an empty journal is expected because the lead was created without a status
        // and nothing has been recorded against it yet.
        QVERIFY(sheet->findChild<QLabel *>(QStringLiteral("journalEmpty")));
        sheet->reject();

        QAction *contact = nullptr;
        for (QAction *action : row()->menu()->actions()) {
            if (action->text() == QLatin1String("Record client contact")) {
                contact = action;
            }
        }
        QVERIFY(contact);
        contact->trigger();
        QDialog *capture = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((capture = shownDialog(QStringLiteral("leadCaptureDialog"))), 10000);
        capture->findChild<TextField *>(QStringLiteral("captureSummary"))->setText(QStringLiteral("Met the keepers"));
        capture->findChild<QAbstractButton *>(QStringLiteral("saveCapture"))->click();
        // The message is waited for before the backend is asked. It appears when the save is over,
        // so the query below does not run ahead of the write.
        QTRY_COMPARE_WITH_TIMEOUT(message(), QStringLiteral("Contact saved against Composition lock."), 15000);
        // The journal is read through the repository and not from the page, so the entry, its text
        // and its contact flag are those the backend holds.
        const QList<LeadActionJournalEntry> stored = async::waitForTask(repository->listLeadActionJournal(created.id));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().summary, QStringLiteral("Met the keepers"));
        QVERIFY(stored.first().contacted);
        // The badge follows the page's own reload, which may come after the message. The row is
        // asked for twice in the expression because it can be missing for a moment while the list
        // is rebuilt.
        QTRY_VERIFY_WITH_TIMEOUT(row() && !row()->journalCount()->isHidden(), 10000);
        QCOMPARE(row()->journalCount()->text(), QStringLiteral("1"));

        row()->findChild<QAbstractButton *>(QStringLiteral("ownerValue"))->click();
        QDialog *owner = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((owner = shownDialog(QStringLiteral("leadOwnerDialog"))), 10000);
        QComboBox *owners = owner->findChild<Dropdown *>(QStringLiteral("leadOwner"))->box();
        // The entry is matched by its beginning, so text that follows the member's name in the
        // list does no harm. findText() returns -1 when nothing matches, and the check below stops
        // the case before that is used as an index.
        const int mine = owners->findText(me->displayName(), Qt::MatchStartsWith);
        QVERIFY(mine >= 0);
        owners->setCurrentIndex(mine);
        owner->findChild<QAbstractButton *>(QStringLiteral("assignOwner"))->click();
        // The message begins with the new owner's name, which may be written in more than one
        // form, so only its fixed ending is compared.
        QTRY_VERIFY_WITH_TIMEOUT(message().endsWith(QLatin1String(" now owns Composition lock.")), 15000);
        // Asks the backend for the workspace's leads at each call and returns the one made here,
        // or no value when it is gone. It serves twice: polled for the new owner, and at the end
        // to show that the deletion reached the store.
        const auto storedLead = [&]() -> std::optional<ManualLeadRow> {
            for (const ManualLeadRow &lead : async::waitForTask(repository->listManualLeads(workspace->id))) {
                if (lead.id == created.id) {
                    return lead;
                }
            }
            return std::nullopt;
        };
        // If the lead were missing, value_or() puts in an empty row whose owner is unset, so the
        // comparison fails in the ordinary way and no empty optional is read.
        QTRY_COMPARE_WITH_TIMEOUT(storedLead().value_or(ManualLeadRow()).ownerMemberId, std::optional<QString>(me->id),
                                  10000);

        QAction *remove = nullptr;
        for (QAction *action : row()->menu()->actions()) {
            if (action->text() == QLatin1String("Delete lead")) {
                remove = action;
            }
        }
        QVERIFY(remove);
        // The menu entry does not delete by itself: it opens a dialog, and the lead goes when the
        // button in that dialog is pressed.
        remove->trigger();
        QDialog *confirm = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((confirm = shownDialog(QStringLiteral("deleteLeadDialog"))), 10000);
        confirm->findChild<QAbstractButton *>(QStringLiteral("deleteLead"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(message(), QStringLiteral("Composition lock deleted from Leads."), 15000);
        // Checked once, without polling: the message confirming the deletion has been seen, so the
        // backend must already be without the lead.
        QVERIFY(!storedLead());
        // A refresh already running when the delete landed reads again, so one fresh load shows it gone.
        async::waitForTask(page->controller()->load(true));
        QTRY_VERIFY_WITH_TIMEOUT(!row(), 10000);
    }

    // A user reaches a project's reports from the workspace's "Reports" card, on the Commercial tab
    // with both registers read through the app's own sources, and from the dashboard breakdown, whose
    // row leads back to it.
    void theReportsPageIsReachedFromTheWorkspaceAndTheBreakdown() {
        if (!TestBackend::running()) {
            QSKIP("no test backend");
        }
        if (!m_app) {
            openAsCompanyAdministrator();
        }
        QVERIFY(m_app);
        // Returns the reports page whether it is the routed widget itself or sits inside a frame.
        // It is called again for each check, because a new address can bring a new page object.
        const auto reportsPage = [this]() -> reports::ProjectReportsPage * {
            QWidget *page = m_app->routerView()->currentPage();
            if (!page) {
                return nullptr;
            }
            if (auto *reports = qobject_cast<reports::ProjectReportsPage *>(page)) {
                return reports;
            }
            return page->findChild<reports::ProjectReportsPage *>();
        };
        const QString workspace = QStringLiteral("/projects/") + m_projectId;
        m_app->router()->go(workspace);
        QWidget *card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((card = visibleWorkspaceCard(m_app.get(), QStringLiteral("Reports"))), 10000);
        QTest::mouseClick(card, Qt::LeftButton);
        reports::ProjectReportsPage *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((page = reportsPage()), 10000);
        QCOMPARE(m_app->router()->currentLocation(), workspace + QStringLiteral("/reports?section=commercial"));
        QTRY_VERIFY_WITH_TIMEOUT(page->findChild<QWidget *>(QStringLiteral("formalSubmissionRecords")), 10000);
        QCOMPARE(page->shownTab(), reports::ReportsTab::commercial);
        // Opened from the workspace card the page shows its one tab without the tab bar. The
        // address with from=dashboard-breakdown further down is the opposite case, where the bar
        // is expected.
        QVERIFY(!page->tabBarShown());
        // isData() is true once a read has succeeded. A register still loading or ended in an
        // error keeps the wait going, so both sources have answered when the next line looks for
        // the count.
        QTRY_VERIFY_WITH_TIMEOUT(page->formalSubmissions().isData(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(page->reportExportLog().isData(), 10000);
        QVERIFY(page->findChild<QWidget *>(QStringLiteral("registerCount")));
        QCOMPARE(missingPartShown(m_app.get()), QString());

        // The two parameters decide the way back: from=dashboard-breakdown with type=site has to
        // give the return address /dashboard?breakdown=site and the operations tab, both checked
        // below.
        m_app->router()->go(workspace + QStringLiteral("/reports?from=dashboard-breakdown&type=site"));
        QAbstractButton *back = nullptr;
        // The lambda is called on the spot so that a search of several steps fits into one polled
        // expression. It first compares the page's return path, since the page from the previous
        // address may still be on show and has buttons of its own.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                reports::ProjectReportsPage *shown = reportsPage();
                if (!shown || shown->options().returnPath != QStringLiteral("/dashboard?breakdown=site")) {
                    return false;
                }
                for (QAbstractButton *button : shown->findChildren<QAbstractButton *>()) {
                    if (button->isVisible() &&
                        button->toolTip() == QStringLiteral("Back to site and reports breakdown")) {
                        back = button;
                        return true;
                    }
                }
                return false;
            }(),
            10000);
        QVERIFY(reportsPage()->tabBarShown());
        QCOMPARE(reportsPage()->shownTab(), reports::ReportsTab::operations);
        back->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_app->router()->currentLocation(), QStringLiteral("/dashboard?breakdown=site"),
                                  10000);

        // Opened for a tender's planning project, its way back is its own: the project overview.
        m_app->router()->go(workspace + QStringLiteral("/reports?tender=t1"));
        // The pointer has to be cleared before it is reused. The wait below ends as soon as it is
        // not null, so the button of the previous page would end it at once.
        back = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                reports::ProjectReportsPage *shown = reportsPage();
                // The tender address leaves no mark in the return path that the case could wait
                // for, so the router's location is compared to make sure the search is made after
                // the change of route.
                if (!shown || m_app->router()->currentLocation() != workspace + QStringLiteral("/reports?tender=t1")) {
                    return false;
                }
                for (QAbstractButton *button : shown->findChildren<QAbstractButton *>()) {
                    if (button->isVisible() && button->toolTip() == QStringLiteral("Back to project overview")) {
                        back = button;
                    }
                }
                return back != nullptr;
            }(),
            10000);
        // Hidden buttons are looked at as well: the way back to the breakdown must not exist on
        // this page at all, not just be out of view.
        for (const QAbstractButton *button : reportsPage()->findChildren<QAbstractButton *>()) {
            QVERIFY(button->toolTip() != QStringLiteral("Back to site and reports breakdown"));
        }
        back->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_app->router()->currentLocation(), workspace, 10000);
    }

    // The reports page's "Create weather report" opens the app's weather sheet, which reads the
    // project's recorded days from the backend.
    void theWeatherSheetOpensFromTheReportsPage() {
        if (!TestBackend::running()) {
            QSKIP("no test backend");
        }
        if (!m_app) {
            openAsCompanyAdministrator();
        }
        QVERIFY(m_app);
        m_app->router()->go(QStringLiteral("/projects/") + m_projectId + QStringLiteral("/reports"));
        QPushButton *create = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((create = shownButtonWithText(m_app.get(), QStringLiteral("Create weather report"))),
                                 10000);
        create->click();
        reports::WeatherReportSheetDialog *sheet = nullptr;
        // The sheet becomes visible before its days have been read. Waiting for the end of loading
        // keeps the next checks from reading a body that is about to change.
        QTRY_VERIFY_WITH_TIMEOUT((sheet = m_app->findChild<reports::WeatherReportSheetDialog *>()) &&
                                     sheet->isVisible() && !sheet->isLoading(),
                                 10000);
        QCOMPARE(sheet->errorMessage(), std::nullopt);
        // No weather has been recorded for the test's project, so the sheet has nothing to list.
        // "empty" with no error message tells this apart from a read that failed.
        QCOMPARE(sheet->shownBody(), QStringLiteral("empty"));
        QCOMPARE(missingPartShown(m_app.get()), QString());
        // A QPointer turns null when its widget is deleted. The sheet may delete itself on
        // closing, and the check below would read freed memory through a plain pointer.
        const QPointer<reports::WeatherReportSheetDialog> open(sheet);
        sheet->reject();
        QTRY_VERIFY(!open || !open->isVisible());
    }

    // The reports page's "Create progress report" opens the app's progress report sheet over the
    // project it read, with the defaults of its period.
    void theProgressReportSheetOpensFromTheReportsPage() {
        if (!TestBackend::running()) {
            QSKIP("no test backend");
        }
        if (!m_app) {
            openAsCompanyAdministrator();
        }
        QVERIFY(m_app);
        // This case works through the app's own save panel. It has to run before savedFileOffers()
        // binds its chooser to the shared app, because that chooser answers without showing a
        // panel.
        m_app->router()->go(QStringLiteral("/projects/") + m_projectId + QStringLiteral("/reports"));
        QPushButton *create = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((create = shownButtonWithText(m_app.get(), QStringLiteral("Create progress report"))),
                                 10000);
        create->click();
        reports::ProgressReportOptionsSheetDialog *sheet = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (sheet = m_app->findChild<reports::ProgressReportOptionsSheetDialog *>()) && sheet->isVisible(), 10000);
        // The three checks cover the pack the sheet was opened over: the project it belongs to, a
        // report reference with the expected prefix, and seven weather days from the default
        // period.
        QCOMPARE(sheet->pack().project.id, m_projectId);
        QVERIFY(sheet->pack().reportReference.startsWith(QStringLiteral("PR - ")));
        QCOMPARE(sheet->pack().weatherDays.size(), 7);
        QCOMPARE(missingPartShown(m_app.get()), QString());
        // The preview and the download run while the sheet stays open. The guarded pointer lets
        // the later steps ask whether it is still there, whichever way it ends.
        const QPointer<reports::ProgressReportOptionsSheetDialog> open(sheet);

        // "Preview PDF" builds the report and shows it on the review page, logging nothing.
        auto *preview = sheet->findChild<QPushButton *>(QStringLiteral("previewProgressPdf"));
        QVERIFY(preview && preview->isEnabled());
        preview->click();
        QWidget *review = nullptr;
        // The review page is a window of its own, not a child found inside the sheet, so it is
        // looked for among the top-level windows. It gets a longer limit because the PDF is built
        // first.
        QTRY_VERIFY_WITH_TIMEOUT((review = shownTopLevel(QStringLiteral("pdfReviewPage"))), 20000);
        review->close();

        // "Download PDF" saves the built report where the user chose, and logs it with its revision.
        QVERIFY(open && open->isVisible());
        auto *download = sheet->findChild<QPushButton *>(QStringLiteral("downloadProgressPdf"));
        // The button is waited for and not just checked, since it may still be disabled from the
        // preview just before.
        QTRY_VERIFY_WITH_TIMEOUT(download && download->isEnabled(), 10000);
        download->click();
        QFileDialog *panel = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (panel = qobject_cast<QFileDialog *>(shownTopLevel(QStringLiteral("saveLocationPanel")))), 20000);
        // The panel offers the report's own file name; the user picks the folder.
        const QDir folder(m_dir.filePath(QStringLiteral("progress-report")));
        // mkpath(".") creates the folder itself. Being new it holds no files, so the one PDF that
        // appears in it later must be the one saved here.
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        panel->setDirectory(folder);
        // QFileDialog declares accept() protected, while QDialog declares it public. Calling it
        // through the base class is allowed, and as the function is virtual the file dialog's own
        // version still runs.
        static_cast<QDialog *>(panel)->accept();
        // The file is written after the panel closes. The case waits for exactly one PDF in the
        // folder; its name is the app's choice and is checked on the next lines.
        QTRY_VERIFY_WITH_TIMEOUT(folder.entryList({QStringLiteral("*.pdf")}, QDir::Files).size() == 1, 20000);
        const QString target = folder.filePath(folder.entryList({QStringLiteral("*.pdf")}, QDir::Files).first());
        QVERIFY2(QFileInfo(target).fileName().startsWith(QStringLiteral("pellorin-progress-report-PR-")),
                 qPrintable(target));
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // A PDF file starts with the characters "%PDF-" and its version number. Five bytes are
        // enough to tell a real document from an empty file or an error text saved under the name.
        QVERIFY(saved.read(5) == "%PDF-");
        pellorin::testing::BackendHttp http;
        QJsonArray rows;
        // The log is read straight from the backend's table, filtered by report type and project.
        // One row is expected although the report was built twice: the preview must not be logged,
        // so a second row would fail the wait.
        QTRY_VERIFY_WITH_TIMEOUT(
            (rows = http.get(QStringLiteral("/rest/v1/report_exports?select=revision_reference&report_type=eq."
                                            "Progress%20Report&project_id=eq.") +
                                 m_projectId,
                             http.serviceKey)
                        .rows())
                    .size() == 1,
            20000);
        QVERIFY(!rows[0].toObject().value(QStringLiteral("revision_reference")).toString().isEmpty());
        // The sheet may have closed itself after the download. It is dismissed only if it is still
        // there, so the case ends with it closed either way and the next one starts on a free
        // screen.
        if (open && open->isVisible()) {
            open->reject();
        }
        QTRY_VERIFY(!open || !open->isVisible());
    }

    // On site, a visit's report pack asks the progress report questions, and their answers reach
    // the previewed report: the site app's Reports screen, the visit's card, "Preview Progress
    // Report", the questionnaire's "Preview Report PDF", the review page.
    void theSiteReportPackPreviewsTheAnsweredProgressReport() {
        if (!TestBackend::running()) {
            QSKIP("no test backend");
        }
        if (!m_app) {
            openAsCompanyAdministrator();
        }
        QVERIFY(m_app);
        const std::shared_ptr<ProjectActionItemsRepository> records =
            m_app->container().read(projectActionItemsRepositoryProvider);
        QVERIFY(records);
        ProjectActionItem visit;
        // The id is made here, without braces, because the visit's card on the Reports screen is
        // later found by an object name that ends in it. Visits made by other cases on the same
        // project are thereby kept apart.
        visit.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        visit.projectId = m_projectId;
        visit.category = QStringLiteral("Site meeting report");
        visit.title = QStringLiteral("Week 3 - Site visit");
        visit.tags = {QStringLiteral("mobile"), QStringLiteral("site-report")};
        async::waitForTask(records->create(visit));

        async::waitForTask(m_app->openLaunchAddress(QStringLiteral("pellorin://open/mobile/projects/") + m_projectId));
        site::MobileSiteAppPage *site = nullptr;
        // Both conditions are needed: the site app may still show another project for a moment
        // after it has opened, and its Reports screen would then list the wrong records.
        QTRY_VERIFY_WITH_TIMEOUT((site = qobject_cast<site::MobileSiteAppPage *>(m_app->routerView()->currentPage())) &&
                                     site->selectedProjectId() == std::optional<QString>(m_projectId),
                                 10000);
        site->openScreen(site::SiteScreen::reports);
        QWidget *card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((card = site->findChild<QWidget *>(QStringLiteral("siteReportCard-") + visit.id)) &&
                                     card->isVisible(),
                                 15000);
        auto *open = card->findChild<site::MobileReportPackButton *>();
        QVERIFY(open);
        open->click();
        site::MobileReportPackSheet *pack = nullptr;
        // The sheet is searched for from the host window through shownReportPack(), which passes
        // over sheets closed by other cases.
        QTRY_VERIFY_WITH_TIMEOUT((pack = shownReportPack(m_window.get())), 15000);
        QVERIFY(pack->previewButton()->isVisible());
        pack->previewButton()->click();

        site::MobileProgressReportQuestionnaire *questions = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((questions = m_window->findChild<site::MobileProgressReportQuestionnaire *>()) &&
                                     questions->isVisible(),
                                 20000);
        const QString summary = QStringLiteral("Roof on; scaffold down next week.");
        questions->area(QStringLiteral("Executive summary"))->setPlainText(summary);
        // The summary is the one answer filled in; it is the mark by which the previewed report is
        // recognised below. Confirming with the other questions empty is accepted by the form.
        questions->confirmButton()->click();

        QWidget *review = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((review = shownTopLevel(QStringLiteral("pdfReviewPage"))), 30000);
        review->close();
        // previewed() turns true after the review page has been closed, so the pack that was
        // previewed may only be read after this wait.
        QTRY_VERIFY_WITH_TIMEOUT(pack->previewed(), 10000);
        QCOMPARE(pack->previewedPack()->summary, summary);
        QCOMPARE(missingPartShown(m_app.get()), QString());
        // The sheet is the content of a dialog: window() gives the dialog around it, and rejecting
        // that closes both. The cast gives null if the sheet stands in something that is not a
        // dialog, and then nothing is closed here.
        if (auto *dialog = qobject_cast<QDialog *>(pack->window())) {
            dialog->reject();
        }
    }

    // A visit's report pack offers the snag lists of its window as the Snag List screen groups them,
    // and the snag list chosen is built into the shared pack: the site app's Reports screen, the
    // visit's "Choose Reports & Share", the list's box, "Share ZIP".
    void theSiteReportPackBuildsTheChosenSnagList() {
        if (!TestBackend::running()) {
            QSKIP("no test backend");
        }
        if (!m_app) {
            openAsCompanyAdministrator();
        }
        QVERIFY(m_app);
        const std::shared_ptr<ProjectActionItemsRepository> records =
            m_app->container().read(projectActionItemsRepositoryProvider);
        QVERIFY(records);
        // The visit is tomorrow's, with tomorrow's snag list: a pack offers the lists dated after the
        // visit before it, and the visits earlier cases make are raised now, at any hour of today.
        const QDate day = QDate::currentDate().addDays(1);
        ProjectActionItem visit;
        visit.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        visit.projectId = m_projectId;
        visit.category = QStringLiteral("Site meeting report");
        visit.title = QStringLiteral("Week 4 - Site visit");
        visit.tags = {QStringLiteral("mobile"), QStringLiteral("site-report")};
        visit.raisedAt = Instant::fromDateTime(QDateTime(day, QTime(8, 0)));
        async::waitForTask(records->create(visit));
        // The ids are kept so that the case can wait until the screen holds both snags before it
        // opens the pack.
        QStringList snagIds;
        // Two snags are written with the same list title and the same date in their journal. They
        // belong to one list, so the pack has to offer a single choice for both.
        for (const QString &title : {QStringLiteral("Cracked hearth tile"), QStringLiteral("Loose landing spindle")}) {
            ProjectActionItem snag;
            snag.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            snagIds << snag.id;
            snag.projectId = m_projectId;
            snag.category = QStringLiteral("Snag");
            snag.tags = {QStringLiteral("snag-list")};
            snag.title = title;
            snag.status = QStringLiteral("Open");
            snag.raisedAt = visit.raisedAt;
            // The journal entry of type "snag-meta" carries the name and the date of the list. The
            // title is looked for in the zip at the end, and the date is the visit's own day,
            // which brings the list into that visit's window.
            snag.clientJournal = {QCborMap{{QStringLiteral("type"), QStringLiteral("snag-meta")},
                                           {QStringLiteral("list_title"), QStringLiteral("Handover snags")},
                                           {QStringLiteral("list_date"), day.toString(Qt::ISODate)}}};
            async::waitForTask(records->create(snag));
        }

        async::waitForTask(m_app->openLaunchAddress(QStringLiteral("pellorin://open/mobile/projects/") + m_projectId));
        site::MobileSiteAppPage *site = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((site = qobject_cast<site::MobileSiteAppPage *>(m_app->routerView()->currentPage())) &&
                                     site->selectedProjectId() == std::optional<QString>(m_projectId),
                                 10000);
        site->openScreen(site::SiteScreen::reports);
        // The card offers the records it was built from: wait until the screen holds both snags.
        const auto holdsTheSnags = [this, &snagIds] {
            // Reads the same provider the site app uses. valuePtr() is null while no list has
            // arrived, and the condition is then false, so the case can poll it from the start.
            const auto state = m_app->container().read(projectActionItemsProvider(m_projectId));
            const QList<ProjectActionItem> *held = state.valuePtr();
            return held && std::ranges::all_of(snagIds, [held](const QString &id) {
                       return std::ranges::any_of(*held,
                                                  [&id](const ProjectActionItem &item) { return item.id == id; });
                   });
        };
        QTRY_VERIFY_WITH_TIMEOUT(holdsTheSnags(), 15000);
        QWidget *card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((card = site->findChild<QWidget *>(QStringLiteral("siteReportCard-") + visit.id)) &&
                                     card->isVisible(),
                                 15000);
        auto *open = card->findChild<site::MobileReportPackButton *>();
        QVERIFY(open);
        open->click();
        site::MobileReportPackSheet *pack = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((pack = shownReportPack(m_window.get())), 15000);
        QWidget *snagRow = nullptr;
        // The key of a snag list is not known beforehand, so the option is recognised by the
        // beginning of its object name. The case has made one list for this window and expects one
        // such row.
        for (QWidget *row : pack->findChildren<QWidget *>()) {
            if (row->objectName().startsWith(QStringLiteral("reportPackOption-snag-"))) {
                snagRow = row;
            }
        }
        QVERIFY2(snagRow, "the snag list is not offered");
        // Cutting the prefix off the object name leaves the option's key:
        // "reportPackOption-snag-x" becomes "snag-x". The same key finds the check box and is what
        // selection() reports.
        const QString key = snagRow->objectName().mid(QStringLiteral("reportPackOption-").size());
        QCheckBox *box = pack->optionBox(key);
        QVERIFY(box && box->isEnabled());
        // The other options are turned off by click() and not by setChecked(), so the sheet
        // handles the change as a user's. With this list alone chosen, the zip's content can only
        // come from it.
        for (QCheckBox *other : pack->findChildren<QCheckBox *>()) {
            if (other != box && other->isChecked()) {
                other->click();
            }
        }
        if (!box->isChecked()) {
            box->click();
        }
        // Comparing with a list of one makes sure that nothing else stayed selected, for instance
        // an option that is chosen without a box being ticked.
        QCOMPARE(pack->selection(), QStringList{key});

        // The chooser has to be in place before "Share ZIP" is pressed; otherwise the app would
        // open its own save panel and wait for an answer that nobody gives.
        const std::shared_ptr<QStringList> offers = savedFileOffers();
        const QString folder = m_dir.path();
        QVERIFY(pack->zipButton()->isEnabled());
        pack->zipButton()->click();
        // The wait ends on an offered file or on an error text, whichever comes first. An error
        // therefore fails at once on the next line, with its wording, and does not use up the
        // thirty seconds.
        QTRY_VERIFY_WITH_TIMEOUT(offers->size() == 1 || !pack->errorText().isEmpty(), 30000);
        QCOMPARE(pack->errorText(), QString());
        QVERIFY(offers->first().endsWith(QStringLiteral(".zip")));
        QFile zip(folder + QLatin1Char('/') + offers->first());
        // The name is offered before the bytes are written, so the file is waited for separately.
        // Its size is tested too, since a file exists from the moment it is opened for writing.
        QTRY_VERIFY_WITH_TIMEOUT(zip.exists() && zip.size() > 0, 10000);
        QVERIFY(zip.open(QIODevice::ReadOnly));
        // A zip archive keeps the names of its files uncompressed, so they can be searched for in
        // the raw bytes without unpacking anything.
        const QByteArray bytes = zip.readAll();
        // The zip's directory names the snag list's PDF (its title in the file name).
        QVERIFY2(bytes.contains("Handover snags") && bytes.contains(".pdf"), bytes.left(200).constData());
        // The sheet is closed only after its work has ended, so the archive is not still being
        // dealt with when the dialog goes.
        QTRY_VERIFY_WITH_TIMEOUT(!pack->busy(), 10000);
        if (auto *dialog = qobject_cast<QDialog *>(pack->window())) {
            dialog->reject();
        }
    }

    // On site, the project hub's "Programme & Resources" card opens the programme rows: a slider moved
    // and a row's finish moved with its follow-on row, then back writes both into the programme state
    // with their movements and files the programme update record.
    void theSiteProgrammeIsUpdatedFromTheHubCard() {
        if (!TestBackend::running()) {
            QSKIP("no test backend");
        }
        if (!m_app) {
            openAsCompanyAdministrator();
        }
        QVERIFY(m_app);
        // A project of its own: a programme on the shared project would change what later cases see.
        const std::shared_ptr<ProjectsRepository> projects = m_app->container().read(projectsRepositoryProvider);
        const std::optional<Workspace> workspace =
            async::waitForTask(m_app->container().future(activeWorkspaceProvider));
        QVERIFY(projects && workspace);
        ProjectDraft draft;
        draft.requestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        draft.values.workspaceId = workspace->id;
        draft.values.projectName = QStringLiteral("Programme Yard");
        draft.values.status = ProjectStatus::active;
        const QString projectId = async::waitForTask(projects->createProject(draft)).id;
        QVERIFY(!projectId.isEmpty());
        // The project was created through the repository, behind the app's list of projects.
        // Invalidating the provider makes the list read again, so the site app can find the
        // project the address names.
        m_app->container().invalidate(projectsProvider);
        const std::shared_ptr<ProgrammeStateStorage> storage = m_app->container().read(programmeStateStorageProvider);
        QVERIFY(storage);
        // Four rows in a fixed order that the indexes below rely on: 0 is the section, 1 "Dig
        // footings" at 20%, 2 "Pour slab", which depends on row id 1, and 3 "Scaffold" without
        // dates. The follow-on move needs the dependency, and the undated row is there for the
        // change made by the second device.
        const QString state = QStringLiteral(
            R"({"tasks":[{"id":"s1","type":"section","name":"Groundworks"},)"
            R"({"id":"1","name":"Dig footings","sectionId":"s1","startDate":"2026-03-02","endDate":"2026-03-06","actual":20},)"
            R"({"id":"2","name":"Pour slab","sectionId":"s1","startDate":"2026-03-09","endDate":"2026-03-13","actual":0,)"
            R"("dependencies":[{"predecessorId":"1"}]},)"
            R"({"id":"3","name":"Scaffold","sectionId":"s1","actual":0}]})");
        // The programme must be stored before the site app opens the project, so that the screen
        // loads these rows and has no reason to begin with an empty programme.
        async::waitForTask(storage->saveProgrammeStateJson(projectId, state));

        async::waitForTask(m_app->openLaunchAddress(QStringLiteral("pellorin://open/mobile/projects/") + projectId));
        site::MobileSiteAppPage *site = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((site = qobject_cast<site::MobileSiteAppPage *>(m_app->routerView()->currentPage())) &&
                                     site->selectedProjectId() == std::optional<QString>(projectId),
                                 10000);
        if (site->currentScreen() != site::SiteScreen::projectHub) {
            site->openScreen(site::SiteScreen::projectHub); // an earlier case left another screen open
        }
        // The hub's card in the form the window gives it (tablet or phone).
        const auto programmeCard = [site]() -> QAbstractButton * {
            for (QAbstractButton *button : site->findChildren<QAbstractButton *>()) {
                if (button->objectName().endsWith(QStringLiteral("-workflow-Programme & Resources")) &&
                    button->isVisible()) {
                    return button;
                }
            }
            return nullptr;
        };
        QAbstractButton *card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((card = programmeCard()), 15000);
        card->click();
        site::MobileProgrammeScreen *screen = nullptr;
        // The screen exists before its rows do. Waiting for the end of loading and for the card of
        // row 1 makes sure that the second device's change below comes after the screen has read
        // its copy.
        QTRY_VERIFY_WITH_TIMEOUT((screen = site->findChild<site::MobileProgrammeScreen *>()) && !screen->loading() &&
                                     screen->card(QStringLiteral("1")),
                                 15000);
        QCOMPARE(missingPartShown(m_app.get()), QString());
        // The section is a heading and not a task, so three of the four stored rows are counted
        // here.
        QCOMPARE(screen->tasks().size(), 3);

        // Meanwhile a second device records progress on another row.
        QJsonObject elsewhere = QJsonDocument::fromJson(state.toUtf8()).object();
        // Index 3 is the scaffold row, because the section takes index 0 in the stored list.
        QJsonArray elsewhereRows = elsewhere.value(QStringLiteral("tasks")).toArray();
        QJsonObject scaffold = elsewhereRows.at(3).toObject();
        scaffold.insert(QStringLiteral("actual"), 35);
        // Qt's JSON types are values: at() and toObject() return copies. The changed row has to go
        // back into the array and the array into the document, or the change would be lost.
        elsewhereRows[3] = scaffold;
        elsewhere.insert(QStringLiteral("tasks"), elsewhereRows);
        pellorin::testing::BackendHttp http;
        // The write goes directly to the backend's table with the service key, past the app and
        // its storage. The open screen is not told of it, as it would not be told of another
        // device's save.
        const auto other = http.send("PATCH", "/rest/v1/programme_states?project_id=eq." + projectId,
                                     QJsonObject{{"state_json", elsewhere}}, http.serviceKey);
        QVERIFY2(other.status == 200 || other.status == 204, other.body.constData());

        // Progress is raised from 20 to 60 on the row whose finish is moved next. The 60 appears
        // again in the stored row, in the update's text "20% to 60%" and in the snapshot.
        screen->card(QStringLiteral("1"))->slider()->setValue(60);
        QCOMPARE(screen->progress().value(QStringLiteral("1")), 60.0);
        screen->card(QStringLiteral("1"))->adjustButton()->click();
        site::MobileProgrammeDateSheetContent *sheet = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (sheet = m_window->findChild<site::MobileProgrammeDateSheetContent *>()) && sheet->isVisible(), 10000);
        // Row 2 is the one row that names row 1 as its predecessor, so the sheet reports a single
        // follow-on.
        QCOMPARE(sheet->noticeText(), QStringLiteral("1 linked follow-on row found."));
        // The finish moves from Friday 6 March to Monday 9 March 2026, which is 3 calendar days.
        // The same 3 days move the follow-on's start from 9 to 12 March.
        sheet->pickRevisedEnd(QDate(2026, 3, 9));
        sheet->toggleFollowOn();
        QCOMPARE(sheet->switchText(), QStringLiteral("Move linked follow-on trades by 3 days"));
        sheet->responsibilityField()->setText(QStringLiteral("Groundworker"));
        sheet->reasonField()->setText(QStringLiteral("Rain"));
        // The apply button belongs to the dialog around the sheet and not to the sheet's own
        // content, so the search starts from its window.
        auto *apply = sheet->window()->findChild<QAbstractButton *>(QStringLiteral("programmeApplyDateChange"));
        QVERIFY(apply);
        apply->click();
        QTRY_COMPARE_WITH_TIMEOUT(screen->adjustments().list().size(), 1, 10000);
        // The screen's list leaves out the section, so index 1 is "Pour slab" here, while the same
        // row has index 2 in the stored document. Its start of 12 March is the old 9 March plus 3
        // days.
        QCOMPARE(screen->tasks().at(1).startDate, std::optional<QDate>(QDate(2026, 3, 12)));

        screen->topBar()->backButton()->click();
        // Going back is what saves. The case takes the screen's disappearance as the end of that
        // save and reads the stored state only afterwards.
        QTRY_VERIFY_WITH_TIMEOUT(!site->findChild<site::MobileProgrammeScreen *>(), 20000);

        const std::optional<QString> stored = async::waitForTask(storage->loadProgrammeStateJson(projectId));
        QVERIFY(stored);
        const QJsonObject document = QJsonDocument::fromJson(stored->toUtf8()).object();
        const QJsonArray rows = document.value(QStringLiteral("tasks")).toArray();
        QCOMPARE(rows.at(1).toObject().value(QStringLiteral("actual")).toInt(), 60);
        // The beginning of the date text is compared, so a stored value that goes on with a time
        // of day passes as well.
        QVERIFY(
            rows.at(1).toObject().value(QStringLiteral("endDate")).toString().startsWith(QStringLiteral("2026-03-09")));
        QVERIFY(rows.at(2)
                    .toObject()
                    .value(QStringLiteral("startDate"))
                    .toString()
                    .startsWith(QStringLiteral("2026-03-12")));
        // One movement for the row whose finish was changed and one for the follow-on row that was
        // carried along.
        QCOMPARE(document.value(QStringLiteral("programmeMovements")).toArray().size(), 2);
        // This is the value the second device wrote while the screen was open. It survives only if
        // the save merges its own changes into the stored state; writing back the copy loaded at
        // the start would have put the 0 back.
        QCOMPARE(rows.at(3).toObject().value(QStringLiteral("actual")).toInt(), 35);

        const std::shared_ptr<ProjectActionItemsRepository> records =
            m_app->container().read(projectActionItemsRepositoryProvider);
        QList<ProjectActionItem> updates;
        // The update record is filed apart from the programme state, so it is polled for. The list
        // is emptied at the start of each attempt; without that, a record found twice would be
        // counted twice.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                updates.clear();
                for (const ProjectActionItem &record : async::waitForTask(records->listForProject(projectId))) {
                    if (record.tags.contains(QStringLiteral("programme-update"))) {
                        updates << record;
                    }
                }
                return updates.size() == 1;
            }(),
            20000);
        QCOMPARE(updates.first().status, QStringLiteral("Closed"));
        QCOMPARE(updates.first().clientJournal.size(), 1);
        QVERIFY(updates.first().details.value_or(QString()).contains(QStringLiteral("Dig footings: 20% to 60%")));
        QVERIFY(updates.first().tags.contains(QStringLiteral("mobile")));
        // The snapshot's rows read back as the report pack reads them, at the saved progress.
        Project project;
        project.id = projectId;
        // The snapshot is read by the function that the report pack uses, which takes the project
        // for its id. It holds all four rows, the section included, unlike the three tasks on the
        // screen.
        const QList<ProgrammeTask> snapshot = site::programmeTasksFromSnapshot(project, updates.first());
        QCOMPARE(snapshot.size(), 4);
        const auto dig = std::find_if(snapshot.cbegin(), snapshot.cend(),
                                      [](const ProgrammeTask &row) { return row.id == QLatin1String("1"); });
        QVERIFY(dig != snapshot.cend());
        QCOMPARE(dig->progressPercentage, 60);
    }

    // A user reaches a project's health check from the project's workspace and from its design
    // register, not only from a lead or a tender.
    void theHealthCheckIsReachedFromTheProjectAndItsDesignRegister() {
        if (!TestBackend::running()) {
            QSKIP("no test backend");
        }
        if (!m_app) {
            openAsCompanyAdministrator();
        }
        QVERIFY(m_app);
        // Finds a page by the name of its class, through Qt's meta-object, so the page's header is
        // not needed here. The name has to include the namespaces, as that is how the meta-object
        // stores it; a renamed class would make this return null and not fail to compile.
        const auto shownPage = [this](const char *className) -> QWidget * {
            QWidget *page = m_app->routerView()->currentPage();
            if (!page) {
                return nullptr;
            }
            if (page->inherits(className)) {
                return page;
            }
            for (QWidget *child : page->findChildren<QWidget *>()) {
                if (child->inherits(className)) {
                    return child;
                }
            }
            return nullptr;
        };
        const auto openWindow = [](const QString &name) -> QWidget * {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (top->objectName() == name && top->isVisible()) {
                    return top;
                }
            }
            return nullptr;
        };

        const QString workspace = QStringLiteral("/projects/") + m_projectId;
        m_app->router()->go(workspace);
        QWidget *link = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (link = m_app->findChild<QWidget *>(QStringLiteral("projectHealthCheckLink"))) && link->isVisible(), 10000);
        QTest::mouseClick(link, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(shownPage("pellorin::health::ProjectHealthCheckPage"), 10000);
        // Only the beginning of the address is compared, since the link may add parameters that
        // tell the page where it was opened from.
        QVERIFY(m_app->router()->currentLocation().startsWith(workspace + QStringLiteral("/health-check")));
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(300);
        QCOMPARE(missingPartShown(m_app.get()), QString());

        m_app->router()->go(workspace);
        QWidget *designLink = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((designLink = m_app->findChild<QWidget *>(QStringLiteral("designWorkspaceLink"))) &&
                                     designLink->isVisible(),
                                 10000);
        QTest::mouseClick(designLink, Qt::LeftButton);
        // The trailing underscore is needed because "register" is a reserved word in C++.
        QWidget *register_ = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((register_ = openWindow(QStringLiteral("designWorkspaceWindow"))), 10000);
        QAbstractButton *healthButton = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (healthButton = register_->findChild<QAbstractButton *>(QStringLiteral("projectHealthCheck"))) &&
                healthButton->isVisible(),
            10000);
        healthButton->click();
        QWidget *health = nullptr;
        // The health check opens here as a window over the register's window and not as a route.
        // The page inside is therefore looked for in that window, below, and not in the router
        // view.
        QTRY_VERIFY_WITH_TIMEOUT((health = openWindow(QStringLiteral("projectHealthCheckWindow"))), 10000);
        bool hasPage = false;
        for (QWidget *child : health->findChildren<QWidget *>()) {
            hasPage = hasPage || child->inherits("pellorin::health::ProjectHealthCheckPage");
        }
        QVERIFY(hasPage);
        // The page reads its project where it stands, in a window over the register's: it loads.
        QWidget *healthExport = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((healthExport = health->findChild<QWidget *>(QStringLiteral("exportHealthCheck"))) &&
                                     healthExport->isVisible(),
                                 10000);
        // The inner window is closed before the one it was opened from, so the register is still
        // there while the health check goes.
        health->close();
        register_->close();
    }

    // The Team Plan opens from the dashboard's header on this week, and from a notice on the notice's
    // own week through the former address; both lead back to the dashboard, and the administrator
    // may plan once the week's sources have arrived.
    void theTeamPlanIsReachedFromTheDashboardAndANotice() {
        if (!TestBackend::running()) {
            QSKIP("no test backend");
        }
        if (!m_app) {
            openAsCompanyAdministrator();
        }
        QVERIFY(m_app);
        // Returns null unless the Team Plan is the routed page itself. It is called anew for each
        // check, since the notice's address further down may bring another page object.
        const auto shownSheet = [this]() -> team_plan::TeamSheetPage * {
            return qobject_cast<team_plan::TeamSheetPage *>(m_app->routerView()->currentPage());
        };
        m_app->router()->go(QStringLiteral("/dashboard"));
        QAbstractButton *teamPlan = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (QAbstractButton *button : m_app->findChildren<QAbstractButton *>()) {
                    // Where the header is narrow the link waits in the "More pages" menu, which clicks it.
                    if (button->accessibleName() == QStringLiteral("Team Plan")) {
                        teamPlan = button;
                    }
                }
                return teamPlan != nullptr;
            }(),
            10000);
        // click() works on a button that is not on show, which is what makes the folded header
        // possible here; a simulated mouse press would need the link to be visible.
        teamPlan->click();
        QTRY_VERIFY_WITH_TIMEOUT(shownSheet(), 10000);
        QCOMPARE(shownSheet()->controller()->weekStart(), team_plan::mondayOf(QDate::currentDate()));
        QCOMPARE(shownSheet()->shell()->backButtonTooltip(), QStringLiteral("Back to Dashboard"));
        // Editing rights are not there at once: they depend on sources that arrive after the page,
        // so they are polled for and not compared straight after the page opens.
        QTRY_VERIFY_WITH_TIMEOUT(shownSheet()->controller()->canEdit(), 10000);

        // The notice's address is put together from the route prefix and a date. The page must end
        // up at the present address of the plan with the week carried over as a parameter, which
        // the next comparison spells out.
        m_app->router()->push(QLatin1String(notifications::teamSheetRoute) + QStringLiteral("2025-03-12"));
        QTRY_COMPARE_WITH_TIMEOUT(
            m_app->router()->currentLocation(),
            QStringLiteral("/master-programme/site-deployment-plan?from=dashboard&week=2025-03-12"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(shownSheet(), 10000);
        // 12 March 2025 is a Wednesday, and the plan's weeks begin on Mondays, so the page must
        // stand on 10 March.
        QCOMPARE(shownSheet()->controller()->weekStart(), QDate(2025, 3, 10));
        QCOMPARE(shownSheet()->shell()->backButtonTooltip(), QStringLiteral("Back to Dashboard"));
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(300);
        QCOMPARE(missingPartShown(m_app.get()), QString());

        // "More" → "Standard hours" stores the hours in the backend, and the page reads them back;
        // then the week is published.
        team_plan::TeamSheetPage *sheet = shownSheet();
        QTRY_VERIFY_WITH_TIMEOUT(sheet->controller()->canEdit(), 10000);
        QAction *hoursItem = nullptr;
        for (QAction *action : sheet->findChildren<QAction *>()) {
            if (action->text() == QStringLiteral("Standard hours") && action->isVisible()) {
                hoursItem = action;
            }
        }
        QVERIFY(hoursItem);
        hoursItem->trigger();
        team_plan::StandardHoursDialog *hours = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((hours = sheet->findChild<team_plan::StandardHoursDialog *>()), 5000);
        // Only the start of the day shift is changed. The expected text "06:00-19:00" therefore
        // also shows that the other end of the shift kept its value when the hours were saved.
        hours->field(QStringLiteral("dayStart"))->setText(QStringLiteral("06:00"));
        hours->findChild<QPushButton *>(QStringLiteral("saveStandardHours"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(sheet->controller()->hours().dayHours, QStringLiteral("06:00-19:00"), 10000);
        // The body: the week bar, the key with the stored hours, and the panes with the board, the
        // pool and the people to place.
        QCOMPARE(sheet->weekButtonText(), QStringLiteral("10 Mar – 16 Mar 2025"));
        // The key of the board is redrawn after the hours have been stored, so its first chip is
        // polled for the new times. value(0) gives an empty string while there are no chips.
        QTRY_COMPARE_WITH_TIMEOUT(sheet->labourKey()->chipTexts().value(0),
                                  QStringLiteral("D · Day shift · 06:00-19:00"), 5000);
        // The parts are of different classes, and the list in a range loop needs one type, hence
        // the casts to QWidget. The class name is printed on failure, which names the part that is
        // not on show.
        for (QWidget *part : {static_cast<QWidget *>(sheet->weekHeader()), static_cast<QWidget *>(sheet->panels()),
                              static_cast<QWidget *>(sheet->board()), static_cast<QWidget *>(sheet->pool()),
                              static_cast<QWidget *>(sheet->toPlace())}) {
            QVERIFY2(part->isVisible(), part->metaObject()->className());
        }
        QTRY_VERIFY_WITH_TIMEOUT(sheet->publishButton()->isEnabled(), 10000);
        sheet->publishButton()->click();
        // Only the beginning of the message is fixed here; the text may go on after the week's
        // date.
        QTRY_VERIFY_WITH_TIMEOUT(TransientMessage::current(sheet) &&
                                     TransientMessage::current(sheet)->text().startsWith(
                                         QStringLiteral("Team Plan published for w/c 10 Mar.")),
                                 10000);
        // After a first publication the button offers an update, which shows that the page has
        // taken in the published state. writtenText() reads the caption the button shows.
        QTRY_COMPARE_WITH_TIMEOUT(writtenText(sheet->publishButton()), QStringLiteral("Publish update"), 10000);
    }

    // The weekly resource plan opens from the master programme's "Resource Plan" and from the Team
    // Plan's "More" menu, loads the company's rows for an administrator, and leads back.
    void theResourcePlanIsReachedFromTheMasterProgrammeAndTheTeamPlan() {
        if (!TestBackend::running()) {
            QSKIP("no test backend");
        }
        if (!m_app) {
            openAsCompanyAdministrator();
        }
        QVERIFY(m_app);
        const auto shownPlan = [this]() -> resource_plan::MasterResourcePlanPage * {
            return qobject_cast<resource_plan::MasterResourcePlanPage *>(m_app->routerView()->currentPage());
        };
        m_app->router()->go(QStringLiteral("/master-programme"));
        QPushButton *resourcePlan = nullptr;
        // The button is looked for by its written caption and has to be visible, as the master
        // programme's own controls appear only when the page has been built.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (QPushButton *button : m_app->findChildren<QPushButton *>()) {
                    if (writtenText(button) == QStringLiteral("Resource Plan") && button->isVisible()) {
                        resourcePlan = button;
                    }
                }
                return resourcePlan != nullptr;
            }(),
            10000);
        resourcePlan->click();
        QTRY_VERIFY_WITH_TIMEOUT(shownPlan(), 10000);
        QCOMPARE(m_app->router()->currentLocation(), QStringLiteral("/master-programme/resources"));
        resource_plan::MasterResourcePlanPage *plan = shownPlan();
        // The right to manage the plan is read after the page has opened, so it is waited for
        // before the rows are judged.
        QTRY_VERIFY_WITH_TIMEOUT(plan->mayManage(), 10000);
        // The plan settles on its grid or on the text that says why it has none.
        QTRY_VERIFY_WITH_TIMEOUT(!plan->bodyMessage().isEmpty() || plan->grid()->lineCount() > 0, 10000);
        // A company without labour rows may end on an explaining text, and that is accepted. The
        // text for a failed load is the one refused, and it is printed with its reason.
        QVERIFY2(!plan->bodyMessage().startsWith(QStringLiteral("The resource plan could not be loaded.")),
                 qPrintable(plan->bodyMessage()));
        QCOMPARE(missingPartShown(m_app.get()), QString());
        plan->backButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_app->router()->currentLocation(), QStringLiteral("/master-programme"), 10000);

        m_app->router()->go(QStringLiteral("/master-programme/site-deployment-plan"));
        team_plan::TeamSheetPage *sheet = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((sheet = qobject_cast<team_plan::TeamSheetPage *>(m_app->routerView()->currentPage())),
                                 10000);
        // The menu's items are known by a value and not by their caption. The check comes first,
        // so that a missing item is reported as such and not as a page that did not open.
        QVERIFY(sheet->moreMenuValues().contains(QStringLiteral("weekly")));
        sheet->openMoreItem(QStringLiteral("weekly"));
        QTRY_VERIFY_WITH_TIMEOUT(shownPlan(), 10000);
    }

    // The financial statement opens from the project workspace's card, where a variation logged in
    // Actions is offered and added as a line; opened from the dashboard's breakdown it links back there.
    void theFinancialStatementIsReachedFromTheWorkspaceAndLinksBackToTheDashboard() {
        if (!TestBackend::running()) {
            QSKIP("no test backend");
        }
        if (!m_app) {
            openAsCompanyAdministrator();
        }
        QVERIFY(m_app);
        const auto commercialPage = [this]() -> QWidget * {
            QWidget *page = m_app->routerView()->currentPage();
            if (!page) {
                return nullptr;
            }
            if (page->inherits("pellorin::commercial::CommercialPage")) {
                return page;
            }
            for (QWidget *child : page->findChildren<QWidget *>()) {
                if (child->inherits("pellorin::commercial::CommercialPage")) {
                    return child;
                }
            }
            return nullptr;
        };
        // A variation logged in Actions, to be offered on the statement.
        const std::shared_ptr<ProjectActionItemsRepository> records =
            m_app->container().read(projectActionItemsRepositoryProvider);
        QVERIFY(records);
        ProjectActionItem variation;
        // The microsecond clock makes the id differ from one run to the next, so a record left in
        // the backend by another run is not matched by mistake.
        variation.id = QStringLiteral("composition-variation-") + QString::number(Instant::now().utcMicroseconds());
        variation.projectId = m_projectId;
        variation.category = QStringLiteral("Variation");
        variation.title = QStringLiteral("Extra door");
        variation.costImpact = QCborValue(qint64(800));
        // The variation has to be stored before the statement opens, since the page reads the
        // project's records as it loads and offers those that are not yet on a line.
        async::waitForTask(records->create(variation));

        const QString workspace = QStringLiteral("/projects/") + m_projectId;
        m_app->router()->go(workspace);
        QWidget *card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((card = visibleWorkspaceCard(m_app.get(), QStringLiteral("Financial Statement"))),
                                 10000);
        QTest::mouseClick(card, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(commercialPage(), 10000);
        QCOMPARE(m_app->router()->currentLocation(), workspace + QStringLiteral("/commercial"));
        QWidget *view = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((view = m_app->findChild<QWidget *>(QStringLiteral("commercialStatementView"))) &&
                                     view->isVisible(),
                                 15000);
        QCOMPARE(missingPartShown(m_app.get()), QString());

        // "Add variation" on the pending record makes it a line of the statement and links the record.
        QAbstractButton *add = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((add = view->findChild<QAbstractButton *>(QStringLiteral("addPendingVariation"))) &&
                                     add->isVisible(),
                                 15000);
        add->click();
        // The lambda returns a plain widget, so it is cast here to reach the page's state. The
        // state is tested too, as it is read in the next wait.
        auto *page = qobject_cast<commercial::CommercialPage *>(commercialPage());
        QVERIFY(page && page->pageState());
        // A new line goes to the end of the list. Its sourceActionId ties it to the record, so
        // another variation at the end would not pass.
        QTRY_VERIFY_WITH_TIMEOUT(!page->pageState()->statement().variations.isEmpty() &&
                                     page->pageState()->statement().variations.last().sourceActionId == variation.id,
                                 10000);
        // The panel is hidden when no variation is left to offer. This holds because the record
        // made here is the only pending one on the shared project at this point; a case placed
        // earlier that left one open would break it.
        QTRY_VERIFY_WITH_TIMEOUT(!view->findChild<QWidget *>(QStringLiteral("pendingVariationsPanel"))->isVisible(),
                                 15000);
        // The record is linked to the new line's number after the statement's save.
        const auto linkOf = [&]() -> QString {
            const QList<ProjectActionItem> stored = async::waitForTask(records->listForProject(m_projectId));
            for (const ProjectActionItem &record : stored) {
                if (record.id == variation.id) {
                    // The two words in brackets tell a record without a link from a record that
                    // was not found, so a failed comparison shows which of the two it was.
                    return record.linkedCommercialReference.value_or(QStringLiteral("(none)"));
                }
            }
            return QStringLiteral("(missing)");
        };
        // The line's number is read from the statement, because the app gives it out when the line
        // is added. The link on the record must repeat it after the words "Variation item".
        const QString item = page->pageState()->statement().variations.last().item;
        QVERIFY(!item.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(linkOf(), QStringLiteral("Variation item ") + item, 15000);

        m_app->router()->go(workspace + QStringLiteral("/commercial?from=dashboard-breakdown&type=commercial"));
        QAbstractButton *back = nullptr;
        // The earlier commercial page may still be on show for a moment without this way back, so
        // the search is repeated until a visible button carries the breakdown's tooltip.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QWidget *page = commercialPage();
                if (!page) {
                    return false;
                }
                for (QAbstractButton *button : page->findChildren<QAbstractButton *>()) {
                    if (button->isVisible() &&
                        button->toolTip() == QStringLiteral("Back to project commercial breakdown")) {
                        back = button;
                        return true;
                    }
                }
                return false;
            }(),
            10000);
        back->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_app->router()->currentLocation(), QStringLiteral("/dashboard?breakdown=commercial"),
                                  10000);
    }

    // A variation's line dialogs open from the statement's rows: "Request breakdown" writes the
    // request on the pending record; a variation row's breakdown stores a picked file in the project's
    // storage with the draft, and the file goes from storage only once the draft without it is saved;
    // the evidence button opens its dialog and the allocation button says when there is no CVR yet.
    void theStatementRowsOpenTheirLineDialogs() {
        if (!TestBackend::running()) {
            QSKIP("no test backend");
        }
        if (!m_app) {
            openAsCompanyAdministrator();
        }
        QVERIFY(m_app);
        const std::shared_ptr<ProjectActionItemsRepository> records =
            m_app->container().read(projectActionItemsRepositoryProvider);
        QVERIFY(records);
        ProjectActionItem variation;
        variation.id = QStringLiteral("dialogs-variation-") + QString::number(Instant::now().utcMicroseconds());
        variation.projectId = m_projectId;
        variation.category = QStringLiteral("Variation");
        // The last six digits of the clock value make the title and the reference distinct, so
        // this record can be told from those of other cases on the same project.
        variation.title = QStringLiteral("Extra window ") + variation.id.right(6);
        // Its own reference: a line an earlier case added from a record without one holds "ACT".
        variation.reference = QStringLiteral("VAR-") + variation.id.right(6);
        variation.costImpact = QCborValue(qint64(450));
        async::waitForTask(records->create(variation));
        // Written behind the app's back: its records are read again, as after any write of its own.
        m_app->container().invalidate(projectActionItemsProvider(m_projectId));
        // Reads the record from the backend at each call, so that the checks below see what was
        // stored and not what the page shows.
        const auto stored = [&]() -> std::optional<ProjectActionItem> {
            for (const ProjectActionItem &record : async::waitForTask(records->listForProject(m_projectId))) {
                if (record.id == variation.id) {
                    return record;
                }
            }
            return std::nullopt;
        };

        m_app->router()->go(QStringLiteral("/projects/") + m_projectId + QStringLiteral("/commercial"));
        // The page on show (an earlier visit's page may still be alive behind it).
        const auto shownPage = [this]() -> commercial::CommercialPage * {
            QWidget *current = m_app->routerView()->currentPage();
            if (auto *page = qobject_cast<commercial::CommercialPage *>(current)) {
                return page;
            }
            return current ? current->findChild<commercial::CommercialPage *>() : nullptr;
        };
        commercial::CommercialPage *page = nullptr;
        // The page, its state and its statement view come into being one after the other. The
        // expression tests them in that order, so nothing is read through a null pointer while it
        // is polled.
        QTRY_VERIFY_WITH_TIMEOUT((page = shownPage()) && page->pageState() && page->statementView() &&
                                     page->statementView()->isVisible(),
                                 15000);
        commercial::CommercialStatementView *view = page->statementView();
        // The record carries no statement tag, so it is offered on the first statement.
        QTRY_VERIFY_WITH_TIMEOUT(!page->pageState()->statement().financialStatements.isEmpty(), 15000);
        // The first statement is chosen explicitly. An earlier case may have left another one
        // selected, and the pending record would then not be offered in the view.
        page->pageState()->setSelectedStatementId(page->pageState()->statement().financialStatements.first().id);

        PellorinButton *request = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (request = view->pendingVariations()->requestBreakdownButton(variation.id)) && request->isVisible(), 15000);
        request->click();
        QWidget *ask = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (ask = m_app->findChild<QDialog *>(QStringLiteral("requestResourceBreakdownDialog"))) && ask->isVisible(),
            10000);
        ask->findChild<QAbstractButton *>(QStringLiteral("sendResourceRequest"))->click();
        // Each attempt reads the record twice, first to see that it exists and then for its
        // status. The wait also covers the time between pressing the button and the write on the
        // backend.
        QTRY_VERIFY_WITH_TIMEOUT(stored() && stored()->clientStatus == QStringLiteral("Breakdown requested"), 15000);
        QVERIFY(stored()->tags.contains(QStringLiteral("qs-resource-breakdown-requested")));
        // The button is looked up again, because the panel may have been rebuilt after the record
        // changed. It has to be disabled as well as renamed, so the same request cannot be sent
        // twice.
        QTRY_VERIFY_WITH_TIMEOUT((request = view->pendingVariations()->requestBreakdownButton(variation.id)) &&
                                     !request->isEnabled() && request->text() == QStringLiteral("Breakdown requested"),
                                 15000);

        view->pendingVariations()->addButton(variation.id)->click();
        // Zero stands for "no line yet". The id is picked up by the polled search below and then
        // used to address the row in the grid and in the page's state.
        qint64 lineId = 0;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const CommercialLine &line : page->pageState()->statement().variations) {
                    if (line.sourceActionId == variation.id) {
                        lineId = line.id;
                    }
                }
                return lineId != 0;
            }(),
            10000);
        commercial::CommercialLineRegister *grid = view->variations()->grid();
        // The line exists in the page's state before the grid has taken it in. press() needs a row
        // to act on, so a valid cell is waited for first.
        QTRY_VERIFY_WITH_TIMEOUT(grid->cellOf(lineId, commercial::CommercialRegisterModel::actions).isValid(), 10000);
        using Button = commercial::CommercialRegisterModel::Button;

        // The allocation button: the dialog over the statement's CVR, or the message while it has none
        // (earlier cases may have made one).
        QVERIFY(grid->press(lineId, Button::allocate));
        QDialog *allocations = nullptr;
        // Which of the two happens depends on what earlier cases left behind: a statement with a
        // CVR opens the dialog, one without shows the message. Either ends the wait, and the
        // pointer tells which one it was.
        QTRY_VERIFY_WITH_TIMEOUT(
            (allocations = m_app->findChild<QDialog *>(QStringLiteral("cvrAllocationDialog"))) ||
                (TransientMessage::current(page) &&
                 TransientMessage::current(page)->text() ==
                     QStringLiteral("Create and save this Financial Statement\u2019s CVR before allocating variation "
                                    "value.")),
            10000);
        if (allocations) {
            allocations->reject();
            // The dialog must be gone from the widget tree, not just hidden, before the next one
            // is opened and searched for.
            QTRY_VERIFY_WITH_TIMEOUT(!m_app->findChild<QDialog *>(QStringLiteral("cvrAllocationDialog")), 10000);
        }

        // The breakdown with a picked file, through the app's own file dialog and storage.
        const QString file = m_dir.filePath(QStringLiteral("door-quote.pdf"));
        {
            // The inner block closes the file: its bytes are written out when the QFile goes out
            // of scope, so the upload further down reads the full content.
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("%PDF-1.4 quote");
        }
        QVERIFY(grid->press(lineId, Button::breakdown));
        QDialog *breakdown = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (breakdown = m_app->findChild<QDialog *>(QStringLiteral("commercialBreakdownDialog"))) &&
                breakdown->isVisible(),
            10000);
        breakdown->findChild<QAbstractButton *>(QStringLiteral("breakdownUploadFiles"))->click();
        QFileDialog *picker = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (QWidget *top : QApplication::topLevelWidgets()) {
                    // The cast result is stored and tested in the same condition. Any other
                    // top-level window gives null, and a file dialog that has been closed fails
                    // the visibility test.
                    if ((picker = qobject_cast<QFileDialog *>(top)) && picker->isVisible()) {
                        return true;
                    }
                }
                return false;
            }(),
            10000);
        picker->selectFile(file);
        // Accepting goes through QDialog, as with the save panel, because the file dialog's own
        // accept() is protected.
        static_cast<QDialog *>(picker)->accept();
        QTRY_VERIFY_WITH_TIMEOUT(breakdown->findChild<QWidget *>(QStringLiteral("breakdownAttachment")), 20000);
        breakdown->findChild<QAbstractButton *>(QStringLiteral("breakdownSaveDraft"))->click();
        const auto lineNow = [&] {
            return page->pageState()->findLine(commercial::CommercialSection::variations, lineId);
        };
        // An attachment in the line is not enough: isSaved() has to be true too, or the statement
        // that names the file might not have reached the backend yet.
        QTRY_VERIFY_WITH_TIMEOUT(
            lineNow() && lineNow()->breakdownAttachments.size() == 1 && page->pageState()->isSaved(), 20000);
        const QString path = lineNow()->breakdownAttachments.first().storagePath;
        QVERIFY2(path.startsWith(m_projectId + u'/' + QString::number(lineId) + u'/'), qPrintable(path));
        pellorin::testing::BackendHttp http;
        // Asks storage for the object itself. 200 means the file is there; any other status counts
        // as gone for the wait at the end.
        const auto objectStatus = [&] {
            return http
                .get(QStringLiteral("/storage/v1/object/commercial-breakdown-attachments/") + path, http.serviceKey)
                .status;
        };
        QCOMPARE(objectStatus(), 200);

        // Removing it takes it off the list; storage lets it go once the draft without it is stored.
        QTRY_VERIFY_WITH_TIMEOUT(!m_app->findChild<QDialog *>(QStringLiteral("commercialBreakdownDialog")), 10000);
        QVERIFY(grid->press(lineId, Button::breakdown));
        QTRY_VERIFY_WITH_TIMEOUT(
            (breakdown = m_app->findChild<QDialog *>(QStringLiteral("commercialBreakdownDialog"))) &&
                breakdown->isVisible(),
            10000);
        breakdown->findChild<QToolButton *>(QStringLiteral("breakdownRemoveAttachment"))->click();
        // Removing the attachment changes the open draft only. The stored statement still names
        // the file at this moment, so storage must keep it; otherwise, closing the dialog without
        // saving would leave a line that points to nothing.
        QCOMPARE(objectStatus(), 200);
        breakdown->findChild<QAbstractButton *>(QStringLiteral("breakdownSaveDraft"))->click();
        // First the line has to lose its attachment, then the object has to disappear. The second
        // wait is longer, since the file is deleted after the draft has been stored.
        QTRY_VERIFY_WITH_TIMEOUT(lineNow() && lineNow()->breakdownAttachments.isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(objectStatus() != 200, 20000);

        // The evidence button opens the variation's evidence.
        QVERIFY(grid->press(lineId, Button::evidence));
        QDialog *evidence = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((evidence = m_app->findChild<QDialog *>(QStringLiteral("variationEvidenceDialog"))) &&
                                     evidence->isVisible(),
                                 10000);
        evidence->reject();
    }

    // A PDF issued from the records register is logged and goes up at once: its row and its object
    // are on the backend.
    void anIssuedPdfReachesTheBackend() {
        if (!TestBackend::running()) {
            QSKIP("no test backend");
        }
        if (!m_app) {
            openAsCompanyAdministrator();
        }
        QVERIFY(m_app);
        m_app->router()->go(QStringLiteral("/projects/") + m_projectId + QStringLiteral("/actions"));
        QAbstractButton *pdf = nullptr;
        // The button is there before the register has its records, so being enabled is part of the
        // wait.
        QTRY_VERIFY_WITH_TIMEOUT((pdf = m_app->findChild<QAbstractButton *>(QStringLiteral("records-pdf"))) &&
                                     pdf->isVisible() && pdf->isEnabled(),
                                 10000);
        pdf->click();
        QWidget *preview = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((preview = shownTopLevel(QStringLiteral("pdfReviewPage"))), 20000);
        preview->close();

        pellorin::testing::BackendHttp http;
        QJsonArray rows;
        // Progress reports are filtered out, because the report case above has logged one for the
        // same project. One row of another kind is expected, so a case that issues a further PDF
        // on the shared project and logs it belongs below this one.
        QTRY_VERIFY_WITH_TIMEOUT(
            (rows = http.get(QStringLiteral("/rest/v1/report_exports?select=storage_path,file_sha256&report_type=neq."
                                            "Progress%20Report&project_id=eq.") +
                                 m_projectId,
                             http.serviceKey)
                        .rows())
                    .size() == 1,
            20000);
        const QString path = rows[0].toObject().value(QStringLiteral("storage_path")).toString();
        // The object's path begins with the project's id and a slash, which keeps the files of
        // different projects apart in the bucket.
        QVERIFY(path.startsWith(m_projectId + QLatin1Char('/')));
        const auto object = http.get(QStringLiteral("/storage/v1/object/report-exports/") + path, http.serviceKey);
        QCOMPARE(object.status, 200);
        // The digest is worked out over the bytes that storage returns and compared with the one
        // in the row, both as hexadecimal text. It shows that the logged hash belongs to the
        // stored file and that the upload is complete.
        QCOMPARE(QString::fromLatin1(QCryptographicHash::hash(object.body, QCryptographicHash::Sha256).toHex()),
                 rows[0].toObject().value(QStringLiteral("file_sha256")).toString());
    }

    // A user reaches the project's CVR from the workspace's card; its "Financial Statement" stores the
    // CVR and opens the statement screen.
    void theCvrIsReachedFromTheWorkspaceAndLeadsToTheFinancialStatement() {
        if (!TestBackend::running()) {
            QSKIP("no test backend");
        }
        if (!m_app) {
            openAsCompanyAdministrator();
        }
        QVERIFY(m_app);
        const QString workspace = QStringLiteral("/projects/") + m_projectId;
        m_app->router()->go(workspace);
        QWidget *card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((card = visibleWorkspaceCard(m_app.get(), QStringLiteral("CVR & Profitability"))),
                                 10000);
        QTest::mouseClick(card, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_app->router()->currentLocation(), workspace + QStringLiteral("/cvr"), 10000);
        QWidget *body = nullptr;
        // The address changes before the figures are loaded, so the case waits for the body that
        // is shown after loading and looks for the rest of the page only then.
        QTRY_VERIFY_WITH_TIMEOUT(
            (body = m_app->findChild<QWidget *>(QStringLiteral("cvrLoadedBody"))) && body->isVisible(), 15000);
        QVERIFY(m_app->findChild<QWidget *>(QStringLiteral("cvrHero")));
        QCOMPARE(missingPartShown(m_app.get()), QString());
        auto *statement = m_app->findChild<QAbstractButton *>(QStringLiteral("cvrFinancialStatement"));
        QVERIFY(statement && statement->isVisible());
        // The button stores the CVR before it leaves the page, so the change of address is polled
        // for with a generous limit.
        statement->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_app->router()->currentLocation(), workspace + QStringLiteral("/commercial"), 10000);
    }

    // On the CVR page the risks panel opens for review, its "Add risk" asks for the entry and the
    // new entry is listed; the cost reconciliation opens with its tiles.
    void theCvrPanelsAddARiskAndShowTheCosts() {
        if (!TestBackend::running()) {
            QSKIP("no test backend");
        }
        if (!m_app) {
            openAsCompanyAdministrator();
        }
        QVERIFY(m_app);
        m_app->router()->go(QStringLiteral("/projects/") + m_projectId + QStringLiteral("/cvr"));
        QWidget *risks = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (risks = m_app->findChild<QWidget *>(QStringLiteral("cvrRisksPanel"))) && risks->isVisible(), 15000);
        // Finds a visible button by caption under a given root. The root matters, because "Review"
        // stands on more than one panel of this page and a search of the whole page could press
        // the wrong one.
        const auto button = [](QWidget *root, const QString &text) -> QAbstractButton * {
            for (QAbstractButton *candidate : root->findChildren<QAbstractButton *>()) {
                if (candidate->text() == text && candidate->isVisible()) {
                    return candidate;
                }
            }
            return nullptr;
        };
        QAbstractButton *review = button(risks, QStringLiteral("Review"));
        QVERIFY(review);
        review->click();
        QAbstractButton *addRisk = nullptr;
        QTRY_VERIFY((addRisk = button(risks, QStringLiteral("Add risk"))));
        addRisk->click();
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = m_app->findChild<QDialog *>(QStringLiteral("cvrRiskDialog"))) && dialog->isVisible());
        // The fields are filled key by key, so the typing handlers and input rules of the fields
        // run, which setText() would pass by in part.
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("cvrRiskDescriptionField")), "Late steel");
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("cvrRiskValue")), "1,500");
        button(dialog, QStringLiteral("Add item"))->click();
        QTRY_VERIFY(risks->findChild<QLabel *>(QStringLiteral("cvrRiskDescription")));
        // A risk lowers the margin, so its value of "1,500" is shown as a negative amount with two
        // decimals: "-£1,500.00".
        QCOMPARE(risks->findChild<QLabel *>(QStringLiteral("cvrRiskImpact"))->text(), QStringLiteral("-£1,500.00"));

        auto *costs = m_app->findChild<QWidget *>(QStringLiteral("cvrCostSummary"));
        QVERIFY(costs && costs->isVisible());
        button(costs, QStringLiteral("Review"))->click();
        // The tiles come into being when the panel is opened by "Review", so they are counted with
        // a wait. No other visibility test is needed, as the search is limited to this panel.
        QTRY_COMPARE(costs->findChildren<QWidget *>(QStringLiteral("cvrCostTile")).size(), 6);
        QCOMPARE(missingPartShown(m_app.get()), QString());
    }

    // The workspace's two "Labour Model" cards open the operations and the commercial view of the
    // project's model, which a company administrator may edit once it is loaded.
    void theLabourModelOpensFromEachWorkspaceCard_data() {
        // The card column is the position among the two cards of the same name: 0 opens the
        // operations view, 1 the commercial one. The route is added to the workspace's address,
        // and the body is the object name of the view expected there.
        QTest::addColumn<int>("card");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("body");
        QTest::newRow("operations") << 0 << QStringLiteral("/labour-model") << QStringLiteral("labourOperationsBody");
        QTest::newRow("commercial") << 1 << QStringLiteral("/labour-model/commercial")
                                    << QStringLiteral("labourCommercialBody");
    }
    void theLabourModelOpensFromEachWorkspaceCard() {
        QFETCH(int, card);
        QFETCH(QString, route);
        QFETCH(QString, body);
        if (!TestBackend::running()) {
            QSKIP("no test backend");
        }
        if (!m_app) {
            openAsCompanyAdministrator();
        }
        QVERIFY(m_app);
        const QString workspace = QStringLiteral("/projects/") + m_projectId;
        m_app->router()->go(workspace);
        QList<QWidget *> cards;
        // Refills the list at each attempt and is satisfied only with two cards. Picking by
        // position would go wrong if just one of them were on show yet.
        const auto labourCards = [this, &cards] {
            cards.clear();
            for (QWidget *candidate : m_app->findChildren<QWidget *>(QStringLiteral("moduleCard"))) {
                if (candidate->accessibleName() == QLatin1String("Labour Model") && candidate->isVisible()) {
                    cards << candidate;
                }
            }
            return cards.size() == 2;
        };
        QTRY_VERIFY_WITH_TIMEOUT(labourCards(), 10000);
        QTest::mouseClick(cards.at(card), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_app->router()->currentLocation(), workspace + route, 10000);
        QWidget *shown = nullptr;
        // The body is disabled until the model can be edited, so its being enabled shows both that
        // the model has been loaded and that this user may change it.
        QTRY_VERIFY_WITH_TIMEOUT(
            (shown = m_app->findChild<QWidget *>(body)) && shown->isVisible() && shown->isEnabled(), 15000);
        auto *page = shownLabourModelPage(*m_app);
        QVERIFY(page && page->saveButton());
        // Opening the model must not count as an edit: the button would read "Save" if there were
        // changes waiting to be written.
        QCOMPARE(page->saveButton()->text(), QStringLiteral("Saved"));
        QCOMPARE(missingPartShown(m_app.get()), QString());
    }

    // The commercial card opens the commercial weekly plan of a dated project: a week cell opens
    // the week editor, "Add in-house labour type" the labour type dialog, and "Edit budget rates"
    // the budget rates dialog, whose save is stored in the statement's costing.
    void theCommercialLabourPlanIsWorkedFromTheCard() {
        if (!TestBackend::running()) {
            QSKIP("no test backend");
        }
        if (!m_app) {
            openAsCompanyAdministrator();
        }
        QVERIFY(m_app);
        const std::shared_ptr<ProjectsRepository> projects = m_app->container().read(projectsRepositoryProvider);
        const std::optional<Workspace> active = async::waitForTask(m_app->container().future(activeWorkspaceProvider));
        QVERIFY(projects && active);
        ProjectDraft draft;
        draft.requestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        draft.values.workspaceId = active->id;
        draft.values.projectName = QStringLiteral("Labour Lane");
        draft.values.status = ProjectStatus::active;
        // The dates span four weeks around today, from 7 days ago to 21 days ahead. The plan draws
        // its week columns from the project's dates, and an undated project would not do for this
        // case.
        draft.values.projectStartDate = QDate::currentDate().addDays(-7);
        draft.values.proposedHandoverDate = QDate::currentDate().addDays(21);
        const QString projectId = async::waitForTask(projects->createProject(draft)).id;
        QVERIFY(!projectId.isEmpty());

        m_app->router()->go(QStringLiteral("/projects/") + projectId);
        QWidget *card = nullptr;
        const auto commercialCard = [this, &card] {
            QList<QWidget *> cards;
            for (QWidget *candidate : m_app->findChildren<QWidget *>(QStringLiteral("moduleCard"))) {
                if (candidate->accessibleName() == QLatin1String("Labour Model") && candidate->isVisible()) {
                    cards << candidate;
                }
            }
            // The commercial card is the second of the two. With fewer than two on show the
            // pointer stays null, so the wait goes on and no card is taken by mistake.
            card = cards.size() == 2 ? cards.at(1) : nullptr;
            return card != nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(commercialCard(), 10000);
        QTest::mouseClick(card, Qt::LeftButton);
        labour::ProjectLabourModelPage *page = nullptr;
        // The commercial view can be used once the session is editable and the view enabled.
        // Pressing a cell earlier would open nothing.
        QTRY_VERIFY_WITH_TIMEOUT((page = shownLabourModelPage(*m_app)) && page->commercialView() &&
                                     page->session()->isEditable() && page->commercialView()->isEnabled(),
                                 15000);
        labour::CommercialLabourPlanGrid *grid = page->commercialView()->plan()->grid();
        // A project whose labour model has never been saved starts with three roles. The rates
        // below are set on the role at index 1, so that one has to exist.
        QCOMPARE(grid->roleCount(), 3);
        QVERIFY(!grid->weeks().isEmpty());
        // Returns the dialog only while it is on show, so the same lambda serves to wait for its
        // opening and, negated, for its closing.
        const auto dialogShown = [this](const char *name) {
            auto *dialog = m_app->findChild<QDialog *>(QLatin1String(name));
            return dialog && dialog->isVisible() ? dialog : nullptr;
        };
        QDialog *dialog = nullptr;

        const QString cell = grid->cellIds().value(1);
        // The plan's cells are drawn by the grid and are no widgets of their own. The press
        // therefore goes to the viewport, at the place the grid gives for the cell.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->cellCentre(cell));
        QTRY_VERIFY((dialog = dialogShown("labourWeekDialog")));
        dialog->reject();
        QTRY_VERIFY(!dialogShown("labourWeekDialog"));

        QTest::mouseClick(page->commercialView()->plan()->addButton(), Qt::LeftButton);
        QTRY_VERIFY((dialog = dialogShown("labourTypeDialog")));
        dialog->reject();
        QTRY_VERIFY(!dialogShown("labourTypeDialog"));

        // The role names stand in a column that does not scroll with the weeks and has its own
        // widget, so this press goes there and not to the viewport.
        QTest::mouseClick(grid->frozenColumn(), Qt::LeftButton, {}, grid->ratesControl(1));
        QTRY_VERIFY((dialog = dialogShown("labourBudgetRatesDialog")));
        dialog->findChild<QLineEdit *>(QStringLiteral("labourRatesCost"))->setText(QStringLiteral("28"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("labourRatesSave")), Qt::LeftButton);
        // Costings are kept per statement, so the rate is read under the id of the statement that
        // is selected on the page.
        const QString statement = page->session()->selectedStatementId();
        QTRY_COMPARE(page->session()->model().roles.at(1).costing(statement).hourlyRate, 28.0);
        // The day rate follows from the hourly one: £28.00 an hour over a day of 8 hours is
        // £224.00. The line is compared whole, with both figures.
        QCOMPARE(grid->roleLines(1).value(2), QStringLiteral("\u00A3224.00/day \u00B7 \u00A328.00/hour"));
        QTRY_COMPARE_WITH_TIMEOUT(page->saveButton()->text(), QStringLiteral("Saved"), 10000);

        // The two tables' add buttons open their dialogs.
        const auto pressAndClose = [&](const QString &button, const char *name) {
            // Both buttons are found below the commercial view by object name. The lambda ends
            // each time with the dialog closed, so the second call does not meet the first one's
            // window.
            auto *add = page->commercialView()->findChild<QPushButton *>(button);
            QVERIFY(add);
            QTest::mouseClick(add, Qt::LeftButton);
            QTRY_VERIFY((dialog = dialogShown(name)));
            dialog->reject();
            QTRY_VERIFY(!dialogShown(name));
        };
        pressAndClose(QStringLiteral("labourAddActual"), "labourActualDialog");
        pressAndClose(QStringLiteral("labourAddForecast"), "labourForecastDialog");
        QCOMPARE(missingPartShown(m_app.get()), QString());
    }

    // An edit on the page is saved after the pause, and readers of the model see it.
    void aLabourModelEditIsSavedAndReadersSeeIt() {
        if (!TestBackend::running()) {
            QSKIP("no test backend");
        }
        if (!m_app) {
            openAsCompanyAdministrator();
        }
        QVERIFY(m_app);
        m_app->router()->go(QStringLiteral("/projects/") + m_projectId + QStringLiteral("/labour-model"));
        labour::ProjectLabourModelPage *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (page = shownLabourModelPage(*m_app)) && page->session() && page->session()->isEditable(), 15000);
        state::ProviderContainer &container = m_app->container();
        // The subscription stands for another part of the app that has the model open. Its
        // callback does nothing; what matters is that the provider stays in use while the page
        // saves, so the check at the end sees how a live reader is brought up to date.
        state::Subscription readers = container.listen(
            projectLabourModelProvider(m_projectId), [](const auto &) {}, true);
        // The guard closes the subscription on every way out of the case, including a failed
        // check, which returns early.
        const auto closeReaders = qScopeGuard([&readers] { readers.close(); });
        const QString name = QStringLiteral("Groundworker ") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        LabourRolePlan role;
        role.id = newLabourRoleId();
        role.name = name;
        // The role is put into the model directly, which by itself tells nobody. changed() is the
        // call that marks the session as edited and starts the pause before the save.
        page->session()->model().roles.append(role);
        page->session()->changed();
        // Compared at once, without a wait: the button must offer "Save" as soon as the edit is
        // made and turn to "Saved" when the pause and the write are over.
        QCOMPARE(page->saveButton()->text(), QStringLiteral("Save"));
        QTRY_COMPARE_WITH_TIMEOUT(page->saveButton()->text(), QStringLiteral("Saved"), 10000);
        const auto holdsRole = [&container, this, &name] {
            const auto value = container.read(projectLabourModelProvider(m_projectId));
            // While the provider is loading, or after an error, there is no value to look at, and
            // the answer is simply "not yet".
            if (!value.hasValue()) {
                return false;
            }
            for (const LabourRolePlan &stored : value.value().roles) {
                if (stored.name == name) {
                    return true;
                }
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(holdsRole(), 10000);
    }

    // A labour model saved for the project gives the CVR page a labour line for each of its trades.
    void theCvrTakesTheLabourModelsTrades() {
        if (!TestBackend::running()) {
            QSKIP("no test backend");
        }
        if (!m_app) {
            openAsCompanyAdministrator();
        }
        QVERIFY(m_app);
        ProjectLabourModel model = ProjectLabourModel::blank(m_projectId);
        LabourRolePlan scaffolder;
        scaffolder.id = QStringLiteral("r-scaffolder");
        scaffolder.name = QStringLiteral("Scaffolder");
        scaffolder.costings.insert(QStringLiteral("project-statement"), {30, 8, 0});
        // The week begins on Monday 3 May 2027. The costing above and this week give the trade
        // figures of its own, so it is more than an empty name when the CVR reads the model.
        scaffolder.weeks.insert({QDate(2027, 5, 3), 1, {1, 2, 3, 4, 5}});
        model.roles.append(scaffolder);
        const auto storage = m_app->container().read(projectLabourModelStorageProvider);
        // The save reports its parts separately. The commercial part is the one the CVR builds its
        // labour lines from, so that flag is checked.
        QVERIFY(async::waitForTask(storage->saveProjectLabourModel(model)).commercial);

        const QString workspace = QStringLiteral("/projects/") + m_projectId;
        // The workspace is opened first so that the CVR address is entered anew. A CVR page left
        // over from an earlier case could still show the labour lines it read before this model
        // was saved.
        m_app->router()->go(workspace);
        m_app->router()->go(workspace + QStringLiteral("/cvr"));
        // The labour summary lists the trade as a line of its grid.
        const auto shown = [this](const QString &text) {
            // Each step may be missing while the page builds up: the page, its labour panel, the
            // panel's grid model. The pointers fall to null one after the other, and the loop's
            // condition ends it at once when there are no lines.
            auto *page = qobject_cast<cvr::CvrPage *>(m_app->routerView()->currentPage());
            cvr::CvrSectionPanel *labour = page ? page->sectionPanel(QStringLiteral("labour")) : nullptr;
            const cvr::CvrGridModel *lines = labour && labour->isVisible() ? labour->grid()->lines() : nullptr;
            for (int row = 0; lines && row < lines->rowCount(); ++row) {
                if (lines->index(row, cvr::CvrGridModel::description).data().toString() == text) {
                    return true;
                }
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("Scaffolder")), 15000);
        QCOMPARE(missingPartShown(m_app.get()), QString());
    }

    // The project event register opens from the project workspace's card on its potential events,
    // saves a status change to the shared document and leads back to the project; opened from the
    // dashboard's delay breakdown it leads back there.
    void theEventRegisterIsReachedFromTheWorkspaceAndTheDelayBreakdown() {
        if (!TestBackend::running()) {
            QSKIP("no test backend");
        }
        if (!m_app) {
            openAsCompanyAdministrator();
        }
        QVERIFY(m_app);
        const auto delayPage = [this]() -> project_events::ProjectDelayLogPage * {
            QWidget *page = m_app->routerView()->currentPage();
            if (!page) {
                return nullptr;
            }
            if (auto *found = qobject_cast<project_events::ProjectDelayLogPage *>(page)) {
                return found;
            }
            return page->findChild<project_events::ProjectDelayLogPage *>();
        };
        const QString workspace = QStringLiteral("/projects/") + m_projectId;
        m_app->router()->go(workspace);
        QWidget *card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((card = visibleWorkspaceCard(m_app.get(), QStringLiteral("Project Event Register"))),
                                 10000);
        QTest::mouseClick(card, Qt::LeftButton);
        // The page is current before its workspace widget exists, and the tab bar used below
        // belongs to that widget.
        QTRY_VERIFY_WITH_TIMEOUT(delayPage() && delayPage()->workspace(), 10000);
        project_events::ProjectDelayLogPage *page = delayPage();
        QCOMPARE(m_app->router()->currentLocation(), workspace + QStringLiteral("/delay-log"));
        QTRY_VERIFY_WITH_TIMEOUT(!page->pageState()->isLoading(), 15000);
        QCOMPARE(page->workspace()->currentTab(), project_events::DelayTabBar::Tab::potentialEvents);
        // Two different conditions: the first is the user's right to write the shared document,
        // the second whether the document can be changed at present. A new event needs both.
        QVERIFY(page->pageState()->mayWriteDocument());
        QVERIFY(page->pageState()->canChangeDocument());
        QCOMPARE(missingPartShown(m_app.get()), QString());

        // A submission's status, saved to the project's shared document.
        project_events::DelayEotEvent event = page->pageState()->newEventDraft();
        // References are numbered in order within the project's document, so PE-001 also says that
        // no earlier case has added an event to the shared project.
        QCOMPARE(event.reference, QStringLiteral("PE-001"));
        QVERIFY(page->pageState()->addEvent(event));
        // The event is stored before its status is changed, so the status found in the document
        // later comes from the pill and not from the first save.
        async::waitForTask(page->pageState()->saveNow());
        page->workspace()->tabBar()->button(project_events::DelayTabBar::Tab::formalSubmissions)->click();
        project_events::DelayStatusPill *pill = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((pill = page->workspace()->findChild<project_events::DelayStatusPill *>()), 5000);
        pill->choose(QStringLiteral("Submitted"));
        // Loads and reads the shared document at each call. Without events it gives an empty
        // string, which the comparison below treats as not yet stored.
        const auto storedStatus = [&]() -> QString {
            const std::shared_ptr<project_events::DelayEotStateStorage> storage =
                m_app->container().read(project_events::delayEotStateStorageProvider);
            const project_events::DelayEotStateReading stored =
                project_events::readDelayEotState(async::waitForTask(storage->loadDelayEotStateJson(m_projectId)));
            return stored.state.events.isEmpty() ? QString() : stored.state.events.first().status;
        };
        QTRY_COMPARE_WITH_TIMEOUT(storedStatus(), QStringLiteral("Submitted"), 15000);

        // "Log submission" opens the submission dialog; its save puts the submission in front.
        QAbstractButton *logSubmission = page->findChild<QAbstractButton *>(QStringLiteral("delayLogSubmission"));
        QTRY_VERIFY_WITH_TIMEOUT(
            (logSubmission = page->findChild<QAbstractButton *>(QStringLiteral("delayLogSubmission"))) &&
                logSubmission->isVisible() && logSubmission->isEnabled(),
            5000);
        logSubmission->click();
        project_events::EotApplicationDialog *application = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((application = page->findChild<project_events::EotApplicationDialog *>()) &&
                                     application->isVisible(),
                                 10000);
        // The draft is filled through the dialog's own update function and not field by field, so
        // the case does not depend on how the form is laid out.
        application->updateEvent([](project_events::DelayEotEvent &draft) {
            draft.contractType = QStringLiteral("JCT");
            draft.title = QStringLiteral("Client instruction delayed ceiling works");
            draft.letterRecipient = QStringLiteral("Contract Administrator");
        });
        application->saveButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(page->pageState()->document().events.size(), 2, 10000);
        // New events go to the front of the document, so the second submission, PE-002, is first
        // and PE-001 follows. The CSV below is checked for both.
        QCOMPARE(page->pageState()->document().events.first().reference, QStringLiteral("PE-002"));

        // The CSV log and the Project Event Register reach the file the save panel names.
        const std::shared_ptr<QStringList> offers = savedFileOffers();
        // A reference to the shared list: the names of files saved later appear in it, so its size
        // can be polled.
        const QStringList &offered = *offers;
        const QString folder = m_dir.path();
        QAbstractButton *csv = page->findChild<QAbstractButton *>(QStringLiteral("delayExportCsv"));
        QTRY_VERIFY_WITH_TIMEOUT((csv = page->findChild<QAbstractButton *>(QStringLiteral("delayExportCsv"))) &&
                                     csv->isVisible() && csv->isEnabled(),
                                 5000);
        csv->click();
        QTRY_VERIFY_WITH_TIMEOUT(offered.size() == 1, 10000);
        QFile written(folder + QLatin1Char('/') + offered.first());
        QTRY_VERIFY_WITH_TIMEOUT(written.exists(), 5000);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QString csvText = QString::fromUtf8(written.readAll());
        QVERIFY(csvText.startsWith(QStringLiteral("\"Source\",\"Reference\"")));
        // Rows are separated by a carriage return and a line feed. The break is part of the search
        // text, so the values are found at the start of a row and not somewhere inside one.
        QVERIFY(csvText.contains(QStringLiteral("\r\n\"Formal submission\",\"PE-002\"")));
        QVERIFY(csvText.contains(QStringLiteral("\r\n\"Formal submission\",\"PE-001\"")));
        page->registerPdfButton()->click();
        // Two offers are expected, the CSV's and now the PDF's, and last() is the PDF's.
        QTRY_VERIFY_WITH_TIMEOUT(offered.size() == 2, 20000);
        QVERIFY(offered.last().endsWith(QStringLiteral("-project-event-register.pdf")));
        // The button is disabled while the document is being built. It is waited for before the
        // file is opened, so that the PDF has been written by then.
        QTRY_VERIFY_WITH_TIMEOUT(page->registerPdfButton()->isEnabled(), 20000);
        QFile pdf(folder + QLatin1Char('/') + offered.last());
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5) == "%PDF-");

        QAbstractButton *overview = page->findChild<QAbstractButton *>(QStringLiteral("delayLogProjectOverview"));
        QVERIFY(overview && overview->isVisible());
        overview->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_app->router()->currentLocation(), workspace, 10000);

        // The address is taken from the function the dashboard itself uses for this breakdown, so
        // the case follows the dashboard's link and not a copy of it.
        m_app->router()->go(dashboard::featureRoute(m_projectId, dashboard::DashboardFeatureBreakdown::delay));
        QAbstractButton *back = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                project_events::ProjectDelayLogPage *opened = delayPage();
                if (!opened) {
                    return false;
                }
                for (QAbstractButton *button : opened->findChildren<QAbstractButton *>()) {
                    if (button->isVisible() && button->toolTip() == QStringLiteral("Back to delay breakdown")) {
                        back = button;
                        return true;
                    }
                }
                return false;
            }(),
            10000);
        back->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_app->router()->currentLocation(), QStringLiteral("/dashboard?breakdown=delay"),
                                  10000);
    }

    // On a project of its own, the register's supporting information shows a variation's time from
    // the commercial document and the records that may cost time; a user adds one signal as a potential
    // event and dismisses another with the cards' buttons, and neither comes back when the register
    // is opened again.
    void theEventRegisterReviewsSignalsAndLinkedTime() {
        if (!TestBackend::running()) {
            QSKIP("no test backend");
        }
        if (!m_app) {
            openAsCompanyAdministrator();
        }
        QVERIFY(m_app);
        // The case counts the register's signals, rows and events, so it works on a project of its
        // own; records of other cases on the shared project would change each of these numbers.
        const std::shared_ptr<ProjectsRepository> projects = m_app->container().read(projectsRepositoryProvider);
        QVERIFY(projects);
        const std::optional<Workspace> active = async::waitForTask(m_app->container().future(activeWorkspaceProvider));
        QVERIFY(active);
        ProjectDraft draft;
        draft.requestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        draft.values.workspaceId = active->id;
        draft.values.projectName = QStringLiteral("Signal Yard");
        draft.values.status = ProjectStatus::active;
        const QString projectId = async::waitForTask(projects->createProject(draft)).id;
        QVERIFY(!projectId.isEmpty());

        const std::shared_ptr<CommercialStatementStorage> commercial =
            m_app->container().read(commercialStatementStorageProvider);
        QVERIFY(commercial);
        // One variation gives the expected figures: the addition of 1,250.50 less the omission of
        // 250 is the movement of 1,000.50, and "1 week" on an approved variation is counted as 5
        // agreed days. The amounts come once as text and once as a number, so both forms are read.
        async::waitForTask(commercial->saveCommercialStatementJson(
            projectId, QStringLiteral(R"({"variations":[{"item":"7","description":"Additional steel to level 2",)"
                                      R"("eot_requested_days":"1 week","client_status":"Approved","add":"1,250.50",)"
                                      R"("omit":250}],"provisional_sums":[]})")));
        const std::shared_ptr<ProjectActionItemsRepository> records =
            m_app->container().read(projectActionItemsRepositoryProvider);
        QVERIFY(records);
        // Writes a record that may have cost time: it is open and claims 3 days, which is what the
        // added event must take over below. The suffix and the clock value together make the id.
        const auto timeBearing = [&](const QString &suffix, const QString &category, const QString &title) {
            ProjectActionItem record;
            record.id = QStringLiteral("signal-") + suffix + QString::number(Instant::now().utcMicroseconds());
            record.projectId = projectId;
            record.category = category;
            record.title = title;
            record.status = QStringLiteral("Open");
            record.delayDaysClaimed = 3;
            async::waitForTask(records->create(record));
        };
        const QString steel = QStringLiteral("Steel connection details outstanding");
        const QString scaffold = QStringLiteral("Scaffold access blocked by neighbour");
        timeBearing(QStringLiteral("rfi-"), QStringLiteral("RFI"), steel);
        timeBearing(QStringLiteral("action-"), QStringLiteral("Action"), scaffold);

        const auto delayPage = [this]() -> project_events::ProjectDelayLogPage * {
            QWidget *page = m_app->routerView()->currentPage();
            if (!page) {
                return nullptr;
            }
            if (auto *found = qobject_cast<project_events::ProjectDelayLogPage *>(page)) {
                return found;
            }
            return page->findChild<project_events::ProjectDelayLogPage *>();
        };
        const QString workspace = QStringLiteral("/projects/") + projectId;
        // From the project's card to the register's supporting information, as a user goes.
        const auto openSupportingInformation = [&]() -> project_events::ProjectDelayLogPage * {
            m_app->router()->go(workspace);
            QWidget *card = nullptr;
            // qWaitFor() is used here because the QTRY macros return from the function without a
            // value, which a lambda returning a pointer does not allow. On a timeout the lambda
            // returns null, and the caller checks that.
            if (!QTest::qWaitFor(
                    [&] {
                        return (card = visibleWorkspaceCard(m_app.get(), QStringLiteral("Project Event Register")));
                    },
                    10000)) {
                return nullptr;
            }
            QTest::mouseClick(card, Qt::LeftButton);
            project_events::ProjectDelayLogPage *page = nullptr;
            if (!QTest::qWaitFor(
                    [&] {
                        page = delayPage();
                        return page && page->workspace() && !page->pageState()->isLoading();
                    },
                    15000)) {
                return nullptr;
            }
            page->workspace()->tabBar()->button(project_events::DelayTabBar::Tab::formalSubmissions)->click();
            QAbstractButton *toggle = nullptr;
            if (!QTest::qWaitFor(
                    [&] {
                        toggle = page->findChild<QAbstractButton *>(QStringLiteral("delaySupportingToggle"));
                        return toggle && toggle->isVisible();
                    },
                    5000)) {
                return nullptr;
            }
            toggle->click();
            return page;
        };
        // Signals are found by title among the visible cards, so null means that the signal is no
        // longer offered, whether its card was deleted or only hidden.
        const auto cardOf = [this](const QString &title) -> QWidget * {
            for (QWidget *card : m_app->findChildren<QWidget *>(QStringLiteral("delaySignalCard"))) {
                if (card->accessibleName() == title && card->isVisible()) {
                    return card;
                }
            }
            return nullptr;
        };
        // The pills state their label and value in the accessible name, as in "Review: 2". The
        // label is matched together with the colon, so a label that merely begins in the same way
        // is not taken.
        const auto shownPill = [this](const QString &label) -> QString {
            for (QWidget *pill : m_app->findChildren<QWidget *>(QStringLiteral("delayMiniPill"))) {
                if (pill->isVisible() && pill->accessibleName().startsWith(label + QStringLiteral(": "))) {
                    return pill->accessibleName();
                }
            }
            return {};
        };

        project_events::ProjectDelayLogPage *page = openSupportingInformation();
        QVERIFY(page);
        QCOMPARE(m_app->router()->currentLocation(), workspace + QStringLiteral("/delay-log"));
        QTRY_VERIFY_WITH_TIMEOUT(cardOf(steel) && cardOf(scaffold), 10000);
        QCOMPARE(shownPill(QStringLiteral("Review")), QStringLiteral("Review: 2"));
        QCOMPARE(shownPill(QStringLiteral("Linked rows")), QStringLiteral("Linked rows: 1"));
        QCOMPARE(shownPill(QStringLiteral("Movement")), QStringLiteral("Movement: GBP 1,000.50"));
        QCOMPARE(shownPill(QStringLiteral("Agreed")), QStringLiteral("Agreed: 5d"));
        QCOMPARE(missingPartShown(m_app.get()), QString());

        cardOf(steel)->findChild<QAbstractButton *>(QStringLiteral("addSignal"))->click();
        // Adding the signal takes its card away, and the second card has to stay. The count in the
        // "Review" pill therefore goes from 2 to 1.
        QTRY_VERIFY_WITH_TIMEOUT(!cardOf(steel), 5000);
        QCOMPARE(page->pageState()->document().events.size(), 1);
        const project_events::DelayEotEvent added = page->pageState()->document().events.first();
        QCOMPARE(added.reference, QStringLiteral("PE-001"));
        QCOMPARE(added.title, steel);
        QCOMPARE(added.status, QStringLiteral("Draft"));
        // The 3 days come from the record's claim, as the title does from its title; the evidence
        // text names the kind of source it was taken from.
        QCOMPARE(added.daysClaimed, 3);
        QVERIFY(added.evidenceSummary.startsWith(QStringLiteral("Source Actions / RFIs: ")));
        QVERIFY(cardOf(scaffold));
        QCOMPARE(shownPill(QStringLiteral("Review")), QStringLiteral("Review: 1"));
        cardOf(scaffold)->findChild<QAbstractButton *>(QStringLiteral("dismissSignal"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!cardOf(scaffold), 5000);

        // The autosave keeps both in the project's shared document.
        const auto stored = [&]() -> project_events::DelayEotState {
            const std::shared_ptr<project_events::DelayEotStateStorage> storage =
                m_app->container().read(project_events::delayEotStateStorageProvider);
            return project_events::readDelayEotState(async::waitForTask(storage->loadDelayEotStateJson(projectId)))
                .state;
        };
        // Both changes are waited for together, since one autosave may carry the event and a later
        // one the dismissal.
        QTRY_VERIFY_WITH_TIMEOUT(stored().dismissedSignalKeys.size() == 1 && stored().events.size() == 1, 15000);
        QCOMPARE(stored().events.first().title, steel);
        // A dismissed signal is remembered by a key that ends in a bar and the title in lower
        // case. The comparison uses the same form, so a key that kept the capitals would fail.
        QVERIFY(stored().dismissedSignalKeys.first().endsWith(QStringLiteral("|") + scaffold.toLower()));

        // Opened again, the register offers neither.
        m_app->router()->go(QStringLiteral("/dashboard"));
        // The route goes to the dashboard first, and the register is then opened as before. Its
        // page has to rebuild the signals from the stored records, which are still open, so only
        // the document keeps the two away.
        page = openSupportingInformation();
        QVERIFY(page);
        QTRY_COMPARE_WITH_TIMEOUT(shownPill(QStringLiteral("Review")), QStringLiteral("Review: 0"), 10000);
        QVERIFY(!cardOf(steel) && !cardOf(scaffold));
        QCOMPARE(page->pageState()->document().events.size(), 1);
    }

    // The company master programme opens from the dashboard's link and from the sidebar of a project's
    // site notes, and a project's line leads on to its programme.
    void theMasterProgrammeIsReachedFromTheDashboardAndTheSidebar() {
        if (!TestBackend::running()) {
            QSKIP("no test backend");
        }
        if (!m_app) {
            openAsCompanyAdministrator();
        }
        QVERIFY(m_app);
        // Matches the exact caption of any visible button, whichever kind of button the header or
        // the sidebar uses for the entry.
        const auto shownEntry = [this](const QString &name) -> QAbstractButton * {
            for (QAbstractButton *button : m_app->findChildren<QAbstractButton *>()) {
                if (button->isVisible() && button->text() == name) {
                    return button;
                }
            }
            return nullptr;
        };
        const auto masterProgramme = [this]() -> master_programme::MasterProgrammePage * {
            QWidget *page = m_app->routerView()->currentPage();
            auto *shown = qobject_cast<master_programme::MasterProgrammePage *>(page);
            return shown ? shown : (page ? page->findChild<master_programme::MasterProgrammePage *>() : nullptr);
        };
        m_app->router()->go(QStringLiteral("/dashboard"));
        // The dashboard's links stand in its header, or fold into its "more" menu where it is narrow.
        QAbstractButton *link = nullptr;
        QToolButton *more = nullptr;
        // One of the two forms has to be on show: the link itself, or the menu button that holds
        // it when there is too little room. The link is tried first, and the branch below follows
        // what was found.
        QTRY_VERIFY_WITH_TIMEOUT(
            (link = shownEntry(QStringLiteral("Master Programme"))) ||
                ((more = m_app->findChild<QToolButton *>(QStringLiteral("dashboardMoreLinks"))) && more->isVisible()),
            10000);
        if (link) {
            QTest::mouseClick(link, Qt::LeftButton);
        } else {
            QMenu *menu = more->menu();
            QVERIFY(menu);
            // Calling the signal by name emits it, as opening the menu would. A menu that is
            // filled when it is about to show then has its entries, without a popup taking over
            // the input.
            QMetaObject::invokeMethod(menu, "aboutToShow");
            QAction *entry = nullptr;
            for (QAction *action : menu->actions()) {
                entry = action->text() == QStringLiteral("Master Programme") ? action : entry;
            }
            QVERIFY(entry);
            entry->trigger();
        }
        QTRY_VERIFY_WITH_TIMEOUT(masterProgramme(), 10000);
        QCOMPARE(m_app->router()->currentLocation(), QStringLiteral("/master-programme"));

        m_app->router()->go(QStringLiteral("/projects/") + m_projectId + QStringLiteral("/actions"));
        // The master programme of the step before has to be gone first. Its own page could
        // otherwise satisfy the next check before the sidebar's entry had been used.
        QTRY_VERIFY_WITH_TIMEOUT(!masterProgramme() && (link = shownEntry(QStringLiteral("Master Programme"))), 10000);
        QTest::mouseClick(link, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(masterProgramme(), 10000);
        master_programme::MasterProgrammePage *page = masterProgramme();
        // The table draws its lines itself; lineRect() is empty until the project's line is there.
        // The height of the click is taken from the line, and the 200 pixels from the left put it
        // inside the row.
        QTRY_VERIFY_WITH_TIMEOUT(!page->lineRect(m_projectId).isEmpty(), 10000);
        const QRect line = page->lineRect(m_projectId);
        QTest::mouseClick(page->table()->viewport(), Qt::LeftButton, {}, QPoint(200, line.center().y()));
        QTRY_COMPARE_WITH_TIMEOUT(m_app->router()->currentLocation(),
                                  QStringLiteral("/projects/") + m_projectId + QStringLiteral("/programme"), 10000);
    }

    // The delivery-team chips of a line open their editors; a quantity surveyor chosen there is
    // written through the team procedure and reported.
    void theDeliveryTeamChipsOpenTheirEditors() {
        if (!TestBackend::running()) {
            QSKIP("no test backend");
        }
        if (!m_app) {
            openAsCompanyAdministrator();
        }
        QVERIFY(m_app);
        m_app->router()->go(QStringLiteral("/master-programme"));
        master_programme::MasterProgrammePage *page = nullptr;
        // Besides the line itself the user's right to edit is waited for, because the chips open
        // editors for editors only.
        QTRY_VERIFY_WITH_TIMEOUT(
            (page = qobject_cast<master_programme::MasterProgrammePage *>(m_app->routerView()->currentPage())) &&
                !page->lineRect(m_projectId).isEmpty() && page->isEditor(),
            10000);
        // The chips are drawn by the table, not built as widgets, so their place is asked for and
        // clicked on the viewport. An empty rectangle means that the chip is not drawn.
        const auto pressChip = [&](master_programme::MasterProgrammeTarget chip) {
            const QRect rect =
                page->table()->targetRect(m_projectId, master_programme::MasterProgrammeColumn::deliveryTeam, chip);
            QVERIFY(!rect.isEmpty());
            QTest::mouseClick(page->table()->viewport(), Qt::LeftButton, {}, rect.center());
        };
        pressChip(master_programme::MasterProgrammeTarget::accountManager);
        master_programme::AllocatedManagerEditorDialog *manager = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((manager = page->findChild<master_programme::AllocatedManagerEditorDialog *>()),
                                 10000);
        manager->reject();
        // Each dialog must have left the widget tree before the next chip is pressed, since the
        // editors are looked for as children of the page.
        QTRY_VERIFY(!page->findChild<master_programme::AllocatedManagerEditorDialog *>());

        pressChip(master_programme::MasterProgrammeTarget::siteManager);
        master_programme::SiteManagerCoverDialog *cover = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((cover = page->findChild<master_programme::SiteManagerCoverDialog *>()), 10000);
        cover->addButton()->click();
        QTRY_VERIFY(cover->findChild<master_programme::SiteManagerCoverPeriodDialog *>());
        // The period dialog was opened from the cover dialog and is dismissed first; the outer one
        // follows.
        cover->findChild<master_programme::SiteManagerCoverPeriodDialog *>()->reject();
        cover->reject();
        QTRY_VERIFY(!page->findChild<master_programme::SiteManagerCoverDialog *>());

        pressChip(master_programme::MasterProgrammeTarget::quantitySurveyor);
        master_programme::StaffEditorDialog *staff = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((staff = page->findChild<master_programme::StaffEditorDialog *>()), 10000);
        QCOMPARE(staff->windowTitle(), QStringLiteral("Change Quantity Surveyor"));
        // The first entry is "TBC", the choice for a post that is not filled yet. It exists in a
        // company without further staff, so the case needs no second member.
        staff->choose(0);
        QCOMPARE(staff->selected()->name, QStringLiteral("TBC"));
        staff->saveButton()->click();
        const auto message = [page] {
            const TransientMessage *shown = TransientMessage::current(page);
            return shown ? shown->text() : QString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(message(),
                                  QStringLiteral("TBC is now the Quantity Surveyor for Composition Court. Project "
                                                 "details and future PDFs will use this allocation."),
                                  10000);
        // The line reads the project again and shows its new quantity surveyor.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // The page is fetched again at each attempt and may be null in between. It is
                // stored in the outer variable, so the lines read below are those of the page on
                // show.
                page = qobject_cast<master_programme::MasterProgrammePage *>(m_app->routerView()->currentPage());
                if (!page) {
                    return false;
                }
                for (const master_programme::MasterProgrammeLine &line : page->table()->lines()->lines()) {
                    if (line.row.project.id == m_projectId) {
                        return line.row.project.quantitySurveyorName == std::optional<QString>(QStringLiteral("TBC"));
                    }
                }
                return false;
            }(),
            10000);
    }

    // The purchase-order pill records an LOI: its statement in the commercial document and its
    // value on the project.
    void thePurchaseOrderPillRecordsAnLoi() {
        if (!TestBackend::running()) {
            QSKIP("no test backend");
        }
        if (!m_app) {
            openAsCompanyAdministrator();
        }
        QVERIFY(m_app);
        // The repository is made over the app's own accounts backend, so the project is created
        // and read back with the signed-in administrator's rights.
        const auto projects = std::make_shared<ProjectsRepository>(m_app->container().read(accountsBackendProvider));
        const std::optional<Workspace> workspace =
            async::waitForTask(m_app->container().future(activeWorkspaceProvider));
        QVERIFY(workspace);
        ProjectDraft draft;
        draft.requestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        draft.values.workspaceId = workspace->id;
        draft.values.projectName = QStringLiteral("Authorisation Yard");
        draft.values.status = ProjectStatus::active;
        QString projectId;
        // waitForTask() passes on an exception thrown in the task, and one that left the test
        // function would end the program. It is caught and turned into a failure with the
        // backend's own text.
        try {
            projectId = async::waitForTask(projects->createProject(draft)).id;
        } catch (const std::exception &error) {
            QFAIL(error.what());
        }
        // The new project was written past the app. The master programme keeps what it read
        // before, so its provider is invalidated, or the page would show no line for the project.
        m_app->container().invalidate(companyMasterProgrammeProvider);
        m_app->router()->go(QStringLiteral("/master-programme"));
        master_programme::MasterProgrammePage *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (page = qobject_cast<master_programme::MasterProgrammePage *>(m_app->routerView()->currentPage())) &&
                !page->lineRect(projectId).isEmpty() && page->isEditor(),
            10000);
        // The pill's place is asked for by column and target, since the table draws it. The wait
        // above has made sure that the project's line exists and that the user may edit.
        const QRect pill = page->table()->targetRect(projectId, master_programme::MasterProgrammeColumn::purchaseOrder,
                                                     master_programme::MasterProgrammeTarget::purchaseOrder);
        QTest::mouseClick(page->table()->viewport(), Qt::LeftButton, {}, pill.center());
        QDialog *status = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((status = page->findChild<QDialog *>(QStringLiteral("purchaseOrderStatusDialog"))),
                                 10000);
        // The status is chosen by its written caption. The other buttons of the dialog are passed
        // over.
        for (QPushButton *entry : status->findChildren<QPushButton *>()) {
            if (writtenText(entry) == QStringLiteral("LOI Received")) {
                entry->click();
            }
        }
        master_programme::AuthorisationValueDialog *value = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((value = page->findChild<master_programme::AuthorisationValueDialog *>()), 10000);
        value->jobNumberField()->setText(QStringLiteral("3523"));
        // The value is typed with a thousands separator, and 12500 is expected on the project
        // below.
        value->valueField()->setText(QStringLiteral("12,500"));
        value->saveButton()->click();
        const auto message = [page] {
            const TransientMessage *shown = TransientMessage::current(page);
            return shown ? shown->text() : QString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(message(),
                                  QStringLiteral("Authorisation Yard is now LOI Received. Project status will move to "
                                                 "Active on its start-on-site date."),
                                  15000);
        Project stored;
        try {
            stored = async::waitForTask(projects->getProject(projectId));
        } catch (const std::exception &error) {
            QFAIL(error.what());
        }
        // The project is read from the backend again, not from the table: its reference has to
        // carry the status' name and its letter value the amount that was typed.
        QCOMPARE(stored.purchaseOrderReference, std::optional<QString>(QStringLiteral("LOI Received")));
        QCOMPARE(stored.letterOfIntentValue, std::optional<double>(12500));
        // Recording the LOI touches two stores, the project and its commercial document. The
        // second is checked as raw text for the entry "loi-works"; the document is printed in full
        // if it is missing.
        const std::optional<QString> document = async::waitForTask(
            m_app->container().read(commercialStatementStorageProvider)->loadCommercialStatementJson(projectId));
        QVERIFY(document);
        QVERIFY2(document->contains(QStringLiteral("loi-works")), qPrintable(*document));
    }

    // The dashboard's portfolio summary leads to the review, which loads the company's figures for
    // its administrator and leads back.
    void thePortfolioReviewIsReachedFromTheDashboard() {
        if (!TestBackend::running()) {
            QSKIP("no test backend");
        }
        if (!m_app) {
            openAsCompanyAdministrator();
        }
        QVERIFY(m_app);
        const auto review = [this]() -> reports::PortfolioPerformancePage * {
            QWidget *page = m_app->routerView()->currentPage();
            auto *shown = qobject_cast<reports::PortfolioPerformancePage *>(page);
            return shown ? shown : (page ? page->findChild<reports::PortfolioPerformancePage *>() : nullptr);
        };
        m_app->router()->go(QStringLiteral("/dashboard"));
        QAbstractButton *open = nullptr;
        // The link stands in a part of the dashboard that appears when its figures are there, so
        // it gets a longer wait than a plain button of the header.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (QAbstractButton *button : m_app->findChildren<QAbstractButton *>()) {
                    if (button->isVisible() && writtenText(button) == QStringLiteral("Open Portfolio Performance")) {
                        open = button;
                    }
                }
                return open != nullptr;
            }(),
            15000);
        QTest::mouseClick(open, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(review(), 10000);
        QCOMPARE(m_app->router()->currentLocation(), QStringLiteral("/portfolio-performance"));
        reports::PortfolioPerformancePage *page = review();
        // The body changes to "review" when the company's figures have been loaded and this user
        // may see them; the button to generate the report is expected to be usable only then.
        QTRY_COMPARE_WITH_TIMEOUT(page->shownBody(), QStringLiteral("review"), 15000);
        QVERIFY(page->generateButton()->isEnabled());
        QTest::mouseClick(page->dashboardButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_app->router()->currentLocation(), QStringLiteral("/dashboard"), 10000);
    }

    // The check itself: an address the app does not know shows the not-found page, whose text is
    // one the route check refuses.
    void anUnknownAddressIsCaught() {
        if (!TestBackend::running()) {
            QSKIP("no test backend");
        }
        if (!m_app) {
            openAsCompanyAdministrator();
        }
        QVERIFY(m_app);
        m_app->router()->go(QStringLiteral("/no-such-screen"));
        // The check is turned round: here a text from missingPartTexts has to appear. If the
        // wording of the not-found page changed, the route case above could no longer notice a
        // missing page, and this case is what reports it.
        QTRY_VERIFY_WITH_TIMEOUT(!missingPartShown(m_app.get()).isEmpty(), 10000);
    }

    // The site app opens on the project a handed-over address names, with the project's hub.
    void aHandedAddressOpensTheSiteAppOnItsProject() {
        if (!TestBackend::running()) {
            QSKIP("no test backend");
        }
        if (!m_app) {
            openAsCompanyAdministrator();
        }
        QVERIFY(m_app);
        // Starts from the dashboard, so that the site app is opened by the address and is not
        // still there from an earlier case.
        m_app->router()->go(QStringLiteral("/dashboard"));
        async::waitForTask(m_app->openLaunchAddress(QStringLiteral("pellorin://open/mobile/projects/") + m_projectId));
        QTRY_COMPARE(m_app->router()->currentLocation(), QStringLiteral("/mobile/projects/") + m_projectId);
        site::MobileSiteAppPage *site = nullptr;
        QTRY_VERIFY((site = qobject_cast<site::MobileSiteAppPage *>(m_app->routerView()->currentPage())));
        // The view turns to the projects after the page has opened. The project and the hub screen
        // are compared only once it has.
        QTRY_COMPARE_WITH_TIMEOUT(site->view(), site::MobileSiteAppPage::View::projects, 10000);
        QCOMPARE(site->selectedProjectId(), std::optional<QString>(m_projectId));
        QCOMPARE(site->currentScreen(), site::SiteScreen::projectHub);
    }

    // With no field focused, the undo key steps back the planner's last change.
    void undoKeyStepsBackThePlanner() {
        if (!TestBackend::running()) {
            QSKIP("no test backend");
        }
        if (!m_app) {
            openAsCompanyAdministrator();
        }
        QVERIFY(m_app);
        // A project without a programme starts a blank one in the builder.
        m_app->router()->go(QStringLiteral("/projects/") + m_projectId +
                            QStringLiteral("/programme/builder?mode=blank"));
        planner::ProgrammePlannerPage *planner = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((planner = m_app->routerView()->findChild<planner::ProgrammePlannerPage *>()), 15000);
        // The planner shows a panel while it loads. Adding a task before that has gone could act
        // on a programme that is about to be replaced.
        QTRY_VERIFY_WITH_TIMEOUT(!planner->isShowingLoadingPanel(), 15000);
        // The count is taken as it stands, whatever a blank programme starts with, and the checks
        // look at the difference of one.
        const qsizetype before = planner->visibleItems().size();
        planner->addTask();
        QCOMPARE(planner->visibleItems().size(), before + 1);
        // Key presses reach a shortcut only in an active window, so the window is activated and
        // that is waited for before the undo key is sent.
        m_app->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_app.get()));
        // A text field with the focus would use the undo key for its own typing. Adding a task may
        // have put the focus into one, so it is taken away first.
        if (QWidget *focused = QApplication::focusWidget()) {
            focused->clearFocus();
        }
        // The platform's own undo keys are used, and they go to the window and not to the planner,
        // as a press with nothing focused would.
        QTest::keySequence(m_app->window(), QKeySequence::Undo);
        QTRY_COMPARE(planner->visibleItems().size(), before);
    }

    // A member who is no platform administrator opens the private admin area: it says so and leads
    // back to the dashboard.
    void theRestrictedAdminAreaLeadsBack() {
        if (!TestBackend::running()) {
            QSKIP("no test backend");
        }
        if (!m_app) {
            openAsCompanyAdministrator();
        }
        QVERIFY(m_app);
        m_app->router()->go(QStringLiteral("/admin"));
        QAbstractButton *back = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((back = m_app->findChild<QAbstractButton *>(QStringLiteral("adminAccessBack"))) &&
                                     back->isVisible(),
                                 10000);
        // The notice has to be on show together with the button. A page that offered the way back
        // without saying why the area is closed would not pass.
        QVERIFY(shownTexts(m_app.get()).contains(QStringLiteral("Access restricted")));
        back->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_app->router()->currentLocation(), QStringLiteral("/dashboard"), 10000);
    }

    // An account made a platform administrator with the local backend's command (refused before the
    // account exists) signs in on the owner portal; the command's --revoke withdraws the right. The
    // shared app goes with it.
    void aPlatformAdministratorMadeOnTheLocalBackendOpensTheOwnerPortal() {
        if (!TestBackend::running()) {
            QSKIP("no test backend");
        }
        // The shared app has to go first: this case signs another account in on the process's
        // client, and an app still open would go on under an account that is no longer its own.
        m_app.reset();
        // Afterwards the next case signs in a company administrator of its own.
        const auto done = qScopeGuard([this] {
            m_app.reset();
            if (backend::BackendClient::hasInstance()) {
                pellorin::testing::endProcessClient();
            }
        });
        const QString email = uniqueEmail("platform.admin");
        // Runs the local backend's command on the test's data folder for this account. The result
        // pairs the exit code with what the command printed, standard output before standard
        // error, without blanks at the ends. Extra arguments such as --revoke come after the
        // address.
        const auto platformAdmin = [&email](QStringList more) {
            QProcess command;
            command.start(qEnvironmentVariable("PELLORIN_LOCALBASE_PROGRAM"),
                          QStringList{"platform-admin", "--data", TestBackend::dataDir(), email} + more);
            command.waitForFinished(60000);
            return std::pair{
                command.exitCode(),
                QString::fromUtf8(command.readAllStandardOutput() + command.readAllStandardError()).trimmed()};
        };
        // The account is created only afterwards, so the command must refuse here with the exit
        // code 1. A command that accepted unknown addresses would not be noticed by the grant
        // below.
        QCOMPARE(platformAdmin({}).first, 1); // no such account yet
        pellorin::testing::BackendHttp http;
        const QString userId = http.signUp(email, {{"full_name", "Pia Platform"}}).second;
        QVERIFY(!userId.isEmpty());
        const auto granted = platformAdmin({});
        QCOMPARE(granted.first, 0);
        QCOMPARE(granted.second, email + QStringLiteral(" is now a platform administrator: the owner portal (/admin) "
                                                        "opens at the next sign-in."));

        // A client made by an earlier case is used again; a second one is not created beside it.
        // When this case runs alone there is none yet, and one is made.
        backend::BackendClient *client = backend::BackendClient::hasInstance() ? &backend::BackendClient::instance()
                                                                               : pellorin::testing::liveProcessClient();
        AuthRepository auth(std::make_shared<ClientAccountsBackend>(*client),
                            {"http://localhost:3000/terms", QString(64, 'a'), "http://localhost:3000/privacy"},
                            "http://localhost:3000");
        // The sign-in comes after the right has been granted, as the command's message asks for,
        // and before the app is built, so the app starts with the session already there.
        async::waitForTask(auth.signIn(email, pellorin::testing::testPassword));
        detail::resetAppPlatform(m_dir.filePath("platform-admin"));
        async::waitForTask(initialiseAppPlatform());
        m_app = std::make_unique<PellorinApp>(QString());
        showApp();
        // The app takes a platform administrator to the owner portal by itself: the case does not
        // navigate, it only waits for the address.
        QTRY_COMPARE_WITH_TIMEOUT(m_app->router()->currentLocation(), QStringLiteral("/admin"), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(shownTexts(m_app.get()).contains(QStringLiteral("Accounting, VAT & payment actions")),
                                 20000);
        QVERIFY(!shownTexts(m_app.get()).contains(QStringLiteral("Access restricted")));

        // Withdrawn, and only that account's right.
        QCOMPARE(platformAdmin({"--revoke"}).second, email + QStringLiteral(" is no longer a platform administrator."));
        // The table is asked for this account's row directly. The open app is not used for the
        // check, as it was started while the right still held.
        QVERIFY(
            http.get(QStringLiteral("/rest/v1/platform_admins?select=user_id&user_id=eq.") + userId, http.serviceKey)
                .rows()
                .isEmpty());
    }

    // A company with no project yet opens the site app, wide or narrow: the empty list keeps a way
    // back to the dashboard and the sign-out in view. Last of the cases: it signs in a company of
    // its own, so the shared app goes with it.
    void theEmptySiteAppKeepsAWayOut() {
        if (!TestBackend::running()) {
            QSKIP("no test backend");
        }
        if (!m_app) {
            openAsCompanyAdministrator();
        }
        QVERIFY(m_app);
        // The same app, now signed in for a company of its own without a project.
        const auto done = qScopeGuard([this] { m_app.reset(); });
        // The repository works on the client the open app already uses, so signing up here changes
        // the account under that app. That is why the guard above drops the app at the end.
        auto accounts = std::make_shared<ClientAccountsBackend>(backend::BackendClient::instance());
        AuthRepository auth(accounts,
                            {"http://localhost:3000/terms", QString(64, 'a'), "http://localhost:3000/privacy"},
                            "http://localhost:3000");
        async::waitForTask(auth.signUp(true, QStringLiteral("Empty Yard"), uniqueEmail("empty.site"),
                                       QStringLiteral("Eve Empty"), pellorin::testing::testPassword,
                                       QStringLiteral("0700 8")));
        PellorinApp &app = *m_app;
        app.router()->go(QStringLiteral("/site"));
        QTRY_VERIFY_WITH_TIMEOUT(shownTexts(&app).contains(QStringLiteral("No projects yet")), 15000);
        // The buttons are looked up once and used for both widths, so they have to outlive the
        // change between the wide and the narrow form.
        auto *signOut = app.findChild<QAbstractButton *>(QStringLiteral("mobile-sign-out"));
        auto *back = app.findChild<QAbstractButton *>(QStringLiteral("mobile-back"));
        // 1280 stands for a desktop window and 390 for a phone. The view is resized directly, and
        // the text is waited for again, because a change of form may build the screen anew. The
        // width is printed when a check fails.
        for (const int width : {1280, 390}) {
            app.resize(width, 844);
            QTRY_VERIFY_WITH_TIMEOUT(shownTexts(&app).contains(QStringLiteral("No projects yet")), 10000);
            QVERIFY2(signOut && signOut->isVisible() && signOut->isEnabled(), qPrintable(QString::number(width)));
            QVERIFY2(back && back->isVisible(), qPrintable(QString::number(width)));
        }
        back->click();
        QTRY_COMPARE_WITH_TIMEOUT(app.router()->currentLocation(), QStringLiteral("/dashboard"), 10000);
    }

private:
    // A new company's administrator, signed in on the process's backend client, with one project,
    // and the app view over them.
    void openAsCompanyAdministrator() {
        // The steps depend on each other: the client first, then the sign-up, which also signs the
        // account in, then the platform settings, then the app, which starts with that session,
        // and last the project, which needs the new company's workspace.
        backend::BackendClient *client = pellorin::testing::liveProcessClient();
        auto accounts = std::make_shared<ClientAccountsBackend>(*client);
        AuthRepository auth(accounts,
                            {"http://localhost:3000/terms", QString(64, 'a'), "http://localhost:3000/privacy"},
                            "http://localhost:3000");
        // The address is made unique for each call, so the helper can run several times against
        // the same backend, and after a case that has dropped the app it gives a new company
        // without old records.
        async::waitForTask(auth.signUp(true, QStringLiteral("Composition Build"), uniqueEmail("composition.admin"),
                                       QStringLiteral("Cora Composer"), pellorin::testing::testPassword,
                                       QStringLiteral("0700 9")));
        detail::resetAppPlatform(m_dir.filePath("routes"));
        async::waitForTask(initialiseAppPlatform());
        // Assigning destroys an app that is still there before showApp() replaces the window
        // around it, the order which that function relies on.
        m_app = std::make_unique<PellorinApp>(QString());
        m_saveOffers.reset(); // its save panel binding went with the last app
        showApp();
        const std::optional<Workspace> workspace =
            async::waitForTask(m_app->container().future(activeWorkspaceProvider));
        QVERIFY(workspace);
        // This repository is separate from the app's own and works over the same account. What it
        // creates is unknown to providers the app has already read, but no case has opened a page
        // at this point.
        const auto projects = std::make_shared<ProjectsRepository>(accounts);
        ProjectDraft draft;
        // The request id is new for each project, so two projects created by the same run are not
        // taken for one request sent twice.
        draft.requestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        draft.values.workspaceId = workspace->id;
        draft.values.projectName = QStringLiteral("Composition Court");
        draft.values.status = ProjectStatus::active;
        // Written last, when the company and the app exist. The cases build their addresses from
        // it, so an empty id is reported here and not as a page that cannot be found.
        m_projectId = async::waitForTask(projects->createProject(draft)).id;
        QVERIFY(!m_projectId.isEmpty());
    }
};

// The class is defined in this source file and carries Q_OBJECT, so the code that moc generates
// for it is included below the class; without that the slots would have no meta-object and the
// program would not link.
PELLORIN_TEST_MAIN(TestAppComposition)
#include "test_app_composition.moc"
