// The app as one program: the composition root that the app view uses binds every declared port
// except those whose implementation is still to come, and every route of the route table opens for
// a signed-in company administrator without a page or a message that says a screen, a PDF or a
// feature is not available.

#include "app/app_composition.h"
#include "app/pellorin_app.h"
#include "app/router/app_routes.h"
#include "app_entry.h"
#include "core/navigation/page_registry.h"
#include "async/wait_for.h"
#include "core/backend/client_accounts_backend.h"
#include "core/platform/app_settings.h"
#include "core/ports/port_registry.h"
#include "features/auth/data/auth_repository.h"
#include "features/commercial/presentation/commercial_page.h"
#include "features/commercial/presentation/commercial_statement_view.h"
#include "features/notifications/presentation/bid_approval_inbox.h"
#include "features/programme/domain/team_sheet_assignment.h"
#include "features/programme/presentation/programme_planner_page.h"
#include "features/programme/presentation/team_sheet_page.h"
#include "shared/portal/desktop_portal_shell.h"
#include "features/projects/data/projects_repository.h"
#include "features/records/data/project_action_items_providers.h"
#include "features/site/presentation/mobile_site_app_page.h"
#include "core/session/active_workspace.h"
#include "backend_http.h"
#include "live_backend.h"
#include "routing/router.h"
#include "routing/router_view.h"
#include "state/container.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QUuid>
#include <QWheelEvent>

#include "test_registry.h"

using namespace pellorin;
using pellorin::testing::TestBackend;
using pellorin::testing::uniqueEmail;

namespace {

// The ports whose implementation belongs to work still to come: reading one is an error, and the
// screens that reach one on a user path say that it is not set up yet. Each entry goes when its
// implementation is bound in the composition root; the list ends empty.
const QStringList stillToCome{
    QStringLiteral("clientReportPackStorePort"), // the client report packs
    QStringLiteral("reportPackSnagGroupsPort"),  // the snag and survey PDFs
    QStringLiteral("sitePendingVariationPort"),  // change control
    QStringLiteral("siteVisitNotesPdfPort"),     // the site visit reports
    QStringLiteral("teamPlanNoticePort"),        // the site programme data
};

// The pages of the route table that work still to come registers: their routes show the not-found
// page until then. Each entry goes when its page is registered; the list ends empty.
const QStringList pagesStillToCome{
    QStringLiteral("AdminDashboardPage"),     QStringLiteral("CommercialClientReviewPage"),
    QStringLiteral("IntelligencePage"),       QStringLiteral("MasterProgrammePage"),
    QStringLiteral("MasterResourcePlanPage"), QStringLiteral("PortfolioPerformancePage"),
    QStringLiteral("ProjectDelayLogPage"),    QStringLiteral("ProjectLabourModelPage"),
    QStringLiteral("ProjectReportsPage"),     QStringLiteral("ReportsPage"),
};

// What a screen says when a part of it is missing from this build: none of it may show.
const QStringList missingPartTexts{
    QStringLiteral("this version"), // "not available in this version", "not part of this version"
    QStringLiteral("not available yet"),
    QStringLiteral("not available here"),
    QStringLiteral("not set up yet"),
};

// Every text a visible widget of `root` shows: labels, buttons, field placeholders.
QStringList shownTexts(const QWidget *root) {
    QStringList texts;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(const_cast<QWidget *>(root));
    for (const QWidget *widget : widgets) {
        if (!widget->isVisible()) {
            continue;
        }
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            texts << label->text();
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
            texts << button->text() << button->toolTip();
        } else if (const auto *field = qobject_cast<const QLineEdit *>(widget)) {
            texts << field->placeholderText();
        }
    }
    return texts;
}

// The project workspace's card named `name`, once it is shown.
QWidget *visibleWorkspaceCard(const QWidget *app, const QString &name) {
    for (QWidget *candidate : app->findChildren<QWidget *>(QStringLiteral("moduleCard"))) {
        if (candidate->accessibleName() == name && candidate->isVisible()) {
            return candidate;
        }
    }
    return nullptr;
}

// The first shown text of the app and of its open windows (dialogs, messages) that says a part is
// missing; empty when none does.
QString missingPartShown(const QWidget *app) {
    QList<const QWidget *> roots{app};
    for (const QWidget *top : QApplication::topLevelWidgets()) {
        if (top != app && top->isVisible()) {
            roots << top;
        }
    }
    for (const QWidget *root : roots) {
        for (const QString &text : shownTexts(root)) {
            for (const QString &missing : missingPartTexts) {
                if (text.contains(missing, Qt::CaseInsensitive)) {
                    return text;
                }
            }
        }
    }
    return {};
}

// Turns the wheel over every value control of the page that is shown and not focused, as a user
// scrolling the page does; names the first whose value changed, empty when none did.
QString valueChangedByWheel(QWidget *page) {
    const auto valueOf = [](QWidget *control) {
        if (auto *combo = qobject_cast<QComboBox *>(control)) {
            return combo->currentText();
        }
        return static_cast<QAbstractSpinBox *>(control)->text();
    };
    QList<QWidget *> controls;
    for (QComboBox *combo : page->findChildren<QComboBox *>()) {
        controls << combo;
    }
    for (QAbstractSpinBox *spin : page->findChildren<QAbstractSpinBox *>()) {
        controls << spin;
    }
    for (QWidget *control : controls) {
        if (!control->isVisible() || !control->isEnabled() || control->hasFocus()) {
            continue;
        }
        const QString before = valueOf(control);
        const QPointF centre = QRectF(control->rect()).center();
        QWheelEvent wheel(centre, control->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(control, &wheel);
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
    QString address = path;
    address.replace(QStringLiteral(":id"), projectId);
    return address;
}

} // namespace

class TestAppComposition : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<PellorinApp> m_app;
    QString m_projectId;

private Q_SLOTS:
    void initTestCase() { prepareApplication(); }
    void cleanupTestCase() {
        m_app.reset();
        if (backend::BackendClient::hasInstance()) {
            backend::BackendClient::resetInstance();
        }
        detail::resetAppPlatform({});
    }

    // Every declared port is bound by the root, except the named ones still to come; each of those is
    // still declared, so the list cannot outlive its port.
    void theRootBindsEveryPortButThoseStillToCome() {
        state::ProviderContainer container;
        composeApp(container);
        QCOMPARE(unboundPorts(container), stillToCome);

        QStringList declared;
        for (const DeclaredPort &port : declaredPorts()) {
            declared << port.name;
        }
        for (const QString &port : stillToCome) {
            QVERIFY2(declared.contains(port), qPrintable(port));
        }
        QStringList once = declared;
        once.removeDuplicates();
        QCOMPARE(once.size(), declared.size());

        // The app view binds its container with the same root.
        detail::resetAppPlatform(m_dir.filePath("composition"));
        async::waitForTask(initialiseAppPlatform());
        PellorinApp app{QString()};
        QCOMPARE(unboundPorts(app.container()), stillToCome);
    }

    void everyRouteOpensForACompanyAdministrator_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("page");
        for (const AppRouteEntry &entry : appRouteTable()) {
            if (!entry.redirect) {
                QTest::newRow(qPrintable(entry.path + QStringLiteral(" ") + entry.page)) << entry.path << entry.page;
            }
        }
    }
    void everyRouteOpensForACompanyAdministrator() {
        QFETCH(QString, path);
        QFETCH(QString, page);
        if (pagesStillToCome.contains(page)) {
            QVERIFY2(!isAppPageRegistered(page), qPrintable(page + QStringLiteral(" is registered now: take it off the "
                                                                                  "list of pages still to come")));
            return;
        }
        if (!TestBackend::running()) {
            QSKIP("no test backend");
        }
        if (!m_app) {
            openAsCompanyAdministrator();
        }
        QVERIFY(m_app);
        const QString address = addressOf(path, m_projectId);
        m_app->router()->go(address);
        QTRY_VERIFY_WITH_TIMEOUT(m_app->routerView()->currentPage(), 10000);
        // The page loads its data and settles; transient messages show meanwhile.
        for (int turn = 0; turn < 12; ++turn) {
            QTest::qWait(100);
            const QString missing = missingPartShown(m_app.get());
            QVERIFY2(missing.isEmpty(),
                     qPrintable(address + QStringLiteral(" (at ") + m_app->router()->currentLocation() +
                                QStringLiteral(") shows: ") + missing));
        }
        // Scrolling over the page changes nothing on it.
        const QString changed = valueChangedByWheel(m_app->routerView()->currentPage());
        QVERIFY2(changed.isEmpty(), qPrintable(address + QStringLiteral(": the mouse wheel changed ") + changed));
        // Dialogs a page opened on its own go before the next route.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top != m_app.get() && top->isVisible() && top->isWindow()) {
                top->close();
            }
        }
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
        QTRY_VERIFY_WITH_TIMEOUT(shownPage("pellorin::ProjectHealthCheckPage"), 10000);
        QVERIFY(m_app->router()->currentLocation().startsWith(workspace + QStringLiteral("/health-check")));
        QTest::qWait(300);
        QCOMPARE(missingPartShown(m_app.get()), QString());

        m_app->router()->go(workspace);
        QWidget *designLink = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((designLink = m_app->findChild<QWidget *>(QStringLiteral("designWorkspaceLink"))) &&
                                     designLink->isVisible(),
                                 10000);
        QTest::mouseClick(designLink, Qt::LeftButton);
        QWidget *register_ = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((register_ = openWindow(QStringLiteral("designWorkspaceWindow"))), 10000);
        QAbstractButton *healthButton = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (healthButton = register_->findChild<QAbstractButton *>(QStringLiteral("projectHealthCheck"))) &&
                healthButton->isVisible(),
            10000);
        healthButton->click();
        QWidget *health = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((health = openWindow(QStringLiteral("projectHealthCheckWindow"))), 10000);
        bool hasPage = false;
        for (QWidget *child : health->findChildren<QWidget *>()) {
            hasPage = hasPage || child->inherits("pellorin::ProjectHealthCheckPage");
        }
        QVERIFY(hasPage);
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
        const auto shownSheet = [this]() -> TeamSheetPage * {
            return qobject_cast<TeamSheetPage *>(m_app->routerView()->currentPage());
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
        teamPlan->click();
        QTRY_VERIFY_WITH_TIMEOUT(shownSheet(), 10000);
        QCOMPARE(shownSheet()->controller()->weekStart(), teamsheet::detail::mondayOf(QDate::currentDate()));
        QCOMPARE(shownSheet()->shell()->backButtonTooltip(), QStringLiteral("Back to Dashboard"));
        QTRY_VERIFY_WITH_TIMEOUT(shownSheet()->controller()->canEdit(), 10000);

        m_app->router()->push(QLatin1String(inboxnotices::teamSheetRoute) + QStringLiteral("2025-03-12"));
        QTRY_COMPARE_WITH_TIMEOUT(
            m_app->router()->currentLocation(),
            QStringLiteral("/master-programme/site-deployment-plan?from=dashboard&week=2025-03-12"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(shownSheet(), 10000);
        QCOMPARE(shownSheet()->controller()->weekStart(), QDate(2025, 3, 10));
        QCOMPARE(shownSheet()->shell()->backButtonTooltip(), QStringLiteral("Back to Dashboard"));
        QTest::qWait(300);
        QCOMPARE(missingPartShown(m_app.get()), QString());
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
            if (page->inherits("pellorin::CommercialPage")) {
                return page;
            }
            for (QWidget *child : page->findChildren<QWidget *>()) {
                if (child->inherits("pellorin::CommercialPage")) {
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
        variation.id = QStringLiteral("composition-variation-") + QString::number(Instant::now().utcMicroseconds());
        variation.projectId = m_projectId;
        variation.category = QStringLiteral("Variation");
        variation.title = QStringLiteral("Extra door");
        variation.costImpact = QCborValue(qint64(800));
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
        auto *page = qobject_cast<CommercialPage *>(commercialPage());
        QVERIFY(page && page->pageState());
        QTRY_VERIFY_WITH_TIMEOUT(!page->pageState()->statement().variations.isEmpty() &&
                                     page->pageState()->statement().variations.last().sourceActionId == variation.id,
                                 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!view->findChild<QWidget *>(QStringLiteral("pendingVariationsPanel"))->isVisible(),
                                 15000);
        // The record is linked to the new line's number after the statement's save.
        const auto linkOf = [&]() -> QString {
            const QList<ProjectActionItem> stored = async::waitForTask(records->listForProject(m_projectId));
            for (const ProjectActionItem &record : stored) {
                if (record.id == variation.id) {
                    return record.linkedCommercialReference.value_or(QStringLiteral("(none)"));
                }
            }
            return QStringLiteral("(missing)");
        };
        const QString item = page->pageState()->statement().variations.last().item;
        QVERIFY(!item.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(linkOf(), QStringLiteral("Variation item ") + item, 15000);

        m_app->router()->go(workspace + QStringLiteral("/commercial?from=dashboard-breakdown&type=commercial"));
        QAbstractButton *back = nullptr;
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
        QTRY_VERIFY_WITH_TIMEOUT((pdf = m_app->findChild<QAbstractButton *>(QStringLiteral("records-pdf"))) &&
                                     pdf->isVisible() && pdf->isEnabled(),
                                 10000);
        pdf->click();
        QWidget *preview = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&preview] {
                for (QWidget *top : QApplication::topLevelWidgets()) {
                    if (top->objectName() == QLatin1String("pdfReviewPage") && top->isVisible()) {
                        preview = top;
                    }
                }
                return preview != nullptr;
            }(),
            20000);
        preview->close();

        pellorin::testing::BackendHttp http;
        QJsonArray rows;
        QTRY_VERIFY_WITH_TIMEOUT(
            (rows = http.get(QStringLiteral("/rest/v1/report_exports?select=storage_path,file_sha256&project_id=eq.") +
                                 m_projectId,
                             http.serviceKey)
                        .rows())
                    .size() == 1,
            20000);
        const QString path = rows[0].toObject().value(QStringLiteral("storage_path")).toString();
        QVERIFY(path.startsWith(m_projectId + QLatin1Char('/')));
        const auto object = http.get(QStringLiteral("/storage/v1/object/report-exports/") + path, http.serviceKey);
        QCOMPARE(object.status, 200);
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
        QTRY_VERIFY_WITH_TIMEOUT(
            (body = m_app->findChild<QWidget *>(QStringLiteral("cvrLoadedBody"))) && body->isVisible(), 15000);
        QVERIFY(m_app->findChild<QWidget *>(QStringLiteral("cvrHero")));
        QCOMPARE(missingPartShown(m_app.get()), QString());
        auto *statement = m_app->findChild<QAbstractButton *>(QStringLiteral("cvrFinancialStatement"));
        QVERIFY(statement && statement->isVisible());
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
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("cvrRiskDescriptionField")), "Late steel");
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("cvrRiskValue")), "1,500");
        button(dialog, QStringLiteral("Add item"))->click();
        QTRY_VERIFY(risks->findChild<QLabel *>(QStringLiteral("cvrRiskDescription")));
        QCOMPARE(risks->findChild<QLabel *>(QStringLiteral("cvrRiskImpact"))->text(), QStringLiteral("-£1,500.00"));

        auto *costs = m_app->findChild<QWidget *>(QStringLiteral("cvrCostSummary"));
        QVERIFY(costs && costs->isVisible());
        button(costs, QStringLiteral("Review"))->click();
        QTRY_COMPARE(costs->findChildren<QWidget *>(QStringLiteral("cvrCostTile")).size(), 6);
        QCOMPARE(missingPartShown(m_app.get()), QString());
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
        m_app->router()->go(QStringLiteral("/dashboard"));
        async::waitForTask(m_app->openLaunchAddress(QStringLiteral("pellorin://open/mobile/projects/") + m_projectId));
        QTRY_COMPARE(m_app->router()->currentLocation(), QStringLiteral("/mobile/projects/") + m_projectId);
        MobileSiteAppPage *site = nullptr;
        QTRY_VERIFY((site = qobject_cast<MobileSiteAppPage *>(m_app->routerView()->currentPage())));
        QTRY_COMPARE_WITH_TIMEOUT(site->view(), MobileSiteAppPage::View::projects, 10000);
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
        ProgrammePlannerPage *planner = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((planner = m_app->routerView()->findChild<ProgrammePlannerPage *>()), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!planner->isShowingLoadingPanel(), 15000);
        const qsizetype before = planner->visibleItems().size();
        planner->addTask();
        QCOMPARE(planner->visibleItems().size(), before + 1);
        m_app->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_app.get()));
        if (QWidget *focused = QApplication::focusWidget()) {
            focused->clearFocus();
        }
        QTest::keySequence(m_app->window(), QKeySequence::Undo);
        QTRY_COMPARE(planner->visibleItems().size(), before);
    }

private:
    // A new company's administrator, signed in on the process's backend client, with one project,
    // and the app view over them.
    void openAsCompanyAdministrator() {
        backend::BackendClient *client = pellorin::testing::liveProcessClient();
        auto accounts = std::make_shared<ClientAccountsBackend>(*client);
        AuthRepository auth(accounts,
                            {"http://localhost:3000/terms", QString(64, 'a'), "http://localhost:3000/privacy"},
                            "http://localhost:3000");
        async::waitForTask(auth.signUp(true, QStringLiteral("Composition Build"), uniqueEmail("composition.admin"),
                                       QStringLiteral("Cora Composer"), pellorin::testing::testPassword,
                                       QStringLiteral("0700 9")));
        detail::resetAppPlatform(m_dir.filePath("routes"));
        async::waitForTask(initialiseAppPlatform());
        m_app = std::make_unique<PellorinApp>(QString());
        m_app->resize(1280, 900);
        m_app->show();
        const std::optional<Workspace> workspace =
            async::waitForTask(m_app->container().future(activeWorkspaceProvider));
        QVERIFY(workspace);
        const auto projects = std::make_shared<ProjectsRepository>(accounts);
        ProjectDraft draft;
        draft.requestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        draft.values.workspaceId = workspace->id;
        draft.values.projectName = QStringLiteral("Composition Court");
        draft.values.status = ProjectStatus::active;
        m_projectId = async::waitForTask(projects->createProject(draft)).id;
        QVERIFY(!m_projectId.isEmpty());
    }
};

PELLORIN_TEST_MAIN(TestAppComposition)
#include "test_app_composition.moc"
