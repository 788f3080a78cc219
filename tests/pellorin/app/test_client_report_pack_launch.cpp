// A client report pack from end to end against the test backend: a contractor on the site app's
// Reports screen presses "Create public client link" and gets a link; the client follows it, the
// backend sends them on to the app with the pack's token, and the pack viewer opens without anyone's
// session and lists the pack's PDFs at their public addresses.

#include "app/client_report_pack_app.h"
#include "app/startup_view.h"
#include "async/wait_for.h"
#include "backend/backend_client.h"
#include "backend_http.h"
#include "composed_app.h"
#include "core/platform/app_settings.h"
#include "features/reports/presentation/client_report_pack_page.h"
#include "features/site/domain/report_pack.h"
#include "features/site/presentation/site_report_pack.h"
#include "live_backend.h"
#include "picture_data.h"
#include "shared/kit/buttons.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QUuid>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::testing;

namespace {

// Looks for a visible top-level dialog with exactly this object name and gives null when there is
// none. That makes it usable as a polled condition: the test calls it again and again until the
// dialog has been built and shown.
QDialog *shownPackDialog(const QString &objectName) {
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QDialog *>(widget);
        if (dialog && dialog->isVisible() && dialog->objectName() == objectName) {
            return dialog;
        }
    }
    return nullptr;
}

// Where a browser that opens `address` is sent (its Location), without following it.
QString redirectOf(const QUrl &address) {
    QNetworkAccessManager nam;
    QNetworkRequest request(address);
    // Qt 6 follows redirects by default, and the reply would then carry the headers of the final
    // page. The manual policy stops at the first response, whose Location header is the value
    // wanted here.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = nam.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Gives up after 20 seconds so that a silent server cannot hang the test. On a timeout or a
    // failed request there is no Location header, the function returns an empty string, and the
    // caller's token comparison fails.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    const QString location = QString::fromUtf8(reply->rawHeader("Location"));
    reply->deleteLater();
    return location;
}

class TestClientReportPackLaunch : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    BackendHttp b;
    AppConfig config{qEnvironmentVariable("PELLORIN_BACKEND_URL"), qEnvironmentVariable("PELLORIN_BACKEND_ANON_KEY")};

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        detail::resetAppPlatform(m_dir.path());
    }
    // The registration is undone here and not at the end of the test, because a failed QVERIFY or
    // QCOMPARE returns from the test function at once and would skip anything written after it.
    void cleanupTestCase() {
        unregisterClientView(LaunchMode::ClientReportPack);
        pellorin::testing::endProcessClient();
        detail::resetAppPlatform({});
    }

    // Runs as one test because each stage needs the result of the one before: the project is
    // created over HTTP, the signed-in contractor makes the link, that client is ended, and the
    // link's token then opens the viewer.
    void aPackMadeOnSiteOpensForTheClient() {
        const QString email = uniqueEmail("pack.site");
        const auto [admin, adminId] =
            b.signUp(email, {{"full_name", "Sam Site"}, {"business_name", "Pack Launch Build"}});
        QVERIFY(!admin.isEmpty());
        Project project;
        project.workspaceId = b.workspaceOf(admin);
        project.projectName = QStringLiteral("Quay House");
        project.siteAddress = QStringLiteral("4 Harbour Walk, Bristol");
        const Reply created = b.send("POST", "/rest/v1/projects?select=id",
                                     QJsonObject{{"workspace_id", *project.workspaceId},
                                                 {"project_name", project.projectName},
                                                 {"site_address", *project.siteAddress},
                                                 {"status", "Active"}},
                                     admin);
        // Checked before the reply is read, since first() needs a non-empty list and a refused
        // insert would bring back no project row.
        QCOMPARE(created.status, 201);
        project.id = created.rows().first()["id"].toString();

        ProjectActionItem visit;
        visit.id = QStringLiteral("visit-") + QUuid::createUuid().toString(QUuid::Id128);
        visit.projectId = project.id;
        visit.workspaceId = project.workspaceId;
        visit.category = QStringLiteral("Site meeting report");
        visit.title = QStringLiteral("Week 10 - Site visit");
        visit.tags = {QStringLiteral("mobile"), QStringLiteral("site-report")};
        // The copy keeps the visit's project and workspace ids, so both records belong to the same
        // project. The id, category, title and tags are then replaced; without clearing the tags
        // the photo would still be marked as a site report.
        ProjectActionItem photo = visit;
        photo.id = QStringLiteral("photo-") + QUuid::createUuid().toString(QUuid::Id128);
        photo.category = QStringLiteral("Photo evidence");
        photo.title = QStringLiteral("Slab pour");
        photo.tags = {};
        photo.photoUrls = {pictureDataUrl(64, 48)};
        const site::PhotoLogEntry entry{photo, photo.photoUrls.first(), 1};

        // The contractor, signed in, on the site app's Reports screen of the visit.
        backend::BackendClient *client = liveProcessClient();
        // The token from signUp authorises only the HTTP calls it is passed to. The Reports screen
        // gets no token as an argument, so the process client is signed in to the same account
        // separately.
        async::waitForTask(client->auth().signInWithPassword(email, testPassword));
        ComposedHost host;
        host.window()->resize(390, 844);
        host.window()->show();
        // The task stays open while its dialogs are up, so it is kept in a variable and waited for
        // only once the link dialog has been closed. Waiting here would block before the test
        // could press anything.
        auto opening = site::openSiteReportPack(host.window(), {visit, photo}, {entry}, project, visit, {});
        QDialog *sheet = nullptr;
        // The macro evaluates its condition repeatedly, so the assignment inside it leaves the
        // dialog from the last, successful lookup in the variable.
        QTRY_VERIFY_WITH_TIMEOUT((sheet = shownPackDialog(QStringLiteral("reportPackBuilder"))), 15000);
        auto *form = sheet->findChild<site::MobileReportPackSheet *>();
        QVERIFY(form);
        // The backend has the pack tables: the client link is offered.
        QVERIFY(form->linkButton());
        for (const QString &key : {QStringLiteral("site-notes"), QStringLiteral("progress")}) {
            // A click toggles the box, so only options that are currently selected are clicked;
            // clicking one that is already off would switch it on.
            if (form->selection().contains(key)) {
                form->optionBox(key)->click();
            }
        }
        QCOMPARE(form->selection(), QStringList{"photo-log"});
        // Polled because the button need not be enabled the moment the selection changes, and a
        // click on a disabled button does nothing.
        QTRY_VERIFY(form->linkButton()->isEnabled());
        form->linkButton()->click();
        QDialog *linkDialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((linkDialog = shownPackDialog(QStringLiteral("clientReportLinkDialog"))), 30000);
        const QString link = linkDialog->findChild<QLabel *>(QStringLiteral("clientReportLinkText"))->text();
        // The text has been copied out by now, so the dialog can go. Closing it lets the opening
        // task finish, which must happen before the process client is ended below.
        linkDialog->reject();
        async::waitForTask(std::move(opening));
        const QString prefix =
            TestBackend::url().toString() + QStringLiteral("/functions/v1/client-report-pack?token=");
        QVERIFY2(link.startsWith(prefix), qPrintable(link));
        const QString token = QUrlQuery(QUrl(link)).queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
        QCOMPARE(token.size(), 64);
        // Ends the contractor's client so that the viewer does not start with that session; the
        // check after the pack has loaded confirms there is none.
        pellorin::testing::endProcessClient();

        // The client opens the link: the backend sends them on to the app with the token.
        const QString launch = redirectOf(QUrl(link, QUrl::StrictMode));
        QVERIFY2(QUrlQuery(QUrl(launch)).queryItemValue(QStringLiteral("clientReportPack")) == token,
                 qPrintable(launch));

        registerClientView(LaunchMode::ClientReportPack, clientReportPackView);
        StartupView view(config, launch, backendInitialiser(launch));
        QTRY_COMPARE_WITH_TIMEOUT(view.state(), StartupView::State::Initialised, 15000);
        auto *packApp = qobject_cast<ClientReportPackApp *>(view.content());
        QVERIFY(packApp);
        QCOMPARE(packApp->windowTitle(), QStringLiteral("Pellorin Report Pack"));
        QCOMPARE(packApp->locale(), QLocale(QLocale::English, QLocale::UnitedKingdom));
        reports::ClientReportPackPage *page = packApp->page();
        QTRY_COMPARE_WITH_TIMEOUT(page->state(), reports::ClientReportPackPage::State::loaded, 15000);
        // Checked after loading, not just after start-up, so it also shows that fetching the pack
        // did not create a session.
        QVERIFY(!backend::BackendClient::instance().auth().currentSession().has_value());
        QCOMPARE(page->pack()->projectName, QStringLiteral("Quay House"));
        QCOMPARE(page->pack()->siteAddress, QStringLiteral("4 Harbour Walk, Bristol"));
        // The expected label comes from the same function applied to the same visit, so the test
        // does not fix the label's wording.
        QCOMPARE(page->pack()->weekLabel, site::reportPackWeekLabel(visit));
        const QList<reports::ReportPackFileCard *> cards = page->fileCards();
        // One card, because the photo log was the only option left selected.
        QCOMPARE(cards.size(), 1);
        QCOMPARE(cards.first()->findChild<QLabel *>(QStringLiteral("reportPackFileTitle"))->text(),
                 page->pack()->files.first().title);
        QVERIFY(page->pack()->files.first().title.contains(QStringLiteral("Photo")));
        const Reply pdf = b.openLink(cards.first()->address().toString(QUrl::FullyEncoded));
        QCOMPARE(pdf.status, 200);
        // A PDF begins with these bytes, so this rules out a page of text or HTML delivered with
        // status 200.
        QVERIFY(pdf.body.startsWith("%PDF"));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestClientReportPackLaunch)
#include "test_client_report_pack_launch.moc"
