// A new company's first session, clicked through the real app against the test backend: sign up,
// set up the company, add a project from the dashboard and open it from its group there, open every
// card of its workspace, build a programme, open the project in the site app and record a site
// note, an RFI and a snag with a photo there, find them in the desktop register and the snag's
// photo in its editor, invite a colleague, sign out and sign in again. A step fails on a page that
// never opens, on a failure shown, and on a dead end (a card that leads nowhere). It runs at
// 1600x1000, or in the window PELLORIN_JOURNEY_SIZE names.

#include "app/pellorin_app.h"
#include "app/router/app_routes.h"
#include "app/router/not_found_page.h"
#include "app/startup_view.h"
#include "app_entry.h"
#include "async/wait_for.h"
#include "backend/backend_client.h"
#include "backend_http.h"
#include "core/navigation/page_registry.h"
#include "core/platform/app_settings.h"
#include "features/auth/presentation/login_page.h"
#include "features/auth/presentation/sign_up_page.h"
#include "features/dashboard/presentation/dashboard_page.h"
#include "features/permissions/presentation/invite_panel.h"
#include "features/permissions/presentation/team_access_page.h"
#include "features/planner/domain/planner_editing.h"
#include "features/planner/presentation/planner_dialogs.h"
#include "features/planner/presentation/planner_gantt_panel.h"
#include "features/planner/presentation/planner_grid.h"
#include "features/planner/presentation/programme_planner_page.h"
#include "features/projects/presentation/project_form_sheet.h"
#include "features/project_records/presentation/action_edit_dialog.h"
#include "features/project_records/presentation/project_actions_page.h"
#include "features/project_records/presentation/record_register_views.h"
#include "features/project_records/presentation/record_row_card.h"
#include "features/settings/presentation/company_branding_panel.h"
#include "features/site/presentation/mobile_site_app_page.h"
#include "features/site/presentation/site_note_capture.h"
#include "features/settings/presentation/settings_page.h"
#include "live_backend.h"
#include "routing/router.h"
#include "shared/input/site_photo_picker.h"
#include "shared/kit/form_fields.h"
#include "routing/router_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QWheelEvent>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::permissions::detail;
using pellorin::testing::uniqueEmail;

namespace {

// What a screen says when something went wrong; a step that shows one fails.
const QStringList failureTexts{
    QStringLiteral("could not"),  QStringLiteral("couldn't"),          QStringLiteral("failed"),
    QStringLiteral("went wrong"), QStringLiteral("permission denied"), QStringLiteral("unavailable"),
    QStringLiteral("not found"),  QStringLiteral("this version"),      QStringLiteral("not set up yet"),
    QStringLiteral("try again"),
};

// The shown windows: the app and the dialogs and sheets over it.
QList<QWidget *> shownWindows() {
    QList<QWidget *> windows;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->isWindow()) {
            windows << top;
        }
    }
    return windows;
}

// The first visible label of any shown window that reads as a failure; empty when none does.
QString failureShown() {
    for (QWidget *window : shownWindows()) {
        QList<QLabel *> labels = window->findChildren<QLabel *>();
        for (const QLabel *label : labels) {
            if (!label->isVisible()) {
                continue;
            }
            for (const QString &failure : failureTexts) {
                if (label->text().contains(failure, Qt::CaseInsensitive)) {
                    return label->text();
                }
            }
        }
    }
    return {};
}

// A visible, enabled button of any shown window with this text or object name, or null.
template<typename Button = QAbstractButton>
Button *shownButton(const QString &textOrName) {
    for (QWidget *window : shownWindows()) {
        for (Button *button : window->findChildren<Button *>()) {
            if (button->isVisible() && button->isEnabled() &&
                (button->text() == textOrName || button->objectName() == textOrName)) {
                return button;
            }
        }
    }
    return nullptr;
}

// Types into a field as a user does: the line edit or text box itself, or the one inside a form field.
void typeInto(QWidget *field, const QString &text) {
    QWidget *editor = field;
    if (!qobject_cast<QLineEdit *>(editor) && !qobject_cast<QPlainTextEdit *>(editor)) {
        if (auto *line = field->findChild<QLineEdit *>()) {
            editor = line;
        } else if (auto *box = field->findChild<QPlainTextEdit *>()) {
            editor = box;
        }
    }
    editor->setFocus();
    QTest::keyClicks(editor, text);
}

// A visible widget of any shown window with this object name, or null.
template<typename Widget = QWidget>
Widget *shownNamed(const QString &name) {
    for (QWidget *window : shownWindows()) {
        if (window->objectName() == name && qobject_cast<Widget *>(window)) {
            return qobject_cast<Widget *>(window);
        }
        for (Widget *widget : window->findChildren<Widget *>(name)) {
            if (widget->isVisible()) {
                return widget;
            }
        }
    }
    return nullptr;
}

// The photo library the newcomer picks from: one picture of a cracked tile, as a file would give it.
class JourneyPhotoLibrary : public SitePhotoSource {
public:
    QCoro::Task<QList<PickedPhoto>> pickFromLibrary(QWidget *, bool) override {
        ++picks;
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(QColor(200, 190, 170));
        QPainter painter(&image);
        painter.setPen(QPen(QColor(60, 50, 40), 6));
        painter.drawLine(80, 60, 560, 420);
        painter.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        co_return QList<PickedPhoto>{PickedPhoto{QStringLiteral("cracked-tile.png"), bytes}};
    }
    int picks = 0;
};

// The window the journey runs in: PELLORIN_JOURNEY_SIZE ("900x640") when it names one, else 1600x1000.
QSize journeyWindowSize() {
    const QStringList parts = qEnvironmentVariable("PELLORIN_JOURNEY_SIZE").split(QLatin1Char('x'));
    const int width = parts.value(0).toInt();
    const int height = parts.value(1).toInt();
    return parts.size() == 2 && width > 0 && height > 0 ? QSize(width, height) : QSize(1600, 1000);
}

AppConfig journeyBackendConfig() {
    return AppConfig{qEnvironmentVariable("PELLORIN_BACKEND_URL"), qEnvironmentVariable("PELLORIN_BACKEND_ANON_KEY")};
}

// The route of the table that `location` (a path without its query) opens, filled with `projectId`.
std::optional<AppRouteEntry> routeOf(const QString &location, const QString &projectId) {
    const QString path = location.section(QLatin1Char('?'), 0, 0);
    for (const AppRouteEntry &entry : appRouteTable()) {
        QString filled = entry.path;
        filled.replace(QStringLiteral(":id"), projectId);
        if (filled == path) {
            return entry;
        }
    }
    return std::nullopt;
}

} // namespace

// Fails the step when the page, once settled, or a window over it shows a failure.
#define VERIFY_SETTLES(step) \
    do { \
        const QString failure_ = failureWhileSettling(); \
        QVERIFY2(failure_.isEmpty(), qPrintable(QString(step) + QStringLiteral(" shows: ") + failure_)); \
    } while (false)

class TestFirstUseJourney : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<StartupView> m_startup;
    std::unique_ptr<PellorinApp> m_app;
    QString m_adminEmail;
    QString m_projectId;
    std::shared_ptr<JourneyPhotoLibrary> m_photos = std::make_shared<JourneyPhotoLibrary>();

    QString location() const { return m_app->router()->currentLocation(); }
    template<typename Page>
    Page *page() const {
        QWidget *current = m_app->routerView()->currentPage();
        if (!current) {
            return nullptr;
        }
        if (auto *shown = qobject_cast<Page *>(current)) {
            return shown;
        }
        return current->findChild<Page *>();
    }

    // Lets the shown page settle for a second; the first failure it or a window over it showed
    // meanwhile, empty when none did.
    QString failureWhileSettling() {
        for (int turn = 0; turn < 10; ++turn) {
            // The page settles for a second while the loop watches what it shows.
            QTest::qWait(100);
            const QString failure = failureShown();
            if (!failure.isEmpty()) {
                return failure + QStringLiteral(" (at ") + location() + QLatin1Char(')');
            }
        }
        return {};
    }

    static constexpr auto siteNoteTitle = "Scaffold inspected and tagged";
    static constexpr auto rfiTitle = "Confirm the lintel over the kitchen door";
    static constexpr auto snagTitle = "Cracked floor tile in the hall";

    // Opens the workspace of the project and the card with this title there.
    void openWorkspaceCard(const QString &title) {
        m_app->router()->go("/projects/" + m_projectId);
        QWidget *card = nullptr;
        QTRY_VERIFY2_WITH_TIMEOUT(
            [&] {
                for (QWidget *candidate : m_app->findChildren<QWidget *>("moduleCard")) {
                    if (candidate->isVisible() && candidate->accessibleName() == title) {
                        card = candidate;
                        return true;
                    }
                }
                return false;
            }(),
            qPrintable(title), 15000);
        QTest::mouseClick(card, Qt::LeftButton);
    }

    // Taps the site hub's card for this feature (wide or narrow form).
    void openSiteWorkflow(const QString &title) {
        QWidget *card = nullptr;
        QTRY_VERIFY2_WITH_TIMEOUT((card = shownNamed("tablet-workflow-" + title)) ||
                                      (card = shownNamed("mobile-workflow-" + title)),
                                  qPrintable("no site card " + title), 10000);
        QTest::mouseClick(card, Qt::LeftButton);
    }

    // Taps a button once it is shown and enabled: a screen rebuilt after a save shows it a moment later.
    void tapWhenShown(const QString &name) {
        QAbstractButton *button = nullptr;
        QTRY_VERIFY2_WITH_TIMEOUT((button = shownButton(name)), qPrintable("no button " + name), 15000);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Files one note of `category` under the open site visit from its "Add Note" sheet.
    void addSiteNote(const QString &category, const QString &title) {
        tapWhenShown("siteAddNote");
        site::MobileCaptureSheet *sheet = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((sheet = shownNamed<site::MobileCaptureSheet>("mobileCaptureSheet")), 10000);
        if (sheet->category() != category) {
            // Chosen from the keyboard, as a user types into a focused drop-down.
            QComboBox *box = sheet->findChild<Dropdown *>("siteNoteCategory")->box();
            box->setFocus();
            QTest::keyClicks(box, category);
            QTRY_COMPARE(sheet->category(), category);
        }
        typeInto(sheet->findChild<QWidget *>("siteNoteTitle"), title);
        const QPointer<site::MobileCaptureSheet> guard(sheet);
        tapWhenShown("siteNoteSave");
        QTRY_VERIFY_WITH_TIMEOUT(!guard || !guard->isVisible() || !guard->message().isEmpty(), 15000);
        // The message is built whether or not the check fails: never through a sheet already gone.
        const QString message = guard ? guard->message() : QString();
        QVERIFY2(!guard || !guard->isVisible(), qPrintable(category + " not saved: " + message));
        VERIFY_SETTLES(QStringLiteral("saving the ") + category);
    }

    // The visible register row whose title reads `title`, or null.
    QWidget *shownRecordRow(const QString &title) const {
        for (QLabel *label : m_app->findChildren<QLabel *>("record-title")) {
            if (label->isVisible() && label->text().contains(title)) {
                for (QWidget *up = label->parentWidget(); up; up = up->parentWidget()) {
                    if (up->objectName().startsWith("record-row-")) {
                        return up;
                    }
                }
            }
        }
        return nullptr;
    }

    // Closes what a step left open over the app (dialogs, sheets, windows a card opened).
    void closeWindowsOverTheApp() {
        for (QWidget *window : shownWindows()) {
            if (window != m_app.get()) {
                window->close();
            }
        }
        QTRY_COMPARE(shownWindows().size(), 1);
    }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        prepareApplication();
        pellorin::testing::endProcessClient();
        detail::resetAppPlatform(m_dir.filePath("app"));
        async::waitForTask(initialiseAppPlatform());
        m_startup = std::make_unique<StartupView>(journeyBackendConfig(), QString(), backendInitialiser(QString()));
        QTRY_VERIFY_WITH_TIMEOUT(m_startup->state() == StartupView::State::Initialised, 15000);
        // The site app's photos come from the platform's picture library; the newcomer's is a stand-in.
        m_app = std::make_unique<PellorinApp>(QString(), nullptr, [this](state::ProviderContainer &container) {
            bindPort(container, sitePhotoSourcePort, std::shared_ptr<SitePhotoSource>(m_photos));
        });
        m_app->resize(journeyWindowSize());
        m_app->show();
    }
    void cleanupTestCase() {
        m_app.reset();
        m_startup.reset();
        pellorin::testing::endProcessClient();
        detail::resetAppPlatform({});
    }

    // The steps run in order; each starts where the one before left the app.

    void signUpAndSetUpTheCompany() {
        m_adminEmail = uniqueEmail("first.use");
        QTRY_VERIFY(page<auth::LoginPage>());
        QTest::mouseClick(page<auth::LoginPage>()->findChild<QPushButton *>("footerLink"), Qt::LeftButton);
        QTRY_VERIFY(page<auth::SignUpPage>());
        auth::SignUpPage *signUp = page<auth::SignUpPage>();
        QTest::keyClicks(signUp->fullNameField(), "Fern First");
        QTest::keyClicks(signUp->companyField(), "First Use Builders");
        QTest::keyClicks(signUp->emailField(), m_adminEmail);
        QTest::keyClicks(signUp->phoneField(), "0700 300");
        QTest::keyClicks(signUp->passwordField(), "correct horse");
        QTest::keyClicks(signUp->confirmField(), "correct horse");
        signUp->acceptBox()->setChecked(true);
        QTest::mouseClick(signUp->createButton(), Qt::LeftButton);

        QTRY_COMPARE_WITH_TIMEOUT(location(), QString("/settings"), 15000);
        QPointer<settings::SettingsPage> settings;
        QTRY_VERIFY_WITH_TIMEOUT((settings = page<settings::SettingsPage>()) && settings->viewerIsAdmin(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(settings->brandingPanel()->companyNameField()->text(), QString("First Use Builders"),
                                  10000);
        QTest::mouseClick(settings->saveButton(), Qt::LeftButton);
        // The first save offers Team Access; the newcomer carries on to the dashboard instead.
        QTRY_VERIFY_WITH_TIMEOUT(shownButton("Open Team Access"), 15000);
        VERIFY_SETTLES("the company set-up");
        closeWindowsOverTheApp();
    }

    void addAProjectFromTheDashboard() {
        m_app->router()->go("/dashboard");
        dashboard::DashboardPage *dashboard = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dashboard = page<dashboard::DashboardPage>()) &&
                                     dashboard->addProjectButton()->isVisible() &&
                                     dashboard->addProjectButton()->isEnabled(),
                                 15000);
        QTest::mouseClick(dashboard->addProjectButton(), Qt::LeftButton);
        QWidget *active = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (QWidget *window : shownWindows()) {
                    for (QWidget *row : window->findChildren<QWidget *>("destinationRow")) {
                        if (row->isVisible() && row->accessibleName() == "Active") {
                            active = row;
                            return true;
                        }
                    }
                }
                return false;
            }(),
            10000);
        QTest::mouseClick(active, Qt::LeftButton);
        projects::ProjectFormSheet *form = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (QWidget *window : shownWindows()) {
                    if ((form = qobject_cast<projects::ProjectFormSheet *>(window))) {
                        return true;
                    }
                }
                return false;
            }(),
            10000);
        QTRY_VERIFY_WITH_TIMEOUT(!form->state().procurementDefaultLoading, 15000);
        typeInto(form->field("Project Name"), "Harbour Terrace");
        typeInto(form->field("Client Company / Name"), "Quayside Homes");
        const QPointer<projects::ProjectFormSheet> guard(form);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!guard || !guard->isVisible() || !guard->messageText().isEmpty(), 20000);
        QVERIFY2(!guard || !guard->isVisible(), qPrintable(guard ? guard->messageText() : QString()));
        VERIFY_SETTLES("saving the new project");

        // The project is listed on the dashboard; a click on its row opens its workspace.
        m_app->router()->go("/dashboard");
        QWidget *row = nullptr;
        const auto findRow = [&] {
            for (QWidget *candidate : m_app->findChildren<QWidget *>("dashboardProjectRow")) {
                if (candidate->isVisible() && candidate->accessibleName() == "Harbour Terrace") {
                    row = candidate;
                    return true;
                }
            }
            return false;
        };
        // The dashboard lists projects in groups; a user opens a closed group by its header.
        QTRY_VERIFY_WITH_TIMEOUT(!m_app->findChildren<QWidget *>("portfolioGroup").isEmpty(), 15000);
        for (QWidget *group : m_app->findChildren<QWidget *>("portfolioGroup")) {
            QWidget *header = group->findChild<QWidget *>("portfolioGroupHeader");
            if (group->isVisible() && header && group->findChildren<QWidget *>("dashboardProjectRow").isEmpty()) {
                QTest::mouseClick(header, Qt::LeftButton);
            }
        }
        // Rows are made as they scroll into view; the user scrolls the dashboard down to the groups.
        for (QWidget *rows : m_app->findChildren<QWidget *>("portfolioRows")) {
            for (QWidget *up = rows->parentWidget(); up; up = up->parentWidget()) {
                if (auto *scroll = qobject_cast<QScrollArea *>(up)) {
                    scroll->ensureWidgetVisible(rows, 0, 0);
                }
            }
        }
        if (!QTest::qWaitFor(findRow, 15000)) {
            QStringList listed;
            for (QWidget *candidate : m_app->findChildren<QWidget *>("dashboardProjectRow")) {
                listed << candidate->accessibleName() + (candidate->isVisible() ? " shown" : " hidden");
            }
            QFAIL(qPrintable("no row for the project on the dashboard; rows: " + listed.join(", ")));
        }
        QTest::mouseClick(row, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(location().startsWith("/projects/"), 10000);
        m_projectId = location().section('/', 2, 2).section('?', 0, 0);
        QVERIFY(!m_projectId.isEmpty());
        VERIFY_SETTLES("the project's workspace");
    }

    // Every card of the workspace opens its screen; a card whose screen is still to come opens
    // the not-found page only while its page is not registered.
    void openEveryWorkspaceCard() {
        QVERIFY(!m_projectId.isEmpty());
        const QString workspace = "/projects/" + m_projectId;
        QStringList titles;
        m_app->router()->go(workspace);
        QTRY_VERIFY_WITH_TIMEOUT(!m_app->findChildren<QWidget *>("moduleCard").isEmpty(), 15000);
        for (QWidget *card : m_app->findChildren<QWidget *>("moduleCard")) {
            titles << card->accessibleName();
        }
        QVERIFY(titles.size() > 3);
        for (const QString &title : std::as_const(titles)) {
            m_app->router()->go(workspace);
            QWidget *card = nullptr;
            QTRY_VERIFY2_WITH_TIMEOUT(
                [&] {
                    for (QWidget *candidate : m_app->findChildren<QWidget *>("moduleCard")) {
                        if (candidate->isVisible() && candidate->accessibleName() == title) {
                            card = candidate;
                            return true;
                        }
                    }
                    return false;
                }(),
                qPrintable(title), 10000);
            const int windowsBefore = int(shownWindows().size());
            QTest::mouseClick(card, Qt::LeftButton);
            QTRY_VERIFY2_WITH_TIMEOUT(location() != workspace || int(shownWindows().size()) > windowsBefore,
                                      qPrintable(title + QStringLiteral(" opened nothing")), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(m_app->routerView()->currentPage(), 10000);
            if (qobject_cast<NotFoundPage *>(m_app->routerView()->currentPage())) {
                const std::optional<AppRouteEntry> route = routeOf(location(), m_projectId);
                QVERIFY2(route && !isAppPageRegistered(route->page),
                         qPrintable(title + QStringLiteral(" leads to a missing page at ") + location()));
            } else {
                VERIFY_SETTLES(QStringLiteral("the card ") + title);
            }
            closeWindowsOverTheApp();
        }
    }

    // The newcomer builds a blank programme of three activities, links the second to the first and
    // lengthens the first: its finish moves and the linked activity follows.
    void buildAThreeRowProgramme() {
        QVERIFY(!m_projectId.isEmpty());
        m_app->router()->go("/projects/" + m_projectId);
        QWidget *card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (QWidget *candidate : m_app->findChildren<QWidget *>("moduleCard")) {
                    if (candidate->isVisible() && candidate->accessibleName() == "Programme") {
                        card = candidate;
                        return true;
                    }
                }
                return false;
            }(),
            10000);
        QTest::mouseClick(card, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(shownButton("Create blank programme"), 15000);
        QTest::mouseClick(shownButton("Create blank programme"), Qt::LeftButton);
        planner::ProgrammePlannerPage *planner = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((planner = page<planner::ProgrammePlannerPage>()) && !planner->isShowingLoadingPanel(),
                                 20000);
        VERIFY_SETTLES("the new programme");

        const auto tasks = [&] {
            QList<PlannerItem> rows;
            for (const PlannerItem &item : planner->programme().tasks) {
                if (item.type != ItemType::section) {
                    rows << item;
                }
            }
            return rows;
        };
        while (tasks().size() < 3) {
            const qsizetype before = tasks().size();
            // The toolbar's "Add activity", or in a narrow window the grid footer's "Add row".
            QAbstractButton *add = shownButton("Add activity");
            if (!add) {
                add = shownButton("Add row");
            }
            QVERIFY2(add, "no way to add an activity");
            QTest::mouseClick(add, Qt::LeftButton);
            QTRY_COMPARE(tasks().size(), before + 1);
        }
        const qint64 first = tasks().at(0).id;
        const qint64 second = tasks().at(1).id;

        // The link: the first's finish handle, then the second's start handle, with no lag.
        planner::PlannerGanttChart *chart = planner->ganttPanel()->chart();
        planner::PlannerGrid *grid = planner->ganttPanel()->grid();
        QTRY_VERIFY(grid->cellRect(first, PlannerColumn::actions).isValid());
        const QRect link =
            planner::PlannerGridDelegate::controlRect(PlannerColumn::actions, false, planner::PlannerCellControl::link,
                                                      grid->cellRect(first, PlannerColumn::actions));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, link.center());
        QTRY_VERIFY(planner->dependencyLinking());
        QTRY_VERIFY(chart->barRect(first).isValid() && chart->barRect(second).isValid());
        const QRectF from = chart->barRect(first);
        QTest::mouseClick(chart, Qt::LeftButton, {}, QPoint(int(from.right() + 2), int(from.top() + 12)));
        QTRY_VERIFY(planner->pendingLinkPoint().has_value());
        const QRectF to = chart->barRect(second);
        QTest::mouseClick(chart, Qt::LeftButton, {}, QPoint(int(to.left() + 2), int(to.top() + 12)));
        QAbstractButton *create = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((create = shownButton("Create link")) != nullptr, 10000);
        QTest::mouseClick(create, Qt::LeftButton);
        QTRY_COMPARE(findPlannerItem(planner->programme().tasks, second)->dependencies.size(), 1);

        // Lengthening the first activity to ten working days by typing into its duration cell.
        QTRY_VERIFY(grid->cellRect(first, PlannerColumn::duration).isValid());
        const QPoint cell = grid->cellRect(first, PlannerColumn::duration).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
        QLineEdit *field = nullptr;
        QTRY_VERIFY((field = grid->findChild<QLineEdit *>("duration-" + QString::number(first))) && field->isVisible());
        field->selectAll();
        QTest::keyClicks(field, "10");
        QTest::keyClick(field, Qt::Key_Return);
        // A blank programme starts on the first working day from today. When that is today the activity
        // has started, and the planner asks why its dates move.
        if (findPlannerItem(planner->programme().tasks, first)->startDate <= QDate::currentDate()) {
            planner::ProgrammeMovementReasonDialog *reason = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    for (QWidget *window : shownWindows()) {
                        if ((reason = qobject_cast<planner::ProgrammeMovementReasonDialog *>(window))) {
                            return true;
                        }
                    }
                    return false;
                }(),
                10000);
            typeInto(reason->reasonField(), "Groundworks need longer than planned.");
            QTest::mouseClick(reason->saveButton(), Qt::LeftButton);
        }
        const PlannerItem *lengthened = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((lengthened = findPlannerItem(planner->programme().tasks, first)) &&
                                     planner->programme().calendar().workingDurationBetween(lengthened->startDate,
                                                                                            lengthened->endDate) == 10,
                                 5000);
        const PlannerItem *follower = findPlannerItem(planner->programme().tasks, second);
        QVERIFY2(follower->startDate > lengthened->endDate,
                 qPrintable(follower->startDate.toString(Qt::ISODate) + " after " +
                            lengthened->endDate.toString(Qt::ISODate)));
        VERIFY_SETTLES("the programme after the first activity was lengthened");
    }

    // The site app, opened by its address as a launch or a mailed link would, lists the new
    // project under a category; choosing it opens the project's hub.
    void openTheProjectInTheSiteApp() {
        QVERIFY(!m_projectId.isEmpty());
        m_app->router()->go("/site");
        site::MobileSiteAppPage *site = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((site = page<site::MobileSiteAppPage>()), 15000);
        VERIFY_SETTLES("the site app");
        const auto shown = [&](const QString &name) -> QWidget * {
            for (QWidget *candidate : site->findChildren<QWidget *>(name)) {
                if (candidate->isVisible()) {
                    return candidate;
                }
            }
            return nullptr;
        };
        // Wide, the project list stands beside the content; narrow, the picker asks for a category first.
        QWidget *choice = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((choice = shown("tablet-project-row-" + m_projectId)) || shown("mobile-filter-all"),
                                 15000);
        if (!choice) {
            QTest::mouseClick(shown("mobile-filter-all"), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT((choice = shown("mobile-project-card-" + m_projectId)), 10000);
        }
        QTest::mouseClick(choice, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(location(), "/mobile/projects/" + m_projectId, 10000);
        QTRY_VERIFY_WITH_TIMEOUT((site = page<site::MobileSiteAppPage>()) && shown("mobileProjectHub"), 15000);
        QCOMPARE(site->selectedProjectId(), std::optional<QString>(m_projectId));
        VERIFY_SETTLES("the project's site hub");
    }

    // In the project's site hub the newcomer opens the meeting notes, starts a visit and files a site
    // note and an RFI under it, then starts a snag list and adds a snag with a photo from the library.
    void recordSiteNotesAndASnagInTheSiteApp() {
        QVERIFY(!m_projectId.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(page<site::MobileSiteAppPage>() && shownNamed("mobileProjectHub"), 15000);
        openSiteWorkflow("Site Meeting Notes");
        QTRY_VERIFY_WITH_TIMEOUT(shownButton("siteNewVisit"), 15000);
        VERIFY_SETTLES("the site meeting notes");
        QTest::mouseClick(shownButton("siteNewVisit"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(shownNamed("siteReportSetupSheet"), 10000);
        typeInto(shownNamed("siteSetupWeek"), "1");
        typeInto(shownNamed("siteSetupClient"), "Quayside Homes");
        tapWhenShown("siteSetupCreate");
        QTRY_VERIFY_WITH_TIMEOUT(!shownNamed("siteReportSetupSheet"), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (QWidget *card : m_app->findChildren<QWidget *>()) {
                    if (card->isVisible() && card->objectName().startsWith("siteMeetingCard-")) {
                        return true;
                    }
                }
                return false;
            }(),
            15000);
        // The card may be built again as the list refreshes: its open row is found when it is shown.
        QWidget *open = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((open = shownNamed("siteMeetingOpen")), 15000);
        QTest::mouseClick(open, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(shownButton("siteAddNote"), 10000);
        VERIFY_SETTLES("the new site visit");
        addSiteNote("Site note", siteNoteTitle);
        addSiteNote("RFI", rfiTitle);

        // Back to the hub by the screens' own back controls, then the snag list.
        while (!shownNamed("mobileProjectHub")) {
            QAbstractButton *back = shownButton("siteTopBarBack");
            QVERIFY2(back, "no way back to the project's hub");
            QTest::mouseClick(back, Qt::LeftButton);
            // Paced between tries; the loop's own condition is what it waits for.
            QTest::qWait(200);
        }
        openSiteWorkflow("Snag List");
        QTRY_VERIFY_WITH_TIMEOUT(shownButton("snagListAddButton"), 15000);
        VERIFY_SETTLES("the site snag list");
        QTest::mouseClick(shownButton("snagListAddButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(shownButton("snagListStartAdd"), 10000);
        QTest::mouseClick(shownButton("snagListStartAdd"), Qt::LeftButton);
        QWidget *editor = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((editor = shownNamed("mobileSnagEditorSheet")), 10000);
        const int picksBefore = m_photos->picks;
        QWidget *photoRow = editor->findChild<QWidget *>("mobileSnagPhotoRow");
        QVERIFY(photoRow);
        QAbstractButton *addPhoto = nullptr;
        for (QAbstractButton *button : photoRow->findChildren<QAbstractButton *>()) {
            if (button->isVisible() && button->text() == "Add") {
                addPhoto = button;
            }
        }
        QVERIFY2(addPhoto, "the snag's photo row offers no Add");
        QTest::mouseClick(addPhoto, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_photos->picks, picksBefore + 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(editor->findChild<QWidget *>("mobileSnagPhotoThumb"), 10000);
        QLineEdit *title = nullptr;
        for (QLineEdit *field : editor->findChildren<QLineEdit *>()) {
            if (field->placeholderText() == "Snag title") {
                title = field;
            }
        }
        QVERIFY(title);
        typeInto(title, snagTitle);
        tapWhenShown("snagEditorSave");
        QTRY_VERIFY2_WITH_TIMEOUT(!shownNamed("mobileSnagEditorSheet"), qPrintable(failureShown()), 20000);
        VERIFY_SETTLES("the snag list after saving the snag");
    }

    // The desktop register lists what the site app recorded, each under its own tab; the snag's
    // editor shows the photo taken on site.
    void seeTheSiteRecordsInTheDesktopRegister() {
        QVERIFY(!m_projectId.isEmpty());
        openWorkspaceCard("Site Notes");
        QTRY_VERIFY_WITH_TIMEOUT(shownNamed("record-tab-Meeting Notes"), 15000);
        VERIFY_SETTLES("the desktop register");
        for (const auto &[tab, title] : {std::pair{"Meeting Notes", siteNoteTitle}, std::pair{"RFIs", rfiTitle}}) {
            QTest::mouseClick(shownNamed(QStringLiteral("record-tab-") + tab), Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(page<project_records::ProjectActionsPage>()->sectionLabel(), QString(tab), 10000);
            // The register lists its records by day, each day closed until the user opens it.
            const auto &wanted = title; // a name the lambda can capture, as a structured binding is not
            const bool listed = QTest::qWaitFor(
                [&] {
                    for (project_records::RecordDateGroupSection *day :
                         m_app->findChildren<project_records::RecordDateGroupSection *>()) {
                        if (day->isVisible() && !day->expanded()) {
                            QTest::mouseClick(day->header(), Qt::LeftButton);
                        }
                    }
                    return shownRecordRow(wanted) != nullptr;
                },
                15000);
            QVERIFY2(listed, qPrintable(QString(tab) + " does not list " + title));
            // Scrolling the register over the row's status changes nothing: the status is set by a choice.
            auto *status = shownRecordRow(title)->findChild<QComboBox *>("record-status");
            QVERIFY(status);
            const QString before = status->currentText();
            const QPointF centre = QRectF(status->rect()).center();
            QWheelEvent wheel(centre, status->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(status, &wheel);
            QCOMPARE(status->currentText(), before);
            VERIFY_SETTLES(QStringLiteral("the register's ") + tab);
        }

        openWorkspaceCard("Snag List");
        QTRY_VERIFY_WITH_TIMEOUT(shownButton("snag-list-open"), 15000);
        QTest::mouseClick(shownButton("snag-list-open"), Qt::LeftButton);
        QWidget *row = nullptr;
        QTRY_VERIFY2_WITH_TIMEOUT((row = shownRecordRow(snagTitle)), "the snag list does not list the snag", 15000);
        VERIFY_SETTLES("the open snag list");
        QTest::mouseClick(row->findChild<QAbstractButton *>("record-edit"), Qt::LeftButton);
        project_records::ActionEditDialog *dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = shownNamed<project_records::ActionEditDialog>("action-edit-dialog")), 10000);
        auto *strip = dialog->findChild<project_records::ActionPhotoStrip *>("edit-photo-strip");
        QVERIFY2(strip, "the snag's editor shows no site photo");
        QCOMPARE(strip->thumbnailCount(), 1);
        VERIFY_SETTLES("the snag's editor");
        // Nothing was changed, so Cancel closes without asking.
        QTest::mouseClick(dialog->findChild<QAbstractButton *>("edit-cancel"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!shownNamed("action-edit-dialog"), 5000);
        QCOMPARE(shownWindows().size(), 1);
    }

    void inviteAColleague() {
        m_app->router()->go("/team-access");
        permissions::TeamAccessPage *team = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((team = page<permissions::TeamAccessPage>()) && team->showsBody(), 15000);
        InvitePanel *invite = team->invitePanel();
        QTest::keyClicks(invite->nameField(), "Cal Colleague");
        QTest::keyClicks(invite->emailField(), uniqueEmail("first.use.colleague"));
        QTest::keyClicks(invite->phoneField(), "0700 301");
        invite->functionBox(TeamSpecialism::siteManager)->click();
        QTest::mouseClick(invite->saveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!team->isSending(), 15000);
        QVERIFY2(team->lastMessage().value_or(QString()).startsWith("Invitation email sent."),
                 qPrintable(team->lastMessage().value_or("no message")));
    }

    void signOutAndSignIn() {
        m_app->router()->go("/dashboard");
        dashboard::DashboardPage *dashboard = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (dashboard = page<dashboard::DashboardPage>()) && dashboard->settingsButton()->isVisible(), 15000);
        QAction *logOut = nullptr;
        for (QAction *action : dashboard->settingsButton()->menu()->actions()) {
            if (action->text() == "Log out") {
                logOut = action;
            }
        }
        QVERIFY(logOut);
        logOut->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(page<auth::LoginPage>(), 15000);
        auth::LoginPage *login = page<auth::LoginPage>();
        typeInto(login->emailField(), m_adminEmail);
        typeInto(login->passwordField(), "correct horse");
        QTest::mouseClick(login->signInButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(location(), QString("/dashboard"), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_app->findChildren<QWidget *>("portfolioGroup").isEmpty(), 15000);
        VERIFY_SETTLES("the dashboard after signing in again");
    }
};

PELLORIN_TEST_MAIN(TestFirstUseJourney)
#include "test_first_use_journey.moc"
